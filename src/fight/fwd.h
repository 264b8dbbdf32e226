// Forward declarations of the troop fight's components.
#pragma once

namespace game {

class fightmanager;
class FightPanelData;
class fightspawner;
class troops;
class FightBomb;
class FightCollider;
class hostagemanager;
class hostageTroops;
class HostageSpawner;

}  // namespace game
