// Forward declarations of the bomb run's components: the bombs (also the defend missiles and
// the bonus rockets) and the breakables of the shooting levels.
#pragma once

namespace game {

class Projectile;
class ExplosiveBarrel;
class BreakableHouse;

}  // namespace game
