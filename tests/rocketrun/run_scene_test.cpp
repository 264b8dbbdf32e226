// What the player reads and sees of a rocket run, in headless runs of the shipped scene: the
// numbers shown before and after the swarm sets itself up, and the swarm and the rows ahead
// of it projected through the main camera every frame of the bot's runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/neutral_bomb_group.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/course_builder.h"
#include "rocketrun/course_row.h"

namespace game::test {
namespace {

bool OnScreen(const sg::Camera& cam, sg::Vector3 p) {
  sg::Vector3 v = cam.WorldToViewportPoint(p);
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

// Whether the segment from a to b passes through the box (slab test).
bool Crosses(sg::Vector3 a, sg::Vector3 b, const sg::Bounds& box) {
  float t0 = 0, t1 = 1;
  const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  const sg::Vector3 lo = box.min(), hi = box.max();
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    float d = pb[i] - pa[i];
    if (std::fabs(d) < 1e-6f) {
      if (pa[i] < l[i] || pa[i] > h[i]) return false;
      continue;
    }
    float u = (l[i] - pa[i]) / d, v = (h[i] - pa[i]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The scenery of the course: what its backgrounds and side parts draw.
std::vector<sg::MeshRenderer*> Scenery(const CourseBuilder& course) {
  std::vector<sg::MeshRenderer*> out;
  for (const sg::Transform* root : {course.backgrounds.get(), course.backgroundParts.get()})
    if (root)
      for (sg::MeshRenderer* r : root->gameObject().GetComponentsInChildren<sg::MeshRenderer>())
        if (r->gameObject().activeInHierarchy()) out.push_back(r);
  return out;
}

// Rows farther than this from the line of travel are not on the way ahead.
constexpr float kOffPath = 12;
// The course turns this long after the swarm passes a direction marker (plus two frames).
constexpr double kTurnAfterMarker = 1.0 + 2.0 / 60;

// Screen box (viewport units) around world points.
struct ScreenBox {
  float x0 = 2, y0 = 2, x1 = -2, y1 = -2;
  void Add(const sg::Camera& cam, sg::Vector3 p) {
    sg::Vector3 v = cam.WorldToViewportPoint(p);
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  }
  bool Contains(sg::Vector3 v) const { return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1; }
  bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The formation's footprint on screen: its outer ring's reach along the rocket parent's x and z.
ScreenBox FormationOnScreen(const sg::Camera& cam, const SwarmController& swarm) {
  ScreenBox b;
  sg::Vector2 e = swarm.formationExtent();
  const float pad = 0.3f;  // a rocket's half thickness
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      b.Add(cam, swarm.rocketParent->TransformPoint({sx * (e.x + pad), 0, sz * (e.y + pad)}));
  return b;
}

// The number board's rectangle on screen.
ScreenBox BoardOnScreen(const sg::Camera& cam, const SwarmController& swarm) {
  ScreenBox b;
  sg::Transform& t = swarm.board->transform();
  auto* rect = swarm.board->GetComponent<sg::RectTransform>();
  sg::Vector2 h = rect ? rect->sizeDelta * 0.5f : sg::Vector2{0, 0};
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) b.Add(cam, t.TransformPoint({sx * h.x, sy * h.y, 0}));
  return b;
}

struct View {
  int frames = 0;       // frames of the run between start and end zone
  int missedRows = 0;   // frames where one of the next two rows was off screen or hidden
  int missedSwarm = 0;  // frames where the swarm was off screen
  std::string first;    // the first miss, for the message
  int covered = 0;      // frames where the formation covered the next row on screen
  int hidden = 0;       // frames where the number board covered the formation
  std::string cover;
  int blocked = 0;  // frames where scenery stood between the camera and a row ahead
  std::string blocker;
};

// Plays rocket run runNo with the good bot; from the start until the end zone, checks that the
// swarm and the next two rows ahead of it are on screen. extraRockets join at the start.
// A world with the game's services and the build list; the bot plays when autoplay is set.
struct Game {
  sg::World world{sg::WorldOptions{7, sg::test::DataDir()}};
  sg::app::Options o;
  explicit Game(bool autoplay) {
    auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
    EXPECT_TRUE(build) << build.error();
    o.headless = true;
    o.autoplay = autoplay;
    auto services = sg::app::InstallServices(world, o);
    EXPECT_TRUE(services) << services.error();
  }
  bool Load() {
    auto loaded = world.scenes().LoadNow("RocketRun");
    EXPECT_TRUE(loaded) << loaded.error();
    return static_cast<bool>(loaded);
  }
  // The shipped scene with the named objects moved to the front, in the order given.
  bool LoadReordered(const std::vector<std::string>& first) {
    std::ifstream in(sg::test::DataDir() + "/scenes/rocket_run.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json& objects = scene["objects"];
    nlohmann::json front = nlohmann::json::array(), rest = nlohmann::json::array();
    for (const std::string& name : first)
      for (auto& o : objects)
        if (o.value("prefab", "") == name) front.push_back(o);
    for (auto& o : objects)
      if (std::find(first.begin(), first.end(), o.value("prefab", "")) == first.end()) rest.push_back(o);
    for (auto& o : rest) front.push_back(o);
    objects = front;
    auto loaded = world.scenes().LoadText(scene.dump(), "rocket_run.json", "RocketRun", 1);
    EXPECT_TRUE(loaded) << loaded.error();
    return static_cast<bool>(loaded);
  }
  void Frame(float dt = 1.0f / 60) {
    sg::app::BeforeFrame(world, o);
    world.Step(dt);
  }
};

View Watch(int runNo, int extraRockets, float limit = 120) {
  Game g(true);
  sg::World& world = g.world;
  world.prefs().SetInt("rocketLevelNoPref", runNo);
  View out;
  if (!g.Load()) return out;
  const float dt = 1.0f / 60;
  sg::Ref<SwarmController> swarm = world.FindObjectOfType<SwarmController>();
  sg::Ref<CourseBuilder> course = world.FindObjectOfType<CourseBuilder>();
  bool added = false;
  sg::Vector3 last;
  int lastMiss = -2;
  bool wasCurve = false, wasBack = false;
  double markerPassed = -100;
  for (int f = 0; f < static_cast<int>(limit / dt) && !world.failed(); ++f) {
    g.Frame(dt);
    if (!swarm || !course) break;
    if (swarm->inEndSequence) break;
    if (swarm->stopMovement) continue;
    if (!added && extraRockets > 0) {
      swarm->AddRockets(extraRockets, swarm->transform().position(), true);
      added = true;
    }
    sg::Vector3 here = swarm->rocketParent->position();
    sg::Vector3 motion = here - last;
    last = here;
    if (motion.magnitude() < 1e-4f) continue;
    sg::Vector3 dir = motion.normalized();
    if ((wasCurve && !course->inCurve) || (wasBack && !course->inBackToNormal)) markerPassed = world.time().time;
    wasCurve = course->inCurve;
    wasBack = course->inBackToNormal;
    // Rows still ahead of the swarm, nearest first. Rows already placed but hidden behind a
    // direction marker count: the player cannot see them either.
    std::vector<std::pair<float, CourseRow*>> ahead;
    for (auto& r : course->rowObjects) {
      if (!r || r->isDone()) continue;
      if (!r->gameObject().activeInHierarchy() && !r->hiddenBehindCurve && !r->hiddenBehindBackToNormal) continue;
      // Until the swarm passes the marker, a row behind it stands where the course will turn
      // to, not on the way ahead.
      if (r->hiddenBehindCurve && course->inCurve) continue;
      if (r->hiddenBehindBackToNormal && course->inBackToNormal) continue;
      // From passing the marker until the course turns they stand there still.
      if ((r->hiddenBehindCurve || r->hiddenBehindBackToNormal) && world.time().time - markerPassed < kTurnAfterMarker) continue;
      sg::Vector3 rel = r->transform().position() - here;
      float d = sg::Vector3::Dot(rel, dir);
      // On the way ahead: not a row left beside the path by a turn.
      if (d > 0.5f && (rel - dir * d).magnitude() < kOffPath) ahead.push_back({d, r.get()});
    }
    std::sort(ahead.begin(), ahead.end(), [](auto& a, auto& b) { return a.first < b.first; });
    sg::Camera* cam = sg::Camera::main(world);
    if (!cam) continue;
    ++out.frames;
    if (!OnScreen(*cam, here)) {
      ++out.missedSwarm;
      if (out.first.empty()) out.first = "swarm at t=" + std::to_string(world.time().time);
    }
    ScreenBox formation = FormationOnScreen(*cam, *swarm);
    if (!ahead.empty() && formation.Contains(cam->WorldToViewportPoint(ahead[0].second->transform().position()))) {
      if (out.covered++ == 0)
        out.cover += "formation over the next row at t=" + std::to_string(world.time().time) + "; ";
    }
    if (swarm->board && swarm->board->activeInHierarchy() &&
        BoardOnScreen(*cam, *swarm).Overlaps(formation)) {
      if (out.hidden++ == 0) out.cover += "board over the swarm at t=" + std::to_string(world.time().time) + "; ";
    }
    for (std::size_t k = 0; k < ahead.size() && k < 2; ++k) {
      CourseRow* r = ahead[k].second;
      for (sg::MeshRenderer* m : Scenery(*course))
        if (Crosses(cam->transform().position(), r->transform().position(), m->bounds())) {
          if (out.blocked++ == 0)
            out.blocker = m->gameObject().path() + " before " + r->gameObject().name() +
                          " at t=" + std::to_string(world.time().time);
          break;
        }
      bool seen = r->gameObject().activeInHierarchy() && OnScreen(*cam, r->transform().position());
      if (!seen) {
        // Each stretch of missed frames is reported once, by its first frame.
        if (out.missedRows == 0 || f != lastMiss + 1) {
          sg::Vector3 vp = cam->WorldToViewportPoint(r->transform().position());
          char buf[160];
          std::snprintf(buf, sizeof buf, "%s%s %.0f ahead at t=%.2f (viewport %.2f, %.2f)%s; ", k ? "second " : "",
                        r->gameObject().name().c_str(), ahead[k].first, world.time().time, vp.x, vp.y,
                        r->gameObject().activeInHierarchy() ? "" : " hidden");
          out.first += buf;
        }
        ++out.missedRows;
        lastMiss = f;
        break;
      }
    }
  }
  EXPECT_FALSE(world.failed()) << world.failure();
  return out;
}

std::string TextOf(sg::World& world, const std::string& path) {
  sg::GameObject* g = world.Find(path);
  sg::Text* t = g ? g->GetComponent<sg::Text>() : nullptr;
  return t ? t->text : "(no text at " + path + ")";
}

// The objects put first: none (the shipped order, readers before the swarm), the swarm before
// its readers, and the readers in the other order.
const std::vector<std::vector<std::string>> kOrders = {{}, {"Swarm"}, {"Economy", "Course", "Swarm"}};

TEST(RunNumbers, EveryDisplayShowsTheSavedLevelFromTheFirstFrameAndTheSettledLevelAfterAGate) {
  sg::log::Logger()->set_level(spdlog::level::err);
  for (const auto& order : kOrders)
    for (int saved : {1, 20, 30}) {
      SCOPED_TRACE(order.empty() ? "shipped order" : order[0] + " first");
      Game g(false);
      g.world.prefs().SetInt("rocketUpgradeLevelPref", 3);
      g.world.prefs().SetInt("currentLevelPref", saved);
      g.world.prefs().SetInt("levelNoPref", 3);
      ASSERT_TRUE(order.empty() ? g.Load() : g.LoadReordered(order));
      g.Frame();
      g.Frame();
      SwarmController* swarm = g.world.FindObjectOfType<SwarmController>();
      ASSERT_TRUE(swarm);
      const std::string n = std::to_string(saved);
      EXPECT_EQ(TextOf(g.world, "/Swarm/RocketParent/Board/Number"), n);
      EXPECT_EQ(TextOf(g.world, "/LevelUI/Menu/Upgrades/LevelTag"), "LVL " + n);
      EXPECT_EQ(TextOf(g.world, "/LevelUI/Menu/Upgrades/RocketName"), n);
      // The start button reads the board's slider again.
      swarm->ReadUpgrades();
      EXPECT_EQ(TextOf(g.world, "/Swarm/RocketParent/Board/Number"), n);
      // A level gate: the count-up ends on the whole number on the board and on the tag, and a
      // second gate during the first count-up ends on the sum.
      swarm->AddLevels(7, swarm->transform().position(), false);
      for (int f = 0; f < 6; ++f) g.Frame();
      swarm->AddLevels(4, swarm->transform().position(), false);
      for (int f = 0; f < 60; ++f) {
        g.Frame();
        // While it counts up the tag shows whole levels only.
        const std::string tag = TextOf(g.world, "/LevelUI/Menu/Upgrades/LevelTag");
        EXPECT_EQ(tag.find('.'), std::string::npos) << tag;
      }
      const std::string m = std::to_string(saved + 11);
      EXPECT_EQ(TextOf(g.world, "/Swarm/RocketParent/Board/Number"), m) << "saved " << saved;
      EXPECT_EQ(TextOf(g.world, "/LevelUI/Menu/Upgrades/LevelTag"), "LVL " + m) << "saved " << saved;
    }
  sg::log::Logger()->set_level(spdlog::level::info);
}

// The start menu's hint ("Drag left and right to steer") lies over the course as the start
// camera shows it: at every screen size the layout check uses, it must leave the captions of
// the first row's gates clear (their values and kinds, as the gates' texts are drawn: a line
// characterSize x fontSize / 10 tall, its letters about 0.6 of that wide). The rows after it
// are still under the ground there.
TEST(RunStartMenu, TheHintLeavesTheCaptionsOfTheFirstGatesClear) {
  sg::log::Logger()->set_level(spdlog::level::err);
  const int sizes[][2] = {{540, 960}, {360, 640}, {1080, 1920}, {1280, 720}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    Game g(false);
    sg::Screen& screen = sg::Screen::Of(g.world);
    screen.width = size[0];
    screen.height = size[1];
    ASSERT_TRUE(g.Load());
    for (int f = 0; f < 30; ++f) g.Frame();
    sg::RefreshAllCanvases(g.world);
    sg::GameObject* hint = g.world.Find("/LevelUI/Menu/LevelDisplay");
    ASSERT_TRUE(hint && hint->activeInHierarchy());
    const sg::Rect box = hint->GetComponent<sg::RectTransform>()->screenRect();
    sg::Camera* cam = sg::Camera::main(g.world);
    ASSERT_TRUE(cam);
    CourseBuilder* course = g.world.FindObjectOfType<CourseBuilder>();
    ASSERT_TRUE(course);
    SwarmController* swarm = g.world.FindObjectOfType<SwarmController>();
    ASSERT_TRUE(swarm);
    CourseRow* first = nullptr;
    for (auto& row : course->rowObjects)
      if (row && row->gameObject().activeInHierarchy() &&
          (!first || (row->transform().position() - swarm->transform().position()).magnitude() <
                         (first->transform().position() - swarm->transform().position()).magnitude()))
        first = row.get();
    ASSERT_TRUE(first);
    int captions = 0;
    for (sg::TextMesh* t : first->gameObject().GetComponentsInChildren<sg::TextMesh>()) {
      if (t->text.empty() || !OnScreen(*cam, t->transform().position())) continue;
      ++captions;
      const float line = t->characterSize * static_cast<float>(t->fontSize) * 0.1f;
      const float half = 0.3f * line * static_cast<float>(t->text.size());
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (float sx : {-half, half})
        for (float sy : {-line / 2, line / 2}) {
          sg::Vector3 p = cam->WorldToScreenPoint(t->transform().TransformPoint({sx, sy, 0}));
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
      const bool apart = x1 <= box.x || x0 >= box.x + box.width || y1 <= box.y || y0 >= box.y + box.height;
      EXPECT_TRUE(apart) << t->gameObject().path() << " \"" << t->text << "\" at " << x0 << "," << y0 << " to " << x1
                         << "," << y1 << " under the hint at " << box.x << "," << box.y << " " << box.width << "x"
                         << box.height;
    }
    EXPECT_GT(captions, 0) << "the first gates are in view";
  }
  sg::log::Logger()->set_level(spdlog::level::info);
}

TEST(RunNeutralBombs, EachGroupHoversAtItsOwnRow) {
  sg::log::Logger()->set_level(spdlog::level::err);
  Game g(true);
  g.world.prefs().SetInt("rocketLevelNoPref", 3);  // a straight course with neutral-bomb rows
  ASSERT_TRUE(g.Load());
  CourseBuilder* course = g.world.FindObjectOfType<CourseBuilder>();
  ASSERT_TRUE(course);
  int checked = 0;
  for (int f = 0; f < 8 * 60; ++f) {
    g.Frame();
    for (NeutralBombGroup* group : g.world.FindObjectsOfType<NeutralBombGroup>()) {
      if (!group->gameObject().activeInHierarchy()) continue;
      sg::Vector3 at = group->transform().position();
      // Placed at its row's bomb point (x aside); the hover may lift its bombs, not the group.
      bool atARow = false;
      for (auto& r : course->rowObjects)
        if (r && r->neutralBombPoint) {
          sg::Vector3 p = r->neutralBombPoint->position();
          atARow = atARow || (std::fabs(p.y - at.y) < 1e-3f && std::fabs(p.z - at.z) < 1e-3f);
        }
      EXPECT_TRUE(atARow) << group->gameObject().path() << " at height " << at.y << " (frame " << f << ")";
      if (!atARow) return;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  sg::log::Logger()->set_level(spdlog::level::info);
}

class CourseView : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(CourseView, TheSwarmAndTheNextTwoRowsStayOnScreenThroughTheWholeCourse) {
  View v = Watch(GetParam(), 0);
  EXPECT_GT(v.frames, 0);
  EXPECT_EQ(v.missedSwarm, 0) << "course " << GetParam() << ": " << v.first;
  EXPECT_EQ(v.missedRows, 0) << "course " << GetParam() << " of " << v.frames << " frames: " << v.first;
  EXPECT_EQ(v.blocked, 0) << "course " << GetParam() << ": " << v.blocker;
  EXPECT_EQ(v.hidden, 0) << "course " << GetParam() << ": " << v.cover;
}

INSTANTIATE_TEST_SUITE_P(DesignedCourses, CourseView, ::testing::Range(0, 14));

class SwarmSizeView : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(SwarmSizeView, TheNextTwoRowsStayOnScreenWhateverTheSwarmsSize) {
  View v = Watch(1, GetParam() - 1);
  EXPECT_EQ(v.missedSwarm, 0) << GetParam() << " rockets: " << v.first;
  EXPECT_EQ(v.missedRows, 0) << GetParam() << " rockets of " << v.frames << " frames: " << v.first;
  EXPECT_EQ(v.covered, 0) << GetParam() << " rockets: " << v.cover;
  EXPECT_EQ(v.hidden, 0) << GetParam() << " rockets: " << v.cover;
}

INSTANTIATE_TEST_SUITE_P(Rockets, SwarmSizeView, ::testing::Values(1, 100, 1000, 20000));

}  // namespace
}  // namespace game::test
