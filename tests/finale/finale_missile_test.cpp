/*
 * Flies single missiles from the finale's pool through a small scene and checks what each flight
 * leaves behind. A test switches the pooled object on, hands Launch a path, a rocket's transform
 * and a building or null, then steps the world until flying turns false. By then the missile has
 * switched itself off, set off a blast at the path's end and lowered the building's shown health.
 */
#include "finale/finale_missile.h"

#include <gtest/gtest.h>

#include "finale/blast_entry.h"
#include "finale_fixture.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Points lie length / kPathPoints apart, so the last one stops one step short of from + length.
// Tests compare with path.back() for that reason.
std::vector<sg::Vector3> Straight(sg::Vector3 from, float length) {
  std::vector<sg::Vector3> p(FinaleMissile::kPathPoints);
  for (int i = 0; i < FinaleMissile::kPathPoints; ++i) p[i] = from + sg::Vector3(0, 0, length * i / FinaleMissile::kPathPoints);
  return p;
}

TEST(FinaleMissile, FliesItsPathAndBlastsWhereItEnds) {
  TestWorld w;
  LoadFinale(w, {.healths = {100}});
  RevealRow(w);
  FinaleMissile& m = *End(w).missiles[0];
  TargetBuilding& b = Building(w, 0);
  // Booking only reserves the damage. The shown health drops when the missile lands, 100 - 14 =
  // 86, as checked at the end.
  b.BookMissile(14);
  sg::Transform& body = w->CreateGameObject("Body")->transform();
  m.gameObject().SetActive(true);
  auto path = Straight({0, 1, 0}, 20);
  m.Launch(path, &body, &b);
  EXPECT_EQ(m.transform().position(), path[0]);
  EXPECT_EQ(m.transform().parent(), nullptr);
  EXPECT_TRUE(m.flying);
  EXPECT_EQ(body.parent(), &m.transform()) << "the rocket becomes the missile's body";

  w.Seconds(0.5f);
  EXPECT_TRUE(m.flying);
  EXPECT_GT(m.WaypointIndex(), 5);
  EXPECT_LT(m.transform().forward().z, 1.001f);
  EXPECT_GT(m.transform().forward().z, 0.9f) << "it faces where it flies";
  w.Seconds(0.6f);
  EXPECT_FALSE(m.flying);
  EXPECT_FALSE(m.gameObject().activeSelf());
  EXPECT_NEAR(sg::Vector3::Distance(Blasts(w).entries[0]->effects[0]->transform().position(), path.back()), 0, 0.4f)
      << "the blast is where the path ends";
  EXPECT_FLOAT_EQ(b.shownHealth, 86);
}

TEST(FinaleMissile, AReusedMissileKeepsItsFirstBody) {
  TestWorld w;
  LoadFinale(w, {.healths = {100}});
  RevealRow(w);
  FinaleMissile& m = *End(w).missiles[0];
  sg::Transform& first = w->CreateGameObject("First")->transform();
  sg::Transform& second = w->CreateGameObject("Second")->transform();
  m.gameObject().SetActive(true);
  // A null building is allowed: the missile flies and ends without one to report to.
  m.Launch(Straight({0, 0, 0}, 2), &first, nullptr);
  w.Seconds(1);
  ASSERT_FALSE(m.flying);
  m.gameObject().SetActive(true);
  m.Launch(Straight({0, 0, 5}, 2), &second, nullptr);
  EXPECT_FALSE(second.gameObject().activeSelf()) << "the new rocket just leaves the swarm";
  EXPECT_EQ(first.parent(), &m.transform());
  EXPECT_EQ(second.parent(), nullptr);
}

}  // namespace
}  // namespace game::test
