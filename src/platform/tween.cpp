/*
 * Animates values over time, mostly on transforms. A factory builds a tween around a transform,
 * records the transform's lifetime and target, and puts it in pending_; the TweenHandle it returns
 * shares ownership and sets ease, delay, loops and callbacks. Update moves pending tweens to
 * active_, steps them with scaled or real frame time, then drops those no longer active. Killing
 * and finishing set flags and leave the lists alone, so callbacks may create, complete or kill
 * tweens while a list is being walked.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/transform.h"

namespace sg {
namespace {

// Frame times add up in floats; a tween due at 0.3 s must not miss its frame by a rounding.
constexpr double kTimeEpsilon = 1e-5;

// Turns a rate into a whole count for the duration, rounded to the nearest: 20 per second over
// 0.25 s gives 5. The lower bound keeps short or zero durations from giving a count the callers
// cannot use.
int PerSecond(int rate, float duration, int least) {
  return std::max(least, static_cast<int>(std::lround(static_cast<double>(rate) * duration)));
}

// Swings out by punch and back, each half-swing a little smaller, the backward ones scaled
// by elasticity. Sits exactly on the start scale at both ends.
class PunchScaleTween final : public detail::TweenCore {
 public:
  PunchScaleTween(Transform& t, Vector3 punch, int halfSwings, float elasticity)
      : t_(&t), punch_(punch), halfSwings_(halfSwings), elasticity_(elasticity) {}
  // Read when the tween starts, after its delay, and not when it is made, so a scale changed in
  // between is the one returned to.
  void Capture() override { start_ = t_->localScale(); }
  // An ease that overshoots is held to 0..1, since the swing is defined on that range alone.
  void Apply(float eased) override { t_->SetLocalScale(start_ + punch_ * Swing(Mathf::Clamp01(eased))); }
  void ApplyEnd(bool) override { t_->SetLocalScale(start_); }

 private:
  // Splits the tween into halfSwings_ equal arcs of a sine; k is the arc and x - k the place
  // within it. With 4 arcs and u = 0.375, x is 1.5, so this is the middle of arc 1: amplitude
  // 0.75, backward, giving -0.75 times the elasticity. PunchScale passes at least one arc, so the
  // division by h holds.
  float Swing(float u) const {
    if (u >= 1) return 0;
    const float h = static_cast<float>(halfSwings_);
    const float x = u * h;
    const float k = std::floor(x);
    const float amplitude = (h - k) / h;
    const float side = static_cast<int>(k) % 2 == 0 ? 1.0f : -elasticity_;
    return amplitude * side * std::sin(Mathf::PI * (x - k));
  }

  Transform* t_;
  Vector3 punch_;
  int halfSwings_;
  float elasticity_;
  Vector3 start_;
};

// Runs through jolt offsets drawn when the tween is made, from and back to zero.
class ShakeScaleTween final : public detail::TweenCore {
 public:
  // Needs at least two offsets, because Apply subtracts 2 from the unsigned size. ShakeScale
  // builds four or more.
  ShakeScaleTween(Transform& t, std::vector<Vector3> offsets) : t_(&t), offsets_(std::move(offsets)) {}
  void Capture() override { start_ = t_->localScale(); }
  void Apply(float eased) override {
    const float x = Mathf::Clamp01(eased) * static_cast<float>(offsets_.size() - 1);
    // The cap keeps i + 1 in range at the very end: with 4 offsets and eased 1, x is 3, i stays 2
    // and f becomes 1, which lands on the last offset.
    const std::size_t i = std::min(static_cast<std::size_t>(x), offsets_.size() - 2);
    const float f = x - static_cast<float>(i);
    t_->SetLocalScale(start_ + Vector3::LerpUnclamped(offsets_[i], offsets_[i + 1], f));
  }
  void ApplyEnd(bool) override { t_->SetLocalScale(start_); }

 private:
  Transform* t_;
  std::vector<Vector3> offsets_;
  Vector3 start_;
};

// Draws points in a cube and keeps those inside the unit ball, so that no direction is favoured as
// the cube's corners would be. Points closer than 0.01 to the centre are refused, because dividing
// by so small a length is imprecise. About half the draws pass, so the fallback to up is very
// rare. The number of values taken from the generator varies from call to call.
Vector3 RandomDirection(Random& r) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    Vector3 v{r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
    float sq = v.sqrMagnitude();
    if (sq > 1e-4f && sq <= 1.0f) return v / std::sqrt(sq);
  }
  return Vector3::up();
}

template <typename T>
std::shared_ptr<detail::ValueTween<T>> MakeValue(std::function<T()> get, std::function<void(T)> set, T to,
                                                 float duration) {
  auto t = std::make_shared<detail::ValueTween<T>>();
  t->get = std::move(get);
  t->set = std::move(set);
  t->to = to;
  t->duration = duration;
  return t;
}

}  // namespace

// TweenCore ----------------------------------------------------------------------------------

void detail::TweenCore::Step(double dt) {
  // A tween that has ended ignores further steps, so its callbacks do not fire again while it
  // waits to be dropped.
  if (killed || finished) return;
  if (!SubjectsAlive()) {
    killed = true;
    return;
  }
  // Counts from the first step and includes the delay. Time past the delay carries into the first
  // run: with a delay of 0.1 and a first step of 0.15, the tween begins 0.05 s in.
  elapsed_ += dt;
  if (!started_) {
    if (elapsed_ + kTimeEpsilon < delay) return;
    Start();
    // The onStart callback may have killed or completed this tween.
    if (!IsActive()) return;
  }
  // The tolerance above can let a tween start a hair before its delay is over, which would make
  // this negative.
  const double t = std::max(0.0, elapsed_ - delay);
  const double length = duration;
  // A tween without length ends on its first step after the delay, even when set to loop for ever.
  // Otherwise a negative loop count never ends here, and 3 loops of 0.5 s end at 1.5 s.
  if (length <= 0 || (loops >= 0 && t + kTimeEpsilon >= length * std::max(loops, 1))) {
    Finish();
    return;
  }
  // With a length of 0.5 and t = 0.8, run is 1 and u is 0.6. For Yoyo that odd run goes backwards,
  // so the ease is evaluated at 0.4 and the same curve is retraced.
  const double run = std::floor(t / length);
  const double u = (t - run * length) / length;
  const bool backwards = loopType == LoopType::Yoyo && static_cast<long long>(run) % 2 == 1;
  Apply(Evaluate(ease, static_cast<float>(backwards ? 1.0 - u : u)));
  if (onUpdate && IsActive()) onUpdate();
}

void detail::TweenCore::Start() {
  started_ = true;
  // Captured before onStart is called, so what that callback changes does not alter the captured
  // start.
  Capture();
  if (onStart) {
    // Moved out before the call, so it runs once at most and stays intact even if the callback
    // replaces onStart on this tween.
    auto fn = std::move(onStart);
    onStart = nullptr;
    fn();
  }
}

// An even number of Yoyo runs finishes back at the start: 2 loops go out and back, 3 finish at the
// end. Endless tweens that are completed by hand go to the end.
bool detail::TweenCore::EndsAtEnd() const {
  return !(loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0);
}

void detail::TweenCore::Finish() {
  // Marked first, so that a callback completing or killing this tween again does nothing.
  finished = true;
  ApplyEnd(EndsAtEnd());
  if (onUpdate) onUpdate();
  // OnUpdate may have killed it: a killed tween does not complete.
  if (onComplete && !killed && SubjectsAlive()) {
    auto fn = std::move(onComplete);
    onComplete = nullptr;
    fn();
  }
}

void detail::TweenCore::Complete() {
  if (killed || finished) return;
  if (!SubjectsAlive()) {
    killed = true;
    return;
  }
  // A tween completed during its delay is started first, so the start value has been captured
  // before ApplyEnd and onStart comes before onComplete.
  if (!started_) {
    Start();
    if (!IsActive()) return;
  }
  Finish();
}

// Completing has to come first, as Complete does nothing once killed is set. Without it the
// subject stays wherever the last step left it.
void detail::TweenCore::Kill(bool complete) {
  if (complete) Complete();
  killed = true;
}

// Frees whatever the callbacks have captured. Kill does not call this, because it may itself be
// called from onUpdate, which runs in place and would be destroyed while running.
void detail::TweenCore::ReleaseCallbacks() {
  onStart = nullptr;
  onUpdate = nullptr;
  onComplete = nullptr;
}

// TweenHandle --------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (t_) t_->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetEase(std::string_view name) {
  Ease e;
  if (ParseEase(name, e)) return SetEase(e);
  log::Warn("unknown ease \"{}\"; the tween keeps {}", name, t_ ? EaseName(t_->ease) : "its ease");
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // Step subtracts the delay anew each time, so changing it on a running tween shifts its position
  // in time.
  if (t_) t_->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
  if (t_) {
    // Any negative count means endless and is stored as -1; zero is raised to one run.
    t_->loops = count < 0 ? -1 : std::max(1, count);
    t_->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
  if (t_) t_->relative = relative;
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool realtime) {
  if (t_) t_->realtime = realtime;
  return *this;
}

// Replaces the transform as the thing this tween is found by, and takes the owning game object
// from the target if that is a component. The subjectLife set by OnTransform is left as it was.
TweenHandle& TweenHandle::SetTarget(const Object& target) {
  if (t_) {
    t_->targetObject = &target;
    t_->targetLife = target.lifetime();
    t_->targetTransform = nullptr;
    auto* c = dynamic_cast<const Component*>(&target);
    t_->ownerObject = c ? &c->gameObject() : nullptr;
  }
  return *this;
}

TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
  if (t_) t_->onStart = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  if (t_) t_->onUpdate = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (t_) t_->onComplete = std::move(fn);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (t_) t_->Kill(complete);
}

void TweenHandle::Complete() {
  if (t_) t_->Complete();
}

// Tweens -------------------------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(world) {
  // Drawing from a copy leaves the world's own random sequence where it was, so using tweens does
  // not change other random results. The same generator state gives the same shakes.
  Random copy = world.random();
  random_.Seed(copy.NextU64() ^ 0x9e3779b97f4a7c15ULL);
}

Tweens::~Tweens() {
  // Handles may outlive the world; nothing they reach may run after it.
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list) {
      t->killed = true;
      t->ReleaseCallbacks();
    }
}

// Installs the tween system in the world on first use; later calls find that same one.
Tweens& Tweens::Of(World& world) {
  if (Tweens* t = world.TryGet<Tweens>()) return *t;
  return world.Install(std::make_unique<Tweens>(world));
}

TweenHandle Tweens::Add(std::shared_ptr<detail::TweenCore> t) {
  pending_.push_back(t);
  return TweenHandle(std::move(t));
}

// The tween's functions hold a bare Transform pointer, so the lifetime has to be recorded beside
// it before the tween is queued. The transform factories all end here.
TweenHandle Tweens::OnTransform(Transform& tr, std::shared_ptr<detail::TweenCore> t) {
  t->subjectLife = tr.lifetime();
  t->targetTransform = &tr;
  t->ownerObject = &tr.gameObject();
  return Add(std::move(t));
}

TweenHandle Tweens::Move(Transform& t, Vector3 to, float duration) {
  Transform* p = &t;
  return OnTransform(
      t, MakeValue<Vector3>([p] { return p->position(); }, [p](Vector3 v) { p->SetPosition(v); }, to, duration));
}

TweenHandle Tweens::LocalMove(Transform& t, Vector3 to, float duration) {
  Transform* p = &t;
  return OnTransform(t, MakeValue<Vector3>([p] { return p->localPosition(); },
                                           [p](Vector3 v) { p->SetLocalPosition(v); }, to, duration));
}

namespace {
template <bool Local>
std::shared_ptr<detail::ValueTween<float>> AxisMove(Transform* p, int axis, float to, float duration) {
  return MakeValue<float>(
      [p, axis] { return (Local ? p->localPosition() : p->position())[axis]; },
      [p, axis](float v) {
        // The whole position is read afresh on each write and one axis replaced, so tweens on
        // different axes can run together and other movement on the remaining axes is kept.
        Vector3 pos = Local ? p->localPosition() : p->position();
        pos[axis] = v;
        if (Local) p->SetLocalPosition(pos);
        else p->SetPosition(pos);
      },
      to, duration);
}
}  // namespace

TweenHandle Tweens::MoveX(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<false>(&t, 0, to, duration)); }
TweenHandle Tweens::MoveY(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<false>(&t, 1, to, duration)); }
TweenHandle Tweens::MoveZ(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<false>(&t, 2, to, duration)); }
TweenHandle Tweens::LocalMoveX(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<true>(&t, 0, to, duration)); }
TweenHandle Tweens::LocalMoveY(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<true>(&t, 1, to, duration)); }
TweenHandle Tweens::LocalMoveZ(Transform& t, float to, float duration) { return OnTransform(t, AxisMove<true>(&t, 2, to, duration)); }

TweenHandle Tweens::Rotate(Transform& t, Vector3 euler, float duration) { return Rotate(t, Quaternion::Euler(euler), duration); }
TweenHandle Tweens::LocalRotate(Transform& t, Vector3 euler, float duration) {
  return LocalRotate(t, Quaternion::Euler(euler), duration);
}

TweenHandle Tweens::Rotate(Transform& t, Quaternion to, float duration) {
  Transform* p = &t;
  // Blending two rotations need not give unit length, so the result is normalized before it is
  // set.
  return OnTransform(t, MakeValue<Quaternion>([p] { return p->rotation(); },
                                              [p](Quaternion q) { p->SetRotation(q.normalized()); }, to, duration));
}

TweenHandle Tweens::LocalRotate(Transform& t, Quaternion to, float duration) {
  Transform* p = &t;
  return OnTransform(t, MakeValue<Quaternion>([p] { return p->localRotation(); },
                                              [p](Quaternion q) { p->SetLocalRotation(q.normalized()); }, to,
                                              duration));
}

TweenHandle Tweens::LookAt(Transform& t, Vector3 point, float duration, Vector3 up) {
  Transform* p = &t;
  auto tw = MakeValue<Quaternion>([p] { return p->rotation(); }, [p](Quaternion q) { p->SetRotation(q.normalized()); },
                                  Quaternion::identity(), duration);
  // The end is given as a function of the starting rotation, because it depends on where the
  // transform stands when the function runs. The cut-off is a distance of 0.00001 units.
  tw->makeEnd = [p, point, up](const Quaternion& from) {
    Vector3 d = point - p->position();
    // Already there: keep facing as it does.
    return d.sqrMagnitude() < 1e-10f ? from : Quaternion::LookRotation(d, up);
  };
  return OnTransform(t, std::move(tw));
}

TweenHandle Tweens::Scale(Transform& t, Vector3 to, float duration) {
  Transform* p = &t;
  return OnTransform(t, MakeValue<Vector3>([p] { return p->localScale(); }, [p](Vector3 v) { p->SetLocalScale(v); },
                                           to, duration));
}

TweenHandle Tweens::Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }

TweenHandle Tweens::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  // Each vibration is two half-swings: a vibrato of 10 over 0.3 s gives 6, three outward and three
  // backward. A vibrato of zero or less still gives one outward swing. An elasticity of 0 flattens
  // the backward ones.
  auto tw = std::make_shared<PunchScaleTween>(t, punch, PerSecond(2 * std::max(vibrato, 0), duration, 1),
                                              Mathf::Clamp01(elasticity));
  tw->duration = duration;
  return OnTransform(t, std::move(tw));
}

TweenHandle Tweens::ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness,
                               bool fadeOut) {
  return ShakeScale(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

// Draws the whole shake here, so its shape does not depend on frame times. The list is a zero, the
// jolts and a final zero, which makes the scale leave and reach its start without a jump.
TweenHandle Tweens::ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
                               bool fadeOut) {
  const int jolts = PerSecond(std::max(vibrato, 0), duration, 2);
  randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
  std::vector<Vector3> offsets;
  offsets.reserve(jolts + 2);
  offsets.push_back(Vector3::zero());
  Vector3 dir = RandomDirection(random_);
  for (int i = 0; i < jolts; ++i) {
    if (i > 0) {
      Quaternion turn = Quaternion::AngleAxis(random_.Range(-randomness, randomness), RandomDirection(random_));
      // Each jolt reverses the one before and then turns by up to randomness degrees about a
      // random axis. Zero gives a straight back-and-forth, and larger values scatter the
      // directions more.
      dir = (turn * -dir).normalized();
    }
    // With 4 jolts the fading sizes are 1, 0.75, 0.5 and 0.25.
    const float size = fadeOut ? static_cast<float>(jolts - i) / static_cast<float>(jolts) : 1.0f;
    offsets.push_back(Vector3::Scale(dir, strength) * size);
  }
  offsets.push_back(Vector3::zero());
  auto tw = std::make_shared<ShakeScaleTween>(t, std::move(offsets));
  tw->duration = duration;
  return OnTransform(t, std::move(tw));
}

// Killing and stepping ------------------------------------------------------------------------

template <typename Fn>
int Tweens::KillWhere(Fn match, bool complete) {
  int n = 0;
  // By index over a size fixed now: completion callbacks may add tweens, which are spared.
  for (auto* list : {&active_, &pending_}) {
    const std::size_t size = list->size();
    for (std::size_t i = 0; i < size; ++i) {
      // Holds its own reference, because a completion callback may add to pending_ and move the
      // list's storage during the loop.
      std::shared_ptr<detail::TweenCore> t = (*list)[i];
      if (!t->IsActive() || !match(*t)) continue;
      t->Kill(complete);
      // Counts the matching tweens that were still active when reached, whether or not they were
      // completed.
      ++n;
    }
  }
  return n;
}

int Tweens::KillTarget(const Object& target, bool complete) {
  return KillWhere([&](const detail::TweenCore& t) { return t.Targets(&target); }, complete);
}

int Tweens::KillTarget(const Transform& target, bool complete) {
  return KillWhere([&](const detail::TweenCore& t) { return t.Targets(&target); }, complete);
}

int Tweens::KillAll(bool complete) {
  return KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

// Looks in pending_ as well, so a tween counts from the moment it is made, before its first step.
bool Tweens::IsTweening(const Object& target) const {
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->IsActive() && t->Targets(&target)) return true;
  return false;
}

bool Tweens::IsTweening(const Transform& target) const {
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->IsActive() && t->Targets(&target)) return true;
  return false;
}

std::size_t Tweens::activeCount() const {
  std::size_t n = 0;
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t->IsActive()) ++n;
  return n;
}

void Tweens::Update(World& world) {
  // Tweens made before this update take their first step now; those made during it wait.
  if (!pending_.empty()) {
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  const double scaled = world.time().deltaTime;
  const double real = world.time().unscaledDeltaTime;
  // New tweens go to pending_, so active_ does not change size while it is walked.
  for (std::size_t i = 0; i < active_.size(); ++i) {
    detail::TweenCore& t = *active_[i];
    t.Step(t.realtime ? real : scaled);
  }
  // Removal waits until the walk is over, which keeps the indexes valid. Clearing the callbacks
  // here also frees their captures when a handle keeps the tween itself alive.
  std::erase_if(active_, [](const std::shared_ptr<detail::TweenCore>& t) {
    if (t->IsActive()) return false;
    t->killed = true;
    t->ReleaseCallbacks();
    return true;
  });
}

void Tweens::OnSceneUnload(World&) {
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (!t->HasAnchor()) t->killed = true;
}

}  // namespace sg
