// The swarmgate program end to end, in process: headless runs with the bot, the events file,
// the state dump, bad options and a bad first scene stopping it before the saved progress
// changes, a bad later scene stopping it as it loads, and the full data check.
#include "app/app.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/prefs.h"

namespace sg::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::json;

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    dir_ = fs::temp_directory_path() / ("sg_app_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AppTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }

  // Runs the program with the arguments; the standard error text goes to err.
  int Run(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), "swarmgate");
    args.push_back("--quiet");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    int code = Main(static_cast<int>(argv.size()), argv.data());
    std::string text = ::testing::internal::GetCapturedStderr();
    if (err) *err = text;
    return code;
  }

  std::vector<Json> Lines(const std::string& file) const {
    std::vector<Json> out;
    std::ifstream in(Path(file));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(Json::parse(line));
    return out;
  }
  static std::vector<Json> Named(const std::vector<Json>& lines, const std::string& name) {
    std::vector<Json> out;
    for (const Json& l : lines)
      if (l.contains("name") && l["name"] == name) out.push_back(l);
    return out;
  }
  static Json Param(const Json& event, const std::string& key) {
    for (const Json& kv : event["params"])
      if (kv[0] == key) return kv[1];
    return nullptr;
  }
  // A component of the state dump by type.
  static const Json* Component(const Json& node, const std::string& type) {
    if (node.is_object()) {
      if (node.contains("components"))
        for (const Json& c : node["components"])
          if (c["type"] == type) return &c;
      for (const char* key : {"children", "objects"})
        if (node.contains(key))
          for (const Json& ch : node[key])
            if (const Json* c = Component(ch, type)) return c;
    } else if (node.is_array()) {
      for (const Json& ch : node)
        if (const Json* c = Component(ch, type)) return c;
    }
    return nullptr;
  }
  int SavedInt(const std::string& dataDir, const char* key, int def) {
    auto p = Prefs::Open((dir_ / dataDir / "prefs.db").string());
    return p->GetInt(key, def);
  }

  // The shipped data with the two level scenes of the cycle as bare placeholders (the session
  // manager and the interface with its development buttons), so these runs test the flow of
  // the game and not how well the bot plays a level kind.
  std::string SpineContent() {
    fs::path content = dir_ / "content";
    fs::copy(sg::test::DataDir(), content, fs::copy_options::recursive);
    for (auto [file, flag] : {std::pair{"rocket_run.json", "isRocketRun"}, std::pair{"base_level.json", "isBaseLevel"}}) {
      std::ofstream(content / "scenes" / file) << R"({"objects": [
        {"prefab": "Services"}, {"prefab": "Haptics"}, {"prefab": "Environment"}, {"prefab": "Cameras"},
        {"prefab": "GameManager", "set": {".": {"LevelSession.)" << flag << R"(": true, "LevelSession.interface": "/LevelUI",
          "LevelSession.cameras": ["/Cameras/StartCam", "/Cameras/RunCam", "/Cameras/EndCam"]}}},
        {"prefab": "LevelUI", "set": {".": {"LevelInterface.session": "/GameManager"}, "Gameplay/DevButtons": {"active": true}}}]})";
    }
    return content.string();
  }

  fs::path dir_;
};

TEST_F(AppTest, TheBotWinsTenLevelsFromAnEmptyStore) {
  int code = Run({"--headless", "--autoplay", "--levels", "10", "--events", Path("ev.jsonl"), "--data-dir", Path("d"),
                  "--ad-seconds", "0.2", "--dump-state", Path("state.json"), "--content", SpineContent()});
  ASSERT_EQ(code, 0);
  EXPECT_EQ(SavedInt("d", "levelNoPref", -1), 10);
  EXPECT_EQ(SavedInt("d", "levelprogressNo", -1), 0);

  auto lines = Lines("ev.jsonl");
  auto started = Named(lines, "missionStarted");
  auto completed = Named(lines, "missionCompleted");
  ASSERT_GE(started.size(), 10u);
  ASSERT_EQ(completed.size(), 10u);
  EXPECT_TRUE(Named(lines, "missionFailed").empty());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Param(started[i], "missionID"), i + 1);
    EXPECT_EQ(Param(completed[i], "missionID"), i + 1);
    EXPECT_EQ(Param(started[i], "missionStartedType"), "new");
    EXPECT_EQ(Param(completed[i], "missionStartedType"), "new");
    EXPECT_EQ(Param(started[i], "missionType"), "levels");
    EXPECT_LT(started[i]["t"].get<double>(), completed[i]["t"].get<double>());
  }
  // Started, completed, started, ... in that order.
  std::vector<std::string> order;
  for (const Json& l : lines)
    if (l.contains("name") && (l["name"] == "missionStarted" || l["name"] == "missionCompleted")) order.push_back(l["name"]);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) EXPECT_NE(order[i], order[i + 1]) << i;

  int levelWinAds = 0, otherAds = 0;
  for (const Json& l : lines)
    if (l.contains("ad")) (l["ad"] == "interstitial" && l["placement"] == "Level Win" ? levelWinAds : otherAds)++;
  EXPECT_EQ(levelWinAds, 8);
  EXPECT_EQ(otherAds, 0);

  // Ten levels moved on: the scene now loaded is step 11, a rocket run again.
  std::ifstream in(Path("state.json"));
  Json state = Json::parse(in);
  const Json* levelSession = Component(state, "LevelSession");
  ASSERT_TRUE(levelSession);
  EXPECT_EQ((*levelSession)["isRocketRun"], true);
  const Json* ui = Component(state, "LevelInterface");
  ASSERT_TRUE(ui);
  EXPECT_EQ((*ui)["levelNumber"], 10);
}

TEST_F(AppTest, TheFifthAndTenthStepsAreBaseLevels) {
  // Each run stops once its levels are done and the next scene is loaded: step 5, then 10.
  std::string content = SpineContent();
  for (const char* levels : {"4", "5"}) {
    ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", levels, "--data-dir", Path("d"), "--ad-seconds", "0.1",
                   "--dump-state", Path("state.json"), "--content", content}),
              0);
    std::ifstream in(Path("state.json"));
    Json state = Json::parse(in);
    const Json* levelSession = Component(state, "LevelSession");
    ASSERT_TRUE(levelSession);
    EXPECT_EQ((*levelSession)["isBaseLevel"], true) << levels;
  }
  EXPECT_EQ(SavedInt("d", "levelNoPref", -1), 9);
  EXPECT_EQ(SavedInt("d", "levelprogressNo", -1), 4);
}

TEST_F(AppTest, APoorBotFailsAndTheReplayIsARetry) {
  ASSERT_EQ(Run({"--headless", "--autoplay=poor", "--levels", "2", "--events", Path("ev.jsonl"), "--data-dir",
                 Path("d"), "--content", SpineContent()}),
            0);
  auto lines = Lines("ev.jsonl");
  std::vector<std::string> missions;
  for (const Json& l : lines)
    if (l.contains("name") && l["name"].get<std::string>().rfind("mission", 0) == 0)
      missions.push_back(l["name"].get<std::string>() + " " + Param(l, "missionStartedType").get<std::string>());
  // The run stops as the third scene loads, before that level reports its start.
  EXPECT_THAT(missions, ::testing::ElementsAre("missionStarted new", "missionFailed new", "missionStarted retry",
                                               "missionFailed retry"));
  EXPECT_EQ(SavedInt("d", "levelNoPref", 0), 0);
  EXPECT_EQ(SavedInt("d", "levelfailEventPref", -1), 1);
}

TEST_F(AppTest, ANamedSceneStartsDirectly) {
  ASSERT_EQ(Run({"--headless", "--scene", "PlaneLevel", "--frames", "30", "--data-dir", Path("d"), "--dump-state",
                 Path("state.json")}),
            0);
  std::ifstream in(Path("state.json"));
  Json state = Json::parse(in);
  const Json* levelSession = Component(state, "LevelSession");
  ASSERT_TRUE(levelSession);
  EXPECT_EQ((*levelSession)["isPlaneLevel"], true);
}

// The shipped menu and level played from the keyboard: Enter presses START, and a key held
// steers the swarm as a drag would (it reaches the side of the course in half a second).
TEST_F(AppTest, TheKeyboardStartsTheRunAndSteersTheSwarm) {
  struct Case {
    const char* steer;  // key held from 2.5 s to 3 s; empty: none
    int levelsWon;      // from a store with this many levels won and plenty of coins
    float minX, maxX;   // where the swarm ends up across the course
  } cases[] = {{"right", 0, 1, 4}, {"a", 0, -4, -1}, {"", 0, -0.01f, 0.01f},
               // The menu of a later level also shows upgrade buttons and the shop's side buttons.
               {"", 6, -0.01f, 0.01f}};
  for (const Case& c : cases) {
    std::string timeline = R"({"events": [{"t": 1.0, "key": "enter"})";
    if (*c.steer)
      timeline += std::string(R"(, {"t": 2.5, "keyDown": ")") + c.steer + R"("}, {"t": 3.0, "keyUp": ")" + c.steer + R"("})";
    std::ofstream(Path("keys.json")) << timeline << "]}\n";
    fs::remove_all(Path("d"));
    if (c.levelsWon > 0) {
      fs::create_directories(Path("d"));
      auto store = Prefs::Open(Path("d/prefs.db"));
      store->SetInt("levelNoPref", c.levelsWon);
      store->SetInt("cashPref", 500000);
    }
    ASSERT_EQ(Run({"--headless", "--seconds", "3.5", "--data-dir", Path("d"), "--input", Path("keys.json"),
                   "--dump-state", Path("state.json")}),
              0);
    std::ifstream in(Path("state.json"));
    Json state = Json::parse(in);
    const Json* swarm = nullptr;
    const Json* parent = nullptr;
    for (const Json& o : state["objects"])
      if (o["name"] == "Swarm") {
        swarm = &o;
        for (const Json& ch : o["children"])
          if (ch["name"] == "RocketParent") parent = &ch;
      }
    ASSERT_TRUE(swarm && parent) << c.steer;
    EXPECT_LT((*swarm)["position"][1].get<float>(), 0)
        << c.steer << " " << c.levelsWon << ": START sent the swarm down the course";
    float x = (*parent)["position"][0].get<float>();
    EXPECT_GE(x, c.minX) << c.steer;
    EXPECT_LE(x, c.maxX) << c.steer;
  }
}

// Right and up held for 0.6 s move what each level kind steers, as a drag right and up would:
// the bomb carrier and the bonus plane to the right, the gun turret and the missile launcher's
// aim round. Measured against the same run with no keys held.
TEST_F(AppTest, TheKeyboardSteersEveryLevelKind) {
  struct Case {
    const char* scene;
    const char* object;     // path of the steered object in the state dump
    const char* component;  // "" : the object's position x; else this component's field
    const char* field;
    int index;              // of an array field; -1 for a number
  } cases[] = {
      {"BombRun", "/Carrier", "", "", -1},
      {"BonusLevel", "/BonusPlane", "BonusPlane", "planeX", -1},
      {"PlaneLevel", "/Turret/Gun", "GunTurret", "targetRotation", 1},
      {"DefendLevel", "/DefendLauncher/Launcher", "MissileLauncher", "markerX", -1},
  };
  auto read = [&](const Case& c, bool steer) -> float {
    std::string timeline = R"({"events": [{"t": 1.0, "key": "enter"})";
    if (steer)
      timeline += R"(, {"t": 3.0, "keyDown": "right"}, {"t": 3.0, "keyDown": "up"},
                       {"t": 3.6, "keyUp": "right"}, {"t": 3.6, "keyUp": "up"})";
    std::ofstream(Path("keys.json")) << timeline << "]}\n";
    fs::remove_all(Path("d"));
    EXPECT_EQ(Run({"--headless", "--scene", c.scene, "--seconds", "4", "--data-dir", Path("d"), "--input",
                   Path("keys.json"), "--dump-state", Path("state.json")}),
              0);
    std::ifstream in(Path("state.json"));
    Json state = Json::parse(in);
    std::function<const Json*(const Json&)> find = [&](const Json& o) -> const Json* {
      if (o.contains("path") && o["path"] == c.object) return &o;
      for (const char* key : {"children", "objects"})
        if (o.contains(key))
          for (const Json& ch : o[key])
            if (const Json* f = find(ch)) return f;
      return nullptr;
    };
    const Json* o = find(state);
    if (!o) {
      ADD_FAILURE() << c.scene << ": no " << c.object;
      return 0;
    }
    if (!*c.component) return (*o)["position"][0].get<float>();
    const Json* comp = Component(*o, c.component);
    if (!comp) {
      ADD_FAILURE() << c.scene << ": no " << c.component;
      return 0;
    }
    const Json& v = (*comp)[c.field];
    return c.index < 0 ? v.get<float>() : v[c.index].get<float>();
  };
  for (const Case& c : cases) EXPECT_GT(read(c, true) - read(c, false), 1.0f) << c.scene << " " << c.object;
}

// A copy of the shipped data with one file changed.
class BadDataTest : public AppTest {
 protected:
  void CopyData() {
    fs::copy(sg::test::DataDir(), dir_ / "content", fs::copy_options::recursive);
  }
  void Replace(const std::string& rel, const std::string& from, const std::string& to) {
    fs::path p = dir_ / "content" / rel;
    std::ifstream in(p);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(p) << text;
  }
};

TEST_F(BadDataTest, BadOptionsAndBadDataStopBeforeTheSavedProgressChanges) {
  CopyData();
  fs::create_directories(dir_ / "d");
  {
    auto p = Prefs::Open(Path("d/prefs.db"));
    p->SetInt("levelNoPref", 7);
  }
  auto stamp = fs::last_write_time(Path("d/prefs.db"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;  // in the copied data; empty: no change
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"unknown scene", {"--scene", "Nowhere"}, "", "", "", "unknown scene \"Nowhere\""},
      {"negative count", {"--levels", "-3"}, "", "", "", "--levels"},
      {"unknown ad mode", {"--ads", "sometimes"}, "", "", "", "--ads"},
      {"a time that never comes", {"--seconds", "nan"}, "", "", "", "--seconds: \"nan\" is not a finite number"},
      {"an endless time", {"--seconds", "inf"}, "", "", "", "--seconds: \"inf\" is not a finite number"},
      {"a number beyond a double", {"--ad-seconds", "1e400"}, "", "", "", "--ad-seconds: \"1e400\" is not a finite"},
      {"a range written as a person writes it", {"--ad-seconds", "900"}, "", "", "", "outside its range: from 0 to 600"},
      {"an open range", {"--levels", "0"}, "", "", "", "--levels: value 0 is outside its range: more than 0"},
      {"a screenshot of no window", {"--screenshot", "shot.png"}, "", "", "", "--screenshot: a headless run draws nothing"},
      // A fault in the first scene (or a prefab it uses) is found before the saved progress opens.
      {"syntax error", {"--scene", "BombRun"}, "scenes/bomb_run.json", "\"objects\": [", "\"objects\": [,", "bomb_run.json:"},
      {"missing required link", {"--scene", "PlaneLevel"}, "prefabs/LevelUI.json", "\"target\": \"/Settings\", ", "",
       "LevelUI.json"},
      {"negative timer", {"--scene", "DefendLevel"}, "scenes/defend_level.json", "\"LevelInterface.session\": \"/GameManager\"",
       "\"LevelInterface.session\": \"/GameManager\", \"LevelInterface.doubleGunTimer\": -4", "/LevelUI LevelInterface.doubleGunTimer: value -4"},
      // The full check finds it in a scene the run would not have opened.
      {"full check", {"--check-data"}, "scenes/defend_level.json", "\"LevelInterface.session\": \"/GameManager\"",
       "\"LevelInterface.session\": \"/GameManager\", \"LevelInterface.doubleGunTimer\": -4", "/LevelUI LevelInterface.doubleGunTimer: value -4"},
      {"prefab no scene uses", {"--check-data"}, "prefabs/Spare.json", "", "", "Spare.json:1:"},
  };
  for (const Case& c : cases) {
    if (*c.file) {
      fs::remove_all(dir_ / "content");
      CopyData();
      if (*c.from) Replace(c.file, c.from, c.to);
      else std::ofstream(dir_ / "content" / c.file) << "{\"components\": []}\n";  // an object without a name
    }
    std::vector<std::string> args = c.args;
    for (std::string a : {"--headless", "--frames", "60", "--data-dir"}) args.push_back(a);
    args.push_back(Path("d"));
    args.push_back("--content");
    args.push_back(Path("content"));
    std::string err;
    int code = Run(args, &err);
    EXPECT_NE(code, 0) << c.name;
    EXPECT_THAT(err, HasSubstr(c.message)) << c.name;
    if (*c.file) {
      EXPECT_THAT(err, HasSubstr(fs::path(c.file).filename().string() + ":")) << c.name;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    EXPECT_EQ(fs::last_write_time(Path("d/prefs.db")), stamp) << c.name;
    if (!*c.file) continue;
    fs::remove_all(dir_ / "content");
    CopyData();
  }
  EXPECT_EQ(SavedInt("d", "levelNoPref", -1), 7);
}

TEST_F(BadDataTest, AFaultInALaterSceneStopsTheRunWhenThatSceneLoads) {
  // The boot scene hands over to the menu at once; the menu is only checked as it loads.
  CopyData();
  Replace("scenes/main_menu.json", "\"fontSize\": 140", "\"fontSize\": \"big\"");
  fs::create_directories(dir_ / "d");
  Prefs::Open(Path("d/prefs.db"))->SetInt("levelNoPref", 7);
  std::string err;
  EXPECT_EQ(Run({"--headless", "--frames", "600", "--data-dir", Path("d"), "--content", Path("content")}, &err), 1);
  // The log has the problem as it happens; the program's last word repeats it on one line.
  const std::string message = "main_menu.json:77: /MenuUI/Title Text.fontSize: expected an integer";
  ASSERT_FALSE(err.empty());
  std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
  EXPECT_THAT(last, HasSubstr("swarmgate: "));
  EXPECT_THAT(last, HasSubstr(message));
  EXPECT_EQ(SavedInt("d", "levelNoPref", -1), 7) << "the saved progress is left as it was";
}

// An output that cannot be written whole says so on one line and the run fails.
TEST_F(AppTest, OutputsThatCannotBeWrittenEndTheRunWithAnError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"events to a full disk", {"--headless", "--autoplay", "--levels", "1", "--ad-seconds", "0", "--events", "/dev/full"},
       "/dev/full: cannot write the events file (No space left on device)"},
      {"a screenshot into no folder", {"--frames", "1", "--screenshot", Path("none/shot.png")}, "cannot write the screenshot"},
      {"a screenshot onto a folder", {"--frames", "1", "--screenshot", Path("")}, "it is a folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--data-dir");
    args.push_back(Path("d"));
    std::string err;
    EXPECT_EQ(Run(args, &err), 1) << c.name;
    EXPECT_THAT(err, HasSubstr(c.message)) << c.name;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
}

TEST_F(AppTest, TheFullCheckPassesOnTheShippedData) {
  ::testing::internal::CaptureStdout();
  std::string err;
  EXPECT_EQ(Run({"--check-data", "--data-dir", Path("d")}, &err), 0) << err;
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("is good"));
  EXPECT_FALSE(fs::exists(Path("d"))) << "checking the data opens no saved progress";
}

TEST_F(AppTest, HelpAndVersionEndNormally) {
  for (auto [flag, printed] : {std::pair{"--help", "--autoplay"}, std::pair{"--version", "swarmgate " SWARMGATE_VERSION "\n"}}) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run({flag, "--data-dir", Path("d")}), 0) << flag;
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr(printed)) << flag;
    EXPECT_FALSE(fs::exists(Path("d"))) << flag << " opens no saved progress";
  }
}

}  // namespace
}  // namespace sg::app
