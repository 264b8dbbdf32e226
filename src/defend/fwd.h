// Forward declarations of the defend level's components.
#pragma once

namespace game {

class DefendLevelManager;
class GroundPerson;
class MissileLauncher;
class EnemyPlacer;
class EnemySpawnPoint;
class DelayedActivator;

}  // namespace game
