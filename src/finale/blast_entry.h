// One entry of a blast pool: an effect and a sound clip for each rocket model, played from
// one sound source. The pool (BlastPool) uses its entries in turn.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/particles.h"

namespace game {

class BlastEntry : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BlastEntry>& r);

  // Indexed by the rocket model number; both arrays hold one entry per model.
  std::vector<sg::Ref<sg::ParticleSystem>> effects;
  sg::Ref<sg::AudioSource> audioSource;
  std::vector<std::shared_ptr<sg::AudioClip>> clips;

  // Whether effects and clips cover this many rocket models.
  bool Covers(int models) const;
};

}  // namespace game
