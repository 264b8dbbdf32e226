/*
 * Draws small scenes written as JSON into the shared hidden window, then checks sampled pixels of
 * the picture and the renderer's counters for the last frame. LoadAndDraw leaves one frame drawn,
 * so a test that afterwards moves objects, emits a particle or opens the ads screen calls Draw
 * again before it reads pixels or counters. Where two scenes are compared through a fresh world in
 * w, InstallRenderData runs on that world before the next load. The sampled places are worked out
 * from the camera's field of view and a picture of 90 by 160 pixels, so a change of window size or
 * camera moves what they hit.
 */
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ads_service.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "render/ui_draw.h"
#include "render_fixture.h"

namespace sg::test {
namespace {

// A tiny scene: a camera at the origin looking along +z, a sun, a sky, and whatever the test
// adds after the comma.
std::string Scene(const std::string& objects, const std::string& render = R"("skybox": "Sky")") {
  // The render argument becomes the whole body of settings.render: a test that passes fog settings
  // thereby drops the default skybox. The comma goes in together with the objects, because a
  // trailing one after the sun would make the JSON invalid.
  return R"({
    "assets": {
      "materials": {
        "Sky": {"shader": "sky", "color": [0.2, 0.4, 0.9], "color2": [0.9, 0.9, 1.0]},
        "Glow": {"shader": "unlit", "color": [0.1, 0.9, 0.2]}
      },
      "meshes": {"Box": {"parts": [{"shape": "cube", "color": [1, 0.1, 0.1]}]}}
    },
    "settings": {"render": {)" + render + R"(}},
    "objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]})" +
         (objects.empty() ? "" : ",\n" + objects) + "]}";
}

// Loose limits on purpose: a lit red face changes brightness with its angle to the sun, so red
// need only pass 120 of 255 while green and blue stay under 90. White, yellow and the sky colours
// fail on green or blue.
bool Reddish(Pixel p) { return p.r > 120 && p.g < 90 && p.b < 90; }

TEST_F(RenderTest, CameraSeesTheRedCubeOverTheSkyGradient) {
  LoadAndDraw(Scene(R"({"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]})"));
  Keep("camera_cube");
  EXPECT_TRUE(Reddish(AtFraction(0.5f, 0.5f)));
  // The sky is bluer overhead than near the horizon.
  Pixel top = AtFraction(0.5f, 0.02f), side = AtFraction(0.05f, 0.45f);
  // The margin tells the two sky colours apart: the horizon colour has blue 255 and red about 230,
  // a gap of 25, which would fail, while the overhead colour has about 230 against 51.
  EXPECT_GT(top.b, top.r + 30);
  EXPECT_GT(side.r, top.r);
}

TEST_F(RenderTest, ClearFlagsAndMaterialColours) {
  // A solid-colour camera ignores the sky; an unlit material keeps its colour exactly.
  LoadAndDraw(R"({"assets": {"materials": {"Glow": {"shader": "unlit", "color": [0.1, 0.9, 0.2]}},
                             "meshes": {"Box": {"parts": [{"shape": "cube"}]}}},
    "objects": [
      {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [1, 0, 1, 1]}]},
      {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "Glow"}]}]})");
  Pixel bg = AtFraction(0.05f, 0.05f), c = AtFraction(0.5f, 0.5f);
  EXPECT_GT(bg.r, 240);
  EXPECT_LT(bg.g, 15);
  EXPECT_GT(bg.b, 240);
  // The material's 0.1, 0.9 and 0.2 times 255 give about 26, 230 and 51. The tolerance of 6 leaves
  // room for rounding but not for shading.
  EXPECT_NEAR(c.r, 26, 6);
  EXPECT_NEAR(c.g, 230, 6);
  EXPECT_NEAR(c.b, 51, 6);
}

// Both boxes use the same red mesh, one nearer than the fog's start at 10 and one beyond its end
// at 40, so the first must keep its colour and the second must lose it entirely.
TEST_F(RenderTest, FogTurnsFarMeshesIntoTheFogColour) {
  const std::string boxes =
      R"({"name": "Near", "position": [-1.2, 0, 6], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
         {"name": "Far", "position": [12, 0, 60], "scale": [10, 10, 10], "components": [{"type": "MeshRenderer", "mesh": "Box"}]})";
  LoadAndDraw(Scene(boxes, R"("fog": true, "fogColor": [0, 1, 0], "fogStartDistance": 10, "fogEndDistance": 40)"));
  Keep("fog");
  // The far box is ten times as far, as far aside and as large as the near one, so the two look
  // equally big on opposite sides. At depth 6 the picture is about 3.9 units wide; the near box's
  // front face spans roughly 2 % to 30 % of the width and the far one's 70 % to 98 %.
  Pixel nearBox = AtFraction(0.26f, 0.5f), farBox = AtFraction(0.78f, 0.5f);
  EXPECT_TRUE(Reddish(nearBox)) << nearBox.r << "," << nearBox.g << "," << nearBox.b;
  EXPECT_LT(farBox.r, 20);
  EXPECT_GT(farBox.g, 235);
}

TEST_F(RenderTest, InstancesOfOneMeshAreOneDrawCall) {
  LoadAndDraw(Scene(""));
  // The empty scene has draw calls of its own, such as the sky's, so the swarm's cost is measured
  // as the difference from this count.
  const int base = window()->renderer().lastFrame().drawCalls;
  GameObject* parent = w->world.CreateGameObject("Swarm");
  for (int i = 0; i < 1000; ++i) {
    GameObject* go = w->world.CreateGameObject("r", &parent->transform());
    go->AddComponent<MeshRenderer>()->mesh = "Box";
    // A grid of 40 columns and 25 rows, x from -6 to 5.7 and y from -4 to 3.2. At depth 20 the
    // view reaches about 6.5 to each side and 11.5 up and down, so no box is culled and the count
    // can be exactly 1000.
    go->transform().SetPosition({static_cast<float>(i % 40) * 0.3f - 6, static_cast<float>(i / 40) * 0.3f - 4, 20});
    go->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
  }
  Draw();
  const auto& f = window()->renderer().lastFrame();
  EXPECT_EQ(f.meshInstances, 1000);
  EXPECT_EQ(f.meshGroups, 1);
  EXPECT_EQ(f.drawCalls, base + 1);
  // A per-object colour keeps the group; a material of its own starts another.
  parent->transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>()->color = Color(0, 0, 1);
  // Calling material() is what gives this renderer a material of its own, and so the second group;
  // the colour set on child 0 travels with its instance and adds none.
  parent->transform().GetChild(1)->gameObject().GetComponent<MeshRenderer>()->material().color = Color(0, 1, 0);
  Draw();
  EXPECT_EQ(window()->renderer().lastFrame().meshGroups, 2);
  // Inactive objects and disabled renderers are not drawn.
  parent->transform().GetChild(2)->gameObject().SetActive(false);
  // Children 2 and 3 are each hidden in a different way, one by its object and one by its
  // component, which takes 1000 down to 998.
  parent->transform().GetChild(3)->gameObject().GetComponent<MeshRenderer>()->SetEnabled(false);
  Draw();
  EXPECT_EQ(window()->renderer().lastFrame().meshInstances, 998);
}

// Draws a ball alone, then the same ball with a second one 20 times as far away and half as large,
// about 40 times smaller on screen. The near ball costs the same in both pictures, so the
// difference in triangles is the far ball's share.
TEST_F(RenderTest, ModelsFarAwayAreDrawnCoarser) {
  const std::string ball = R"({"name": "Near", "position": [0, 0, 4], "components": [{"type": "MeshRenderer", "mesh": "Ball"}]})";
  const std::string far = R"({"name": "Far", "position": [3, 0, 80], "scale": 0.5, "components": [{"type": "MeshRenderer", "mesh": "Ball"}]})";
  auto scene = [](const std::string& objects) {
    return R"({"assets": {"meshes": {"Ball": {"parts": [{"shape": "sphere", "segments": 24}]}}},
               "objects": [{"name": "Camera", "components": [{"type": "Camera"}]}, )" + objects + "]}";
  };
  LoadAndDraw(scene(ball));
  // Kept as a number because the next LoadAndDraw replaces the frame's counters.
  const long near = window()->renderer().lastFrame().triangles;
  // A fresh world, so that the first scene's ball is not counted again with the second scene's
  // two.
  w = std::make_unique<TestWorld>();
  InstallRenderData(**w);
  LoadAndDraw(scene(ball + "," + far));
  const auto& f = window()->renderer().lastFrame();
  EXPECT_EQ(f.meshGroups, 2);  // one per level of detail in use
  EXPECT_GT(f.triangles, near);
  // In the small test window even the near ball is a level down; the far one is the coarsest.
  EXPECT_LT(f.triangles - near, near / 4);
}

TEST_F(RenderTest, DetailFallsWithSizeOnScreen) {
  float last = 1000;
  int level = render::DetailLevelForPixels(last);
  EXPECT_EQ(level, 0);
  // Shrinks the size by a tenth at a time, 88 sizes from 1000 down to about 0.105 pixels. The
  // level may stay or rise at each step but never fall back, which would make a receding model
  // turn finer again.
  for (float px = last; px > 0.1f; px *= 0.9f) {
    int l = render::DetailLevelForPixels(px);
    EXPECT_GE(l, level) << px << " px";
    level = l;
  }
  EXPECT_EQ(level, 4);
}

TEST_F(RenderTest, AModelAFewPixelsTallIsOneQuadOfItsColours) {
  // A stick lying across the view: red tail (-x), blue tip (+x).
  auto scene = [](float z) {
    // White ambient light and no sun keep the two halves near their plain red and blue, so the
    // colours can be compared after the model is reduced to a few pixels.
    return R"({"assets": {"meshes": {"Stick": {"parts": [
        {"shape": "cube", "position": [-0.5, 0, 0], "scale": [1, 0.6, 0.6], "color": [1, 0, 0]},
        {"shape": "cube", "position": [0.5, 0, 0], "scale": [1, 0.6, 0.6], "color": [0, 0, 1]}]}}},
      "settings": {"render": {"ambientLight": [1, 1, 1, 1]}},
      "objects": [{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [1, 1, 1, 1]}]},
        {"name": "Stick", "position": [0, 0, )" + std::to_string(z) + R"(], "components": [{"type": "MeshRenderer", "mesh": "Stick"}]}]})";
  };
  LoadAndDraw(scene(6));
  // Close up the stick is drawn as real geometry. Without this check the count of 4 below could
  // also come from a mesh that is always that simple.
  EXPECT_GT(window()->renderer().lastFrame().triangles, 4);
  w = std::make_unique<TestWorld>();
  InstallRenderData(**w);
  LoadAndDraw(scene(32));
  Keep("impostor");
  EXPECT_EQ(window()->renderer().lastFrame().triangles, 4);
  // About 9 pixels long and 3 tall around the middle of the picture.
  const int cx = (width() - 1) / 2, cy = (height() - 1) / 2;
  // At depth 32 a world unit is a little over 4 pixels, so 3 pixels aside lies about 0.7 units
  // out, within the stick's reach of 1, and 5 pixels up lies well above its half height of 0.3.
  Pixel tail = At(cx - 3, cy), tip = At(cx + 3, cy), above = At(cx, cy - 5);
  // The white background has equal red and blue, so a sample that missed the stick would fail the
  // margin of 60 too.
  EXPECT_GT(tail.r, tail.b + 60) << tail.r << "," << tail.g << "," << tail.b;
  EXPECT_GT(tip.b, tip.r + 60) << tip.r << "," << tip.g << "," << tip.b;
  // Neither half of the stick has any green, so a high green here means background.
  EXPECT_GT(above.g, 240) << "the quad is as thin as the model";
}

// The three boxes part the two counters: Ahead is drawn and casts nothing, Behind is out of view
// but casts, Aside is out of view and does not cast. Culling by the camera must therefore not be
// applied to the list of casters.
TEST_F(RenderTest, ModelsOutOfViewAreLeftOutButStillCastShadows) {
  LoadAndDraw(Scene(R"({"name": "Ahead", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
    {"name": "Behind", "position": [0, 0, -5], "components": [{"type": "MeshRenderer", "mesh": "Box", "castShadows": true}]},
    {"name": "Aside", "position": [40, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]})"));
  const auto& f = window()->renderer().lastFrame();
  EXPECT_EQ(f.meshInstances, 1);
  EXPECT_EQ(f.shadowCasters, 1);
}

TEST_F(RenderTest, ShadowCastersDarkenTheGroundBesideThem) {
  // Seen from straight above; the sun comes from -x, so the block's shadow falls towards +x.
  auto scene = [](bool cast) {
    return std::string(R"({"assets": {"meshes": {
        "Floor": {"parts": [{"shape": "plane", "scale": [30, 1, 30], "color": [0.8, 0.8, 0.8]}]},
        "Block": {"parts": [{"shape": "cube", "color": [0.2, 0.3, 0.9]}]}}},
      "objects": [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Sun", "rotation": [60, 90, 0], "components": [{"type": "Light"}]},
        {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Floor"}]},
        {"name": "Block", "position": [2, 1.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Block", "castShadows": )") +
           (cast ? "true" : "false") + "}]}]}";
  };
  LoadAndDraw(scene(false));
  // The same spot is read without and with the shadow, so the limits are relative to the lit floor
  // and do not depend on the exact lighting. Taking a 60 degree view, it is the ground at x = 3.2:
  // seen from 14 up, the block hides the floor to about 2.9 and its shadow reaches about 3.65.
  Pixel open = AtFraction(0.85f, 0.5f);
  EXPECT_EQ(window()->renderer().lastFrame().shadowCasters, 0);
  w = std::make_unique<TestWorld>();
  InstallRenderData(**w);
  LoadAndDraw(scene(true));
  Keep("shadow");
  // The second sample mirrors the first at x = -3.2, where no shadow can fall; it would catch a
  // picture that had darkened as a whole.
  Pixel shade = AtFraction(0.85f, 0.5f), away = AtFraction(0.15f, 0.5f);
  EXPECT_LT(shade.r, open.r * 0.8) << shade.r << " vs " << open.r;
  EXPECT_GT(away.r, open.r * 0.9) << "only the ground beside the block is shaded";
  EXPECT_EQ(window()->renderer().lastFrame().shadowCasters, 1);
}

// The reference resolution equals the picture's size, so a layout unit is one pixel. Anchors count
// from the bottom and pixels from the top: the panel from 0.7 to 1 is the picture's upper 30 %,
// and the bar its lowest tenth.
TEST_F(RenderTest, UiPanelTextAndFilledImage) {
  LoadAndDraw(Scene(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [90, 160]}],
      "children": [
        {"name": "Panel", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0.7], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "sprite": "rounded", "color": [0.1, 0.1, 0.3, 1]}],
         "children": [{"name": "Title", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Text", "text": "WIN", "fontSize": 30, "bold": true, "color": [1, 1, 1, 1]}]}]},
        {"name": "Bar", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.1], "sizeDelta": [0, 0]},
           {"type": "Image", "fillMethod": "Horizontal", "color": [1, 1, 0, 1]}]}
      ]})"));
  auto* bar = w->Find("/Canvas/Bar")->GetComponent<Image>();
  bar->type = ImageType::Filled;  // "type" in scene data names the component, not this field
  bar->SetFillAmount(0.5f);
  // The frame drawn by LoadAndDraw still shows the bar as a plain image; the fill needs a new one.
  Draw();
  Keep("ui");
  // Bright text pixels on the dark panel; the panel's middle row holds the word.
  int bright = 0, dark = 0;
  for (int x = 0; x < width(); ++x)
    for (int y = static_cast<int>(height() * 0.08f); y < static_cast<int>(height() * 0.22f); ++y) {
      Pixel p = At(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++bright;
      // The panel's colour of 0.1 and 0.3 comes to red 26 and blue 77, inside these limits.
      // Half-covered pixels at the edges of letters may count as neither.
      if (p.r < 60 && p.b > 50) ++dark;
    }
  EXPECT_GT(bright, 20);
  EXPECT_GT(dark, 100);
  // Half the bar is filled, from the left.
  Pixel left = AtFraction(0.2f, 0.96f), right = AtFraction(0.8f, 0.96f);
  EXPECT_GT(left.r, 230);
  EXPECT_GT(left.g, 230);
  EXPECT_LT(left.b, 30);
  // The bar is yellow with no blue, so blue here shows the scene through the unfilled half.
  EXPECT_GT(right.b, 100);
}

TEST_F(RenderTest, WorldTextAndParticlesDrawOverTheScene) {
  LoadAndDraw(Scene(R"({"name": "Value", "position": [0, 1.2, 6], "components": [
                          {"type": "TextMesh", "text": "+5", "characterSize": 1, "fontSize": 12, "bold": true, "color": [1, 1, 0, 1]}]},
                       {"name": "Smoke", "position": [0, -1.5, 6], "components": [
                          {"type": "ParticleSystem", "startSpeed": 0, "startSize": 1.5, "startColor": [0.1, 0.1, 0.1, 1],
                           "startLifetime": 10, "playOnAwake": false}]})"));
  // playOnAwake is off, so the smoke is this one particle; with speed 0 and a lifetime of 10 it is
  // still in its place when the next frame is drawn.
  w->Find("/Smoke")->GetComponent<ParticleSystem>()->Emit(1);
  Draw();
  Keep("world_text");
  int yellow = 0;
  for (int x = 0; x < width(); ++x)
    for (int y = static_cast<int>(height() * 0.3f); y < static_cast<int>(height() * 0.5f); ++y) {
      Pixel p = At(x, y);
      if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
    }
  EXPECT_GT(yellow, 15);
  // The smoke hangs 1.5 units below the centre at depth 6, where the picture is 2 * 6 * 0.577 =
  // 6.92 units high (0.577 is the tangent of half the 60 degree view). That is 0.22 of the height,
  // so the sample is taken at about 0.72.
  Pixel smoke = AtFraction(0.5f, 0.5f + 1.5f / (2 * 6 * 0.577f));
  EXPECT_LT(smoke.r, 90);
  EXPECT_LT(smoke.b, 120);
}

TEST_F(RenderTest, ParticlesInsideAScreenCanvasAreDrawnInItsPixels) {
  // Confetti of a panel: the canvas doubles its layout units (180 by 320 on a 90 by 160 picture
  // gives a scale of one half), so a particle of size 40 covers 20 pixels at the centre.
  LoadAndDraw(Scene(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [180, 320]}],
                        "children": [{"name": "Burst", "components": [
                          {"type": "RectTransform", "sizeDelta": [10, 10]},
                          {"type": "ParticleSystem", "startSpeed": 0, "startSize": 40, "startColor": [1, 0, 0, 1],
                           "startLifetime": 10, "playOnAwake": false, "shape": {"enabled": false}},
                          {"type": "ParticleSystemRenderer", "sprite": "square"}]}]})"));
  w->Find("/Canvas/Burst")->GetComponent<ParticleSystem>()->Emit(1);
  Draw();
  Keep("ui_particles");
  EXPECT_TRUE(Reddish(AtFraction(0.5f, 0.5f)));
  // The particle reaches 10 pixels each way from the centre. This point, 8 across and 8 up, is
  // inside the square but 11.3 from the centre, so a round picture of that size would miss it; 13
  // across is outside.
  EXPECT_TRUE(Reddish(At(width() / 2 + 8, height() / 2 - 8)));
  EXPECT_FALSE(Reddish(At(width() / 2 + 13, height() / 2)));
}

TEST_F(RenderTest, AScreenCanvasDrawsItsParticlesInTheirPlaceAmongItsObjects) {
  // A burst behind a card's pictures: over the image before it, under the one after it (the
  // same half scale as above, so the particle covers x 35 to 55 of the 90 pixels).
  LoadAndDraw(Scene(R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [180, 320]}],
                        "children": [
                          {"name": "Back", "components": [{"type": "RectTransform", "anchoredPosition": [-20, 0], "sizeDelta": [60, 60]},
                                                           {"type": "Image", "color": [0, 1, 0, 1]}]},
                          {"name": "Burst", "components": [
                            {"type": "RectTransform", "sizeDelta": [10, 10]},
                            {"type": "ParticleSystem", "startSpeed": 0, "startSize": 40, "startColor": [1, 0, 0, 1],
                             "startLifetime": 10, "playOnAwake": false, "shape": {"enabled": false}},
                            {"type": "ParticleSystemRenderer", "sprite": "square"}]},
                          {"name": "Front", "components": [{"type": "RectTransform", "anchoredPosition": [16, 0], "sizeDelta": [20, 20]},
                                                           {"type": "Image", "color": [0, 0, 1, 1]}]}]})"));
  w->Find("/Canvas/Burst")->GetComponent<ParticleSystem>()->Emit(1);
  Draw();
  Keep("ui_particles_order");
  // At half scale Back covers x 20 to 50 and Front 48 to 58. Here x is 39, where Back and the
  // particle overlap; the next sample at x 53 has the particle and Front.
  EXPECT_TRUE(Reddish(At(width() / 2 - 6, height() / 2))) << "over the image before it";
  Pixel front = At(width() / 2 + 8, height() / 2);
  EXPECT_GT(front.b, 200) << "under the image after it";
  EXPECT_LT(front.r, 60);
}

TEST_F(RenderTest, WorldCanvasTextStaysInsideItsBox) {
  // A label board as the swarm carries one: 300 by 150 layout units at 0.01 world units each,
  // six units in front of the camera.
  LoadAndDraw(Scene(R"({"name": "Board", "position": [0, 0, 6], "scale": [0.01, 0.01, 0.01], "components": [
                          {"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "RectTransform", "sizeDelta": [300, 150]}],
                        "children": [{"name": "Number", "components": [
                          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                          {"type": "Text", "text": "88", "fontSize": 100, "bold": true, "color": [1, 1, 0, 1]}]}]})"));
  Keep("world_canvas");
  // The board covers x from 11 % to 89 % of the picture and y from 39 % to 61 %.
  int inside = 0, outside = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      Pixel p = At(x, y);
      // Counts the text's yellow. The sky is bright too, but its blue is far above 80, so it is
      // passed over.
      if (!(p.r > 200 && p.g > 200 && p.b < 80)) continue;
      // The limits leave about a pixel around the board, so smoothed edges do not count as outside
      // while text running past its box does.
      float fx = static_cast<float>(x) / width(), fy = static_cast<float>(y) / height();
      (fx > 0.1f && fx < 0.9f && fy > 0.38f && fy < 0.62f ? inside : outside)++;
    }
  EXPECT_GT(inside, 30);
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, AWorldCanvasSortedAboveZeroIsDrawnOverWhatStandsBeforeIt) {
  // A number board behind a box, as the swarm's board behind a gate row it has passed: in the
  // world the box hides it; sorted over the world it shows.
  auto scene = [](int order) {
    // The box is tinted blue because its mesh is red by itself, and Reddish could not tell it from
    // the board's red face. It is 3 units wide at depth 4 and the board 2 units at depth 6, so it
    // covers the board completely.
    return Scene(R"({"name": "Box", "position": [0, 0, 4], "scale": [3, 3, 0.2], "components": [
                      {"type": "MeshRenderer", "mesh": "Box", "color": [0, 0, 1, 1]}]},
                    {"name": "Board", "position": [0, 0, 6], "scale": [0.01, 0.01, 0.01], "components": [
                      {"type": "Canvas", "renderMode": "WorldSpace", "sortingOrder": )" +
                 std::to_string(order) + R"(}, {"type": "RectTransform", "sizeDelta": [200, 200]}],
                     "children": [{"name": "Face", "components": [
                       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                       {"type": "Image", "color": [1, 0, 0, 1]}]}]})");
  };
  LoadAndDraw(scene(0));
  Keep("world_canvas_in_the_world");
  EXPECT_FALSE(Reddish(AtFraction(0.5f, 0.5f))) << "hidden by the box";
  LoadAndDraw(scene(1));
  Keep("world_canvas_over_the_world");
  EXPECT_TRUE(Reddish(AtFraction(0.5f, 0.5f))) << "over the box";
}

TEST_F(RenderTest, AdsScreenIsAPanelThatItsCloseButtonCloses) {
  // Installed before the scene is loaded and checked with ASSERT, since the rest of the test
  // dereferences the result.
  auto ads = InstallLocalAds(**w);
  ASSERT_TRUE(ads) << ads.error();
  LoadAndDraw(Scene(""));
  Pixel before = AtFraction(0.5f, 0.5f);
  (*ads)->ShowRateUs();
  Draw();
  Keep("ads_rate_us");
  Pixel panel = AtFraction(0.5f, 0.45f);
  EXPECT_GT(panel.r, 230);
  EXPECT_GT(panel.g, 230);
  EXPECT_TRUE(render::AdsOverlayOpen(**w));
  auto layout = render::LayoutAdsOverlay(width(), height());
  // A press beside the buttons is kept from the game and changes nothing.
  EXPECT_TRUE(render::AdsOverlayPress(**w, {2, 2}, width(), height()));
  EXPECT_EQ((*ads)->currentScreen(), AdsScreen::RateUs);
  // The layout gives a corner and a size; half the size is added to press the middle of the
  // button.
  Vector2 close{layout.closeX + layout.closeSize / 2, layout.closeY + layout.closeSize / 2};
  EXPECT_TRUE(render::AdsOverlayPress(**w, close, width(), height()));
  EXPECT_EQ((*ads)->currentScreen(), AdsScreen::None);
  EXPECT_FALSE(render::AdsOverlayOpen(**w));
  EXPECT_FALSE(render::AdsOverlayPress(**w, close, width(), height()));  // closed: the game gets presses again
  Draw();
  Pixel after = AtFraction(0.5f, 0.5f);
  // The centre pixel was covered by the bright panel, so its return to the earlier colour shows
  // that nothing of the overlay is left in the picture.
  EXPECT_EQ(after.r, before.r);
  EXPECT_EQ(after.b, before.b);
  // A star of the rate-us screen rates and closes it.
  (*ads)->ShowRateUs();
  Vector2 star{layout.starX + layout.starSize * 2.5f, layout.starY + layout.starSize / 2};
  EXPECT_TRUE(render::AdsOverlayPress(**w, star, width(), height()));
  EXPECT_EQ((*ads)->currentScreen(), AdsScreen::None);
  // Closing alone would also give screen None; the last entry of the history shows that the star
  // was taken as a rating.
  EXPECT_EQ((*ads)->history().back().kind, AdsCall::Kind::RateUsPressed);
}

TEST_F(RenderTest, ScreenshotWritesAPng) {
  LoadAndDraw(Scene(""));
  auto path = std::filesystem::temp_directory_path() / "sg_render_shot.png";
  // A picture left by an earlier run would otherwise pass the size check without anything being
  // written.
  std::filesystem::remove(path);
  // ASSERT, because file_size throws when the file does not exist.
  ASSERT_TRUE(window()->Screenshot(path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  std::filesystem::remove(path);
  // A folder that does not exist must be reported by the return value, not by an exception.
  EXPECT_FALSE(window()->Screenshot("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace sg::test
