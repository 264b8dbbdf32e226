/*
 * Builds a small boss scene as JSON, loads it into a test world and gives tests direct ways to
 * push the fight along. The constructor writes the level and installs the ads before loading, runs
 * one frame, then keeps pointers to the boss and turret, which live in that world. Hits are made
 * by calling the trigger handlers with a chosen collider, so they need no physical overlap. A
 * bullet on the boss counts only once the rewarded fight has armed, and reports are counted from
 * the calls the ads service recorded.
 */
#include "boss_fixture.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/world.h"

namespace game::test {

namespace {

Json Kinematic() { return {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}; }
Json Trigger(float s) { return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {s, s, s}}}; }

// The Throwable component starts disabled, and the boss's Throw is what enables it, so an object
// does not fly before it is thrown.
Json ThrowObject(const std::string& name, Json position, bool active) {
  return {{"name", name},
          {"tag", "obs"},
          {"active", active},
          {"position", position},
          {"components",
           {{{"type", "Throwable"}, {"enabled", false}, {"player", "/Gun/Body"}, {"turret", "/Gun"}},
            Kinematic(),
            Trigger(1)}}};
}

// A bare object whose active state is what the tests read; it starts inactive by default so that
// being shown is visible as a change.
Json Panel(const std::string& name, bool active = false) { return {{"name", name}, {"active", active}}; }

}  // namespace

BossFight::BossFight(BossOptions o) {
  w->prefs().SetInt("levelNoPref", o.levelNumber);
  sg::LocalAdsOptions ads;
  ads.adSeconds = 0.1;
  ads_ = sg::InstallLocalAds(*w, ads).value();

  Json carried = Json::array(), carriedPaths = Json::array();
  for (int i = 0; i < o.carried; ++i) {
    carried.push_back(ThrowObject("C" + std::to_string(i), {0, 0, 0}, false));
    carriedPaths.push_back("Hand/C" + std::to_string(i));
  }
  Json pile = Json::array();
  // The hand is at x = 1 on the boss's z of 30, so P0 at -1.5 is 2.5 away and P1 at -1.7 is 2.7
  // away, against 19 for the far one.
  for (int i = 0; i < o.pile; ++i) pile.push_back(ThrowObject("P" + std::to_string(i), {-1.5 - i * 0.2, 0, 30}, true));
  // A far one out of reach, found by no grab.
  pile.push_back(ThrowObject("Far", {20, 0, 30}, true));

  Json objects = {
      {{"name", "Services"},
       {"components", {{{"type", "AdManager"}}, {{"type", "AnalyticsReporter"}}}}},
      {{"name", "GameManager"},
       {"components",
        {{{"type", "LevelSession"},
          {"isBaseLevel", true},
          {"interface", "/UI"},
          {"turret", "/Gun"},
          {"gun", "/Gun/Model"},
          {"chest", "/Chest"},
          {"cameraBrain", "/Brain"}}}}},
      {{"name", "Brain"}, {"components", {{{"type", "Camera"}}, {{"type", "CameraBrain"}}}}},
      Panel("Chest"),
      {{"name", "UI"},
       {"components",
        {{{"type", "LevelInterface"},
          {"session", "/GameManager"},
          {"winPanel", "/UI/Win"},
          {"failPanel", "/UI/Fail"},
          {"commonPanel", "/UI/Common"},
          {"baseDefendPanel", "/UI/BaseDefend"},
          {"bossFightPanel", "/UI/BossFight"}}}},
       {"children",
        {Panel("Win"), Panel("Fail"), Panel("Common", true), Panel("BaseDefend"), Panel("BossFight"), Panel("Play", true),
         Panel("BossBar")}}},
      {{"name", "Gun"},
       {"components", {{{"type", "GunTurret"}, {"mainCamera", "Cam"}, {"session", "/GameManager"}, {"health", 1}}}},
       {"children",
        {{{"name", "Cam"}, {"components", {{{"type", "Camera"}}}}},
         {{"name", "Model"}},
         {{"name", "Body"}, {"tag", "Player"}, {"components", {Kinematic(), {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 2}}}}}}}},
      {{"name", "Waves"}, {"components", {{{"type", "AirWaveManager"}, {"isBaseLevel", true}, {"turret", "/Gun"}}}}},
      {{"name", "Boss"},
       {"position", {0, 0, 30}},
       {"components",
        {{{"type", "Boss"},
          {"health", o.health},
          {"showsUpInPlace", o.showsUpInPlace},
          {"walksIn", o.walksIn},
          {"bossCamera", "Cam"},
          {"bossSkin", "Skin"},
          {"airWaves", "/Waves"},
          {"gameplayPanel", "/UI/Play"},
          {"bossPanel", "/UI/BossBar"},
          {"healthFill", "/Bars/First"},
          {"trailingHealthFill", "/Bars/Second"},
          {"walkPoint", "/Walk/Move"},
          {"reachPoint", "/Walk/Reach"},
          {"hand", "Hand"},
          {"carriedThrowables", carriedPaths},
          {"flightRoot", "/Flight"}},
         Kinematic(),
         Trigger(4)}},
       {"children", {Panel("Cam"), Panel("Skin"), {{"name", "Hand"}, {"position", {1, 0, 0}}, {"children", carried}}}}},
      {{"name", "Pile"}, {"children", pile}},
      {{"name", "Flight"}},
      {{"name", "Walk"},
       {"children", {{{"name", "Move"}, {"position", {10, 0, 40}}}, {{"name", "Reach"}, {"position", {0, 0, 30}}}}}},
      {{"name", "Bars"},
       {"components", {{{"type", "Canvas"}}}},
       {"children",
        {{{"name", "First"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}, {"fillAmount", 1}}}}},
         {{"name", "Second"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}, {"fillAmount", 1}}}}}}}},
  };
  if (o.epicSkin) {
    objects.push_back({{"name", "Shop"},
                       {"components", {{{"type", "PlaneShop"}, {"shopPanel", "Panel"}, {"epicSkinOffers", {"/Skin0"}}}}},
                       {"children", {Panel("Panel")}}});
    objects.push_back({{"name", "Skin0"}, {"components", {{{"type", "ShopEntry"}, {"skinKind", 1}, {"planeShop", "/Shop"}}}}});
    objects.push_back(Panel("SkinOffer"));
    // Index 1 is the GameManager entry and component 0 its LevelSession, so an object inserted
    // ahead of it in the list above would send this path to the wrong place.
    objects[1]["components"][0]["epicSkinUnlockPanel"] = "/SkinOffer";
  }
  Json scene = {{"name", "BossTest"}, {"objects", objects}};
  auto r = w.Load(scene.dump());
  // googletest's ASSERT macros cannot be used in a constructor, so a failed load is reported with
  // EXPECT.
  EXPECT_TRUE(r) << r.error();
  w.Frames(1);
  boss_ = w.Find("Boss")->GetComponent<Boss>();
  turret_ = w.Find("Gun")->GetComponent<GunTurret>();
}

// Finds the object under the hand, so call it before the object is thrown: Throw moves it under
// Flight and this path no longer exists.
Throwable& BossFight::Carried(int i) {
  return *w.Find("Boss/Hand/C" + std::to_string(i))->GetComponent<Throwable>();
}
Throwable& BossFight::Pile(int i) { return *w.Find("Pile/P" + std::to_string(i))->GetComponent<Throwable>(); }

// One volume per tag, made on first use and shared by later calls. It is switched on each time, in
// case an earlier hit turned it off.
sg::Collider& BossFight::Volume(const std::string& tag) {
  std::string n = "Volume_" + tag;
  sg::GameObject* go = w.Find(n);
  if (!go) {
    go = w->CreateGameObject(n);
    go->SetTag(tag);
    go->AddComponent<sg::BoxCollider>();
  }
  go->SetActive(true);
  return *go->GetComponent<sg::Collider>();
}

// 5 s passes the in-place entrance, which offers the choice after 4.5 s; 1.05 s passes the one
// second before the boss can be hit.
void BossFight::StartRewardedFight() {
  boss().StartFight();
  w.Seconds(5);
  boss().BeginRewardedFight();
  w.Seconds(1.05f);
}

void BossFight::Bullet(sg::Component& target) { target.OnTriggerEnter(Volume("bullet")); }

void BossFight::ReachPlayer(Throwable& t) { t.OnTriggerEnter(*w.Find("Gun/Body")->GetComponent<sg::Collider>()); }

Throwable& BossFight::ThrowCarried(int i) {
  // Setting heldThrowable directly picks object i whatever the boss's own turn order is. The
  // reference is taken first because Throw changes the object's parent.
  Throwable& t = Carried(i);
  boss().heldThrowable = &t.gameObject();
  boss().Throw();
  return t;
}

int BossFight::Reports(const std::string& name) const {
  int n = 0;
  for (const sg::AdsCall& c : ads_->history())
    if ((c.kind == sg::AdsCall::Kind::LogEvent || c.kind == sg::AdsCall::Kind::LogCustomEvent) && c.name == name) ++n;
  return n;
}

}  // namespace game::test
