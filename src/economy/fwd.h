// Forward declarations of the economy's components.
#pragma once

namespace game {

class EconomyManager;
class RewardMultiplierMeter;
class CoinFlight;
class ShopPayouts;

}  // namespace game
