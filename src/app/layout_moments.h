// Moments of note for the layout check and the screenshot tour: a moment is a set of shown
// panels (the objects one and two levels below each shown screen-space canvas) that has held
// still for a short while; each set is taken once per scene. At a start menu the tracker also
// opens the panels the table in data/layout_check.json names (settings, shop, daily, modes),
// one at a time, and closes each once it has been taken.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <functional>

#include "platform/result.h"

namespace sg {
class World;
}

namespace sg::app {

struct LayoutCheckTable {
  struct Size {
    int width = 0, height = 0;
  };
  std::vector<Size> sizes;
  // A button method that opens a panel, and the methods that close it again.
  struct Opener {
    std::string open;
    std::vector<std::string> close;
  };
  std::vector<Opener> openers;
  double settleSeconds = 0.6;
  int maxMomentsPerScene = 10;
};

Result<LayoutCheckTable> LoadLayoutCheckTable(const std::string& file);

class MomentTracker {
 public:
  explicit MomentTracker(LayoutCheckTable table) : table_(std::move(table)) {}
  // Per frame; the moment's name ("Menu", "Win", "Settings", "play") when one is reached.
  std::optional<std::string> Frame(World& world);
  // After the moment has been taken (checked or shot): opens or closes a toured panel.
  void Taken(World& world);
  // While a new moment settles or a toured panel is open the bot waits, so that it does not
  // leave a menu before the moment is taken.
  bool holdsBot() const { return pending_ || touring_ >= 0; }
  const LayoutCheckTable& table() const { return table_; }

 private:
  std::vector<std::string> Shown(World& world) const;
  bool PressMethod(World& world, const std::string& method) const;
  // Presses the first opener of the table not pressed yet in this scene that can be pressed.
  void OpenNext(World& world);

  LayoutCheckTable table_;
  int sceneLoads_ = -1;
  std::string scene_;
  std::vector<std::string> last_;       // shown panels this frame
  double since_ = 0;                    // when they last changed
  std::vector<std::string> taken_;      // shown panels of the last moment taken
  std::set<std::string> seen_;          // moments taken in this scene (keys)
  std::set<std::string> toured_;        // openers pressed in this scene
  std::set<std::string> tried_;         // settled screens the openers were tried on
  int momentsInScene_ = 0;
  int touring_ = -1;                    // the opener whose panel is open, or -1
  int tourStep_ = 0;                    // 1: pressed, waiting for its moment; 2: taken, close it
  double tourSince_ = 0;
  bool pending_ = false;
};

// The findings at one screen size, each a line (the renderer's layout check).
using LayoutChecker = std::function<std::vector<std::string>(World& world, int width, int height)>;
bool SetLayoutChecker(LayoutChecker checker);
const LayoutChecker& GetLayoutChecker();

// --check-layout and --tour: installed into the world, asked before every frame.
class LayoutRun {
 public:
  LayoutRun(LayoutCheckTable table, bool check, std::string tourDir)
      : tracker_(std::move(table)), check_(check), tourDir_(std::move(tourDir)) {}
  // Findings still to fix, as "scene finding" lines: printed as known, they do not fail the run.
  void SetKnown(std::set<std::string> known) { known_ = std::move(known); }
  int known() const { return knownSeen_; }
  // Before a frame: takes a moment that was reached (checks it at every size of the table,
  // printing its findings, or asks for a picture of it). False while the bot is to wait.
  bool BeforeFrame(World& world);
  // The picture to write after this frame is drawn, or "" (the windowed loop asks).
  std::string TakeShotPath();
  int findings() const { return findings_; }
  int moments() const { return moments_; }

 private:
  MomentTracker tracker_;
  bool check_;
  std::string tourDir_;
  std::string shot_;
  bool shotTaken_ = false;  // a picture was written; the tracker moves on next frame
  std::set<std::string> reported_;
  std::set<std::string> names_;
  std::set<std::string> known_;
  int findings_ = 0;
  int knownSeen_ = 0;
  int moments_ = 0;
};

}  // namespace sg::app
