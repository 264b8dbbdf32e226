/*
 * Builds the finale scene as JSON in code, loads it into a test world and gives the tests short
 * ways to reach and drive its parts. Small helpers make one object each, and FinaleScene joins
 * them and wires them by path, so an object's name and the links that mention it must change
 * together. The options decide the length of the row, its health values, the pool size and the
 * optional parts. After loading, the driving helpers build on one another: StartFiring loads,
 * calls Begin and opens fire, while Begin sets the swarm, hands it over and reveals the row.
 */
#include "finale_fixture.h"

#include <gtest/gtest.h>

#include "platform/game_object.h"
#include "platform/physics.h"

namespace game::test {

namespace {

// Both triggers work from any state. Hurt falls back to Idle when its clip ends, while Jackpot has
// no exit of its own and holds until another trigger fires.
const char* kAssets = R"({
  "sounds": {"pop": {"wave": "noise", "duration": 0.1}, "roar": {"wave": "saw", "freq": 90, "duration": 0.3}},
  "animators": {"TestBoss": {
    "parameters": {"hurt": "trigger", "jackpot": "trigger"},
    "clips": {"Idle": {"length": 1, "loop": true}, "Hurt": {"length": 0.3}, "Jackpot": {"length": 1}},
    "states": {"Idle": {"clip": "Idle"}, "Hurt": {"clip": "Hurt"}, "Jackpot": {"clip": "Jackpot"}},
    "default": "Idle",
    "transitions": [
      {"from": "any", "to": "Hurt", "conditions": [{"trigger": "hurt"}]},
      {"from": "any", "to": "Jackpot", "conditions": [{"trigger": "jackpot"}]},
      {"from": "Hurt", "to": "Idle", "exitTime": 1}]}}
})";

// A one-shot effect that stays silent until it is played and is over quickly, so tests need not
// wait long for it.
Json Effect(const std::string& name) {
  return Json{{"name", name},
              {"components", Json::array({Json{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"looping", false},
                                               {"duration", 0.2}, {"startLifetime", 0.2}}})}};
}

Json Piece(int i) {
  return Json{{"name", "P" + std::to_string(i)},
              {"position", {i == 0 ? -0.5 : 0.5, 1, 0}},
              {"components", Json::array({Json{{"type", "Rigidbody"}, {"isKinematic", true}},
                                          Json{{"type", "BoxCollider"}, {"size", {0.9, 0.9, 0.9}}}})}};
}

// Starts inactive, so a model shows only once it is chosen. The animator and the sound sit on the
// same object, which is why the boss building lists the same paths for both.
Json BossModel(int k) {
  return Json{{"name", "Boss" + std::to_string(k)},
              {"active", false},
              {"components", Json::array({Json{{"type", "Animator"}, {"controller", "TestBoss"}},
                                          Json{{"type", "AudioSource"}, {"clip", "roar"}, {"playOnAwake", false}}})},
              {"children", Json::array({Piece(0), Piece(1)})}};
}

// Makes building i of the row, hidden and 2 below its final height so that the reveal can raise
// it. Links without a leading slash are relative to the building, so the same text serves every
// building, while the end zone is named from the root.
Json BuildingObject(const FinaleOptions& o, int i) {
  // Only the last building can be the boss, and only if the option asks for it.
  const bool boss = o.lastIsBoss && i == static_cast<int>(o.healths.size()) - 1;
  Json pd{{"type", "TargetBuilding"},
          {"health", o.healths[i]},
          {"healthMultipliers", o.healthMultipliers},
          {"endSequence", "/End"},
          {"intact", "Body"},
          {"pieces", "Pieces"},
          {"pieceBodies", {"Pieces/P0", "Pieces/P1"}},
          {"tintedRenderers", {"Body"}},
          {"healthBar", "Bar"},
          {"healthFill", "Bar/Fill"},
          {"healthText", "Bar/Text"},
          {"numberText", "Count"},
          {"ringEffect", "Ring"},
          {"trigger", "."},
          {"highScoreBoardPoint", "BoardPos"}};
  // The names here are the targets of the relative links above; renaming a child breaks its link.
  // The pieces and the health bar start hidden.
  Json children = Json::array(
      {Json{{"name", "Body"}, {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "Cube"}}})}},
       Json{{"name", "Pieces"}, {"active", false}, {"children", Json::array({Piece(0), Piece(1)})}},
       Json{{"name", "Bar"},
            {"active", false},
            {"children", Json::array({Json{{"name", "Fill"}, {"components", Json::array({Json{{"type", "Image"}}})}},
                                      Json{{"name", "Text"}, {"components", Json::array({Json{{"type", "Text"}}})}}})}},
       Json{{"name", "Count"}, {"components", Json::array({Json{{"type", "TextMesh"}, {"text", std::to_string(i + 1)}}})}},
       Effect("Ring"),
       Json{{"name", "BoardPos"}, {"position", {0, 3, 0}}}});
  // An ordinary building gets none of these fields. The animators and sounds must keep the same
  // order, since entry k of both belongs to model k.
  if (boss) {
    pd["isBoss"] = true;
    pd["bossModels"] = "Models";
    pd["bossAnimators"] = {"Models/Boss0", "Models/Boss1"};
    pd["bossSounds"] = {"Models/Boss0", "Models/Boss1"};
    children.push_back(Json{{"name", "Models"}, {"children", Json::array({BossModel(0), BossModel(1)})}});
  }
  // The trigger is 2 deep and buildings stand o.spacing apart from z = 10 on, so building 0 covers
  // z = 9 to 11. A spacing under 2 would make neighbouring volumes overlap.
  return Json{{"name", "B" + std::to_string(i)},
              {"active", false},
              {"position", {0, -2, 10 + o.spacing * i}},
              {"components", Json::array({pd, Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 2}}}})},
              {"children", children}};
}

}  // namespace

// Returns the whole scene as a value, so a test can edit it before loading. Tables that must match
// in length, such as trails, effects and clips per rocket model or colours per building, are
// filled from the same counts and stay in step.
Json FinaleScene(const FinaleOptions& o) {
  Json models = Json::array(), trails = Json::array(), trailNames = Json::array(), fxNames = Json::array();
  for (int k = 0; k < o.models; ++k) models.push_back(Json{{"name", "M" + std::to_string(k)}, {"active", false}});
  // One more threshold than models, each ten times the one before: two models give 1, 10, 100.
  std::vector<int> thresholds{1};
  for (int k = 1; k <= o.models; ++k) thresholds.push_back(thresholds.back() * 10);
  for (int k = 0; k < o.models; ++k) {
    trails.push_back(Json{{"name", "T" + std::to_string(k)},
                          {"active", false},
                          {"components", Json::array({Json{{"type", "TrailRenderer"}}})}});
    trailNames.push_back("/Trails/T" + std::to_string(k));
  }
  Json entries = Json::array(), entryNames = Json::array();
  for (int e = 0; e < 2; ++e) {
    std::string en = "E" + std::to_string(e);
    Json fx = Json::array(), fxLinks = Json::array(), clips = Json::array();
    // Every blast entry needs an effect and a clip for each rocket model, or the scene is rejected
    // on loading.
    for (int k = 0; k < o.models; ++k) {
      fx.push_back(Effect("F" + std::to_string(k)));
      fxLinks.push_back("F" + std::to_string(k));
      clips.push_back("pop");
    }
    entries.push_back(Json{{"name", en},
                           {"components", Json::array({Json{{"type", "BlastEntry"}, {"effects", fxLinks}, {"audioSource", "."},
                                                            {"clips", clips}},
                                                       Json{{"type", "AudioSource"}, {"playOnAwake", false}}})},
                           {"children", fx}});
    entryNames.push_back("/Blasts/" + en);
  }
  Json decals = Json::array(), decalNames = Json::array();
  for (int d = 0; d < 3; ++d) {
    decals.push_back(Json{{"name", "D" + std::to_string(d)}, {"active", false}});
    decalNames.push_back("/Blasts/Decals/D" + std::to_string(d));
  }
  entries.push_back(Json{{"name", "Decals"}, {"children", decals}});
  entries.push_back(Json{{"name", "Ground"}, {"position", {0, -1, 0}}});
  entries.push_back(Effect("Bonus"));
  entries.push_back(Json{{"name", "Smoke"}, {"active", false}});

  // The pool entries and the template share this one component, so a missile added when the pool
  // runs out has the same links as the others.
  Json missile{{"type", "FinaleMissile"}, {"blastPool", "/Blasts"}, {"session", "/GM"}};
  Json pool = Json::array(), poolNames = Json::array();
  for (int i = 0; i < o.pool; ++i) {
    pool.push_back(Json{{"name", "R" + std::to_string(i)}, {"active", false}, {"components", Json::array({missile})}});
    poolNames.push_back("/Missiles/R" + std::to_string(i));
  }
  Json row = Json::array(), buildings = Json::array(), colors = Json::array();
  for (int i = 0; i < static_cast<int>(o.healths.size()); ++i) {
    row.push_back(BuildingObject(o, i));
    buildings.push_back("/End/Row/B" + std::to_string(i));
    // The remainder keeps the channels in range on long rows: red runs from 0 to 0.9 and blue from
    // 1 down to 0.55, and building 10 repeats the colour of building 0.
    colors.push_back({0.1 * (i % 10), 0.5, 1 - 0.05 * (i % 10), 1});
  }
  Json winEmojis = Json::array(), failEmojis = Json::array(), emojiObjs = Json::array();
  for (int i = 0; i < 3; ++i) {
    emojiObjs.push_back(Json{{"name", "Win" + std::to_string(i)}, {"active", false}});
    emojiObjs.push_back(Json{{"name", "Fail" + std::to_string(i)}, {"active", false}});
    winEmojis.push_back("/Emojis/Win" + std::to_string(i));
    failEmojis.push_back("/Emojis/Fail" + std::to_string(i));
  }

  Json end{{"type", "EndSequence"},
           {"swarm", "/Swarm"},
           {"session", "/GM"},
           {"targets", buildings},
           {"targetRow", "/End/Row"},
           {"buildingColors", colors},
           {"smokeParticle", "/End/Smoke"},
           {"highScoreBoard", "/End/Board"},
           {"missiles", poolNames},
           {"missileTemplate", "/MissileTemplate"},
           {"trails", trailNames},
           {"bowHeight", {1, 3}},
           {"bowWidth", {-3, 3}},
           {"wideCamera", "/WideCam"},
           {"bossCamera", "/BossCam"},
           {"winEmojis", winEmojis},
           {"failEmojis", failEmojis},
           {"bossNames", o.bossNames}};

  // The order matters at both ends. The session object must stay first because the interface link
  // below is written into objects[0], and End must stay last because tests edit it as the final
  // root.
  Json objects = Json::array(
      {Json{{"name", "GM"},
            {"components", Json::array({Json{{"type", "LevelSession"},
                                             {"isRocketRun", true},
                                             {"cameras", {"/Cam0", "/Cam1", "/Cam2"}}}})}},
       Json{{"name", "Cam0"}}, Json{{"name", "Cam1"}, {"active", false}}, Json{{"name", "Cam2"}, {"active", false}},
       Json{{"name", "Rocket"},
            {"active", false},
            {"children", Json::array({Json{{"name", "Models"}, {"children", models}}})}},
       Json{{"name", "Swarm"},
            {"components", Json::array({Json{{"type", "SwarmController"},
                                              {"rocketParent", "/Swarm/Rockets"},
                                              {"rocketPrefab", "/Rocket"},
                                              {"modelThresholds", thresholds},
                                              {"moveSpeed", 30},
                                              {"session", "/GM"},
                                              {"board", "/Swarm/Board"}}})},
            {"children", Json::array({Json{{"name", "Rockets"}}, Json{{"name", "Board"}}})}},
       Json{{"name", "Trails"}, {"children", trails}},
       Json{{"name", "Blasts"},
            {"components", Json::array({Json{{"type", "BlastPool"},
                                             {"entries", entryNames},
                                             {"decals", decalNames},
                                             {"ground", "/Blasts/Ground"},
                                             {"bonusEffect", "/Blasts/Bonus"},
                                             {"smoke", "/Blasts/Smoke"}}})},
            {"children", entries}},
       Json{{"name", "MissileTemplate"}, {"active", false}, {"components", Json::array({missile})}},
       Json{{"name", "Missiles"}, {"children", pool}},
       Json{{"name", "WideCam"}, {"active", false}},
       Json{{"name", "BossCam"}, {"active", false}},
       Json{{"name", "Emojis"}, {"children", emojiObjs}},
       Json{{"name", "End"},
            {"components", Json::array({end, Json{{"type", "BoxCollider"}, {"isTrigger", true}}})},
            {"children", Json::array({Json{{"name", "Row"}, {"children", row}}, Effect("Smoke"),
                                      Json{{"name", "Board"}, {"active", false}}})}}});
  // The interface and the session refer to each other, so one link is added to the finished
  // session object and the other is set in the new one. These optional roots follow End, which is
  // then no longer the last.
  if (o.ui) {
    objects[0]["components"][0]["interface"] = "/UI";
    objects.push_back(Json{{"name", "UI"}, {"components", Json::array({Json{{"type", "LevelInterface"}, {"session", "/GM"}, {"bossChestReward", 2000}, {"bossChestCoins", 40}}})}});
  }
  if (o.analytics)
    objects.push_back(Json{{"name", "Analytics"}, {"components", Json::array({Json{{"type", "AnalyticsReporter"}}})}});
  return Json{{"assets", Json::parse(kAssets)}, {"objects", objects}};
}

// Stops at a load error with its message. On success one frame passes before the test touches the
// scene.
void LoadFinale(sg::test::TestWorld& w, const FinaleOptions& o) {
  auto r = w.Load(FinaleScene(o).dump(), "finale.json");
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

// These accessors look the object up on each call and dereference the result at once, so the scene
// must have loaded. The references belong to the world and must not outlive it.
EndSequence& End(sg::test::TestWorld& w) { return *w.Find("/End")->GetComponent<EndSequence>(); }
SwarmController& Swarm(sg::test::TestWorld& w) { return *w.Find("/Swarm")->GetComponent<SwarmController>(); }
LevelSession& Session(sg::test::TestWorld& w) { return *w.Find("/GM")->GetComponent<LevelSession>(); }
// The index is the position in the row, counted from 0, and must be below the number of health
// values given.
TargetBuilding& Building(sg::test::TestWorld& w, int i) {
  return *w.Find("/End/Row/B" + std::to_string(i))->GetComponent<TargetBuilding>();
}
BlastPool& Blasts(sg::test::TestWorld& w) { return *w.Find("/Blasts")->GetComponent<BlastPool>(); }

// Adds or removes only the difference, so asking for the present count changes no rockets. Power
// comes last so that the given value stands whatever the change in rockets did to it.
void SetSwarm(sg::test::TestWorld& w, int rockets, int power) {
  SwarmController& s = Swarm(w);
  if (rockets > s.rocketCount) s.AddRockets(rockets - s.rocketCount, s.transform().position(), true);
  else if (rockets < s.rocketCount) s.RemoveRockets(s.rocketCount - rockets, s.transform().position());
  s.power = power;
}

// Switches the whole row on at once, where the real sequence shows the buildings one by one over
// time.
void RevealRow(sg::test::TestWorld& w) {
  sg::Transform& row = w.Find("/End/Row")->transform();
  for (int i = 0; i < row.childCount(); ++i) row.GetChild(i)->gameObject().SetActive(true);
  w.Frames(1);
}

// The swarm is set first because the power per missile is worked out from its rockets and power at
// the handover: 140 over 10 gives 14. The row follows the handover, as in a real entry, where the
// target is chosen before the buildings appear.
void Begin(sg::test::TestWorld& w, int rockets, int power) {
  SetSwarm(w, rockets, power);
  End(w).TakeOverSwarm();
  RevealRow(w);
}

// No shot has been fired on return; the first one comes with the next frame. The reference stays
// valid only as long as the world.
EndSequence& StartFiring(sg::test::TestWorld& w, const FinaleOptions& o, int rockets, int power) {
  LoadFinale(w, o);
  Begin(w, rockets, power);
  End(w).StartFiring();
  return End(w);
}

// Counts missiles that have been fired and have not landed yet. Empty pool slots are skipped.
int InFlight(sg::test::TestWorld& w) {
  int n = 0;
  for (auto& m : End(w).missiles)
    if (m && m->flying) ++n;
  return n;
}

// The volume is made on the first call and reused afterwards, so repeated entries come from the
// same collider. It carries the Player tag, and tests pass it to OnTriggerEnter by hand.
sg::Collider& PlayerVolume(sg::test::TestWorld& w) {
  sg::GameObject* go = w.Find("/PlayerVolume");
  if (!go) {
    go = w->CreateGameObject("PlayerVolume");
    go->SetTag("Player");
    go->transform().SetPosition({0, 500, 0});  // far from every volume of the scene
    go->AddComponent<sg::SphereCollider>()->isTrigger = true;
  }
  return *go->GetComponent<sg::Collider>();
}

// Runs until no missile flies or the time is used up. Running out of time raises no failure here,
// so callers check the outcome themselves. With nothing in flight no frame passes.
void LandAll(sg::test::TestWorld& w, float seconds) {
  auto inFlight = [&w] {
    for (auto& m : End(w).missiles)
      if (m && m->flying) return true;
    return false;
  };
  for (float t = 0; t < seconds && inFlight(); t += sg::test::kFrame) w.Frames(1);
}

}  // namespace game::test
