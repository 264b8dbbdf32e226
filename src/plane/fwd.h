// Forward declarations of the plane-combat components and records.
#pragma once

namespace game {

struct waveSpawner;
class AIManager;
class AIPlane;
class PlaneHealthShow;
class airDrop;
class ShooterCntrl;
class bullet;
class planeCntrlr;
class scrollBg;
class startcamera;

}  // namespace game
