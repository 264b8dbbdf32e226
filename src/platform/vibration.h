// Touch feedback: the device's plain vibration and the haptic kinds the game asks for. The
// game reaches it with world().TryGet<Vibration>() and skips its calls when it is absent.
// NullVibration feels nothing and records every call; a device backend derives from Vibration.
#pragma once

#include <vector>

#include "platform/world.h"

namespace sg {

enum class HapticKind {
  Plain,    // the device's plain vibration
  Failure,  // a failure notification
  Success,  // a success notification
  Medium,   // medium impact
  Heavy,    // heavy impact
  Peek,     // a light tap
};
const char* ToString(HapticKind k);  // "plain", "failure", "success", "medium", "heavy", "peek"

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void Vibrate() { Haptic(HapticKind::Plain); }
  virtual void Haptic(HapticKind kind) = 0;
};

// Feels nothing and remembers the latest calls (at most kCallLimit, so a long session does not
// keep every buzz it ever asked for).
class NullVibration : public Vibration {
 public:
  static constexpr std::size_t kCallLimit = 1024;
  void Haptic(HapticKind kind) override {
    if (calls_.size() == kCallLimit) calls_.erase(calls_.begin());
    calls_.push_back(kind);
  }
  const std::vector<HapticKind>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  std::vector<HapticKind> calls_;
};

// Installs a NullVibration, reachable as Vibration and as NullVibration; returns the one
// already installed if there is one.
NullVibration& InstallNullVibration(World& world);

}  // namespace sg
