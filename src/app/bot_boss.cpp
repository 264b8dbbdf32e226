// The autoplay bot's base levels: it lets the base scroll by, answers the boss's fight-or-skip
// panel after a player's moment of reaction, and in a fight keeps a finger down and drags the
// gun's centre line onto the nearest thrown object in flight, else onto the boss, so the gun
// fires by itself. The poor player (--autoplay=poor) never aims; on the first base level, where
// thrown objects do no harm and the fight could never end, it skips.
#include "app/bot_boss.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "app/autoplay.h"
#include "boss/base_level_manager.h"
#include "boss/boss.h"
#include "boss/throwable.h"
#include "plane/gun_turret.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"
#include "session/class_wide.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "shop/shop_entry.h"
#include "shop/plane_shop.h"

namespace sg::app {
namespace {

struct BossBotSetting {
  BossChoice choice = BossChoice::Alternate;
};

constexpr float kMaxDragPerFrame = 40;
constexpr float kEdgeMargin = 40;
// The gun's drag sensitivity: degrees of turn per pixel per unit of rotationSpeed.
constexpr float kDegreesPerPixel = 1.0f / 18.0f * 0.017453292f;
constexpr int kFirstBaseLevel = game::Throwable::kGentleLevel;
// Seconds of real time after an ad button's press in which its panel must go (the ad ran and
// granted); after that the ad counts as refused and the bot takes the way without it.
constexpr double kAdPatience = 4;

float Wrap180(float deg) {
  float d = std::fmod(deg + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

bool Fights(Bot& bot) {
  game::LevelInterface* ui = game::LevelInterface::Instance.get();
  int level = ui ? ui->levelNumber : 0;
  if (bot.poor()) return level != kFirstBaseLevel;
  switch (BossChoiceOf(bot.world())) {
    case BossChoice::Fight: return true;
    case BossChoice::Skip: return false;
    case BossChoice::Alternate: break;
  }
  return (level / 5) % 2 == 0;
}

class BossBot : public BotStrategy {
 public:
  const char* name() const override { return "boss"; }

  int Fits(const World& world) const override { return world.FindObjectOfType<game::BaseLevelManager>(true) ? 10 : 0; }

  void Reset() override {
    choiceShownAt_ = offerShownAt_ = askedAt_ = claimedAt_ = -1;
    chosen_ = adRefused_ = false;
  }

  void Play(Bot& bot) override {
    if (!chosen_ && Choose(bot)) return;
    if (TakeSkinOffer(bot)) return;
    game::Boss* boss = bot.FindFirst<game::Boss>();
    game::GunTurret* gun = bot.FindFirst<game::GunTurret>();
    if (bot.poor() || !boss || !boss->canFight() || !gun || gun->isDead() || !gun->canShoot || !gun->mainCamera) {
      bot.Release();
      return;
    }
    std::optional<Vector3> target = Target(bot, *boss, gun->mainCamera->position());
    if (!target) {
      bot.Release();
      return;
    }
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    Vector2 drag = DragTowards(*gun, *target);
    // The gun only turns on frames in which the finger moved.
    if (std::fabs(drag.x) < 1 && std::fabs(drag.y) < 1) {
      drag = {jitter_, 0};
      jitter_ = -jitter_;
    }
    Vector2 f = bot.fingerPosition() + drag;
    Vector2 screen = bot.screenSize();
    if (f.x < kEdgeMargin || f.y < kEdgeMargin || f.x > screen.x - kEdgeMargin || f.y > screen.y - kEdgeMargin) {
      bot.Release();
      return;
    }
    bot.MoveTo(f);
  }

 private:
  // Answers the fight-or-skip panel once it has been up for a moment; true while it is up.
  // The fight needs a rewarded ad: when the panel is still up a while after that press (no
  // ad, or the ad declined), the bot skips.
  bool Choose(Bot& bot) {
    const bool fight = Fights(bot) && !adRefused_;
    const char* method = fight ? "FightWithAd" : "SkipFight";
    if (!bot.FindButton(method)) {
      if (askedAt_ >= 0 && !bot.FindButton("FightWithAd") && !bot.FindButton("SkipFight")) chosen_ = true;
      return askedAt_ >= 0 && !chosen_;
    }
    bot.Release();
    double now = bot.sceneSeconds();
    if (choiceShownAt_ < 0) choiceShownAt_ = now;
    if (now - choiceShownAt_ < bot.options().reactionSeconds) return true;
    if (!fight) {
      if (bot.Press(method)) chosen_ = true;
      return true;
    }
    if (askedAt_ < 0) {
      if (bot.Press(method)) askedAt_ = now;
    } else if (now - askedAt_ > kAdPatience) {
      adRefused_ = true;
      choiceShownAt_ = now;
    }
    return true;
  }

  // The epic skin the boss gives ends the level from its offer: after a fight the skin is the
  // fight's and the bot collects it; after a skip it claims it (after an ad) and declines when
  // the claim does not go through; the poor player declines.
  bool TakeSkinOffer(Bot& bot) {
    const char* method = bot.FindButton("BaseWin") ? "BaseWin" : "ClaimBaseSkin";
    if (!bot.FindButton(method)) return false;
    bot.Release();
    double now = bot.sceneSeconds();
    if (offerShownAt_ < 0) offerShownAt_ = now;
    if (now - offerShownAt_ < bot.options().reactionSeconds) return true;
    if (method == std::string_view("BaseWin")) {
      if (bot.Press(method)) offerShownAt_ = 1e9;
    } else if (!bot.poor() && claimedAt_ < 0) {
      if (bot.Press("ClaimBaseSkin", true)) claimedAt_ = now;
    } else if ((bot.poor() || (now - claimedAt_ > kAdPatience && !SkinGranted())) &&
               bot.Press("ClaimBaseSkin", false)) {
      offerShownAt_ = now;
    }
    return true;
  }

  // The offered skin is the player's: the claim went through and the panel goes by itself.
  static bool SkinGranted() {
    game::PlaneShop* shop = game::PlaneShop::Instance.get();
    if (!shop || shop->offeredSkin < 0 || shop->offeredSkin >= static_cast<int>(shop->epicSkinOffers.size()))
      return false;
    const auto& skin = shop->epicSkinOffers[static_cast<std::size_t>(shop->offeredSkin)];
    return skin && skin->owned();
  }

  // The nearest thrown object in flight, else the middle of the boss's volume.
  static std::optional<Vector3> Target(const Bot& bot, const game::Boss& boss, Vector3 from) {
    std::optional<Vector3> best;
    float bestDist = std::numeric_limits<float>::max();
    for (game::Throwable* t : bot.FindAll<game::Throwable>()) {
      if (!t->enabled() || !t->canHit || t->HasReached()) continue;
      Vector3 p = t->transform().position();
      float d = (p - from).magnitude();
      if (d < bestDist) {
        bestDist = d;
        best = p;
      }
    }
    if (best) return best;
    if (const Collider* c = boss.gameObject().GetComponent<Collider>()) return c->bounds().center;
    return boss.transform().position();
  }

  // The drag in pixels that turns the gun's target rotation so the camera looks at the target.
  static Vector2 DragTowards(const game::GunTurret& gun, Vector3 target) {
    const Transform* parent = gun.transform().parent();
    Vector3 want = (target - gun.mainCamera->position()).normalized();
    if (parent) want = parent->InverseTransformDirection(want);
    float yaw = std::atan2(want.x, want.z) * Mathf::Rad2Deg;
    float pitch = -std::asin(std::clamp(want.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    yaw = std::clamp(Wrap180(yaw), gun.yawLimits.x, gun.yawLimits.y);
    pitch = std::clamp(Wrap180(pitch), gun.pitchLimits.x, gun.pitchLimits.y);
    float perPixel = gun.rotationSpeed * kDegreesPerPixel;
    if (perPixel <= 0) return {};
    float dx = (yaw - gun.targetRotation.y) / perPixel;
    float dy = -(pitch - gun.targetRotation.x) / perPixel;
    return {std::round(std::clamp(dx, -kMaxDragPerFrame, kMaxDragPerFrame)),
            std::round(std::clamp(dy, -kMaxDragPerFrame, kMaxDragPerFrame))};
  }

  double choiceShownAt_ = -1;
  double offerShownAt_ = -1;
  double askedAt_ = -1;    // the fight's ad was asked for
  double claimedAt_ = -1;  // the skin's ad was asked for
  bool chosen_ = false;
  bool adRefused_ = false;
  float jitter_ = 1;
};

SG_REGISTER_BOT_STRATEGY(BossBot)

}  // namespace

void SetBossChoice(World& world, BossChoice choice) { game::ClassWide<BossBotSetting>(world).choice = choice; }
BossChoice BossChoiceOf(World& world) { return game::ClassWide<BossBotSetting>(world).choice; }

}  // namespace sg::app
