// Forward declarations of the economy's components.
#pragma once

namespace game {

class EconomyManager;
class moneymeter;
class ParticleControlScript;
class ShopPayouts;

}  // namespace game
