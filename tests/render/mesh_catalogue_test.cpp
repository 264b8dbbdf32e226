// The shipped model catalogue: every model reads, has geometry and sane bounds; with
// SG_RENDER_TEST_PNG set the whole catalogue is also drawn as a contact sheet to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "common/test_world.h"
#include "platform/render_data.h"
#include "render/window_app.h"

namespace sg::test {
namespace {

// Takes the model names from the keys of meshes.json, leaving out the "comment" entry, and has the
// tests look models up by name in a fresh world once the render data is installed. Parsing does
// not throw: a missing or malformed file gives an empty list, which the first test rejects before
// its loop could pass without checking anything. The rocket test uses fixed names instead, and the
// sheet test places each listed model in a grid and draws it once.
std::vector<std::string> CatalogueNames() {
  std::ifstream in(DataDir() + "/assets/meshes.json");
  Json doc = Json::parse(in, nullptr, false);
  std::vector<std::string> names;
  if (!doc.is_object()) return names;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "comment") names.push_back(it.key());
  return names;
}

TEST(MeshCatalogue, EveryModelReadsWithGeometryAndBounds) {
  TestWorld w;
  InstallRenderData(*w);
  auto names = CatalogueNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    std::string err;
    auto m = w->assets().Find<Mesh>(n, err);
    ASSERT_TRUE(m) << err;
    EXPECT_FALSE(m->vertices.empty());
    EXPECT_EQ(m->vertices.size() % 3, 0u);
    Vector3 e = m->bounds.extents;
    // Only the largest axis is tested, so a flat model passes as long as it is wide or long
    // enough.
    EXPECT_GT(std::max({e.x, e.y, e.z}), 0.05f);
    EXPECT_LT(std::max({e.x, e.y, e.z}), 50.0f);
  }
  // The kinds of model the game needs are there.
  for (const char* need : {"Rocket1", "Rocket2", "Rocket3", "Rocket4", "Rocket5", "Rocket6", "GateGain", "GateLoss",
                           "ObstacleSmall", "ObstacleBig", "TargetBuilding", "MonsterBoss", "PlanePlayer", "PlaneEnemy",
                           "Person", "Missile", "Coin", "Chest", "Tree", "House", "RoadStraight", "GroundTile"})
    EXPECT_NE(std::find(names.begin(), names.end(), need), names.end()) << need;
}

TEST(MeshCatalogue, RocketModelsDifferInShapeAndColour) {
  TestWorld w;
  InstallRenderData(*w);
  std::vector<std::shared_ptr<Mesh>> rockets;
  for (int i = 1; i <= 6; ++i) rockets.push_back(w->assets().Find<Mesh>("Rocket" + std::to_string(i)));
  for (std::size_t a = 0; a < rockets.size(); ++a)
    for (std::size_t b = a + 1; b < rockets.size(); ++b) {
      // Must come before the lines below, which dereference both pointers; a failed lookup ends
      // the test here.
      ASSERT_TRUE(rockets[a] && rockets[b]);
      bool sameShape = rockets[a]->vertices.size() == rockets[b]->vertices.size();
      Color ca = rockets[a]->parts[0].color, cb = rockets[b]->parts[0].color;
      // The three channel differences are summed: 0.05, 0.02 and 0 give 0.07, which counts as the
      // same colour. Only the first part of each model is compared.
      bool sameColour = std::fabs(ca.r - cb.r) + std::fabs(ca.g - cb.g) + std::fabs(ca.b - cb.b) < 0.1f;
      EXPECT_FALSE(sameShape && sameColour) << "Rocket" << a + 1 << " and Rocket" << b + 1;
      EXPECT_FALSE(sameColour) << "Rocket" << a + 1 << " and Rocket" << b + 1 << " share a body colour";
    }
}

TEST(MeshCatalogue, ContactSheetWhenAsked) {
  const char* dir = std::getenv("SG_RENDER_TEST_PNG");
  if (!dir || !*dir) GTEST_SKIP() << "set SG_RENDER_TEST_PNG to a folder to get the sheet";
  // The final 0 keeps a driver already set in the environment. It has to run before the window
  // opens.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  render::WindowOptions o;
  o.width = 720;
  o.height = 1280;
  o.hidden = true;
  o.audio = false;
  auto win = render::Window::Open(o);
  ASSERT_TRUE(win) << win.error();
  TestWorld w;
  InstallRenderData(*w);
  ASSERT_TRUE(w.Load(R"({"assets": {"materials": {"Sky": {"shader": "sky", "color": [0.35, 0.6, 0.95], "color2": [0.85, 0.93, 1]}}},
    "settings": {"render": {"skybox": "Sky"}},
    "objects": [{"name": "Sun", "rotation": [45, -30, 0], "components": [{"type": "Light"}]}]})"));
  auto names = CatalogueNames();
  // A grid that grows with the catalogue, with the camera backed off until all of it shows.
  const int cols = 6, rows = static_cast<int>((names.size() + cols - 1) / cols);
  // halfFov is half of the 40 degrees given to MakeView, and aspect repeats the window size;
  // change them together or the distance below is wrong.
  const float cell = 2.3f, aspect = 720.0f / 1280.0f, halfFov = 20 * Mathf::Deg2Rad;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto m = w->assets().Find<Mesh>(names[i]);
    GameObject* go = w->CreateGameObject(names[i]);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = names[i];
    Vector3 e = m->bounds.extents;
    float s = 1.0f / std::max({e.x, e.y, e.z});
    int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
    Quaternion q = Quaternion::Euler(0, 130, 0);
    go->transform().SetLocalScale(Vector3::one() * s);
    go->transform().SetRotation(q);
    // The bounds centre after scaling and turning; subtracting it puts the middle of the model,
    // not its origin, on the cell.
    Vector3 centre = q * (m->bounds.center * s);
    go->transform().SetPosition(Vector3{(cx - (cols - 1) / 2.0f) * cell, -(cy - (rows - 1) / 2.0f) * cell, 0} - centre);
  }
  // The larger of the distances needed for height and width. Six columns need 6.9 / (0.364 *
  // 0.5625), about 33.7, so height decides from 11 rows on. The extra 2 leaves room for the
  // models' depth towards the camera.
  float distance = std::max(rows * cell / 2 / std::tan(halfFov), cols * cell / 2 / (std::tan(halfFov) * aspect)) + 2;
  (*win)->renderer().SetViewOverride(render::MakeView({0, 0, -distance}, Quaternion::identity(), 40, aspect, 0.3f, 400));
  (*win)->Draw(*w);
  ASSERT_TRUE((*win)->Screenshot(std::string(dir) + "/meshes.png"));
}

}  // namespace
}  // namespace sg::test
