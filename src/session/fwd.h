// Forward declarations of the session components.
#pragma once

namespace game {

class LevelSession;
class LevelInterface;
class BootLoader;
class MenuLevelLoader;
class CycleProgressBar;

}  // namespace game
