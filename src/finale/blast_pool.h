// A blast pool: explosion entries, ground decals and the bonus blast, all reused in turn.
// The end-sequence missiles blast here (without decals), and so do the bombs of the bomb run,
// the defend missiles, the bonus rockets and the troop fight's bombs. Many blasts can land in
// one frame; a short sound gate keeps them from stacking into one deafening burst.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/vecmath.h"

namespace game {

class BlastEntry;

class BlastPool : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BlastPool>& r);

  // After a blast that played its sound, further blasts stay silent this long (scaled time).
  static constexpr float kSoundGate = 0.035f;

  std::vector<sg::Ref<BlastEntry>> entries;
  std::vector<sg::Ref<sg::Transform>> decals;
  sg::Ref<sg::Transform> ground;  // optional: its height is the ground for decals
  bool addSmoke = false;
  sg::Ref<sg::GameObject> smoke;
  sg::Ref<sg::ParticleSystem> bonusEffect;
  sg::Ref<sg::AudioSource> bonusSound;

  // A blast at pos in the variant of the given rocket model, with a ground decal unless offDecal.
  void PlayBlast(sg::Vector3 pos, int model, bool offDecal);
  // The next decal at pos (the rocket model does not change it).
  void PlayDecal(sg::Vector3 pos, int model);
  void OpenSoundGate();
  void PlayBonusBlast(sg::Vector3 pos);

  bool SoundGateClosed() const { return soundGateClosed_; }
  int NextEntryIndex() const { return nextEntry_; }
  int NextDecalIndex() const { return nextDecal_; }

 private:
  int nextEntry_ = 0;
  int nextDecal_ = 0;
  bool soundGateClosed_ = false;
  bool warnedVariant_ = false;
};

}  // namespace game
