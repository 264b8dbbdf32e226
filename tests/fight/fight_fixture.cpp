/*
 * Builds a whole fight scene as JSON in code and gives the tests short ways to drive it.
 * FightScene joins the parts made by the small builders into one document, in which objects refer
 * to each other by path, so a name written in one builder must match the path text in another.
 * LoadFight stores the chosen saved values, loads that document and runs a frame. The look-up and
 * send functions work on the scene it leaves behind, so they have to come after it.
 */
#include "fight_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/game_object.h"
#include "platform/prefs.h"
#include "session/prefs_keys.h"

namespace game::test {

namespace {

// Punchers swing twice a second and land at the middle of the swing; the thrower throws once
// a loop. The still ones never call anything (for tests that land every hit by hand).
Json Controller(const std::string& body, bool events, bool thrower) {
  Json clip = {{"length", 0.5}, {"loop", true}};
  // Without events the key is left out altogether, and thrower then makes no difference. With
  // them, the next pose is picked at 0.48 s, after the punch at 0.25 s and just before the 0.5 s
  // loop starts over.
  if (events)
    clip["events"] = thrower ? Json::array({Json{{"time", 0.25}, {"function", "ThrowBomb"}}})
                             : Json::array({Json{{"time", 0.25}, {"function", "Punch"}},
                                            Json{{"time", 0.48}, {"function", "PickPunchPose"}}});
  // Each transition leaves from any state, so a trigger works whatever the troop is doing. The
  // walk curve turns the child named by body, which must therefore be the body of the variant that
  // uses this controller.
  return Json{{"parameters", {{"walk", "trigger"}, {"punch", "trigger"}, {"win", "trigger"}, {"animno", "int"}}},
              {"clips", {{"Walk", {{"length", 0.6}, {"loop", true},
                                   {"curves", Json::array({Json{{"path", body}, {"property", "localRotation.z"},
                                                                {"keys", Json::array({{0, -5}, {0.3, 5}, {0.6, -5}})}}})}}},
                         {"Swing", clip},
                         {"Win", {{"length", 0.5}, {"loop", true}}}}},
              {"states", {{"Walk", {{"clip", "Walk"}}}, {"Swing", {{"clip", "Swing"}}}, {"Win", {{"clip", "Win"}}}}},
              {"default", "Walk"},
              {"transitions", Json::array({Json{{"from", "any"}, {"to", "Win"}, {"conditions", Json::array({Json{{"trigger", "win"}}})}},
                                           Json{{"from", "any"}, {"to", "Swing"}, {"conditions", Json::array({Json{{"trigger", "punch"}}})}},
                                           Json{{"from", "any"}, {"to", "Walk"}, {"conditions", Json::array({Json{{"trigger", "walk"}}})}}})}};
}

// Builds the body of variant v under the name B0, B1 or B2, which TroopPrefab repeats in its
// paths. Variant 2 is the thrower: its sensor has radius 5 instead of 1.2, in line with its reach
// of 7 against 1, and it alone gets a hand with a bomb.
Json Body(int v) {
  Json children = Json::array(
      {Json{{"name", "Piece"},
            {"position", {0, 1, 0}},
            {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "Cube"}},
                                        Json{{"type", "Rigidbody"}, {"isKinematic", true}},
                                        Json{{"type", "BoxCollider"}, {"size", {0.5, 1.6, 0.4}}}})}},
       Json{{"name", "Sensor"},
            {"tag", "troopColls"},
            {"position", {0, 0.9, 0}},
            {"components", Json::array({Json{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", v == 2 ? 5 : 1.2}},
                                        Json{{"type", "MeleeSensor"}, {"troop", "/"}}})}}});
  // The names here spell the path B2/Hand/Bomb that TroopPrefab refers to. The bomb is kinematic
  // with a trigger collider, so gravity does not pull it out of the hand and it can touch things
  // without pushing them.
  if (v == 2)
    children.push_back(Json{
        {"name", "Hand"},
        {"position", {0.4, 1.4, 0}},
        {"children", Json::array({Json{{"name", "Bomb"},
                                       {"components", Json::array({Json{{"type", "ArcBomb"}, {"thrower", "/"},
                                                                        {"speed", 12}, {"arcHeight", 2}},
                                                                   Json{{"type", "Rigidbody"}, {"isKinematic", true},
                                                                        {"useGravity", false}},
                                                                   Json{{"type", "SphereCollider"}, {"isTrigger", true},
                                                                        {"radius", 0.4}}})}}})}});
  return Json{{"name", "B" + std::to_string(v)}, {"active", false}, {"children", children}};
}

// The variant lists hold one entry per variant in the same order, so the last entry of each
// belongs to the thrower: body B2, controller T2, reach 7. The healths are the one variant list a
// test can set, and they must keep to that order.
Json TroopPrefab(const FightOptions& o) {
  Json t{{"type", "Troop"},
         {"agent", "."},
         {"animator", "."},
         {"skin", "B0/Piece"},
         {"speed", 4},
         {"hitEffectPoint", "Hit"},
         {"variantBodies", {"B0", "B1", "B2"}},
         {"variantSkins", {"B0/Piece", "B1/Piece", "B2/Piece"}},
         {"variantControllers", {"T0", "T1", "T2"}},
         {"variantAvatars", {"a0", "a1", "a2"}},
         {"variantHealths", o.variantHealths},
         {"variantAvoidance", {0.4, 0.5, 0.4}},
         {"variantReach", {1, 1, 7}},
         {"bomb", "B2/Hand/Bomb"},
         {"bombHand", "B2/Hand"},
         {"rateOfFire", 1}};
  // The template itself is inactive. The troop's rigid body is kinematic, so physics leaves the
  // moving to the NavMeshAgent. The Hit child, 1.2 up and 0.6 in front, is the point that
  // hitEffectPoint names.
  return Json{{"name", "Troop"},
              {"active", false},
              {"tag", "Player"},
              {"components", Json::array({t,
                                          Json{{"type", "NavMeshAgent"}, {"speed", 4}, {"radius", 0.4},
                                               {"acceleration", 30}, {"angularSpeed", 720}},
                                          Json{{"type", "Animator"}, {"controller", "T0"}},
                                          Json{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                          Json{{"type", "CapsuleCollider"}, {"isTrigger", true}, {"radius", 0.4},
                                               {"height", 1.8}, {"center", {0, 0.9, 0}}}})},
              {"children", Json::array({Body(0), Body(1), Body(2), Json{{"name", "Hit"}, {"position", {0, 1.2, 0.6}}}})}};
}

// Builds an object without children. Active is the default, so whatever must start hidden has to
// pass false, and the component list is written even when it is empty.
Json Named(const std::string& name, bool active = true, Json components = Json::array()) {
  return Json{{"name", name}, {"active", active}, {"components", components}};
}

// Debris starts hidden and kinematic, so it neither shows nor falls while its base stands. The
// base tests look at these two flags to see that a base has broken.
Json Piece(const std::string& name) {
  return Json{{"name", name},
              {"active", false},
              {"position", {0, 1, 3}},
              {"components", Json::array({Json{{"type", "Rigidbody"}, {"isKinematic", true}},
                                          Json{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}})}};
}

// The box reaches 10 to either side and 2 to the front and back of its base, so the near face of
// the enemy base at z 36 lies at z 34. As a trigger it reports contact without blocking anyone.
Json BaseVolume() {
  return Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {20, 4, 4}}, {"center", {0, 1, 0}}};
}

}  // namespace

// Works from the leaves up: first the lists that depend on a count, then the manager, the bases
// and the plane that refer to them, and last the document that holds them all. Nothing is looked
// up here, so a misspelt path stays plain text until the scene is loaded.
Json FightScene(const FightOptions& o) {
  Json bgs = Json::array(), models = Json::array(), pieceSets = Json::array(), showcase = Json::array();
  Json names = Json::array(), ranks = Json::array(), unlocks = Json::array();
  // Each pass adds one entry to all seven lists, so an index means the same background everywhere:
  // Bg1 goes with base model M1, debris Set1, showcase troop S1 and opponent Opp1.
  for (int i = 0; i < o.backgrounds; ++i) {
    std::string n = std::to_string(i);
    bgs.push_back(Named("Bg" + n, false));
    models.push_back(Named("M" + n, false));
    pieceSets.push_back(Json{{"name", "Set" + n}, {"children", Json::array({Piece("P0"), Piece("P1")})}});
    showcase.push_back(Named("S" + n, false));
    names.push_back("Opp" + n);
    ranks.push_back("rank" + n);
    unlocks.push_back("Unlock" + n);
  }
  Json deploy = Json::array(), counts = Json::array(), buttons = Json::array(), greys = Json::array();
  // The paths are gathered beside the objects they name. Counts and buttons go to the manager,
  // while the grey covers go to the player's base as its hiddenButtons.
  for (int v = 0; v < 3; ++v) {
    std::string n = std::to_string(v);
    deploy.push_back(Json{{"name", "V" + n},
                          {"active", false},
                          {"children", Json::array({Named("Button", true, Json::array({Json{{"type", "Button"}}})),
                                                    Named("Count", true, Json::array({Json{{"type", "Text"}}})),
                                                    Named("Disabled", false)})}});
    counts.push_back("/Fight/Deploy/V" + n + "/Count");
    buttons.push_back("/Fight/Deploy/V" + n + "/Button");
    greys.push_back("/Fight/Deploy/V" + n + "/Disabled");
  }
  // Effects start inactive and do not loop, so a test can tell that one was played by its object
  // having become active.
  auto effect = [](const std::string& name) {
    return Named(name, false, Json::array({Json{{"type", "ParticleSystem"}, {"looping", false}, {"duration", 0.2}}}));
  };
  // Both sides start with a power of 10, and baseHitPower turns damage into power: a hit of 5 on
  // the enemy base gives the player 5 * 0.1 = 0.5. Paths without a leading slash start at the
  // Fight object, those gathered in the loop above at the root of the scene.
  Json manager{{"type", "TroopFightManager"},
               {"sideMaterials", {"Blue", "Red"}},
               {"blastEffects", {"Fx/E0", "Fx/E1"}},
               {"backgroundParent", "Bgs"},
               {"finalBlastEffect", "Fx/Final"},
               {"stockTexts", counts},
               {"stockTroops", "Deploy"},
               {"deployButtons", buttons},
               {"battleText", "Battle"},
               {"hitEffects", {"Fx/H0", "Fx/H1"}},
               {"spawnEffects", {"Fx/S0", "Fx/S1"}},
               {"showcaseTroops", "Unlock/Showcase"},
               {"troopUnlockPanel", "Unlock"},
               {"rankImage", "Rank"},
               {"startRankImage", "StartRank"},
               {"rankSprites", ranks},
               {"troopNames", unlocks},
               {"troopUnlockText", "Unlock/Name"},
               {"opponentNameText", "Opp"},
               {"opponentNames", names},
               {"playerPower", 10},
               {"enemyPower", 10},
               {"baseHitPower", 0.1},
               {"powerBar", "Filler"},
               {"tutorialPanel", "Tutorial"},
               {"troopTemplate", "prefab:Troop"}};
  Json fight{{"name", "Fight"},
             {"components", Json::array({manager})},
             {"children",
              Json::array({Json{{"name", "Bgs"}, {"children", bgs}},
                           Json{{"name", "Deploy"}, {"children", deploy}},
                           Named("Rank", true, Json::array({Json{{"type", "Image"}}})),
                           Named("StartRank", true, Json::array({Json{{"type", "Image"}}})),
                           Named("Opp", true, Json::array({Json{{"type", "Text"}}})),
                           Named("Battle", true, Json::array({Json{{"type", "Text"}}})),
                           Named("Filler", true, Json::array({Json{{"type", "Image"}, {"imageType", "Filled"}}})),
                           Named("Tutorial", false),
                           Json{{"name", "Unlock"},
                                {"children", Json::array({Named("Name", true, Json::array({Json{{"type", "Text"}}})),
                                                          Json{{"name", "Showcase"}, {"children", showcase}}})}},
                           Json{{"name", "Fx"},
                                {"children", Json::array({effect("E0"), effect("E1"), effect("H0"), effect("H1"), effect("S0"),
                                                          effect("S1"), effect("Final")})}}})}};

  // The player's base stands at the origin and its spawn point at z -1, on the side away from the
  // enemy. Its debris is one fixed list, while the enemy's comes in a set for each background.
  Json player{{"name", "PlayerBase"},
              {"tag", "base"},
              {"components",
               Json::array({Json{{"type", "TroopBase"}, {"troopFight", "/Fight"}, {"spawnPoint", "Spawn"},
                                 {"enemyBase", "/EnemyBase"}, {"baseParent", "Model"}, {"pieces", {"Debris/P0"}},
                                 {"winCamera", "Cam"}, {"session", "/GM"}, {"hiddenButtons", greys}},
                            BaseVolume()})},
              {"children", Json::array({Json{{"name", "Spawn"}, {"position", {0, 0, -1}}}, Named("Model"),
                                        Json{{"name", "Debris"}, {"children", Json::array({Piece("P0")})}},
                                        Named("Cam")})}};
  // The spawn point lies at z 36 + 1 = 37, again on the far side of the base. Core marks where the
  // path of the final bomb ends, and the children of Models and Pieces follow the order of the
  // backgrounds.
  Json enemy{{"name", "EnemyBase"},
             {"tag", "base"},
             {"position", {0, 0, 36}},
             {"components",
              Json::array({Json{{"type", "TroopBase"}, {"isEnemy", true}, {"troopFight", "/Fight"}, {"spawnPoint", "Spawn"},
                                {"enemyBase", "/PlayerBase"}, {"baseParent", "Models"}, {"pieceParent", "Pieces"},
                                {"winCamera", "Cam"}, {"warning", "/Warning"}, {"plane", "/Airstrike"},
                                {"session", "/GM"}, {"minBatchSize", o.minBatchSize}, {"maxBatchSize", o.maxBatchSize}},
                           BaseVolume()})},
             {"children", Json::array({Json{{"name", "Spawn"}, {"position", {0, 0, 1}}},
                                       Json{{"name", "Core"}, {"position", {0, 0.5, 0}}},
                                       Json{{"name", "Models"}, {"children", models}},
                                       Json{{"name", "Pieces"}, {"children", pieceSets}}, Named("Cam")})}};
  // The plane starts inactive and its bomb with it, so a search for the bomb has to include
  // inactive objects. The bomb's path runs from Start at (0, 8, 28) down to the enemy's Core at
  // (0, 0.5, 36).
  Json airstrike{
      {"name", "Airstrike"},
      {"active", false},
      {"children",
       Json::array({Json{{"name", "Start"}, {"position", {0, 8, 28}}},
                    Json{{"name", "FinalBomb"},
                         {"position", {0, 8, 28}},
                         {"components", Json::array({Json{{"type", "ArcBomb"}, {"isFinalBomb", true},
                                                          {"finalStart", "/Airstrike/Start"},
                                                          {"finalEnd", "/EnemyBase/Core"}, {"models", "Looks"},
                                                          {"enemyBase", "/EnemyBase"}, {"speed", 40},
                                                          {"arcHeight", 2}},
                                                     Json{{"type", "Rigidbody"}, {"isKinematic", true},
                                                          {"useGravity", false}},
                                                     Json{{"type", "SphereCollider"}, {"isTrigger", true},
                                                          {"radius", 0.5}}})},
                         {"children", Json::array({Json{{"name", "Looks"},
                                                        {"children", Json::array({Named("L0", false),
                                                                                  Named("L1", false)})}}})}}})}};

  const bool events = o.animations;
  // T0 to T2 and Troop are the names that the troop template and the manager ask for, and only T2
  // is built as a thrower. The ground is centred at z 18, halfway between the bases.
  return Json{
      {"name", "Fight"},
      {"assets",
       {{"materials", {{"Blue", {{"color", "#3f7fe0"}}}, {"Red", {{"color", "#d83a3a"}}}}},
        {"animators",
         {{"T0", Controller("B0", events, false)}, {"T1", Controller("B1", events, false)}, {"T2", Controller("B2", events, true)}}}}},
      {"prefabs", {{"Troop", TroopPrefab(o)}}},
      {"objects",
       Json::array({Named("GM", true, Json::array({Json{{"type", "LevelSession"}, {"canStart", o.canStart}}})),
                    Json{{"name", "Ground"},
                         {"position", {0, 0, 18}},
                         {"scale", {30, 1, 50}},
                         {"components", Json::array({Json{{"type", "BoxCollider"}, {"center", {0, -0.5, 0}}},
                                                     Json{{"type", "NavMeshSurface"}, {"agentRadius", 0.4}}})}},
                    fight, player, enemy, Named("Warning", false), airstrike})}};
}

// An option left empty is not the same as 0: stocks of {0, 0} save two zeros and leave the third
// count unsaved.
void LoadFight(sg::test::TestWorld& w, const FightOptions& o) {
  sg::Prefs& prefs = w->prefs();
  if (o.variantPref) prefs.SetInt(keys::hostageVariantPref.name, *o.variantPref);
  for (std::size_t v = 0; v < o.stocks.size(); ++v)
    if (o.stocks[v]) prefs.SetInt(keys::HostageCountKey(static_cast<int>(v)), *o.stocks[v]);
  if (o.fightsWon) prefs.SetInt(keys::fightBgNoPref.name, *o.fightsWon);
  auto r = w.Load(FightScene(o).dump(), "fight.json");
  // A failed load leaves this function here, before the frame is run. ASSERT_TRUE can only be used
  // because the function returns void.
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

// These four expect the scene of LoadFight to be in place, since the look-ups are used without a
// check for null.
TroopFightManager& Manager(sg::test::TestWorld& w) { return *w.Find("/Fight")->GetComponent<TroopFightManager>(); }
TroopBase& PlayerBase(sg::test::TestWorld& w) { return *w.Find("/PlayerBase")->GetComponent<TroopBase>(); }
TroopBase& EnemyBase(sg::test::TestWorld& w) { return *w.Find("/EnemyBase")->GetComponent<TroopBase>(); }
LevelSession& Session(sg::test::TestWorld& w) { return *w.Find("/GM")->GetComponent<LevelSession>(); }
// Troops of variant 2 carry an ArcBomb too, so the flag is needed to tell the plane's bomb apart.
// Passing true includes inactive objects, as the bomb is before the strike. Returns null when
// there is no such bomb.
ArcBomb* FinalBomb(sg::test::TestWorld& w) {
  for (ArcBomb* b : w->FindObjectsOfType<ArcBomb>(true))
    if (b->isFinalBomb) return b;
  return nullptr;
}

// Asks the manager directly instead of going through TroopBase::SendPlayerTroop. The position is
// set once more after sending, so the troop stands exactly at the given point wherever SendTroop
// put it.
Troop& SendPlayer(sg::test::TestWorld& w, sg::Vector3 at, int variant) {
  Troop* t = Manager(w).SendTroop(at, false, &EnemyBase(w), &PlayerBase(w), variant);
  EXPECT_TRUE(t);
  t->transform().SetPosition(at);
  return *t;
}

// The mirror of SendPlayer: the two bases change places in the call, and the variant is fixed at
// 0.
Troop& SendEnemy(sg::test::TestWorld& w, sg::Vector3 at) {
  Troop* t = Manager(w).SendTroop(at, true, &PlayerBase(w), &EnemyBase(w), 0);
  EXPECT_TRUE(t);
  t->transform().SetPosition(at);
  return *t;
}

// Searches without the inactive objects, so the template and troops that have been switched off
// are left out. The deploy test relies on the order of the result, taking the last entry for the
// troop sent last.
std::vector<Troop*> OnField(sg::test::TestWorld& w, bool enemy) {
  std::vector<Troop*> out;
  for (Troop* t : w->FindObjectsOfType<Troop>())
    if (t->isEnemy == enemy) out.push_back(t);
  return out;
}

}  // namespace game::test
