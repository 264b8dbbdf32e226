// One entry of a blast pool: an effect and a sound clip for each rocket model, played from
// one sound source. The pool (explosionParent) uses its entries in turn.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/particles.h"

namespace game {

class explosion : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<explosion>& r);

  // Indexed by the rocket model number; both arrays hold one entry per model.
  std::vector<sg::Ref<sg::ParticleSystem>> fx;
  sg::Ref<sg::AudioSource> myaudio;
  std::vector<std::shared_ptr<sg::AudioClip>> myclips;

  // Whether fx and myclips cover this many rocket models.
  bool Covers(int models) const;
};

}  // namespace game
