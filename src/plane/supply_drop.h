// A supply drop of a plane level: it falls into place, shows a "collect" hint for a moment, and
// when the player's object touches it raises the level's rocket model by one.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/ui_widgets.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class LevelSession;

class SupplyDrop : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SupplyDrop>& r);

  static constexpr float kFallSeconds = 0.5f, kHintSeconds = 3;

  sg::Ref<sg::ParticleSystem> smoke;
  sg::Ref<sg::GameObject> collectHint;
  sg::Ref<sg::GameObject> collectedEffect;
  sg::Ref<LevelSession> session;
  // Carried by the drop's prefab; the drop's behaviour does not use them.
  sg::Ref<GunTurret> turret;
  sg::Ref<AirWaveManager> airWaves;
  float health = 3;
  sg::Ref<sg::AudioSource> newGunAudio;
  sg::Ref<sg::GameObject> specialGunPanel;
  sg::Ref<sg::Text> gunNameText;
  std::vector<std::string> gunNames;
  std::vector<sg::Color> textColors;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void HideHint();
};

}  // namespace game
