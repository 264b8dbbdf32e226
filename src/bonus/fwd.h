// Forward declarations of the bonus level's components: the manager with its clock and score
// meter, the plane that aims and fires, the aim trigger, the vehicles and the side scenery.
#pragma once

namespace game {

class BonusLevelManager;
class BonusScoreMeter;
class BonusPlane;
class BonusAimTrigger;
class BonusVehicle;
class SceneryRecycler;

}  // namespace game
