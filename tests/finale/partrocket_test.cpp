/*
 * Checks one missile handed its path, body and target building directly, without the end sequence
 * firing it. A test switches a pooled missile on, calls MoveRocket and steps time until it has
 * landed and canmove is false. One test follows a flight to its blast, the other sends the same
 * missile out twice.
 */
#include "finale/partrocket.h"

#include <gtest/gtest.h>

#include "finale/explosion.h"
#include "finale_fixture.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Point i lies at length * i / kPathPoints, so the last point falls one step short of length;
// compare landings with path.back().
std::vector<sg::Vector3> Straight(sg::Vector3 from, float length) {
  std::vector<sg::Vector3> p(partrocket::kPathPoints);
  for (int i = 0; i < partrocket::kPathPoints; ++i) p[i] = from + sg::Vector3(0, 0, length * i / partrocket::kPathPoints);
  return p;
}

TEST(Partrocket, FliesItsPathAndBlastsWhereItEnds) {
  TestWorld w;
  LoadFinale(w, {.healths = {100}});
  RevealRow(w);
  partrocket& m = *End(w).pRocket[0];
  partsDestroyer& b = Building(w, 0);
  // Nothing fires here to book the damage, so the test books it first: 100 - 14 gives the 86 shown
  // after the blast.
  b.ReduceHealth(14);
  sg::Transform& body = w->CreateGameObject("Body")->transform();
  m.gameObject().SetActive(true);
  auto path = Straight({0, 1, 0}, 20);
  m.MoveRocket(path, &body, &b);
  EXPECT_EQ(m.transform().position(), path[0]);
  EXPECT_EQ(m.transform().parent(), nullptr);
  EXPECT_TRUE(m.canmove);
  EXPECT_EQ(body.parent(), &m.transform()) << "the rocket becomes the missile's body";

  w.Seconds(0.5f);
  EXPECT_TRUE(m.canmove);
  EXPECT_GT(m.moveCount(), 5);
  EXPECT_LT(m.transform().forward().z, 1.001f);
  EXPECT_GT(m.transform().forward().z, 0.9f) << "it faces where it flies";
  w.Seconds(0.6f);
  EXPECT_FALSE(m.canmove);
  EXPECT_FALSE(m.gameObject().activeSelf());
  EXPECT_NEAR(sg::Vector3::Distance(Blasts(w).Effect[0]->fx[0]->transform().position(), path.back()), 0, 0.4f)
      << "the blast is where the path ends";
  EXPECT_FLOAT_EQ(b.UIHealth, 86);
}

TEST(Partrocket, AReusedMissileKeepsItsFirstBody) {
  TestWorld w;
  LoadFinale(w, {.healths = {100}});
  RevealRow(w);
  partrocket& m = *End(w).pRocket[0];
  sg::Transform& first = w->CreateGameObject("First")->transform();
  sg::Transform& second = w->CreateGameObject("Second")->transform();
  m.gameObject().SetActive(true);
  m.MoveRocket(Straight({0, 0, 0}, 2), &first, nullptr);
  w.Seconds(1);
  // The missile must have landed before it is sent out again, or this would not test reuse.
  ASSERT_FALSE(m.canmove);
  m.gameObject().SetActive(true);
  m.MoveRocket(Straight({0, 0, 5}, 2), &second, nullptr);
  EXPECT_FALSE(second.gameObject().activeSelf()) << "the new rocket just leaves the swarm";
  EXPECT_EQ(first.parent(), &m.transform());
  EXPECT_EQ(second.parent(), nullptr);
}

}  // namespace
}  // namespace game::test
