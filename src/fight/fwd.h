// Forward declarations of the troop fight's components.
#pragma once

namespace game {

class TroopFightManager;
class OpponentPanel;
class TroopBase;
class Troop;
class ArcBomb;
class MeleeSensor;
class HostageScene;
class Hostage;
class HostageGuards;

}  // namespace game
