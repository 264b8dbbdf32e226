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

#include "app/autoplay.h"
#include "boss/basemanager.h"
#include "boss/boss.h"
#include "boss/throwobjects.h"
#include "plane/shooter_cntrl.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"
#include "session/class_wide.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace sg::app {
namespace {

struct BossBotSetting {
  BossChoice choice = BossChoice::Alternate;
};

constexpr float kMaxDragPerFrame = 40;
constexpr float kEdgeMargin = 40;
// The gun's drag sensitivity: degrees of turn per pixel per unit of rotationSpeed.
constexpr float kDegreesPerPixel = 1.0f / 18.0f * 0.017453292f;
constexpr int kFirstBaseLevel = game::throwobjects::kGentleLevel;

float Wrap180(float deg) {
  float d = std::fmod(deg + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

bool Fights(Bot& bot) {
  game::IngameUI* ui = game::IngameUI::Instance.get();
  int level = ui ? ui->levelNoPref : 0;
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

  int Fits(const World& world) const override { return world.FindObjectOfType<game::basemanager>(true) ? 10 : 0; }

  void Reset() override {
    choiceShownAt_ = -1;
    offerShownAt_ = -1;
    chosen_ = false;
  }

  void Play(Bot& bot) override {
    World& world = bot.world();
    if (!chosen_ && Choose(bot)) return;
    if (TakeSkinOffer(bot)) return;
    game::Boss* boss = world.FindObjectOfType<game::Boss>();
    game::ShooterCntrl* gun = world.FindObjectOfType<game::ShooterCntrl>();
    if (bot.poor() || !boss || !boss->canFight() || !gun || gun->isDead() || !gun->canshoot || !gun->mainCam) {
      bot.Release();
      return;
    }
    std::optional<Vector3> target = Target(world, *boss, gun->mainCam->position());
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
  bool Choose(Bot& bot) {
    const char* method = Fights(bot) ? "RvBossAttack" : "StopBossFight";
    if (!bot.FindButton(method)) return false;
    bot.Release();
    double now = bot.sceneSeconds();
    if (choiceShownAt_ < 0) choiceShownAt_ = now;
    if (now - choiceShownAt_ >= bot.options().reactionSeconds && bot.Press(method)) chosen_ = true;
    return true;
  }

  // The epic skin the boss gives ends the level from its offer: after a fight the skin is
  // the fight's and the bot collects it; after a skip it takes whichever of the offer's
  // buttons it finds first (claim after an ad, or no thanks).
  bool TakeSkinOffer(Bot& bot) {
    const char* method = bot.FindButton("BaseWin") ? "BaseWin" : "RvBaseSkinReward";
    if (!bot.FindButton(method)) return false;
    bot.Release();
    double now = bot.sceneSeconds();
    if (offerShownAt_ < 0) offerShownAt_ = now;
    if (now - offerShownAt_ >= bot.options().reactionSeconds && bot.Press(method)) offerShownAt_ = 1e9;
    return true;
  }

  // The nearest thrown object in flight, else the middle of the boss's volume.
  static std::optional<Vector3> Target(World& world, const game::Boss& boss, Vector3 from) {
    std::optional<Vector3> best;
    float bestDist = std::numeric_limits<float>::max();
    for (game::throwobjects* t : world.FindObjectsOfType<game::throwobjects>()) {
      if (!t->enabled() || !t->canHit || t->isDone()) continue;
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
  static Vector2 DragTowards(const game::ShooterCntrl& gun, Vector3 target) {
    const Transform* parent = gun.transform().parent();
    Vector3 want = (target - gun.mainCam->position()).normalized();
    if (parent) want = parent->InverseTransformDirection(want);
    float yaw = std::atan2(want.x, want.z) * Mathf::Rad2Deg;
    float pitch = -std::asin(std::clamp(want.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    yaw = std::clamp(Wrap180(yaw), gun.yClamp.x, gun.yClamp.y);
    pitch = std::clamp(Wrap180(pitch), gun.xClamp.x, gun.xClamp.y);
    float perPixel = gun.rotationSpeed * kDegreesPerPixel;
    if (perPixel <= 0) return {};
    float dx = (yaw - gun.targetRotation.y) / perPixel;
    float dy = -(pitch - gun.targetRotation.x) / perPixel;
    return {std::round(std::clamp(dx, -kMaxDragPerFrame, kMaxDragPerFrame)),
            std::round(std::clamp(dy, -kMaxDragPerFrame, kMaxDragPerFrame))};
  }

  double choiceShownAt_ = -1;
  double offerShownAt_ = -1;
  bool chosen_ = false;
  float jitter_ = 1;
};

SG_REGISTER_BOT_STRATEGY(BossBot)

}  // namespace

void SetBossChoice(World& world, BossChoice choice) { game::ClassWide<BossBotSetting>(world).choice = choice; }
BossChoice BossChoiceOf(World& world) { return game::ClassWide<BossBotSetting>(world).choice; }

}  // namespace sg::app
