// Forward declarations of the base-level and boss components and records.
#pragma once

namespace game {

struct basespawner;
class basemanager;
class Boss;
class throwobjects;
class mapUpdate;

}  // namespace game
