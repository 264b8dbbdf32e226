// Forward declarations of the run finale's components.
#pragma once

namespace game {

class endPart;
class partsDestroyer;
class partrocket;
class explosion;
class explosionParent;

}  // namespace game
