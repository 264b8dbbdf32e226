// The autoplay bot's rocket runs: it holds a finger down and drags it sideways so that the
// swarm flies through the gate that leaves it the most power, past obstacles and enemy
// missiles and into neutral rockets. The poor player (--autoplay=poor) takes the worst gate
// of every row and does nothing else, so its runs fail.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/autoplay.h"
#include "platform/game_object.h"
#include "platform/vecmath.h"
#include "rocketrun/course_extras.h"
#include "rocketrun/neutral_bomb_group.h"
#include "rocketrun/swarm_controller.h"
#include "rocketrun/obstacle_ring.h"
#include "rocketrun/course_builder.h"
#include "rocketrun/ring_gate.h"
#include "rocketrun/course_row.h"
#include "rocketrun/enemy_missile.h"

namespace sg::app {
namespace {

using game::SwarmController;
using game::CourseRow;

// How far a finger moves in one frame at most, and how close to the screen's edge it may go
// before the bot lifts it and puts it down again in the middle.
constexpr float kMaxDragPerFrame = 36;
constexpr float kEdgeMargin = 24;
// Sideways clearance the swarm keeps from an obstacle or a missile it flies past: the
// missile's volume, the swarm's and a little room.
constexpr float kMissileClearance = 1.15f;
// Missiles and bombs farther ahead than this are not planned for yet.
constexpr float kLookAhead = 60;

// What the swarm's numbers would be after a gate (and neutral rockets), as the game counts.
struct Outlook {
  std::int64_t level, count, levelsGained, rocketsGained;
  void Gate(const game::RingGate& g) {
    auto a = static_cast<game::SlotDesign::Operation>(g.operation);
    auto f = g.target != 0 ? game::SlotDesign::Target::Count : game::SlotDesign::Target::Levels;
    if (a != game::SlotDesign::Operation::Add && a != game::SlotDesign::Operation::Subtract &&
        a != game::SlotDesign::Operation::Multiply && a != game::SlotDesign::Operation::Divide)
      return;
    int base = static_cast<int>(f == game::SlotDesign::Target::Count ? count : level);
    int after = game::RingGate::Result(a, f, base, g.value());
    if (f == game::SlotDesign::Target::Count) {
      if (after > count) rocketsGained += after - count;
      count = after;
    } else {
      levelsGained += after - level;
      level = after;
    }
  }
  void Rockets(int n) {
    count += n;
    rocketsGained += n;
  }
  // The run power first, then the swarm's strength for the gates still to come.
  std::pair<std::int64_t, std::int64_t> Score() const { return {levelsGained * rocketsGained, level * count}; }
};

class RocketRunBot : public BotStrategy {
 public:
  const char* name() const override { return "rocketrun"; }

  int Fits(const World& world) const override { return world.FindObjectOfType<SwarmController>() ? 10 : 0; }

  void Reset() override {
    target_.reset();
    swarm_.reset();
    course_.reset();
    extras_.reset();
  }

  void Play(Bot& bot) override {
    World& world = bot.world();
    // The scene's pieces, looked up once per scene rather than every frame.
    if (!swarm_) swarm_ = world.FindObjectOfType<SwarmController>();
    if (!course_) course_ = world.FindObjectOfType<game::CourseBuilder>();
    if (!extras_) extras_ = world.FindObjectOfType<game::CourseExtras>(true);
    SwarmController* swarm = swarm_.get();
    game::CourseBuilder* course = course_.get();
    // The end zone's air strike is sent as soon as its panel shows.
    if (swarm && swarm->inEndSequence && bot.FindButton("StartAirStrike")) {
      bot.Release();
      bot.Press("StartAirStrike");
      return;
    }
    if (!swarm || !course || !swarm->rocketParent || swarm->stopMovement || swarm->steeringBlocked()) {
      bot.Release();
      return;
    }
    const Vector3 here = swarm->rocketParent->position();
    Quaternion rot = swarm->transform().rotation();
    const Vector3 dir = (rot * (swarm->isForward ? swarm->transform().forward() : -swarm->transform().up())).normalized();
    Gather(*course);
    float x = Plan(bot, *swarm, *course, here, dir);
    Steer(bot, *swarm, here.x, x);
  }

 private:
  static float Ahead(const Vector3& p, const Vector3& here, const Vector3& dir) { return Vector3::Dot(p - here, dir); }

  // The lateral position to fly at now.
  float Plan(Bot& bot, SwarmController& swarm, game::CourseBuilder& course, const Vector3& here, const Vector3& dir) {
    CourseRow* next = nullptr;
    float nextDist = std::numeric_limits<float>::max();
    for (auto& r : course.rowObjects) {
      if (!r || !r->gameObject().activeInHierarchy() || r->isDone()) continue;
      float d = Ahead(r->transform().position(), here, dir);
      if (d > -0.3f && d < nextDist) {
        nextDist = d;
        next = r.get();
      }
    }
    float x = target_.value_or(here.x);
    if (!next) return x;
    const bool poor = bot.poor();

    std::vector<const game::RingGate*> gates;
    for (auto& g : next->gates)
      if (g && g->gameObject().activeInHierarchy()) gates.push_back(g.get());
    std::vector<float> blocked;  // x of obstacles on the row
    for (auto& o : next->obstacles)
      if (o && o->gameObject().activeInHierarchy()) blocked.push_back(o->transform().position().x);

    if (!gates.empty() && !next->gateTaken) {
      Outlook now{swarm.rocketLevel, swarm.rocketCount, swarm.levelsGained, swarm.rocketsGained};
      std::pair<std::int64_t, std::int64_t> best{};
      bool have = false;
      for (const game::RingGate* g : gates) {
        Outlook o = now;
        o.Gate(*g);
        float gx = g->transform().position().x;
        // Neutral rockets in the gate's lane come with it.
        if (!poor)
          for (auto* b : bombs_)
            if (std::fabs(b->transform().position().x - gx) < 1.2f &&
                std::fabs(Ahead(b->transform().position(), here, dir) - nextDist) < 2)
              o.Rockets(b->bombCount);
        auto s = o.Score();
        if (!have || (poor ? s < best : s > best)) {
          best = s;
          have = true;
          x = gx;
        }
      }
    } else if (!blocked.empty() && !poor) {
      // An obstacle row: the free lane farthest from every obstacle.
      float bestGap = -1;
      for (float lane : {-2.4f, 0.0f, 2.4f}) {
        float gap = std::numeric_limits<float>::max();
        for (float b : blocked) gap = std::min(gap, std::fabs(lane - b));
        if (gap > bestGap) {
          bestGap = gap;
          x = lane;
        }
      }
    }

    if (!poor) {
      // Neutral rockets before the next row are free to take.
      for (auto* b : bombs_) {
        float d = Ahead(b->transform().position(), here, dir);
        if (d > 0 && d < std::min(nextDist - 2, kLookAhead)) x = b->transform().position().x;
      }
      // Keep out of the lane of a missile coming at the swarm.
      for (auto* m : missiles_) {
        if (!m->inFlight || !m->body || m->firedByPlane) continue;
        Vector3 mp = m->body->position();
        float d = Ahead(mp, here, dir);
        if (d < -1 || d > kLookAhead) continue;
        float dx = x - mp.x;
        if (std::fabs(dx) < kMissileClearance) x = mp.x + (dx >= 0 ? kMissileClearance : -kMissileClearance);
      }
    }
    x = std::clamp(x, swarm.xMin, swarm.xMax);
    target_ = x;
    return x;
  }

  // Neutral-bomb groups out on the course and missiles armed this frame.
  void Gather(game::CourseBuilder& course) {
    bombs_.clear();
    missiles_.clear();
    if (extras_)
      for (auto& g : extras_->neutralBombGroups)
        if (g && g->gameObject().activeInHierarchy()) bombs_.push_back(g.get());
    for (auto& r : course.rowObjects)
      if (r && r->missile && r->missile->gameObject().activeInHierarchy()) missiles_.push_back(r->missile.get());
  }

  void Steer(Bot& bot, SwarmController& swarm, float x, float target) {
    Vector2 screen = bot.screenSize();
    if (!bot.holding()) {
      bot.Hold(bot.screenCentre());
      return;
    }
    // One pixel of drag moves the swarm swipeSpeed / 18 degrees' worth of a unit.
    float perPixel = swarm.swipeSpeed / 18.0f * (Mathf::PI / 180.0f);
    if (perPixel <= 0) return;
    float px = std::clamp((target - x) / perPixel, -kMaxDragPerFrame, kMaxDragPerFrame);
    if (std::fabs(px) < 0.5f) return;
    Vector2 f = bot.fingerPosition();
    float nx = f.x + std::round(px);
    if (nx < kEdgeMargin || nx > screen.x - kEdgeMargin) {
      // Out of room on the screen: lift the finger and put it down in the middle again.
      bot.Release();
      return;
    }
    bot.MoveTo({nx, f.y});
  }

  std::optional<float> target_;
  Ref<SwarmController> swarm_;
  Ref<game::CourseBuilder> course_;
  Ref<game::CourseExtras> extras_;
  std::vector<game::NeutralBombGroup*> bombs_;
  std::vector<game::EnemyMissile*> missiles_;
};

SG_REGISTER_BOT_STRATEGY(RocketRunBot)

}  // namespace
}  // namespace sg::app
