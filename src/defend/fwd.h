// Forward declarations of the defend level's components.
#pragma once

namespace game {

class defendmanager;
class enemyscript;
class TrajectoryScript;
class enemyManager;
class enemySpawner;
class enmeyspawngate;

}  // namespace game
