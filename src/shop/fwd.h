// Forward declarations of the shop's components.
#pragma once

namespace game {

class GunShop;
class ShopEntry;
class PlaneShop;
class ShopStage;

}  // namespace game
