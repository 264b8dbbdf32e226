// Forward declarations of the plane-combat components and records.
#pragma once

namespace game {

struct WavePlan;
class AirWaveManager;
class EnemyPlane;
class EnemyHealthBar;
class SupplyDrop;
class GunTurret;
class GunBullet;
class PlayerPlane;
class Scroller;
class StartCameraSwitch;

}  // namespace game
