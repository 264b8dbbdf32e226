/*
 * Keeps the chosen plane and skin both in fields and in the preferences, and carries that choice
 * to the player plane, the shop panel with its stage, the badges and the rewards. Awake loads the
 * saved values first; from then on the setters here change field and preference together, and a
 * new plane or skin is passed on to the plane last. A skin number indexes both a material list
 * and, for epic skins, the tree of extra parts. Ad rewards arrive later through a callback, which
 * reads the current item or offer number at that moment.
 */
#include "shop/shopmanager.h"

#include "economy/economy_manager.h"
#include "economy/particle_control_script.h"
#include "economy/reward_shower.h"
#include "economy/shop_payouts.h"
#include "plane/plane_cntrlr.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/class_wide.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"
#include "shop/shop_support.h"

namespace game {

using shop::Show;

void shopmanager::Reflect(sg::TypeBuilder<shopmanager>& r) {
  // Awake overwrites the seven saved values from the preferences, so whatever these fields held
  // before it is lost.
  r.Field("planeNoPref", &shopmanager::planeNoPref);
  r.Field("planeSkinSelectNoPref", &shopmanager::planeSkinSelectNoPref);
  r.Field("planeCommonSkinNoPref", &shopmanager::planeCommonSkinNoPref);
  r.Field("planeEpicSkinNoPref", &shopmanager::planeEpicSkinNoPref);
  r.Field("dayNoPref", &shopmanager::dayNoPref);
  r.Field("planeShopindiPref", &shopmanager::planeShopindiPref);
  r.Field("skinShopindiPref", &shopmanager::skinShopindiPref);
  r.Field("pC", &shopmanager::pC);
  r.Field("UI", &shopmanager::UI);
  r.Field("gM", &shopmanager::gM);
  r.Field("jetCommonMat", &shopmanager::jetCommonMat);
  r.Field("jetEpicMat", &shopmanager::jetEpicMat);
  r.Field("epicExtraObj", &shopmanager::epicExtraObj);
  r.Field("normalBlade", &shopmanager::normalBlade);
  r.Field("availableJets", &shopmanager::availableJets);
  r.Field("shopPanel", &shopmanager::shopPanel).Required();
  r.Field("containerObj", &shopmanager::containerObj);
  r.Field("headerObj", &shopmanager::headerObj);
  r.Field("containerColor", &shopmanager::containerColor);
  r.Field("containerImg", &shopmanager::containerImg);
  r.Field("levelLockObj", &shopmanager::levelLockObj);
  r.Field("sO", &shopmanager::sO);
  r.Field("dailyRewardPanel", &shopmanager::dailyRewardPanel);
  r.Field("dailyRewardSkinUnlockPanel", &shopmanager::dailyRewardSkinUnlockPanel);
  r.Field("dR", &shopmanager::dR);
  r.Field("dailyRewardObj", &shopmanager::dailyRewardObj);
  r.Field("baseRewardShop", &shopmanager::baseRewardShop);
  r.Field("baseSkinName", &shopmanager::baseSkinName);
  r.Field("baseSkinImg", &shopmanager::baseSkinImg);
  r.Field("doubleGunButton", &shopmanager::doubleGunButton);
  r.Field("doubleGunActivePanel", &shopmanager::doubleGunActivePanel);
  r.Field("MainshopIndi", &shopmanager::MainshopIndi);
  r.Field("JetIndi", &shopmanager::JetIndi);
  r.Field("SkinIndi", &shopmanager::SkinIndi);
  r.Field("menuNoAds", &shopmanager::menuNoAds);
  r.Field("rS", &shopmanager::rS);
  r.Field("shopPS", &shopmanager::shopPS);
  r.Field("EndPS", &shopmanager::EndPS);
  r.Field("cashPos", &shopmanager::cashPos);
  r.Field("currentShopItem", &shopmanager::currentShopItem);
  r.Field("baseRewardNo", &shopmanager::baseRewardNo);
  r.Field("shopClickedNo", &shopmanager::shopClickedNo);
  r.Method("UnlockJet", &shopmanager::UnlockJet);
  // The name SetJetSkin is bound to ApplyJetSkin, not to the C++ method SetJetSkin: that one only
  // returns the material, while a caller by name needs it put on the plane's body.
  r.Method("SetJetSkin", &shopmanager::ApplyJetSkin);
  r.Method("OpenShop", &shopmanager::OpenShop);
  r.Method("OpenUnlockShop", &shopmanager::OpenUnlockShop);
  r.Method("CloseShop", &shopmanager::CloseShop);
  r.Method("ShopClick", &shopmanager::ShopClick);
  r.Method("BuyShopItem", &shopmanager::BuyShopItem);
  r.Method("BuyRvShopItem", &shopmanager::BuyRvShopItem);
  r.Method("RewardShopItem", &shopmanager::RewardShopItem);
  r.Method("StopPlane", &shopmanager::StopPlane);
  r.Method("MovePlane", &shopmanager::MovePlane);
  r.Method("CheckIndicator", &shopmanager::CheckIndicator);
  r.Method("TurnOffIndicator", &shopmanager::TurnOffIndicator);
  r.Method("AssignBaseRewardSkin", &shopmanager::AssignBaseRewardSkin);
  r.Method("RvBaseSkinReward", &shopmanager::RvBaseSkinReward);
  r.Method("RvRocketSkinReward", &shopmanager::RvRocketSkinReward);
  r.Method("GrantEpicSkinBoss", &shopmanager::GrantEpicSkinBoss);
  r.Method("GrantDoubleGunReward", &shopmanager::GrantDoubleGunReward);
  r.Method("openDailyReward", &shopmanager::openDailyReward);
  r.Method("GrantDailyReward", &shopmanager::GrantDailyReward);
  r.Method("OpenDailyUnlockPanel", &shopmanager::OpenDailyUnlockPanel);
  r.Method("DayComplete", &shopmanager::DayComplete);
  r.Method("NoAdsMenu", &shopmanager::NoAdsMenu);
}

shopmanager::ClassWideFlags& shopmanager::flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

void shopmanager::Awake() {
  // The first shop to wake takes the shared link, and a later one leaves it alone while the first
  // still exists.
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  planeNoPref = prefs.GetInt(keys::planeNoPref.name, keys::planeNoPref.def);
  planeSkinSelectNoPref = prefs.GetInt(keys::planeSkinSelectNoPref.name, keys::planeSkinSelectNoPref.def);
  planeCommonSkinNoPref = prefs.GetInt(keys::planeCommonSkinNoPref.name, keys::planeCommonSkinNoPref.def);
  planeEpicSkinNoPref = prefs.GetInt(keys::planeEpicSkinNoPref.name, keys::planeEpicSkinNoPref.def);
  dayNoPref = prefs.GetInt(keys::dayNoPref.name, keys::dayNoPref.def);
  planeShopindiPref = prefs.GetInt(keys::planeShopindiPref.name, keys::planeShopindiPref.def);
  skinShopindiPref = prefs.GetInt(keys::skinShopindiPref.name, keys::skinShopindiPref.def);
}

void shopmanager::Start() {
  // The interface may open the unlock shop as the level begins, before this runs.
  if (!openedBeforeStart_) Show(shopPanel, false);
  int level = shop::LevelNo(world(), UI);
  ClassWideFlags& f = flags(world());
  // The test is for equality: a run that begins at level number 3 does not open the panel by
  // itself. The flag is class-wide, so it outlasts this component and a replay of level 2 stays
  // quiet.
  if (!f.isDailyOpen && level == kDailyOpenLevel) {
    f.isDailyOpen = true;
    if (pC) pC->OffPlane();
    Show(dailyRewardPanel, true);
    shop::PlaySound("dailyreward");
  }
  // Levels 0 and 1 hide the button; from 2 on it stays as the scene has it.
  if (level <= kDailyButtonLevel) Show(dailyRewardObj, false);
  CheckIndicator();
}

// Selection ----------------------------------------------------------------------------------

void shopmanager::UnlockJet(int planeNo) {
  // SetPlane is given no number, so the new choice has to be stored before the call.
  planeNoPref = planeNo;
  world().prefs().SetInt(keys::planeNoPref.name, planeNoPref);
  if (pC) pC->SetPlane();
}

// Replaces the number of the chosen category only: (1, 4) stores category 1 and epic skin 4 and
// leaves the common number as it was, ready for a switch back. The plane is told last, when both
// values are set.
void shopmanager::UnlockJetSkin(int selectNo, int matNo) {
  planeSkinSelectNoPref = selectNo;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the category and the skin in use, together
  prefs.SetInt(keys::planeSkinSelectNoPref.name, planeSkinSelectNoPref);
  if (selectNo != 0) {
    planeEpicSkinNoPref = matNo;
    prefs.SetInt(keys::planeEpicSkinNoPref.name, matNo);
  } else {
    planeCommonSkinNoPref = matNo;
    prefs.SetInt(keys::planeCommonSkinNoPref.name, matNo);
  }
  if (pC) pC->SetPlaneSkin();
}

// Skin appearance ----------------------------------------------------------------------------

std::shared_ptr<sg::Material> shopmanager::Skin(const std::vector<std::shared_ptr<sg::Material>>& list, int i) {
  // A number outside the list gives null, and so does the epic default of -1; callers must be
  // ready for it.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}

// Clears the whole tree, skin by skin and plane by plane, so no part of an earlier skin or plane
// model stays on when ShowExtra turns on the next one.
void shopmanager::TurnOffExtras(sg::Transform* planeObj) {
  if (!planeObj) return;
  for (int s = 0; s < planeObj->childCount(); ++s) {
    sg::Transform* skin = planeObj->GetChild(s);
    for (int p = 0; p < skin->childCount(); ++p) skin->GetChild(p)->gameObject().SetActive(false);
  }
}

// Turns on a single part: skin 4 on plane 2 is child 2 of child 4. A null at either level leaves
// everything off.
void shopmanager::ShowExtra(sg::Transform* planeObj, int skinNo, int jetNo) {
  sg::Transform* skin = planeObj ? planeObj->GetChild(skinNo) : nullptr;
  if (sg::Transform* part = skin ? skin->GetChild(jetNo) : nullptr) part->gameObject().SetActive(true);
}

// More than a lookup: it also switches the scene's extra parts and normal blade to the saved
// choice while fetching the material.
std::shared_ptr<sg::Material> shopmanager::SetJetSkin() {
  return ShopObjSetJetSkin(planeSkinSelectNoPref, planeSkinSelectNoPref == 0 ? planeCommonSkinNoPref : planeEpicSkinNoPref,
                           epicExtraObj.get(), planeNoPref, normalBlade.get());
}

// Takes the choice as arguments, so a caller can dress a plane other than the saved one, with its
// own part tree and blade. Extras go off first even for a common skin, which has none to show.
// Epic skin 4 hides the normal blade because its own part replaces it; skin 3 keeps it.
std::shared_ptr<sg::Material> shopmanager::ShopObjSetJetSkin(int SelectedNo, int skinNo, sg::Transform* planeObj,
                                                             int jetNo, sg::GameObject* normalBldObj) {
  TurnOffExtras(planeObj);
  if (SelectedNo == 0) {
    Show(normalBldObj, true);
    return Skin(jetCommonMat, skinNo);
  }
  Show(normalBldObj, skinNo != kBladeSkin);
  ShowExtra(planeObj, skinNo, jetNo);
  return Skin(jetEpicMat, skinNo);
}

void shopmanager::SetEpicExtras(sg::Transform* planeObj, int jetNo, sg::GameObject* normalBldObj, int SKinNo) {
  TurnOffExtras(planeObj);
  if (planeSkinSelectNoPref == 0) {
    Show(normalBldObj, true);
    return;
  }
  Show(normalBldObj, planeEpicSkinNoPref != kBladeSkin);
  ShowExtra(planeObj, SKinNo, jetNo);
}

// SetJetSkin runs before the checks, so extras and blade change even without a linked plane. A
// null material or a missing body leaves the plane's old material in place.
void shopmanager::ApplyJetSkin() {
  std::shared_ptr<sg::Material> skin = SetJetSkin();
  if (!pC || !skin) return;
  if (sg::MeshRenderer* body = shop::At(pC->jetSkin, planeNoPref)) body->SetMaterial(skin);
}

// Panel ----------------------------------------------------------------------------------------

void shopmanager::CoverMenu(bool cover) { shop::CoverMenu(shop::Ui(UI), coveredMenu_, cover); }

void shopmanager::OpenShop() {
  // Tells a Start that comes later not to hide the panel again.
  openedBeforeStart_ = true;
  Show(shopPanel, true);
  CoverMenu(true);
  // A shopClickedNo of -1 means none was recorded, and the plane in use goes on the stage instead.
  if (sO) sO->setObj(shopClickedNo == -1 ? planeNoPref : shopClickedNo, true);
  ShopClick(0);
  StopPlane();
}

// Takes the same steps as OpenShop, but the plane on the stage comes from openUnlockNo in the
// interface's class-wide flags, with no fallback to the plane in use.
void shopmanager::OpenUnlockShop() {
  openedBeforeStart_ = true;
  Show(shopPanel, true);
  CoverMenu(true);
  if (sO) sO->setObj(IngameUI::flags(world()).openUnlockNo, true);
  ShopClick(0);
  StopPlane();
}

// Undoes an opening: stage, menu and plane movement are put back. The last shopClickedNo is kept,
// so the next OpenShop stages that number again.
void shopmanager::CloseShop() {
  Show(shopPanel, false);
  // The stage stands in front of the camera rather than in a picture: it goes with the panel.
  if (sO) sO->CloseContainer();
  CoverMenu(false);
  MovePlane();
  IngameUI::flags(world()).openShop = false;
}

void shopmanager::ShopClick(int shopNo) {
  // Rejected before anything changes, so currentTab_ stays a valid tab and the open one remains
  // visible.
  if (shopNo < 0 || shopNo >= static_cast<int>(containerObj.size())) return;
  currentTab_ = shopNo;
  for (auto& c : containerObj) Show(c, false);
  sg::GameObject* tab = containerObj[static_cast<std::size_t>(shopNo)].get();
  Show(tab, true);
  // Items run their start step on every click of the tab, not just the first, so it must bear
  // repeating. Children without a shopItems component are passed over.
  if (tab && tab->transform().childCount() > 0) {
    sg::Transform* items = tab->transform().GetChild(0);
    for (int i = 0; i < items->childCount(); ++i)
      if (auto* item = items->GetChild(i)->gameObject().GetComponent<shopItems>()) item->StarTFunction();
  }
  for (int h = 0; h < static_cast<int>(headerObj.size()); ++h) {
    sg::Animator* header = headerObj[static_cast<std::size_t>(h)].get();
    if (!header) continue;
    // Relies on the header's layout: the second child of its first child is the unselected look,
    // shown on the headers that are not chosen.
    sg::Transform* first = header->transform().GetChild(0);
    sg::Transform* unselected = first ? first->GetChild(1) : nullptr;
    if (unselected) unselected->gameObject().SetActive(h != shopNo);
    header->SetBool("on", h == shopNo);
  }
  // With fewer colours than tabs, the extra tabs keep the tint of the tab before.
  if (containerImg && shopNo < static_cast<int>(containerColor.size()))
    containerImg->color = containerColor[static_cast<std::size_t>(shopNo)];
  Show(levelLockObj, false);
}

void shopmanager::BuyShopItem() {
  if (currentShopItem) currentShopItem->BuyItem();
}

void shopmanager::BuyRvShopItem() {
  if (!currentShopItem) return;
  shop::RequestReward(currentShopItem->GetEventName(), *this, [this](bool ok) { RewardShopItem(ok); });
}

// The item is tested again here because the answer to an ad comes later, when the item may be
// gone.
void shopmanager::RewardShopItem(bool isSuccess) {
  if (isSuccess && currentShopItem) currentShopItem->Unlock();
}

void shopmanager::StopPlane() {
  if (pC) pC->OffPlane();
}

void shopmanager::MovePlane() {
  if (pC) pC->OnPlane();
}

// Badges ---------------------------------------------------------------------------------------

void shopmanager::SetIndiPref(bool isPlane, int no) {
  // The number -1 means nothing new. Only the value is stored; the badge objects change when
  // CheckIndicator or TurnOffIndicator runs.
  if (isPlane) {
    planeShopindiPref = no;
    world().prefs().SetInt(keys::planeShopindiPref.name, no);
  } else {
    skinShopindiPref = no;
    world().prefs().SetInt(keys::skinShopindiPref.name, no);
  }
}

// Only turns badges on. A number that has gone back to -1 leaves its badge as it was; hiding is
// the work of TurnOffIndicator.
void shopmanager::CheckIndicator() {
  if (planeShopindiPref != -1) Show(JetIndi, true);
  if (skinShopindiPref != -1) Show(SkinIndi, true);
  if (planeShopindiPref != -1 || skinShopindiPref != -1) Show(MainshopIndi, true);
}

// The main badge goes off only when both numbers are -1, so it stays while a new plane or skin is
// still marked.
void shopmanager::TurnOffIndicator() {
  if (planeShopindiPref != -1) {
    Show(SkinIndi, false);
  } else if (skinShopindiPref != -1) {
    Show(JetIndi, false);
  } else {
    Show(JetIndi, false);
    Show(SkinIndi, false);
    Show(MainshopIndi, false);
  }
}

// Rewards --------------------------------------------------------------------------------------

int shopmanager::AssignRewardPlane(int planeNo) {
  // Dead links go first, since entries are used below without a test. The result is the item's own
  // sI, not its position. With three planes left, 1 gives the second, -2 the first, and 5 a random
  // one of the three; with none left the argument comes back unchanged.
  shop::Prune(availableJets);
  const int n = static_cast<int>(availableJets.size());
  // The meter's counter drops with every plane bought in the shop and can fall below 0;
  // it then names the first plane left.
  const int position = planeNo < 0 ? 0 : planeNo;
  if (n > 0 && position <= n - 1) return availableJets[static_cast<std::size_t>(position)]->sI;
  if (n > 0) return availableJets[static_cast<std::size_t>(world().random().Range(0, n))]->sI;
  return planeNo;
}

shopItems* shopmanager::AssignDailySkin() {
  shop::Prune(epicSkinsShopNew);
  if (epicSkinsShopNew.empty()) return nullptr;
  int i = world().random().Range(0, static_cast<int>(epicSkinsShopNew.size()));
  shopItems* skin = epicSkinsShopNew[static_cast<std::size_t>(i)].get();
  // Taken off the list at once, before it is unlocked, so a second draw cannot offer the same
  // skin.
  epicSkinsShopNew.erase(epicSkinsShopNew.begin() + i);
  return skin;
}

void shopmanager::AssignBaseRewardSkin(int cNo) {
  shopItems* offer = shop::At(baseRewardShop, cNo);
  int k = cNo;
  // Skin cNo is offered if it exists and is not owned; otherwise a random new one is. If 2 is
  // owned and the draw has sI 6, k becomes 6 and picks the colour, the staged skin and the reward.
  // Unlike AssignDailySkin, the draw stays on the list.
  if (!offer || offer->owned()) {
    shop::Prune(epicSkinsShopNew);
    if (epicSkinsShopNew.empty()) {
      // Every epic skin is owned: there is nothing to offer.
      baseRewardNo = -1;
      return;
    }
    offer = epicSkinsShopNew[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(epicSkinsShopNew.size())))].get();
    k = offer->sI;
  }
  if (baseSkinName && offer->itemNameText) baseSkinName->SetText(offer->itemNameText->text);
  else if (baseSkinName) baseSkinName->SetText(offer->itemName);
  if (baseSkinImg) {
    if (auto mat = Skin(jetEpicMat, k)) baseSkinImg->color = mat->color;
  }
  OpenDailyUnlockPanel(k);
  if (sO) {
    Show(sO->baseObj, false);
    Show(sO->lockObj, false);
    sO->UnlockMethod();
  }
  // SkinReward and GrantEpicSkinBoss later use this as an index into baseRewardShop, so an item's
  // sI must match its place there.
  baseRewardNo = k;
}

void shopmanager::Win(bool isBase, float delay) {
  gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get();
  if (!gm) return;
  if (isBase) gm->BaseWin(delay);
  else gm->RocketSKinWin(delay);
}

// Without an ad the level is won at once and the skin is only marked as new. With one, the skin is
// unlocked and its mark cleared. An ad that was not earned returns early: no win is triggered and
// the offer stays.
void shopmanager::SkinReward(bool isRv, bool isBase) {
  if (!isRv) {
    SetIndiPref(false, baseRewardNo);
    Win(isBase, 0);
    return;
  }
  shop::RequestReward("BaseLevel_EpicSkinrewards", *this, [this, isBase](bool ok) {
    if (!ok) return;
    // The win and the reward display get the same delay, 3 for a base and 2 for a rocket level, so
    // that they stay in step.
    float delay = isBase ? kBaseWinDelay : kRocketWinDelay;
    if (shopItems* skin = shop::At(baseRewardShop, baseRewardNo)) skin->Unlock();
    Win(isBase, delay);
    if (IngameUI* ui = shop::Ui(UI)) ui->skipAds = true;
    SetIndiPref(false, -1);
    if (rS) {
      rS->gameObject().SetActive(true);
      rS->RewardCollected(delay);
    }
  });
}

void shopmanager::RvBaseSkinReward(bool isRv) { SkinReward(isRv, true); }
void shopmanager::RvRocketSkinReward(bool isRv) { SkinReward(isRv, false); }

void shopmanager::GrantEpicSkinBoss() {
  if (shopItems* skin = shop::At(baseRewardShop, baseRewardNo)) skin->Unlock();
}

// The button goes only once the ad is earned, so a failed one leaves it there for another try.
void shopmanager::GrantDoubleGunReward() {
  shop::RequestReward("DoubleGun", *this, [this](bool ok) {
    if (!ok) return;
    Show(doubleGunButton, false);
    Show(doubleGunActivePanel, true);
    if (gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get()) gm->RvDoubleGun();
  });
}

// Daily rewards ----------------------------------------------------------------------------------

void shopmanager::openDailyReward() {
  Show(dailyRewardPanel, true);
  StopPlane();
}

// The operation is found by its text at run time, so renaming it on the other side would not show
// up as a compile error.
void shopmanager::GrantDailyReward() { CallOn(dR, "GrantReward", sg::MethodArg::Bool(true)); }

// Puts the plane in use on the stage first, then epic skin val on it (1 is the epic category). The
// saved choice is not written here.
void shopmanager::OpenDailyUnlockPanel(int val) {
  if (sO) {
    sO->ChangeJet(planeNoPref);
    sO->ChangeJetSkin(1, val);
  }
  Show(dailyRewardSkinUnlockPanel, true);
}

// Counts up without a limit, so code that reads the day number must cope with one past its last
// day.
void shopmanager::DayComplete() {
  ++dayNoPref;
  world().prefs().SetInt(keys::dayNoPref.name, dayNoPref);
}

// Shared services --------------------------------------------------------------------------------

void shopmanager::PlayCashPart(float x, float y, float val, bool isDaily) {
  // The caller has credited the payout; this only shows it flying in. A shop without a
  // flight of its own shows it with the scene's payout flight, else the counter shows it at once.
  if (shopPS) return shopPS->PlayControlledParticles(x, y, 0, cashPos, val, isDaily);
  // A payout component counts only if it has a flight of its own. The scene is searched on each
  // call that gets this far.
  if (ShopPayouts* payouts = world().FindObjectOfType<ShopPayouts>(); payouts && payouts->shopPS)
    return payouts->PlayCashPart(x, y, val, isDaily);
}

// Unlike PlayCashPart, this adds the 200 itself, so a caller that also credited it would pay
// twice.
void shopmanager::PlayEndPart(float x, float y) {
  // Credited as it is asked for; the flight shows it.
  if (IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get()) ui->AddCash(kEndPartValue);
  if (EndPS) EndPS->PlayControlledParticles(x, y, 0, cashPos, kEndPartValue, false);
}

void shopmanager::NoAdsMenu() {
  sg::Animator* notice = menuNoAds.get();
  if (!notice) return;
  // Activated before the trigger is set, so the animator is already running when it receives it.
  notice->gameObject().SetActive(true);
  notice->SetTrigger("play");
}

SG_REGISTER_COMPONENT(shopmanager)

}  // namespace game
