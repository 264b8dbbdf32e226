// The troop fight's set-up and shared services: how many fights the player has won (which
// picks the battlefield, the opponent with its rank and the troop type to unlock next), the
// player's stock of troops of each variant shown on the deploy buttons, how many troops the
// enemy base sends, the power bar that shows the balance of the fight, the shared hit, spawn
// and explosion effects, and the troops themselves: fallen ones are taken off the field and
// sent out again before new ones are made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fight/fwd.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace sg {
class Button;
class Image;
class Text;
}  // namespace sg

namespace game {

class IngameUI;

class fightmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<fightmanager>& r);

  // Troop variants: 0 and 1 punch, 2 throws bombs.
  static constexpr int kVariants = 3;
  // The enemy base sends this share (percent) of the player's troops, so that both sides
  // together stay within the cap.
  static constexpr int kEnemySharePercent = 60;
  static constexpr int kTroopCap = 40;

  // Fallen troops, sent out again once they have been taken off the field.
  std::vector<sg::Ref<troops>> troops1;
  // Entry 0 dresses player troops, entry 1 enemy troops.
  std::vector<std::shared_ptr<sg::Material>> enemyMat;
  std::vector<sg::Ref<sg::GameObject>> explodeEffects;
  int BgNo = 0;
  sg::Ref<sg::Transform> BgParent;
  int SpawnNo = 0;
  sg::Ref<sg::GameObject> FinalExplodeEffect;
  std::vector<sg::Ref<sg::Text>> troopsCount;
  sg::Ref<sg::Transform> troopsParent;
  std::vector<sg::Ref<sg::Button>> TroopsButton;
  sg::Ref<sg::Text> BattleText;
  std::vector<sg::Ref<sg::GameObject>> hitParticles;
  std::vector<sg::Ref<sg::GameObject>> SpawnParticles;
  int hostageVariantPref = 1;
  std::vector<int> hostageCountPref = std::vector<int>(kVariants, 0);
  int fightBgNoPref = 0;
  bool gameOver = false;
  sg::Ref<IngameUI> UI;
  bool isRandom = false;
  sg::Ref<sg::Transform> showCaseTroops;
  sg::Ref<sg::GameObject> TroopsUnlockPanel;
  sg::Ref<sg::Image> rankImage;
  sg::Ref<sg::Image> startRank;
  std::vector<std::string> rankSprite;
  std::vector<std::string> TroopsName;
  sg::Ref<sg::Text> TroopsUnlockText;
  sg::Ref<sg::Text> OppName;
  std::vector<std::string> names;
  float playerPower = 0;
  float enemyPower = 1;
  float baseHitPower = 1;
  sg::Ref<sg::Image> counterFiller;
  sg::Ref<sg::GameObject> tutorialPanel;
  sg::Ref<troops> troopsPrefab;
  // A won fight frees the hostages that called for help: each adds this many troops to the
  // stock of its own variant, up to maxStock (what is left of a stock stays).
  sg::Ref<hostagemanager> hostages;
  int troopsPerHostage = 3;
  int maxStock = 15;

  void Awake() override;
  void Start() override;
  void Update() override;

  void CheckCounter();
  void SetDamageCounter(bool isEnemy);
  float SetSpawnCount() const;
  int TotalCount() const;
  int ReduceHostageCount(int VarNo);
  void CheckCountText(int var);
  // A deploy button is pressable only while its stock holds a troop.
  void CheckButton(int var);
  // Sends a troop out at pos: an enemy marching on baseP (sent by CfS), or a player troop of
  // variant var marching on baseP. Returns it (null without a template to make one from).
  troops* SpawnTroops(sg::Vector3 pos, bool enemy, fightspawner* baseP, fightspawner* CfS, int var);
  void PlayEffects(sg::Vector3 pos);
  void playHitPart(sg::Vector3 pos);
  void playSpawnPart(sg::Vector3 pos);

  // Bound to the level's controls.
  void SaveBg();
  void SaveHostageCount(int VarNo);
  void SaveHostageVariant();
  void ResetHostageCount(int VarNo);
  void Explode(sg::Vector3 pos);

  // The stock of a variant (0 outside the variants).
  int StockOf(int variant) const;
  // The interface: the linked one, else the scene's.
  IngameUI* Ui() const;

 private:
  void ReadSaved();
  void ShowStocks();
  void ChooseBackground();
  // A fallen troop that is off the field and may be sent out again, taken from troops1.
  troops* TakeFallen();
  // Nothing keeps aiming at a troop that changes sides or starts over.
  void Forget(troops& t);
  void PlayNext(std::vector<sg::Ref<sg::GameObject>>& pool, int& next, sg::Vector3 pos);

  int explodeNo = 0;
  int hitPartNo = 0;
  int spawnPartNo = 0;
};

}  // namespace game
