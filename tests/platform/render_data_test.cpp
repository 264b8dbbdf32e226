/*
 * Checks how mesh, material, light and render-settings data travel from JSON or code to the values
 * a renderer reads. The mesh tests call ParseMesh through Parse and then look at the bounds, the
 * vertex list or the coarser list from BuildMeshDetail. The other tests build a TestWorld, and
 * those that need materials, meshes or scene settings call InstallRenderData on it before loading
 * or creating anything. Error texts are compared by substring, so a table can pin down the place
 * and the field of an error and leave out its tail.
 */
#include "platform/render_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/test_world.h"

namespace sg {
namespace {

using test::TestWorld;

// Hands back the mesh even when parsing failed, so a caller must look at err before it uses the
// result; an empty err means success. Json::parse runs first, so the text has to be well-formed
// JSON and just the mesh rules are under test.
Mesh Parse(const std::string& json, std::string& err) {
  Mesh m;
  err = ParseMesh(Json::parse(json), m);
  return m;
}

TEST(MeshData, BadPartsNameTheirPlaceAndField) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({})", "parts: expected a list of parts"},
      {R"({"parts": []})", "parts: expected a list of parts"},
      {R"({"parts": [{"shape": "cube"}], "colour": 1})", "unknown key \"colour\""},
      {R"({"parts": [{"shape": "cube"}, {"shape": "blob"}]})", "parts[1].shape: unknown shape \"blob\""},
      {R"({"parts": [{"shape": "cube", "scale": [1, 2]}]})", "parts[0].scale: expected [x, y, z]"},
      {R"({"parts": [{"shape": "cube", "position": [1, "a", 2]}]})", "parts[0].position: expected numbers"},
      {R"({"parts": [{"shape": "sphere", "segments": 2}]})", "parts[0].segments: expected a whole number from 3 to 64"},
      {R"({"parts": [{"shape": "torus", "thickness": 3}]})", "parts[0].thickness: expected a number from"},
      {R"({"parts": [{"shape": "cube", "colr": [1, 0, 0]}]})", "parts[0].unknown key \"colr\""},
      {R"({"parts": [{"shape": "cube", "color": "red"}]})", "parts[0].color"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string err;
    Parse(c.json, err);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

// The cube spans y 0 to 1 and the sphere 1.5 to 2.5, so the union runs from 0 to 2.5: centre 1.25,
// half-height 1.25. The wider cube alone sets the other two half-sizes, 2 / 2 = 1 in x and 4 / 2 =
// 2 in z.
TEST(MeshData, BoundsFollowThePartsPlacement) {
  std::string err;
  Mesh m = Parse(R"({"parts": [
      {"shape": "cube", "position": [0, 0.5, 0], "scale": [2, 1, 4]},
      {"shape": "sphere", "position": [0, 2, 0], "scale": [1, 1, 1]}]})",
                 err);
  ASSERT_TRUE(err.empty()) << err;
  EXPECT_NEAR(m.bounds.center.y, 1.25f, 1e-4f);
  EXPECT_NEAR(m.bounds.extents.x, 1.0f, 1e-4f);
  EXPECT_NEAR(m.bounds.extents.y, 1.25f, 1e-4f);
  EXPECT_NEAR(m.bounds.extents.z, 2.0f, 1e-4f);
}

// The coarsest level keeps what a swarm seen from behind or ahead shows: a small part that
// ends the model along its long axis stays, one in the middle goes.
TEST(MeshData, CoarsestDetailKeepsThePartsThatEndTheModel) {
  struct Case {
    const char* part;
    bool kept;
  } cases[] = {
      {R"({"shape": "cylinder", "position": [0, 0, -0.52], "rotation": [90, 0, 0], "scale": [0.2, 0.06, 0.2], "color": [1, 0, 0]})", true},
      {R"({"shape": "cube", "position": [0, 0, 0.52], "scale": [0.15, 0.15, 0.06], "color": [1, 0, 0]})", true},
      {R"({"shape": "cylinder", "position": [0, 0, 0.1], "rotation": [90, 0, 0], "scale": [0.26, 0.06, 0.26], "color": [1, 0, 0]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    std::string err;
    // Colour marks the origin of a vertex: the long body along z is blue and the part under test
    // red, so the colours left in the coarse list tell which of the two survived.
    Mesh m = Parse(std::string(R"({"parts": [{"shape": "cylinder", "rotation": [90, 0, 0], "scale": [0.25, 1, 0.25], "color": [0, 0, 1]}, )") +
                       c.part + "]}",
                   err);
    ASSERT_TRUE(err.empty()) << err;
    for (int level : {2, 3}) {
      std::vector<MeshVertex> coarse;
      BuildMeshDetail(m, level, coarse);
      bool red = false, blue = false;
      for (const MeshVertex& v : coarse) {
        red = red || v.color.r > 0.5f;
        blue = blue || v.color.b > 0.5f;
      }
      EXPECT_TRUE(blue) << "level " << level;
      // Level 2 must still hold the small part in all three cases; the kept column matters at
      // level 3, where the disc near the middle, at z = 0.1, has to be gone.
      EXPECT_EQ(red, level == 2 || c.kept) << "level " << level;
    }
  }
}

// Back faces are culled, so a triangle whose winding disagrees with its normal vanishes from
// view: every shape must keep the two in step, mirrored and rotated parts included.
TEST(MeshData, EveryShapeWindsWithItsNormals) {
  for (const char* shape : {"cube", "sphere", "hemisphere", "cylinder", "cone", "capsule", "torus", "arch", "quad", "plane",
                            "wedge", "pyramid"}) {
    // The second placement has a negative x scale, which mirrors the shape and turns its triangles
    // inside out unless their order is swapped; the uneven scale also bends normals that are not
    // corrected and renormalised.
    for (const char* placement : {R"("scale": [1, 1, 1])", R"("scale": [-0.5, 2, 1], "rotation": [30, 60, 10])"}) {
      SCOPED_TRACE(std::string(shape) + " " + placement);
      std::string err;
      Mesh m = Parse(std::string(R"({"parts": [{"shape": ")") + shape + "\", " + placement + "}]}", err);
      ASSERT_TRUE(err.empty()) << err;
      ASSERT_FALSE(m.vertices.empty());
      ASSERT_EQ(m.vertices.size() % 3, 0u);
      int wrong = 0;
      for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
        const MeshVertex* v = &m.vertices[i];
        Vector3 face = Vector3::Cross(v[1].position - v[0].position, v[2].position - v[0].position);
        Vector3 n = v[0].normal + v[1].normal + v[2].normal;
        // The cross product points to the side the winding faces. A result of exactly zero counts
        // as wrong too, so a triangle with no area fails the test as well as a reversed one.
        if (Vector3::Dot(face, n) <= 0) ++wrong;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k].normal.magnitude(), 1.0f, 1e-3f);
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(MeshRenderer, MaterialIsCopiedOnFirstWriteOnly) {
  TestWorld w;
  InstallRenderData(*w);
  auto shared = std::make_shared<Material>();
  shared->name = "Paint";
  shared->color = Color(1, 0, 0);
  auto* a = w->CreateGameObject("A")->AddComponent<MeshRenderer>();
  auto* b = w->CreateGameObject("B")->AddComponent<MeshRenderer>();
  a->SetMaterial(shared);
  b->SetMaterial(shared);
  // Asking for material() gives the renderer its own copy before the write, so the green lands in
  // a's copy while b and the shared object stay red.
  a->material().color = Color(0, 1, 0);
  EXPECT_EQ(shared->color, Color(1, 0, 0));
  EXPECT_EQ(b->sharedMaterial, shared);
  EXPECT_NE(a->sharedMaterial, shared);
  EXPECT_EQ(a->sharedMaterial->name, "Paint (Instance)");
  // The copy is made once: later writes land in the same copy.
  Material* copy = &a->material();
  a->material().color = Color(0, 0, 1);
  EXPECT_EQ(&a->material(), copy);
  EXPECT_EQ(copy->color, Color(0, 0, 1));
  // A renderer without a material gets a plain one of its own.
  auto* c = w->CreateGameObject("C")->AddComponent<MeshRenderer>();
  c->material().color = Color(0.5f, 0.5f, 0.5f);
  EXPECT_TRUE(c->sharedMaterial);
  // Setting a shared material again gives up the copy.
  a->SetMaterial(shared);
  // This write must go to a fresh copy; if a still counted as owning its material, the yellow
  // would end up in the shared one.
  a->material().color = Color(1, 1, 0);
  EXPECT_EQ(shared->color, Color(1, 0, 0));
}

TEST(MeshRenderer, ResolvesMeshesByNameAndGivesWorldBounds) {
  TestWorld w;
  InstallRenderData(*w);
  // The slab's half-sizes are 1, 0.5 and 0.5. A quarter turn about y swaps x and z, giving 0.5 and
  // 1 in the world, and the centre moves to x = 5.
  ASSERT_TRUE(w.Load(R"({"assets": {"meshes": {"Slab": {"parts": [{"shape": "cube", "scale": [2, 1, 1]}]}}},
    "objects": [{"name": "S", "position": [5, 0, 0], "rotation": [0, 90, 0],
                 "components": [{"type": "MeshRenderer", "mesh": "Slab"}]}]})"));
  auto* r = w.Find("/S")->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r->ResolveMesh());
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 5, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-3f);  // turned a quarter: the long side runs along z
  EXPECT_NEAR(b.extents.z, 1.0f, 1e-3f);
  // An unknown name draws nothing and has a point for bounds; a new name is looked up again.
  r->SetMesh("Nothing");
  EXPECT_EQ(r->ResolveMesh(), nullptr);
  EXPECT_NEAR(r->bounds().extents.magnitude(), 0, 1e-6f);
  r->SetMesh("Slab");
  EXPECT_NE(r->ResolveMesh(), nullptr);
}

TEST(Light, ShinesAlongItsObjectsForwardAxis) {
  TestWorld w;
  auto* l = w->CreateGameObject("Sun")->AddComponent<Light>();
  l->transform().SetRotation(Quaternion::Euler(90, 0, 0));  // pitched down
  EXPECT_NEAR(l->direction().y, -1, 1e-4f);
}

// Takes bare members of the render section, without braces, and splices them into a full scene.
// The scene declares the Sky material so that a skybox name has something to resolve to.
std::string SceneWithRender(const std::string& render) {
  return R"({"assets": {"materials": {"Sky": {"shader": "sky", "color": "#102030", "color2": "#ffffff"}}},
             "settings": {"render": {)" +
         render + R"(}}, "objects": []})";
}

TEST(RenderSettings, SceneSectionIsReadAndTheNextSceneStartsFromDefaults) {
  TestWorld w;
  RenderSettings& rs = InstallRenderData(*w);
  EXPECT_EQ(&InstallRenderData(*w), &rs);  // installing twice keeps one service
  ASSERT_TRUE(w.Load(SceneWithRender(
      R"("skybox": "Sky", "fog": true, "fogColor": [0.1, 0.2, 0.3], "fogStartDistance": 5, "fogEndDistance": 50, "ambientLight": "#808080", "shadowDistance": 30)")));
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->name, "Sky");
  EXPECT_TRUE(rs.fog);
  EXPECT_NEAR(rs.fogColor.g, 0.2f, 1e-5f);
  EXPECT_EQ(rs.fogStartDistance, 5);
  EXPECT_EQ(rs.fogEndDistance, 50);
  EXPECT_NEAR(rs.ambientLight.r, 128 / 255.0f, 1e-3f);
  EXPECT_EQ(rs.shadowDistance, 30);
  // A scene that fails to load leaves the live settings alone.
  EXPECT_FALSE(w.Load(SceneWithRender(R"("fog": "yes")")));
  // Fog is still on from the first scene, so the failed load must not have reset the section or
  // applied half of it.
  EXPECT_TRUE(rs.fog);
  ASSERT_TRUE(w.Load(R"({"objects": []})"));
  EXPECT_FALSE(rs.fog);
  EXPECT_FALSE(rs.skybox);
}

TEST(RenderSettings, ErrorsNameTheFileAndTheField) {
  struct Case {
    const char* render;
    const char* error;
  } cases[] = {
      {R"("fog": 1)", "level.json: settings.render.fog: expected true or false"},
      {R"("skybox": "Nope")", "level.json: settings.render.skybox:"},
      {R"("skybox": 3)", "settings.render.skybox: expected the name of a material"},
      {R"("fogColor": [2])", "settings.render.fogColor"},
      {R"("fogStartDistance": -1)", "settings.render.fogStartDistance: expected a number from 0"},
      {R"("fogStartDistance": 50, "fogEndDistance": 10)", "settings.render.fogEndDistance: must be greater than fogStartDistance"},
      {R"("fogDensity": 1)", "settings.render: unknown key \"fogDensity\""},
      {R"("shadowStrength": 1.5)", "settings.render.shadowStrength: expected a number from 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.render);
    TestWorld w;
    InstallRenderData(*w);
    // The name given here is what the messages quote as the file, as in "level.json:
    // settings.render.fog".
    auto r = w.Load(SceneWithRender(c.render), "level.json");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace sg
