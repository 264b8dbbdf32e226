// Tweens: values that run from where they are to where the game wants them over a time, with
// an easing curve. Moves, turns and scale pops of transforms, punches and shakes of scale, and
// a generic form on a getter and a setter that the UI, audio and renderers build their own
// tweens on (image fill, slider value, colours, volume).
//
//   Tweens& tw = Tweens::Of(world());
//   tw.Scale(transform(), 1.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([this] { Done(); });
//   tw.To<float>(image, [&] { return image.fillAmount; }, [&](float v) { image.fillAmount = v; }, 0.3f, 0.2f);
//   tw.KillTarget(transform());
//
// Timing contract:
// - Tweens step in the frame's Update phase (after components' Update), in scaled game time
//   unless SetUpdate(true) asks for real time. Delays count the same clock as the tween.
// - A tween created during a frame makes its first step on the next tween update: one made
//   in a component's Update steps later in the same frame; one made in a timed sequence, a
//   delayed call, LateUpdate or inside a tween callback steps in the next frame.
// - Start values are read when the tween starts, i.e. on its first step after its delay.
//   OnStart runs then, before the first value is applied.
// - OnUpdate runs after every step's value is applied, including the last.
// - On the step where the elapsed time reaches the duration (all loops), the tween sets its
//   end value exactly (a yoyo with an even loop count: its start value), runs OnUpdate, then
//   OnComplete once, and is gone. A zero duration completes on the first step.
// - A tween whose subject (the transform it moves) or target object is destroyed dies
//   silently: no value written, no callback. Tweens never touch a destroyed object.
// - Creating, killing and completing tweens inside callbacks is safe; tweens created there
//   wait for the next update.
// - When a scene is unloaded, tweens without any subject or target are killed, since their
//   setters most likely point into that scene; give a tween a target to tie it to an object.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/easing.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

class Component;
class GameObject;
class Transform;

// Restart: every loop runs start to end. Yoyo: every second loop runs back from end to start,
// so a yoyo of 2 loops ends where it began.
enum class LoopType { Restart, Yoyo };

namespace detail {

// How the generic tween mixes and offsets each value type it supports.
template <typename T>
struct TweenValue;
template <>
struct TweenValue<float> {
  static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
  static float Add(float a, float b) { return a + b; }
};
template <>
struct TweenValue<Vector2> {
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
};
template <>
struct TweenValue<Vector3> {
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
  static Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
};
template <>
struct TweenValue<Color> {
  static Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
};
template <>
struct TweenValue<Quaternion> {
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }
  // A relative turn is applied in the subject's own frame.
  static Quaternion Add(Quaternion a, Quaternion b) { return (a * b).normalized(); }
};

// One running tween. Handles share it with the Tweens service; the service only reads flags
// and steps it, so a handle may outlive the service.
class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Reads the start values (when the tween starts, after its delay).
  virtual void Capture() = 0;
  // Applies the eased share of the way from start to end (may lie outside [0, 1]).
  virtual void Apply(float eased) = 0;
  // Sets the exact end value (atEnd) or the exact start value.
  virtual void ApplyEnd(bool atEnd) = 0;

  void Step(double dt);
  void Complete();
  void Kill(bool complete);
  bool IsActive() const { return !killed && !finished && SubjectsAlive(); }
  bool SubjectsAlive() const {
    return (!subjectLife || subjectLife->alive) && (!targetLife || targetLife->alive);
  }
  bool Targets(const Object* o) const { return o && (targetObject == o || ownerObject == o); }
  bool Targets(const Transform* t) const { return t && targetTransform == t; }
  bool HasAnchor() const { return subjectLife || targetLife; }
  void ReleaseCallbacks();

  // Settings (set through TweenHandle before the first step).
  float duration = 0;
  float delay = 0;
  int loops = 1;  // < 0: for ever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool relative = false;
  bool realtime = false;
  std::function<void()> onStart, onUpdate, onComplete;

  // What the tween writes to (kept alive-checked) and what it is killed by.
  std::shared_ptr<Lifetime> subjectLife;
  std::shared_ptr<Lifetime> targetLife;
  const Object* targetObject = nullptr;
  const Object* ownerObject = nullptr;  // the game object of a transform or component target
  const Transform* targetTransform = nullptr;

 private:
  void Start();
  void Finish();
  bool EndsAtEnd() const;

  double elapsed_ = 0;
  bool started_ = false;

 public:
  bool killed = false;
  bool finished = false;
};

template <typename T>
class ValueTween final : public TweenCore {
 public:
  std::function<T()> get;
  std::function<void(T)> set;
  T to{};
  // When set, computes the end value from the start value (look-at aims when it starts).
  std::function<T(const T& from)> makeEnd;

  void Capture() override {
    from_ = get();
    if (makeEnd) end_ = makeEnd(from_);
    else end_ = relative ? TweenValue<T>::Add(from_, to) : to;
  }
  void Apply(float eased) override { set(TweenValue<T>::Lerp(from_, end_, eased)); }
  void ApplyEnd(bool atEnd) override { set(atEnd ? end_ : from_); }

 private:
  T from_{}, end_{};
};

}  // namespace detail

// A chainable handle on one tween. Empty handles and handles of finished tweens accept every
// call and do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::TweenCore> t) : t_(std::move(t)) {}

  TweenHandle& SetEase(Ease ease);
  // By name, for scene data ("OutBack"); an unknown name logs a warning and keeps the ease.
  TweenHandle& SetEase(std::string_view name);
  TweenHandle& SetDelay(float seconds);
  // count: number of runs, -1 for ever.
  TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value.
  TweenHandle& SetRelative(bool relative = true);
  // true: counts real (unscaled) time, so slow motion and a paused game do not hold it.
  TweenHandle& SetUpdate(bool realtime);
  // The object by which KillTarget finds this tween; the tween also dies with it.
  TweenHandle& SetTarget(const Object& target);
  TweenHandle& OnStart(std::function<void()> fn);
  TweenHandle& OnUpdate(std::function<void()> fn);
  TweenHandle& OnComplete(std::function<void()> fn);

  // Stops the tween where it is; with complete, first jumps to the end and runs OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end value and runs OnComplete (once).
  void Complete();
  bool IsActive() const { return t_ && t_->IsActive(); }
  float duration() const { return t_ ? t_->duration : 0.0f; }

 private:
  std::shared_ptr<detail::TweenCore> t_;
};

// The tween service of a world. Tweens::Of installs it on first use.
class Tweens : public System {
 public:
  explicit Tweens(World& world);
  ~Tweens() override;
  static Tweens& Of(World& world);

  // Transforms -----------------------------------------------------------------------------
  TweenHandle Move(Transform& t, Vector3 to, float duration);
  TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
  TweenHandle MoveX(Transform& t, float to, float duration);
  TweenHandle MoveY(Transform& t, float to, float duration);
  TweenHandle MoveZ(Transform& t, float to, float duration);
  TweenHandle LocalMoveX(Transform& t, float to, float duration);
  TweenHandle LocalMoveY(Transform& t, float to, float duration);
  TweenHandle LocalMoveZ(Transform& t, float to, float duration);
  // To Euler angles in degrees, along the shortest turn.
  TweenHandle Rotate(Transform& t, Vector3 euler, float duration);
  TweenHandle LocalRotate(Transform& t, Vector3 euler, float duration);
  TweenHandle Rotate(Transform& t, Quaternion to, float duration);
  TweenHandle LocalRotate(Transform& t, Quaternion to, float duration);
  // Turns to face a world point (aimed when the tween starts).
  TweenHandle LookAt(Transform& t, Vector3 point, float duration, Vector3 up = Vector3::up());
  TweenHandle Scale(Transform& t, Vector3 to, float duration);
  TweenHandle Scale(Transform& t, float to, float duration);
  // Swings the local scale out by punch and back, vibrato full swings per second, each swing
  // smaller than the last; elasticity (0..1) is how far the swings go past the start scale
  // the other way. Ends exactly on the start scale.
  TweenHandle PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
  // Jitters the local scale by up to strength, vibrato jolts per second, each jolt turning
  // up to randomness degrees away from the reverse of the last; fadeOut shrinks the jolts
  // towards the end. Ends exactly on the start scale. Draws from the tween generator.
  TweenHandle ShakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);
  TweenHandle ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);

  // Any value: float, Vector2, Vector3, Color or Quaternion ---------------------------------
  template <typename T>
  TweenHandle To(std::function<T()> getter, std::function<void(T)> setter, T to, float duration) {
    auto t = std::make_shared<detail::ValueTween<T>>();
    t->get = std::move(getter);
    t->set = std::move(setter);
    t->to = to;
    t->duration = duration;
    return Add(std::move(t));
  }
  // The same, tied to target: it dies with target and KillTarget(target) stops it.
  template <typename T>
  TweenHandle To(const Object& target, std::function<T()> getter, std::function<void(T)> setter, T to,
                 float duration) {
    return To<T>(std::move(getter), std::move(setter), to, duration).SetTarget(target);
  }

  // Killing ----------------------------------------------------------------------------------
  // Every tween whose target is the object (for a game object also those on its transform and
  // on its components). Returns how many were stopped.
  int KillTarget(const Object& target, bool complete = false);
  int KillTarget(const Transform& target, bool complete = false);
  int KillAll(bool complete = false);
  bool IsTweening(const Object& target) const;
  bool IsTweening(const Transform& target) const;
  // Tweens alive (waiting, delayed or running).
  std::size_t activeCount() const;

  // The generator behind shakes: seeded from the world's generator without drawing from it,
  // so that effects are replayable and do not shift gameplay draws.
  Random& random() { return random_; }

  void Update(World& world) override;
  void OnSceneUnload(World& world) override;

 private:
  TweenHandle Add(std::shared_ptr<detail::TweenCore> t);
  TweenHandle OnTransform(Transform& tr, std::shared_ptr<detail::TweenCore> t);
  template <typename Fn>
  int KillWhere(Fn match, bool complete);

  World& world_;
  Random random_;
  std::vector<std::shared_ptr<detail::TweenCore>> active_;
  std::vector<std::shared_ptr<detail::TweenCore>> pending_;  // created since the last update
};

}  // namespace sg
