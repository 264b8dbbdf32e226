// A rocket run as the player sees it, built from the shipped models and materials: track and
// scenery, a row of gain and loss gates with their values, the swarm, the target row and the
// boss, under the day sky with fog and shadows, and the interface on top. The draw calls of
// such a frame must not depend on how many rockets fly. With SG_RENDER_TEST_PNG set the
// picture is kept, to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/test_world.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "render/window_app.h"

namespace sg::test {
namespace {

// Builds the body of the scene's object array as text. Each helper formats one object and hands it
// to add, which puts a comma before every entry but the first, so blocks can be moved or removed
// without touching their neighbours.
std::string Objects() {
  std::string o;
  auto add = [&](const std::string& s) { o += (o.empty() ? "" : ",\n") + s; };
  auto mesh = [&](const std::string& name, const std::string& m, Vector3 p, float yaw = 0, float scale = 1, bool cast = true) {
    // snprintf cuts off what doesn't fit, which would leave broken JSON, so names have to stay
    // short enough for the 400 bytes. They are also inserted without escaping and can't contain
    // quotes.
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  R"({"name": "%s", "position": [%g, %g, %g], "rotation": [0, %g, 0], "scale": %g,
                      "components": [{"type": "MeshRenderer", "mesh": "%s", "castShadows": %s}]})",
                  name.c_str(), p.x, p.y, p.z, yaw, scale, m.c_str(), cast ? "true" : "false");
    add(buf);
  };
  // The glyph size is set through characterSize while fontSize stays at 10. The color argument is
  // a JSON array written out as text and goes in unquoted.
  auto text = [&](const std::string& name, const std::string& t, Vector3 p, float size, const char* color) {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  R"({"name": "%s", "position": [%g, %g, %g], "components": [
                      {"type": "TextMesh", "text": "%s", "fontSize": 10, "characterSize": %g, "bold": true, "color": %s}]})",
                  name.c_str(), p.x, p.y, p.z, t.c_str(), size, color);
    add(buf);
  };
  // Pitched down 24 degrees from height 6.5, the view axis meets the ground 6.5 / tan 24 = 14.6
  // units ahead, at about z 6.6, between the swarm at 3.5 and the first gates at 12.
  add(R"({"name": "Camera", "tag": "MainCamera", "position": [0, 6.5, -8], "rotation": [24, 0, 0],
          "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 300}]})");
  add(R"({"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "intensity": 1.1}]})");
  // Eight pieces 20 apart, at z 0 to 140. Track and ground pass false for the shadow flag: they
  // receive shadows but don't need to cast any.
  for (int i = 0; i < 8; ++i) mesh("Track" + std::to_string(i), "Track", {0, 0, i * 20.0f}, 0, 1, false);
  for (int i = 0; i < 6; ++i)
    for (int side : {-1, 1}) mesh("Grass", "GroundTile", {side * 9.0f, -0.02f, i * 30.0f}, 0, 1.2f, false);
  // The two sides swap models and are set 6 units apart in depth so that they don't mirror each
  // other. For i = 1 the left is a Tree at x -7.5, z 17 and the right a TreePine at x 8, z 23.
  for (int i = 0; i < 10; ++i) {
    mesh("TreeL", i % 2 ? "Tree" : "TreePine", {-6.5f - (i % 3), 0, 6.0f + i * 11}, i * 40.0f, 1.3f);
    mesh("TreeR", i % 2 ? "TreePine" : "Tree", {6.5f + (i % 2) * 1.5f, 0, 12.0f + i * 11}, i * 70.0f, 1.3f);
  }
  mesh("HouseL", "House", {-12, 0, 40}, 90, 1.8f);
  mesh("HouseR", "House", {12, 0, 70}, -90, 1.8f);
  // The gate row: gain on the left, loss on the right.
  mesh("GateGain", "GateGain", {-1.6f, 0, 12}, 0, 0.95f);
  mesh("GateLoss", "GateLoss", {1.6f, 0, 12}, 0, 0.95f);
  // Captions stand at z 11.9, a tenth nearer to the camera than their gate at 12, so that the gate
  // doesn't hide them. The other labels keep to the same rule.
  text("GainValue", "+20", {-1.6f, 1.95f, 11.9f}, 0.9f, "[1, 1, 1, 1]");
  text("GainCaption", "ROCKET", {-1.6f, 1.05f, 11.9f}, 0.38f, "[1, 1, 1, 1]");
  text("LossValue", "/2", {1.6f, 1.95f, 11.9f}, 0.9f, "[1, 1, 1, 1]");
  text("LossCaption", "LEVEL", {1.6f, 1.05f, 11.9f}, 0.38f, "[1, 1, 1, 1]");
  mesh("GateGain2", "GateGain", {-1.6f, 0, 32}, 0, 0.95f);
  mesh("GateGain3", "GateGain", {1.6f, 0, 32}, 0, 0.95f);
  text("G2", "X3", {-1.6f, 1.95f, 31.9f}, 0.9f, "[1, 1, 1, 1]");
  text("G3", "+5", {1.6f, 1.95f, 31.9f}, 0.9f, "[1, 1, 1, 1]");
  mesh("Obstacle", "ObstacleBig", {1.5f, 0, 22}, 0, 1);
  // The target row and the boss at the end.
  for (int i = 0; i < 5; ++i) {
    // Five buildings at x -4 to 4, tall ones at odd i. Their labels read 20, 35, 50, 65 and 80 and
    // hang at 6.0 over a tall building, 4.4 over a low one.
    mesh("Target" + std::to_string(i), i % 2 ? "TargetBuildingTall" : "TargetBuilding", {-4.0f + i * 2, 0, 62}, 0, 0.9f);
    text("Hp" + std::to_string(i), std::to_string(20 + i * 15), {-4.0f + i * 2, i % 2 ? 6.0f : 4.4f, 60.9f}, 0.5f, "[1, 1, 1, 1]");
  }
  mesh("Boss", "MonsterBoss", {0, 0, 75}, 180, 1.2f);
  mesh("Coin1", "Coin", {-2, 1, 18}, 0, 1);
  mesh("Coin2", "Coin", {-2, 1, 20}, 0, 1);
  // This emitter doesn't start by itself; DrawCalls finds it by the path /Exhaust and emits from
  // it, so the name must stay unique, unlike Grass or TreeL.
  add(R"({"name": "Exhaust", "position": [0, 1, 2], "components": [
           {"type": "ParticleSystem", "startSpeed": 0, "startSize": 0.5, "startColor": [1, 0.75, 0.3, 0.8],
            "startLifetime": 10, "playOnAwake": false}]})");
  // The interface: level, star bar, cash counter and the drag hint (1080x1920 layout units).
  add(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
          "children": [
            {"name": "Level", "components": [
              {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -110], "sizeDelta": [600, 110]},
              {"type": "Text", "text": "Level 12", "fontSize": 80, "bold": true, "outline": true, "outlineColor": [0, 0, 0, 0.55]}]},
            {"name": "StarBar", "components": [
              {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -230], "sizeDelta": [700, 50]},
              {"type": "Image", "sprite": "rounded", "color": [0, 0, 0, 0.32]}],
             "children": [
              {"name": "Fill", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.62, 1], "sizeDelta": [-12, -12]},
                {"type": "Image", "sprite": "rounded", "color": [1, 0.8, 0.2, 1]}]},
              {"name": "Star1", "components": [
                {"type": "RectTransform", "anchorMin": [0.3, 0.5], "anchorMax": [0.3, 0.5], "sizeDelta": [86, 86]},
                {"type": "Image", "sprite": "star", "color": [1, 1, 1, 1]}]},
              {"name": "Star2", "components": [
                {"type": "RectTransform", "anchorMin": [0.7, 0.5], "anchorMax": [0.7, 0.5], "sizeDelta": [86, 86]},
                {"type": "Image", "sprite": "star", "color": [0.55, 0.58, 0.66, 1]}]},
              {"name": "Star3", "components": [
                {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [86, 86]},
                {"type": "Image", "sprite": "star", "color": [0.55, 0.58, 0.66, 1]}]}]},
            {"name": "Cash", "components": [
              {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 0.5], "anchoredPosition": [-40, -110], "sizeDelta": [300, 96]},
              {"type": "Image", "sprite": "rounded", "color": [0, 0, 0, 0.32]}],
             "children": [
              {"name": "Coin", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [48, 0], "sizeDelta": [80, 80]},
                {"type": "Image", "sprite": "coin"}]},
              {"name": "Amount", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [30, 0], "sizeDelta": [-120, 0]},
                {"type": "Text", "text": "1,250", "fontSize": 56, "bold": true, "alignment": "MiddleRight", "outline": true, "outlineColor": [0, 0, 0, 0.55]}]}]},
            {"name": "Hint", "components": [
              {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 260], "sizeDelta": [800, 100]},
              {"type": "Text", "text": "HOLD & DRAG TO STEER", "fontSize": 54, "bold": true, "outline": true, "outlineColor": [0, 0, 0, 0.5]}]}
          ]})");
  return o;
}

std::string Scene() {
  // The camera is at z -8, so the swarm about 11 units away is free of fog, while the last track
  // piece, about 148 away, is almost at the fog's end.
  return R"({"settings": {"render": {"skybox": "SkyDay", "fog": true, "fogColor": "#d3ebff", "fogStartDistance": 45,
                                     "fogEndDistance": 150, "ambientLight": [0.55, 0.58, 0.66]}},
             "objects": [)" +
         Objects() + "]}";
}

// Rockets in the swarm's disc in front of the camera, three models mixed.
void AddSwarm(TestWorld& w, int count) {
  GameObject* swarm = w->CreateGameObject("Swarm");
  // The rockets below are placed relative to this parent, so moving it moves the whole swarm.
  swarm->transform().SetPosition({0, 0.9f, 3.5f});
  for (int i = 0; i < count; ++i) {
    GameObject* go = w->CreateGameObject("Rocket", &swarm->transform());
    auto* r = go->AddComponent<MeshRenderer>();
    // The index cycles through Rocket1, Rocket2 and Rocket3, so a larger swarm adds instances but
    // no further models.
    r->mesh = "Rocket" + std::to_string(1 + i % 3);
    r->castShadows = true;
    // A spiral: each rocket turns about 137.5 degrees from the one before, and the square root
    // makes the area grow in step with the count, so density stays even at any size. Rocket 0 is
    // in the middle, number 100 at 1.6 and number 899 at about 4.8. The depth is then squeezed to
    // 0.6 of that.
    float angle = static_cast<float>(i) * 2.39996f, radius = 0.16f * std::sqrt(static_cast<float>(i));
    go->transform().SetLocalPosition({radius * std::cos(angle), 0.15f * std::sin(angle * 3), radius * std::sin(angle) * 0.6f});
    go->transform().SetLocalScale({0.9f, 0.9f, 0.9f});
  }
}

// Draws the scene once with the given number of rockets and returns the frame's draw calls. Each
// call opens its own window and world, so no count depends on an earlier run. The world is
// declared after the window and is therefore destroyed before it.
int DrawCalls(int rockets, const char* keep) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  render::WindowOptions o;
  o.hidden = true;
  o.audio = false;
  o.vsync = false;
  auto win = render::Window::Open(o);
  if (!win) {
    // gtest's ASSERT macros return without a value and can't be used in a function that returns
    // int, so a failure is recorded by hand and -1 is returned.
    ADD_FAILURE() << win.error();
    return -1;
  }
  TestWorld w;
  InstallRenderData(*w);
  auto loaded = w.Load(Scene());
  if (!loaded) {
    ADD_FAILURE() << loaded.error();
    return -1;
  }
  AddSwarm(w, rockets);
  w.Frames(1);
  // Particles are emitted after the game frame, so no game time passes between their birth and the
  // picture.
  w.Find("/Exhaust")->GetComponent<ParticleSystem>()->Emit(12);
  (*win)->Draw(*w);
  const char* dir = std::getenv("SG_RENDER_TEST_PNG");
  // A null keep skips the picture, which lets the larger swarms be counted without overwriting the
  // one kept.
  if (keep && dir && *dir) {
    EXPECT_TRUE((*win)->Screenshot(std::string(dir) + "/" + keep));
  }
  return (*win)->renderer().lastFrame().drawCalls;
}

TEST(Showcase, RunSceneDrawCallsDoNotGrowWithTheSwarm) {
  // The large counts are 30 and 60 times the small one, so a renderer that spent even one call per
  // rocket would miss the bounds below by hundreds.
  int few = DrawCalls(30, "showcase.png");
  int many = DrawCalls(900, nullptr);
  int more = DrawCalls(1800, nullptr);
  EXPECT_GT(few, 0);
  // A wider swarm may reach coarser levels of detail of its three models, and no further.
  EXPECT_LE(many, few + 3 * 2);
  // At 900 rockets the levels in use are expected to be complete, so doubling the swarm may add no
  // call at all.
  EXPECT_EQ(more, many);
}

}  // namespace
}  // namespace sg::test
