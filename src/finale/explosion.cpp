/*
 * Registers the blast entry's fields and checks that effects and clips line up, because one rocket
 * model number indexes both arrays.
 */
#include "finale/explosion.h"

#include "platform/field_traits.h"

namespace game {

void explosion::Reflect(sg::TypeBuilder<explosion>& r) {
  r.Field("fx", &explosion::fx).Required();
  r.Field("myaudio", &explosion::myaudio);
  r.Field("myclips", &explosion::myclips);
  r.Validate([](explosion& e, sg::Validator& v) {
    if (e.fx.empty()) v.Error("fx", "needs one effect for each rocket model");
    for (auto& f : e.fx)
      if (!f) {
        v.Error("fx", "every entry must name an effect");
        break;
      }
    // The clips go with the effects: a blast of model k plays clip k.
    if (e.myaudio && e.myclips.size() < e.fx.size())
      v.Error("myclips", "needs one clip for each effect (" + std::to_string(e.fx.size()) + ")");
  });
}

// Clips count only when there is a sound source: with three effects, a source and two clips,
// Covers(2) holds and Covers(3) does not.
bool explosion::Covers(int models) const {
  return static_cast<int>(fx.size()) >= models && (!myaudio || static_cast<int>(myclips.size()) >= models);
}

SG_REGISTER_COMPONENT(explosion)

}  // namespace game
