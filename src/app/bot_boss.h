// How the autoplay bot meets a base level's boss: fight it after the rewarded ad, take the
// skip, or alternate by base (the first base level fights, the next skips, and so on).
#pragma once

#include "platform/world.h"

namespace sg::app {

enum class BossChoice { Alternate, Fight, Skip };

void SetBossChoice(World& world, BossChoice choice);
BossChoice BossChoiceOf(World& world);

}  // namespace sg::app
