// Timed sequences: C++20 coroutines that wait in scaled game time between their steps.
//
//   Sequence Component::Blink() {
//     co_await Wait(0.5f);        // scaled time: slow motion stretches it, an ad freezes it
//     co_await WaitReal(1.0f);    // unscaled time
//     co_await NextFrame();
//     co_await Other();           // runs another sequence to its end
//   }
//   StartCoroutine(Blink());
//
// A sequence belongs to the component that started it and stops when that component is
// destroyed or its object deactivated. A wait never ends in the frame it began.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace sg {

class Component;
class SequenceScheduler;
struct Lifetime;
struct SequenceState;

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    SequenceState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }

  // Awaiting a sequence inside another runs it as a step.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

enum class WaitKind { None, Frame, Scaled, Real, Until };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time.
inline WaitAwaiter Wait(float seconds) { return {WaitKind::Scaled, seconds, {}}; }
// Waits this many seconds of real (unscaled) time.
inline WaitAwaiter WaitReal(float seconds) { return {WaitKind::Real, seconds, {}}; }
inline WaitAwaiter NextFrame() { return {WaitKind::Frame, 0, {}}; }
inline WaitAwaiter WaitUntil(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
inline WaitAwaiter WaitWhile(std::function<bool()> pred) {
  return {WaitKind::Until, 0, [p = std::move(pred)] { return !p(); }};
}

struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct SequenceState {
  SequenceScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::shared_ptr<Lifetime> ownerLife;
  std::uint64_t id = 0;
  Sequence::Handle top;
  std::coroutine_handle<> current;
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> pred;
  std::int64_t yieldFrame = 0;
  bool running = false;
  bool stopped = false;
};

// Resumes the running sequences once per frame. Owned by the world.
class SequenceScheduler {
 public:
  SequenceScheduler(const double* scaledTime, const double* realTime, const std::int64_t* frame)
      : scaledTime_(scaledTime), realTime_(realTime), frame_(frame) {}
  ~SequenceScheduler();

  SequenceHandle Start(Component* owner, std::shared_ptr<Lifetime> ownerLife, Sequence seq);
  void Stop(SequenceHandle h);
  void StopAll(const Component* owner);
  void StopEverything();
  bool IsRunning(SequenceHandle h) const;
  // Resumes every sequence whose wait is over; finished ones are dropped.
  void Tick();
  std::size_t count() const;

 private:
  friend struct WaitAwaiter;
  void Resume(SequenceState& st);
  void Finish(SequenceState& st);

  const double* scaledTime_;
  const double* realTime_;
  const std::int64_t* frame_;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<SequenceState>> states_;
};

}  // namespace sg
