/*
 * Runs coroutines as timed sequences, with one SequenceState for each sequence started. Start
 * takes over the coroutine handle and runs it to its first wait; the wait records its condition
 * and the coroutine to wake, and Tick resumes that coroutine once the condition holds. A sequence
 * awaited inside another shares the outer one's state and hands control back through its
 * continuation. Stopped and finished entries leave the list at the end of Tick.
 */
#include "platform/sequence.h"

#include <algorithm>

#include "platform/object.h"

namespace sg {
namespace {
// Float frame times summed into a double drift by far less than this over a level.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// The coroutine stays suspended at its end, so done() and the stored error can still be read. An
// outermost sequence has no continuation, and the no-op coroutine returns control to Resume.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  // Sharing the parent's state lets a wait at any depth reach the scheduler.
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = h_;
  return h_;
}

void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept {
  SequenceState* st = h.promise().state;
  if (!st) return;
  st->current = h;
  st->wait = kind;
  // Tick skips a state whose yieldFrame is not below the current frame: a wait begun in frame 7,
  // even Wait(0), ends in frame 8 at the earliest.
  st->yieldFrame = *st->scheduler->frame_;
  switch (kind) {
    case WaitKind::Scaled: st->until = *st->scheduler->scaledTime_ + seconds; break;
    case WaitKind::Real: st->until = *st->scheduler->realTime_ + seconds; break;
    case WaitKind::Until: st->pred = std::move(until); break;
    default: break;
  }
}

SequenceScheduler::~SequenceScheduler() { StopEverything(); }

SequenceHandle SequenceScheduler::Start(Component* owner, std::shared_ptr<Lifetime> ownerLife, Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return {};
  auto st = std::make_unique<SequenceState>();
  st->scheduler = this;
  st->owner = owner;
  st->ownerLife = std::move(ownerLife);
  st->id = nextId_++;
  st->top = h;
  st->current = h;
  h.promise().state = st.get();
  SequenceState& ref = *st;
  states_.push_back(std::move(st));
  SequenceHandle handle{ref.id};
  // Runs at once up to its first wait.
  Resume(ref);
  return handle;
}

void SequenceScheduler::Resume(SequenceState& st) {
  st.wait = WaitKind::None;
  st.pred = nullptr;
  st.running = true;
  std::coroutine_handle<> h = st.current;
  h.resume();
  st.running = false;
  // A Stop made from inside the running coroutine has only set the flag; the frame is destroyed
  // here, once it has suspended.
  if (st.stopped || st.top.done()) Finish(st);
}

void SequenceScheduler::Finish(SequenceState& st) {
  if (!st.top) return;
  // The error lives in the promise, so it is copied out before destroy() and rethrown last, with
  // the state already cleared.
  std::exception_ptr err = st.top.done() ? st.top.promise().error : nullptr;
  st.top.destroy();
  st.top = {};
  st.current = {};
  st.stopped = true;
  if (err) std::rethrow_exception(err);
}

void SequenceScheduler::Stop(SequenceHandle h) {
  for (auto& st : states_)
    if (st->id == h.id && !st->stopped) {
      st->stopped = true;
      if (!st->running) Finish(*st);
    }
}

void SequenceScheduler::StopAll(const Component* owner) {
  for (auto& st : states_)
    if (st->owner == owner && !st->stopped) {
      st->stopped = true;
      if (!st->running) Finish(*st);
    }
}

void SequenceScheduler::StopEverything() {
  for (auto& st : states_) {
    st->stopped = true;
    if (st->top && !st->running) {
      st->top.destroy();
      st->top = {};
    }
  }
  states_.clear();
}

bool SequenceScheduler::IsRunning(SequenceHandle h) const {
  for (const auto& st : states_)
    if (st->id == h.id) return !st->stopped;
  return false;
}

std::size_t SequenceScheduler::count() const {
  return static_cast<std::size_t>(std::count_if(states_.begin(), states_.end(), [](auto& s) { return !s->stopped; }));
}

void SequenceScheduler::Tick() {
  const std::int64_t frame = *frame_;
  // Sequences started during this pass wait for the next one.
  const std::size_t n = states_.size();
  for (std::size_t i = 0; i < n; ++i) {
    SequenceState& st = *states_[i];
    if (st.stopped) continue;
    if (!st.ownerLife || !st.ownerLife->alive) {
      st.stopped = true;
      Finish(st);
      continue;
    }
    if (st.yieldFrame >= frame) continue;
    bool ready = false;
    switch (st.wait) {
      case WaitKind::None:
      case WaitKind::Frame: ready = true; break;
      // With until at 2.5, a clock that has summed to 2.499995 counts as there and does not cost
      // another frame.
      case WaitKind::Scaled: ready = *scaledTime_ + kTimeEpsilon >= st.until; break;
      case WaitKind::Real: ready = *realTime_ + kTimeEpsilon >= st.until; break;
      case WaitKind::Until: ready = !st.pred || st.pred(); break;
    }
    if (ready) Resume(st);
  }
  std::erase_if(states_, [](const std::unique_ptr<SequenceState>& s) { return s->stopped && !s->running; });
}

}  // namespace sg
