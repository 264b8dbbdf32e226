// Hand-made bad game data: the program's full data check (--check-data, which reads every
// scene and prefab without opening the saved progress) ends with one line naming the file and,
// where the fault sits inside an object, the object and field; never with a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/test_world.h"
#include "reliability/reliability_fixture.h"

namespace sg::reliability {
namespace {

using ::testing::HasSubstr;

// Each case is one edit to a private copy of the game content, followed by a whole run of the
// program on that copy. A BadFile row describes the edit and the text the error must hold; the
// fixture copies the content and applies the edit, and the parameterized test then starts the game
// and inspects its exit code and error output. The edit has to be on disk before the run starts,
// and a row whose edit cannot be applied stops there. The copy belongs to the fixture, so no row
// sees another's damage.
struct BadFile {
  const char* name;
  const char* file;  // under the data folder
  std::string from;  // text replaced; empty: the whole file
  // Empty with a non-empty from deletes the matched text, which is how a required field goes
  // missing; empty with an empty from leaves a file of zero bytes.
  std::string to;
  std::vector<std::string> message;  // pieces the one line must hold
  bool cutInHalf = false;            // the shipped file, cut off halfway
};

// Builds a single chain of objects, one child each, with a leaf at the bottom. A depth of 2 gives
// n, n, leaf, so 3000 gives 3001 objects inside one another, and the second loop closes exactly
// the brackets the first one opened.
std::string DeepPrefab(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
  s += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

class BadDataSuite : public ::testing::TestWithParam<BadFile> {
 protected:
  // Works out the whole new text in memory and writes it once at the end. The ASSERT inside
  // returns from this function only, so the caller has to check for failure itself.
  void Replace(const BadFile& c) {
    fs::path p = fs::path(content) / c.file;
    std::string text;
    if (!c.from.empty()) {
      std::ifstream in(p, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // Only the first match is replaced, so from must be long enough to hit the intended field
      // first.
      auto at = text.find(c.from);
      // Without this stop, a row whose text is no longer in the shipped file would run on
      // undamaged data.
      ASSERT_NE(at, std::string::npos) << c.from;
      text.replace(at, c.from.size(), c.to);
    } else {
      text = c.to;
    }
    // Takes precedence over from and to: the shipped file is read afresh and whatever text was
    // built above is dropped. This must happen before the write below, which truncates the file.
    if (c.cutInHalf) {
      std::ifstream in(p, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      text.resize(text.size() / 2);
    }
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the game reads them. Binary mode keeps deliberately invalid bytes, such as 0xff, as they
    // are.
    std::ofstream(p, std::ios::binary) << text;
  }

  Scratch scratch;
  // Initialized from scratch, so it has to stay declared after it.
  std::string content = scratch.CopyContent();
};

TEST_P(BadDataSuite, StopsWithOneLineNamingFileObjectAndField) {
  const BadFile& c = GetParam();
  Replace(c);
  // A failed ASSERT in Replace does not end the test body, so the run is skipped here.
  if (HasFailure()) return;
  GameRun run = RunGame({"--check-data", "--headless", "--frames", "30", "--data-dir", scratch.Path("d"), "--content", content});
  EXPECT_NE(run.code, 0);
  // Counting newlines rejects both a second complaint and a message that lacks its line end.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // Pieces are looked for one by one, so their order in the line is not checked.
  for (const std::string& piece : c.message) EXPECT_THAT(run.err, HasSubstr(piece));
  EXPECT_FALSE(fs::exists(scratch.Path("d/prefs.db"))) << "the saved progress is not opened for bad data";
}

// Serves as the search text, so it must match Missile.json byte for byte, and as the base to which
// one row appends a children list.
const std::string kMissile = R"("components": [{"type": "FinaleMissile", "moveSpeed": 40}])";

// The oversized numbers are chosen so that a careless narrowing would show. 4294967299 is 2^32 + 3
// and would wrap to 3 in 32 bits, the very value it replaces, and 4294967296 would likewise wrap
// to the original 0. 1e300 fits a double but not a float, while 1e400 fits neither. The wave plan
// row opens a new PlaneLevel1 without waves and leaves the old body under Unused, which keeps the
// JSON well formed. Row names become test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadDataSuite,
    ::testing::Values(
        // Missing fields and wrong types.
        BadFile{"CourseWithoutItsPowerTarget", "courses/course01.json", "\"maxPower\": 639,", "",
                {"course01.json:", "maxPower", "required field is missing"}},
        BadFile{"CourseSpacingAsText", "courses/course01.json", "\"rowSpacing\": 17", "\"rowSpacing\": \"far\"",
                {"course01.json:3:", "rowSpacing", "expected a number"}},
        BadFile{"CourseThatIsNotAnObject", "courses/course02.json", "", "[1, 2, 3]\n", {"course02.json", "course"}},
        BadFile{"EmptyCourseFile", "courses/course03.json", "", "", {"course03.json:1:"}},
        BadFile{"PrefabFieldOfTheWrongType", "prefabs/Missile.json", kMissile,
                R"("components": [{"type": "FinaleMissile", "moveSpeed": "fast"}])",
                {"Missile.json:", "/Missile", "FinaleMissile.moveSpeed", "expected a number"}},
        BadFile{"SoundTableFieldOfTheWrongType", "assets/sounds.json", "\"freq\": 1200", "\"freq\": \"high\"",
                {"sounds.json", "tap", "freq"}},
        BadFile{"WavePlanWithoutItsWaves", "assets/waveSpawners.json", "\"PlaneLevel1\": {",
                "\"PlaneLevel1\": {\"unlockedPlane\": 0}, \"Unused\": {", {"waveSpawners.json", "PlaneLevel1", "planesPerWave"}},
        // Arrays shorter than the game reads.
        BadFile{"PositionOfTwoNumbers", "prefabs/Missile.json", "\"active\": false,", "\"active\": false, \"position\": [1, 2],",
                {"Missile.json:", "/Missile", "position", "expected an array of 3"}},
        BadFile{"SwarmWithOneModelThreshold", "prefabs/Swarm.json",
                "\"modelThresholds\": [1, 10, 25, 50, 100, 200, 100000]",
                "\"modelThresholds\": [1]", {"Swarm.json:", "/Swarm", "SwarmController.modelThresholds", "two thresholds"}},
        // Prefabs that contain each other, and nesting past any designed scene.
        BadFile{"PrefabsThatContainEachOther", "prefabs/Missile.json", kMissile, kMissile + R"(, "children": [{"prefab": "EndZone"}])",
                {"contains itself"}},
        BadFile{"ObjectsNestedTooDeep", "prefabs/Missile.json", "", DeepPrefab(3000), {"Missile.json:", "nested deeper"}},
        // Numbers no field can hold.
        BadFile{"NumberBeyondADouble", "prefabs/Missile.json", "\"moveSpeed\": 40", "\"moveSpeed\": 1e400",
                {"Missile.json:5:", "number overflow parsing '1e400'"}},
        BadFile{"PositionBeyondAFloat", "prefabs/Missile.json", "\"active\": false,",
                "\"active\": false, \"position\": [1e300, 0, 0],", {"Missile.json:", "/Missile", "position", "out of range"}},
        BadFile{"IntegerBeyondAnInt", "courses/course01.json", "\"background\": 0", "\"background\": 4294967296",
                {"course01.json:6:", "background", "integer out of range"}},
        BadFile{"WaveOfMorePlanesThanAnIntHolds", "assets/waveSpawners.json", "\"planesPerWave\": [3,",
                "\"planesPerWave\": [4294967299,", {"waveSpawners.json", "PlaneLevel1", "planesPerWave[0]"}},
        BadFile{"UnlockShareBeyondAFloat", "assets/waveSpawners.json", "\"meterShare\": 0.34", "\"meterShare\": 1e300",
                {"waveSpawners.json", "PlaneLevel1", "meterShare"}},
        // What the world is drawn from: a table cut short, a name no table has, a number no list has.
        BadFile{"MeshTableCutShort", "assets/meshes.json", "", "", {"meshes.json:"}, true},
        BadFile{"TextureTableCutShort", "assets/textures.json", "", "", {"textures.json:"}, true},
        BadFile{"MeshNameMisspeltInAPrefab", "prefabs/AIHouse.json", "\"mesh\": \"House\"", "\"mesh\": \"Hosue\"",
                {"AIHouse.json:", "MeshRenderer.mesh", "\"Hosue\""}},
        BadFile{"TextureNameMisspeltInAMaterial", "assets/materials.json", "\"texture\": \"skin_classic\"",
                "\"texture\": \"skin_clasic\"", {"materials.json:48:", "SkinClassic", "texture", "\"skin_clasic\""}},
        BadFile{"CourseActionOutsideItsList", "courses/course01.json", "\"operation\": \"Add\"", "\"operation\": 99",
                {"course01.json:", "operation", "value 99 is not one of: Add (0)"}},
        // Names that are not text.
        BadFile{"NameNotUtf8", "prefabs/Missile.json", "\"name\": \"Missile\"", "\"name\": \"Miss\xff\xfeile\"",
                {"Missile.json:", "UTF-8"}},
        BadFile{"NameWithALoneSurrogate", "prefabs/Missile.json", "\"name\": \"Missile\"", "\"name\": \"Miss\\udc00ile\"",
                {"Missile.json:"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sg::reliability
