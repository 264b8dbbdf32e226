/*
 * Checks on setup that each effect has a matching clip when there is a sound source, and answers
 * at run time whether a given model count is covered.
 */
#include "finale/blast_entry.h"

#include "platform/field_traits.h"

namespace game {

void BlastEntry::Reflect(sg::TypeBuilder<BlastEntry>& r) {
  r.Field("effects", &BlastEntry::effects).Required();
  r.Field("audioSource", &BlastEntry::audioSource);
  r.Field("clips", &BlastEntry::clips);
  r.Validate([](BlastEntry& e, sg::Validator& v) {
    if (e.effects.empty()) v.Error("effects", "needs one effect for each rocket model");
    for (auto& f : e.effects)
      if (!f) {
        v.Error("effects", "every entry must name an effect");
        break;
      }
    // The clips go with the effects: a blast of model k plays clip k.
    if (e.audioSource && e.clips.size() < e.effects.size())
      v.Error("clips", "needs one clip for each effect (" + std::to_string(e.effects.size()) + ")");
  });
}

// Clips count only when there is a sound source: with 3 effects and 2 clips, Covers(3) is false
// with a source and true without one.
bool BlastEntry::Covers(int models) const {
  return static_cast<int>(effects.size()) >= models && (!audioSource || static_cast<int>(clips.size()) >= models);
}

SG_REGISTER_COMPONENT(BlastEntry)

}  // namespace game
