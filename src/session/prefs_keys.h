// Every key of the saved progress, with the default its reader passes when it is absent.
// The store keeps no schema of its own: these names and defaults are the save format, so a
// rename here loses players' progress. Three families of keys are built at run time (below).
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace game::keys {

struct IntKey {
  const char* name;
  int def;
};
// A float key with the range its reader accepts: a save outside it (or not a number) is logged
// and read as the nearest end (or the default).
struct FloatKey {
  const char* name;
  float def;
  float lo;
  float hi;
};

// The most a counter the game raises by one may read, so that step cannot overflow.
inline constexpr int kMostCount = std::numeric_limits<int>::max() - 1;
// A counter that only goes up: read within [0, kMostCount]; a save outside is logged and
// brought back to the nearest end.
inline int ReadCount(const sg::Prefs& prefs, IntKey key) { return prefs.GetIntClamped(key.name, key.def, 0, kMostCount); }
inline float ReadFloat(const sg::Prefs& prefs, FloatKey key) { return prefs.GetFloatClamped(key.name, key.def, key.lo, key.hi); }

// Session and flow.
inline constexpr IntKey levelNoPref{"levelNoPref", 0};
inline constexpr IntKey cashPref{"cashPref", 0};
inline constexpr IntKey levelwinEventPref{"levelwinEventPref", 0};
inline constexpr IntKey levelfailEventPref{"levelfailEventPref", 0};
inline constexpr IntKey levelprogressNo{"levelprogressNo", 0};
inline constexpr IntKey rocketNoPref{"rocketNoPref", 0};

// Rocket run and finale. "rocketLevelNoPref" defaults to the course builder's scene value.
inline constexpr const char* rocketLevelNoPref = "rocketLevelNoPref";
inline constexpr IntKey randomNoPref{"randomNoPref", 11};
inline constexpr IntKey jackpotBossNopref{"jackpotBossNopref", 0};
inline constexpr IntKey jackpotbossHealthMultiPref{"jackpotbossHealthMultiPref", 0};
inline constexpr IntKey HighscoreBoardNoPref{"HighscoreBoardNoPref", -1};

// Upgrade economy and unlock meters.
inline constexpr IntKey currentCountPref{"currentCountPref", 1};
inline constexpr IntKey currentLevelPref{"currentLevelPref", 1};
inline constexpr IntKey rocketCountLevelPref{"rocketCountLevelPref", 0};
inline constexpr IntKey rocketUpgradeLevelPref{"rocketUpgradeLevelPref", 0};
inline constexpr FloatKey rewardLoadFillerPref{"rewardLoadFillerPref", 0.0f, 0.0f, 1.0f};
inline constexpr IntKey rewradFirstLoad{"rewradFirstLoad", 0};
inline constexpr IntKey rewardUnlockedNo{"rewardUnlockedNo", 0};
inline constexpr IntKey isPlaneReward{"isPlaneReward", 0};
inline constexpr IntKey planeUnlockNoPref{"planeUnlockNoPref", 0};
// It rises with each plane meter and falls with each plane bought in the shop, so it stays near
// the planes' count; a save beyond this either way is read at it, so neither step overflows.
inline constexpr int planeUnlockReach = 1 << 20;
// The rocket meter rises by a share each level and is never cut back but by the bonus level; it
// is read up to where floats still add the share exactly. Its total is never written; a total
// below one would fill the meter at the first share.
inline constexpr FloatKey RocketfillAmountPref{"RocketfillAmountPref", 0.0f, 0.0f, 16777216.0f};
inline constexpr FloatKey RocketTotalAmountPref{"RocketTotalAmountPref", 20.0f, 1.0f, 16777216.0f};

// Shops and daily rewards. "gunNoPref" and "gunSHopNoPref" default to the gun shop's scene values.
inline constexpr IntKey planeNoPref{"planeNoPref", 0};
inline constexpr IntKey planeSkinSelectNoPref{"planeSkinSelectNoPref", 0};
inline constexpr IntKey planeCommonSkinNoPref{"planeCommonSkinNoPref", 0};
inline constexpr IntKey planeEpicSkinNoPref{"planeEpicSkinNoPref", -1};
inline constexpr IntKey planeShopindiPref{"planeShopindiPref", -1};
inline constexpr IntKey skinShopindiPref{"skinShopindiPref", -1};
inline constexpr IntKey dayNoPref{"dayNoPref", 0};
inline constexpr const char* gunNoPref = "gunNoPref";
inline constexpr const char* gunSHopNoPref = "gunSHopNoPref";
inline constexpr IntKey gunShopindiPref{"gunShopindiPref", -1};
inline constexpr IntKey isDailyLockTimerPref{"isDailyLockTimerPref", 0};
// Tested with HasKey first; the device clock in 100 ns ticks since the start of year 1.
inline constexpr const char* LastTimeClicked = "LastTimeClicked";

// Other level kinds.
inline constexpr IntKey planelevelNoPref{"planelevelNoPref", 0};
inline constexpr IntKey defendLevelNoPref{"defendLevelNoPref", 0};
inline constexpr IntKey fightBgNoPref{"fightBgNoPref", 0};
inline constexpr IntKey hostageVariantPref{"hostageVariantPref", 1};
inline constexpr IntKey bonusLevelprefNo{"bonusLevelprefNo", 0};
inline constexpr IntKey bossRandomLevelNoPref{"bossRandomLevelNoPref", -1};
inline constexpr IntKey maplevelPref{"maplevelPref", 1};

// Settings: 1 means switched off.
inline constexpr IntKey sound{"sound", 0};
inline constexpr IntKey haptic{"haptic", 0};

// Keys built at run time.
// The part index of a background: its number in decimal followed by "partNoPref" (3partNoPref).
inline std::string BackgroundPartKey(int backgroundNo) { return std::to_string(backgroundNo) + "partNoPref"; }
inline constexpr int backgroundPartDefault = 0;
// The troop stock of a variant: "hostageCountPref" followed by the variant (hostageCountPref0).
inline std::string HostageCountKey(int variant) { return "hostageCountPref" + std::to_string(variant); }
inline constexpr int hostageCountDefault = 5;
// The epic skin granted by a day card: the card object's name followed by "savedDailyShopPref".
inline std::string DailyShopKey(std::string_view cardName) { return std::string(cardName) + "savedDailyShopPref"; }
inline constexpr int dailyShopDefault = -1;
// A shop entry's ownership is saved under the entry object's name itself (default 0).
inline constexpr int ownedDefault = 0;

}  // namespace game::keys
