// Tiny rocket-run scenes for the tests: a swarm, a course of a few row objects with gates,
// obstacle slots and a missile, and the side extras. Built as JSON so each test can change
// the values it is about.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/collider.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"

namespace game::test {

using Json = nlohmann::json;

// The swarm object: controller pitched 45°, one model object per threshold step, the four
// collect effects under "Fx" (Gain, Loss, Upgrade, Rockets) and a "Player" volume on the
// rocket parent.
Json SwarmObject();
Json RocketPrefab(int models);
// A row object: three gates and three obstacle slots (x -1.75, +1.75, 0), a missile.
Json RowPrefab();
// A course design of rows rows, each a one-gate row "+1 LEVEL".
Json SimpleCourse(int rows, float spacing = 10);
// Swarm, course builder with rowObjects rows playing the given courses, the side extras.
Json CourseScene(const Json& levels, int rowObjects);
// The same scene with a swarm and nothing else.
Json SwarmScene();

// Loads a scene built above and runs the first frame (Start). Fails the test on a load error.
void LoadScene(sg::test::TestWorld& w, const Json& scene);

SwarmController& Swarm(sg::test::TestWorld& w);
CourseBuilder& Course(sg::test::TestWorld& w);

// A "Player" volume standing in for the swarm's, for calling contact handlers directly.
sg::Collider& PlayerVolume(sg::test::TestWorld& w);
// A volume with the given tag (its object is made on first use per tag).
sg::Collider& TaggedVolume(sg::test::TestWorld& w, const std::string& tag);

}  // namespace game::test
