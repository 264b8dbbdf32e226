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

class LevelInterface;

class TroopFightManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<TroopFightManager>& r);

  // Troop variants: 0 and 1 punch, 2 throws bombs.
  static constexpr int kVariants = 3;
  // The enemy base sends this share (percent) of the player's troops, so that both sides
  // together stay within the cap.
  static constexpr int kEnemySharePercent = 60;
  static constexpr int kTroopCap = 40;

  // Fallen troops, sent out again once they have been taken off the field.
  std::vector<sg::Ref<Troop>> fallenTroops;
  // Entry 0 dresses player troops, entry 1 enemy troops.
  std::vector<std::shared_ptr<sg::Material>> sideMaterials;
  std::vector<sg::Ref<sg::GameObject>> blastEffects;
  int background = 0;
  sg::Ref<sg::Transform> backgroundParent;
  int spawnCount = 0;
  sg::Ref<sg::GameObject> finalBlastEffect;
  std::vector<sg::Ref<sg::Text>> stockTexts;
  sg::Ref<sg::Transform> stockTroops;
  std::vector<sg::Ref<sg::Button>> deployButtons;
  sg::Ref<sg::Text> battleText;
  std::vector<sg::Ref<sg::GameObject>> hitEffects;
  std::vector<sg::Ref<sg::GameObject>> spawnEffects;
  int highestVariant = 1;
  std::vector<int> stocks = std::vector<int>(kVariants, 0);
  int fightsWon = 0;
  bool isOver = false;
  sg::Ref<LevelInterface> interface;
  bool isRandomBackground = false;
  sg::Ref<sg::Transform> showcaseTroops;
  sg::Ref<sg::GameObject> troopUnlockPanel;
  sg::Ref<sg::Image> rankImage;
  sg::Ref<sg::Image> startRankImage;
  std::vector<std::string> rankSprites;
  std::vector<std::string> troopNames;
  sg::Ref<sg::Text> troopUnlockText;
  sg::Ref<sg::Text> opponentNameText;
  std::vector<std::string> opponentNames;
  float playerPower = 0;
  float enemyPower = 1;
  float baseHitPower = 1;
  sg::Ref<sg::Image> powerBar;
  sg::Ref<sg::GameObject> tutorialPanel;
  sg::Ref<Troop> troopTemplate;
  // A won fight frees the hostages that called for help: each adds this many troops to the
  // stock of its own variant, up to maxStock (what is left of a stock stays).
  sg::Ref<HostageScene> hostages;
  int troopsPerHostage = 3;
  int maxStock = 15;

  void Awake() override;
  void Start() override;
  void Update() override;

  void UpdatePowerBar();
  void UpdateBaseHitPower(bool isEnemy);
  float EnemyTroopCount() const;
  int TotalStock() const;
  int TakeFromStock(int variant);
  void ShowStock(int variant);
  // A deploy button is pressable only while its stock holds a troop.
  void UpdateDeployButton(int variant);
  // Sends a troop out at pos: an enemy marching on target (sent by sender), or a player troop of
  // the given variant marching on target. Returns it (null without a template to make one from).
  Troop* SendTroop(sg::Vector3 pos, bool enemy, TroopBase* target, TroopBase* sender, int variant);
  void PlayBlastEffect(sg::Vector3 pos);
  void PlayHitEffect(sg::Vector3 pos);
  void PlaySpawnEffect(sg::Vector3 pos);

  // Bound to the level's controls.
  void SaveFightWon();
  void SaveStock(int variant);
  void SaveHighestVariant();
  void ResetStock(int variant);
  void Explode(sg::Vector3 pos);

  // The stock of a variant (0 outside the variants).
  int StockOf(int variant) const;
  // The interface: the linked one, else the scene's.
  LevelInterface* Interface() const;

 private:
  void ReadSaved();
  void ShowStocks();
  void ChooseBackground();
  // A fallen troop that is off the field and may be sent out again, taken from fallenTroops.
  Troop* TakeFallen();
  // Nothing keeps aiming at a troop that changes sides or starts over.
  void Forget(Troop& t);
  void PlayNext(std::vector<sg::Ref<sg::GameObject>>& pool, int& next, sg::Vector3 pos);

  int nextBlast_ = 0;
  int nextHitEffect_ = 0;
  int nextSpawnEffect_ = 0;
};

}  // namespace game
