// Forward declarations of the session components.
#pragma once

namespace game {

class gamemanager;
class IngameUI;
class LoadScene;
class levelloader;
class levelprogress;

}  // namespace game
