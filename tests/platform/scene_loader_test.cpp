/*
 * Checks how scene text becomes a live world and how one scene replaces another. The loader tests
 * hand JSON to a TestWorld and then inspect the objects, component fields and links that were
 * built, or the text of the error. The scene manager tests write small scene files and an index
 * into a temporary directory, load that index as the build list, and step a World frame by frame
 * to see when a requested scene takes over.
 */
#include "platform/scene_loader.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "common/test_components.h"
#include "common/test_world.h"
#include "platform/scene.h"

namespace sg::test {
namespace {

using ::testing::HasSubstr;

class SceneLoaderTest : public ::testing::Test {
 protected:
  // Probe::Log() belongs to the class and not to a world, so entries from an earlier test would
  // otherwise upset the exact comparison of the log.
  void SetUp() override { Probe::Log().clear(); }
  TestWorld w;
};

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndLinks) {
  auto r = w.Load(R"({
    "objects": [
      {"name": "A", "position": [1, 2, 3], "components": [{"type": "Probe", "label": "a", "count": 4}],
       "children": [{"name": "Kid", "tag": "Player"}]},
      {"name": "B", "components": [{"type": "Linker", "target": "/A/Kid", "node": "/A", "probe": "/A",
                                     "many": ["/A", "/A/Kid"]}]}
    ]})");
  ASSERT_TRUE(r) << r.error();
  GameObject* b = w.Find("/B");
  // Links are written as paths from the scene root, and one path can fill different kinds of
  // field: "/A" gives probe the Probe component on A and gives node A's position, while "/A/Kid"
  // gives target the object itself.
  auto* l = b->GetComponent<Linker>();
  EXPECT_EQ(l->target->name(), "Kid");
  EXPECT_TRUE(l->target->CompareTag("Player"));
  EXPECT_EQ(l->probe->count, 4);
  EXPECT_EQ(l->many.size(), 2u);
  EXPECT_FLOAT_EQ(l->node->position().y, 2);
  // Loading alone wakes and then enables the component; nothing more is logged without a step.
  EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
}

TEST_F(SceneLoaderTest, ProblemsNameFileLineObjectAndField) {
  struct Case {
    const char* name;
    const char* scene;
    const char* expect;
  } cases[] = {
      {"missing required link", R"({"objects": [
  {"name": "Root", "children": [
    {"name": "Holder", "components": [{"type": "Linker"}]}]}]})",
       "level.json:3: /Root/Holder Linker.target: required field is missing"},
      {"link to nothing", R"({"objects": [
  {"name": "Holder", "components": [{"type": "Linker",
     "target": "/Nowhere"}]}]})",
       "level.json:3: /Holder Linker.target: no object at \"/Nowhere\""},
      {"link without the component", R"({"objects": [{"name": "X"},
  {"name": "Holder", "components": [{"type": "Linker", "target": "/X", "probe": "/X"}]}]})",
       "level.json:2: /Holder Linker.probe: object /X has no Probe component"},
      {"wrong type", R"({"objects": [
  {"name": "P", "components": [{"type": "Probe", "count": "many"}]}]})",
       "level.json:2: /P Probe.count: expected an integer"},
      {"below the minimum", R"({"objects": [
  {"name": "P", "components": [{"type": "Probe", "count": -3}]}]})",
       "level.json:2: /P Probe.count: value -3 is below the minimum 0"},
      {"unknown field", R"({"objects": [
  {"name": "P", "components": [{"type": "Probe", "cuont": 3}]}]})",
       "level.json:2: /P Probe.cuont: unknown field"},
      {"unknown component", R"({"objects": [{"name": "P", "components": [{"type": "Nope"}]}]})",
       "unknown component type \"Nope\""},
      {"syntax error", "{\"objects\": [\n  {\"name\": \"P\",,}]}", "level.json:2: syntax error"},
      {"huge number", R"({"objects": [{"name": "P", "components": [{"type": "Probe", "count": 1e30}]}]})",
       "Probe.count: integer out of range"},
      {"unknown prefab", R"({"objects": [{"prefab": "NoSuchPrefab"}]})", "unknown prefab \"NoSuchPrefab\""},
  };
  for (const Case& c : cases) {
    // A new world for each case means that the root count below reflects that case's load alone.
    TestWorld fresh;
    auto r = fresh.Load(c.scene, "level.json");
    ASSERT_FALSE(r) << c.name;
    EXPECT_THAT(r.error(), HasSubstr(c.expect)) << c.name;
    EXPECT_EQ(fresh->roots().size(), 0u) << c.name << ": a failed load builds nothing";
  }
}

TEST_F(SceneLoaderTest, DeepNestingIsRefusedNotCrashed) {
  std::string deep = "{\"objects\": [";
  // The brackets are balanced, so the text is well-formed and is refused for its depth only. A
  // parser that recursed once per level without a limit could exhaust the stack here.
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  deep += "]}";
  auto r = w.Load(deep, "deep.json");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error(), HasSubstr("nested deeper"));
}

TEST_F(SceneLoaderTest, PrefabInstancesTakeOverridesAndKeepTheirOwnLinks) {
  auto r = w.Load(R"({
    "prefabs": {
      "Row": {"name": "Row", "components": [{"type": "Linker", "target": "/Gate", "probe": "/Gate"}],
              "children": [{"name": "Gate", "components": [{"type": "Probe", "count": 1}]}]}
    },
    "objects": [
      {"prefab": "Row", "name": "Row1", "position": [0, 0, 10]},
      {"prefab": "Row", "name": "Row2", "set": {"Gate": {"Probe.count": 5, "active": false}}}
    ]})");
  ASSERT_TRUE(r) << r.error();
  // Inside a prefab "/Gate" is resolved from the root of the instance, so each Row links to its
  // own Gate although both were built from the same text.
  auto* l1 = w.Find("/Row1")->GetComponent<Linker>();
  auto* l2 = w.Find("/Row2")->GetComponent<Linker>();
  EXPECT_EQ(l1->target.get(), w.Find("/Row1/Gate"));
  EXPECT_EQ(l2->target.get(), &w.Find("/Row2")->transform().GetChild(0)->gameObject());
  EXPECT_EQ(l1->probe->count, 1);
  // The "set" block names a child, then either a component field or a property of the object. It
  // raises the count from 1 to 5 and switches Gate off in Row2, while Row1 keeps the prefab's
  // values.
  EXPECT_EQ(l2->probe->count, 5);
  EXPECT_FALSE(l2->target->activeSelf());
  EXPECT_FLOAT_EQ(w.Find("/Row1")->transform().position().z, 10);
}

TEST_F(SceneLoaderTest, PrefabThatContainsItselfIsReported) {
  // Expanding Loop would need another Loop inside it without end, so the cycle has to be noticed
  // during expansion and returned as an error.
  auto r = w.Load(R"({
    "prefabs": {"Loop": {"name": "Loop", "children": [{"prefab": "Loop"}]}},
    "objects": [{"prefab": "Loop"}]})");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error(), HasSubstr("contains itself"));
}

TEST_F(SceneLoaderTest, ValidatorsRunAfterLinks) {
  // Probe has no validators; a scene with a good link passes them.
  auto r = w.Load(R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Linker", "target": "#a"}]},
                      {"name": "C", "id": "a"}]})");
  ASSERT_TRUE(r) << r.error();
  // "#a" finds an object by its id instead of its path. C is listed after B, which links to it, so
  // links can only be resolved once all the objects are known.
  EXPECT_EQ(w.Find("/B")->GetComponent<Linker>()->target.get(), w.Find("/C"));
}

TEST_F(SceneLoaderTest, DumpShowsLiveFields) {
  ASSERT_TRUE(w.Load(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "count": 2}]}]})"));
  // Changing the count after the load separates the live field, 9, from the 2 in the scene text.
  w.Find("/P")->GetComponent<Probe>()->count = 9;
  Json dump = DumpWorld(*w);
  EXPECT_EQ(dump["objects"][0]["components"][0]["count"], 9);
  EXPECT_EQ(dump["objects"][0]["components"][0]["type"], "Probe");
}

// Adds scene files on disk to the loader fixture. Scenes A and B load, while Broken is valid JSON
// whose Linker lacks its required target. Its tests create their own World on dir and leave the
// inherited w alone.
class SceneManagerTest : public SceneLoaderTest {
 protected:
  void SetUp() override {
    // This override hides the base SetUp, so without the call the Probe log would not be cleared.
    SceneLoaderTest::SetUp();
    dir = ::testing::TempDir() + "/scenes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir + "/scenes");
    Write("scenes/a.json", R"({"objects": [{"name": "InA", "components": [{"type": "Probe", "label": "a"}]}]})");
    Write("scenes/b.json", R"({"objects": [{"name": "InB"}]})");
    Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Linker"}]}]})");
    Write("scenes/index.json", R"({"scenes": [{"index": 0, "name": "A", "file": "scenes/a.json"},
                                              {"index": 1, "name": "B", "file": "scenes/b.json"},
                                              {"index": 2, "name": "Broken", "file": "scenes/broken.json"}]})");
  }
  void Write(const std::string& rel, const std::string& text) {
    // Opening the stream truncates an existing file, so a second write replaces the content. The
    // temporary stream is flushed and closed at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(dir + "/" + rel) << text;
  }
  std::string dir;
};

TEST_F(SceneManagerTest, LoadingKeepsObjectsMarkedToSurvive) {
  World world(WorldOptions{1, dir});
  // The list is opened by its full path, but the files it names, such as scenes/a.json, are
  // relative to the dir given to the World.
  ASSERT_TRUE(world.scenes().LoadBuildList(dir + "/scenes/index.json"));
  ASSERT_TRUE(world.scenes().LoadNow("A"));
  GameObject* keeper = world.CreateGameObject("Keeper");
  world.DontDestroyOnLoad(keeper);
  // The Ref turns false once its object is destroyed, so it can still be tested after the step,
  // when a plain pointer would dangle.
  Ref<GameObject> inA(world.Find("/InA"));
  world.scenes().LoadScene(1);
  EXPECT_TRUE(inA) << "the switch happens at the end of the frame";
  world.Step(kFrame);
  EXPECT_FALSE(inA);
  EXPECT_NE(world.Find("/Keeper"), nullptr);
  EXPECT_NE(world.Find("/InB"), nullptr);
  EXPECT_EQ(world.scenes().activeIndex(), 1);
}

TEST_F(SceneManagerTest, BackgroundLoadCompletesOnALaterFrame) {
  World world(WorldOptions{1, dir});
  ASSERT_TRUE(world.scenes().LoadBuildList(dir + "/scenes/index.json"));
  ASSERT_TRUE(world.scenes().LoadNow("A"));
  auto op = world.scenes().LoadSceneAsync("B");
  // One step is not enough: the operation is still pending and A is still in place. The second
  // step completes it and brings in B.
  world.Step(kFrame);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(world.Find("/InA"), nullptr);
  world.Step(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(world.Find("/InB"), nullptr);
}

TEST_F(SceneManagerTest, ABrokenSceneFailsTheWorldAndKeepsTheOldOne) {
  World world(WorldOptions{1, dir});
  ASSERT_TRUE(world.scenes().LoadBuildList(dir + "/scenes/index.json"));
  ASSERT_TRUE(world.scenes().LoadNow("A"));
  world.scenes().LoadScene("Broken");
  world.Step(kFrame);
  EXPECT_TRUE(world.failed());
  EXPECT_THAT(world.failure(), HasSubstr("broken.json:1: /X Linker.target: required field is missing"));
  // The first failure is kept: asking for an unknown scene afterwards does not replace the message
  // about broken.json.
  world.scenes().LoadScene("Nowhere");
  EXPECT_THAT(world.failure(), HasSubstr("broken.json"));
}

TEST_F(SceneManagerTest, APreparedSceneIsBuiltOnceAndComesToLifeOnItsLoad) {
  World world(WorldOptions{1, dir});
  ASSERT_TRUE(world.scenes().LoadBuildList(dir + "/scenes/index.json"));
  auto bad = world.scenes().Prepare("Broken");
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error(), HasSubstr("broken.json:1: /X Linker.target: required field is missing"));
  // A failed Prepare returns its error to the caller and holds nothing, so a later load cannot
  // pick up a half-built scene.
  EXPECT_FALSE(world.scenes().prepared());

  ASSERT_TRUE(world.scenes().Prepare("A"));
  EXPECT_EQ(world.Find("/InA"), nullptr) << "prepared, not yet live";
  // The load that follows uses the build it has, not the file as it is now.
  Write("scenes/a.json", R"({"objects": [{"name": "Changed"}]})");
  ASSERT_TRUE(world.scenes().LoadNow("A"));
  EXPECT_NE(world.Find("/InA"), nullptr);
  // Loading uses up the prepared build, which is why the second LoadNow of the same scene goes
  // back to the file.
  EXPECT_FALSE(world.scenes().prepared());
  EXPECT_EQ(world.scenes().activeName(), "A");
  ASSERT_TRUE(world.scenes().LoadNow("A"));
  EXPECT_NE(world.Find("/Changed"), nullptr) << "a later load reads the file again";
}

}  // namespace
}  // namespace sg::test
