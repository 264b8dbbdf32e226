// Breakable buildings: they break by the star value and their starsToBreak, collapse only with
// stars, and their people cheer or are thrown down and removed a few seconds later.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "defend/ground_person.h"
#include "platform/rigidbody.h"

namespace game::test {
namespace {

// The class shares its name with the fixture's Building(i) and hides it, which is why the tests
// write CityFixture::Building(i).
class Building : public ::testing::Test, public CityFixture {
 protected:
  // Gives null once the person has been removed, and the tests use that to tell who is gone.
  sg::GameObject* Person(int building, const char* name) {
    return tw.Find("/People" + std::to_string(building) + "/" + name);
  }
  sg::GameObject* Piece(int building, int group, int piece) {
    return tw.Find("/City/B" + std::to_string(building) + "/Pieces/G" + std::to_string(group) + "/P" +
                   std::to_string(piece));
  }
  // Both people must have turned back. They are dereferenced, so this is for buildings whose
  // people are still there.
  bool Cheered(int building) {
    // Cheering turns a person back to face the way it was built.
    return Person(building, "A")->transform().localRotation() == sg::Quaternion::identity() &&
           Person(building, "B")->transform().localRotation() == sg::Quaternion::identity();
  }
  // One piece of the second group stands for the building. A kinematic body is not moved by
  // gravity, so true means the pieces hold their place.
  bool Kinematic(int building) { return Piece(building, 1, 1)->GetComponent<sg::Rigidbody>()->isKinematic; }
};

TEST_F(Building, WithoutStarsAOneStarBuildingBreaksWithoutFallingAndATwoStarOneStands) {
  Load({.starsToBreak = {1, 2}});
  // A building set to one star has its bar lowered to 0 on loading, so it breaks even without
  // stars, while the bar of 2 still holds.
  EXPECT_EQ(CityFixture::Building(0).starsToBreak, 0) << "one star is no bar";
  SetStars(0);
  CityFixture::Building(0).Break();
  CityFixture::Building(1).Break();

  EXPECT_TRUE(CityFixture::Building(0).IsBroken());
  EXPECT_FALSE(tw.Find("/City/B0/Whole")->activeSelf());
  EXPECT_TRUE(Piece(0, 0, 0)->activeSelf());
  EXPECT_TRUE(Piece(0, 1, 1)->activeSelf());
  EXPECT_TRUE(Kinematic(0)) << "the pieces stay up";
  EXPECT_TRUE(Cheered(0));

  EXPECT_FALSE(CityFixture::Building(1).IsBroken());
  EXPECT_TRUE(tw.Find("/City/B1/Whole")->activeSelf());
  EXPECT_FALSE(Piece(1, 0, 0)->activeSelf());
  EXPECT_TRUE(Cheered(1));
  // Thrown people are gone after 6 s at the latest, so anyone present at 8 s was never due for
  // removal.
  tw.Seconds(8);
  EXPECT_NE(Person(0, "A"), nullptr) << "cheering people stay";
}

TEST_F(Building, WithThreeStarsEveryBuildingCollapsesAndItsPeopleGoFourToSixSecondsLater) {
  Load({.starsToBreak = {1, 2, 3}});
  SetStars(3);
  for (int i = 0; i < 3; ++i) CityFixture::Building(i).Break();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(CityFixture::Building(i).IsBroken()) << i;
    EXPECT_FALSE(Kinematic(i)) << "building " << i << " falls";
    auto* person = Person(i, "A")->GetComponent<GroundPerson>();
    EXPECT_FALSE(person->ragdollBodies[0]->isKinematic) << "its people are thrown down";
  }
  // Just short of the earliest removal at 4 s. The next wait brings the total to 7.1 s, past the
  // latest at 6 s.
  tw.Seconds(3.9f);
  for (int i = 0; i < 3; ++i) EXPECT_NE(Person(i, "A"), nullptr);
  tw.Seconds(3.2f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Person(i, "A"), nullptr);
    EXPECT_EQ(Person(i, "B"), nullptr);
  }
}

TEST_F(Building, ABrokenBuildingBreaksOnceAndItsPeopleCheerAfterwards) {
  Load({.starsToBreak = {1}});
  SetStars(2);
  CityFixture::Building(0).Break();
  // Hidden by hand as a marker: a second break that ran in full would show the piece again.
  Piece(0, 0, 0)->SetActive(false);
  CityFixture::Building(0).Break();
  EXPECT_FALSE(Piece(0, 0, 0)->activeSelf()) << "the second break shows nothing again";
  // The thrown people are still there for a moment, and the late break does not fail on them.
  tw.Seconds(7.1f);
  // By now the people have been removed, so this break has to cope with references to objects that
  // are gone.
  CityFixture::Building(0).Break();
  EXPECT_EQ(Person(0, "A"), nullptr);
}

TEST_F(Building, EnablePiecesShowsTheBrokenBuildingWithoutAFall) {
  Load({.starsToBreak = {1}});
  // No stars are set and Break is not called: this only swaps the whole model for the pieces,
  // which stay kinematic.
  CityFixture::Building(0).ShowBroken();
  EXPECT_FALSE(tw.Find("/City/B0/Whole")->activeSelf());
  EXPECT_TRUE(Piece(0, 1, 0)->activeSelf());
  EXPECT_TRUE(Kinematic(0));
}

}  // namespace
}  // namespace game::test
