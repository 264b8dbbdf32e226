// Forward declarations of the base-level and boss components and records.
#pragma once

namespace game {

struct BaseDesign;
class BaseLevelManager;
class Boss;
class Throwable;
class LevelMapPanel;

}  // namespace game
