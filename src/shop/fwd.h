// Forward declarations of the shop's components.
#pragma once

namespace game {

class gunshopmanager;
class shopItems;
class shopmanager;
class shopObj;

}  // namespace game
