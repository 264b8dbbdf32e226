/*
 * Watches which panels are on screen and turns each new, settled set of them into a named moment,
 * which is then checked at the table's screen sizes, photographed, or both. BeforeFrame drives it:
 * it asks the tracker's Frame for a moment, handles it, and reports through Taken, which opens or
 * closes a toured panel. With a tour folder, Taken has to wait until TakeShotPath has handed out
 * the picture's path, otherwise the panel would change before it is drawn. The tracker's lists and
 * keys belong to one scene and start afresh with each load.
 */
#include "app/layout_moments.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>
#include <sstream>

#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace sg::app {
namespace {

// A toured panel that shows no moment of its own within this long is closed again.
constexpr double kTourPatience = 3.0;

std::string LastName(const std::string& path) {
  std::size_t at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

int Depth(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')); }

}  // namespace

// Sizes, and both fields of an opener, are required: at() throws when one is missing and the catch
// turns that into an error naming the file. The other fields keep the struct's defaults when left
// out.
Result<LayoutCheckTable> LoadLayoutCheckTable(const std::string& file) {
  std::ifstream in(file);
  if (!in) return MakeError("cannot read " + file);
  std::stringstream text;
  text << in.rdbuf();
  LayoutCheckTable t;
  try {
    Json j = Json::parse(text.str());
    for (const Json& s : j.at("sizes")) t.sizes.push_back({s.at(0).get<int>(), s.at(1).get<int>()});
    for (const Json& o : j.value("openers", Json::array())) {
      LayoutCheckTable::Opener op;
      op.open = o.at("open").get<std::string>();
      for (const Json& c : o.at("close")) op.close.push_back(c.get<std::string>());
      t.openers.push_back(op);
    }
    t.settleSeconds = j.value("settleSeconds", t.settleSeconds);
    t.maxMomentsPerScene = j.value("maxMomentsPerScene", t.maxMomentsPerScene);
  } catch (const std::exception& e) {
    return MakeError(file + ": " + e.what());
  }
  // With no size the check would loop over nothing and report no findings.
  if (t.sizes.empty()) return MakeError(file + ": \"sizes\" lists no screen size");
  return t;
}

// A hidden object hides what is below it, so its children are not visited. The 0.02 limit keeps a
// panel that has faded out, but is still active, from counting as shown.
std::vector<std::string> MomentTracker::Shown(World& world) const {
  std::vector<std::string> out;
  for (Canvas* c : EventSystem::Of(world).canvases()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas() || !c->isScreenSpace()) continue;
    GameObject& root = c->gameObject();
    if (CanvasGroup::EffectiveAlpha(root) <= 0.02f) continue;
    out.push_back(root.path());
    Transform& t = root.transform();
    for (int i = 0; i < t.childCount(); ++i) {
      GameObject& a = t.GetChild(i)->gameObject();
      if (!a.activeSelf() || CanvasGroup::EffectiveAlpha(a) <= 0.02f) continue;
      out.push_back(a.path());
      Transform& ta = a.transform();
      for (int k = 0; k < ta.childCount(); ++k) {
        GameObject& b = ta.GetChild(k)->gameObject();
        if (b.activeSelf() && CanvasGroup::EffectiveAlpha(b) > 0.02f) out.push_back(b.path());
      }
    }
  }
  // Frame compares this list with the last one and searches it by halves, so it must be sorted; a
  // mere change in canvas order is then no change.
  std::sort(out.begin(), out.end());
  return out;
}

bool MomentTracker::PressMethod(World& world, const std::string& method) const {
  for (Button* b : world.FindObjectsOfType<Button>()) {
    bool bound = false;
    for (const PersistentCall& call : b->onClick.calls) bound = bound || call.method == method;
    // A bound button that does not take the click is passed over, and another one with the same
    // method may still do.
    if (bound && EventSystem::Of(world).ClickButton(*b) == PressOutcome::Clicked) return true;
  }
  return false;
}

std::optional<std::string> MomentTracker::Frame(World& world) {
  const double now = world.time().unscaledTime;
  // The count of loads is compared, not the name, so that loading the same scene again also starts
  // afresh.
  if (world.scenes().loadsCompleted() != sceneLoads_) {
    sceneLoads_ = world.scenes().loadsCompleted();
    scene_ = world.scenes().activeName();
    seen_.clear();
    tried_.clear();
    toured_.clear();
    taken_.clear();
    last_.clear();
    momentsInScene_ = 0;
    touring_ = -1;
    since_ = now;
  }
  std::vector<std::string> shown = Shown(world);
  if (shown != last_) {
    last_ = std::move(shown);
    since_ = now;
    std::string key;
    for (const std::string& s : last_) key += s + "|";
    // Set as soon as the panels change, not once they settle, so that holdsBot stops the bot
    // during the wait.
    pending_ = momentsInScene_ < table_.maxMomentsPerScene && !seen_.count(key);
    return std::nullopt;
  }
  // Reached when the toured panel brought no new moment. It stays in toured_, so it is not opened
  // a second time in this scene.
  if (touring_ >= 0 && now - tourSince_ > kTourPatience) {
    for (const std::string& m : table_.openers[static_cast<std::size_t>(touring_)].close)
      if (PressMethod(world, m)) break;
    touring_ = -1;
  }
  std::string key;
  for (const std::string& s : last_) key += s + "|";
  pending_ = momentsInScene_ < table_.maxMomentsPerScene && !seen_.count(key);
  // With 0.6 seconds to settle, panels that last changed at 10.0 give their moment on the first
  // frame at 10.6 or later.
  if (now - since_ < table_.settleSeconds) return std::nullopt;
  if (!pending_) {
    // A settled screen taken before (a start menu again after a toured panel closed): open
    // the next panel of the table from here.
    if (touring_ < 0 && tried_.insert(key).second) OpenNext(world);
    return std::nullopt;
  }
  seen_.insert(key);
  // Taken opens the next panel from this screen itself, so the branch above need not try it again.
  tried_.insert(key);
  pending_ = false;
  // Named after the shallowest panels that came since the last moment, or went.
  std::vector<std::string> fresh, gone;
  for (const std::string& s : last_)
    if (!std::binary_search(taken_.begin(), taken_.end(), s)) fresh.push_back(s);
  for (const std::string& s : taken_)
    if (!std::binary_search(last_.begin(), last_.end(), s)) gone.push_back(s);
  // Fresh paths "Canvas/Win" and "Canvas/Win/Title" give "Win", as only the least deep count.
  // Three panels at one depth give the first two, as "A+B".
  auto join = [](const std::vector<std::string>& list) {
    int shallowest = 1 << 20;
    for (const std::string& s : list) shallowest = std::min(shallowest, Depth(s));
    std::string name;
    int named = 0;
    for (const std::string& s : list)
      if (Depth(s) == shallowest && named < 2) name += (named++ ? "+" : "") + LastName(s);
    return name;
  };
  // When panels only went away there is nothing fresh to name, so closing Shop gives
  // "without-Shop".
  std::string name = momentsInScene_ == 0 ? "start" : !fresh.empty() ? join(fresh) : "without-" + join(gone);
  taken_ = last_;
  ++momentsInScene_;
  return name;
}

void MomentTracker::Taken(World& world) {
  if (touring_ >= 0) {
    for (const std::string& m : table_.openers[static_cast<std::size_t>(touring_)].close)
      if (PressMethod(world, m)) break;
    touring_ = -1;
    // That screen's key is already in tried_, and while it stays there Frame would not call
    // OpenNext for it again.
    tried_.clear();  // the screen it goes back to opens the next panel
    return;
  }
  OpenNext(world);
}

// An opener is marked as toured only once its press went through, so one that cannot be pressed
// here is tried again from a later screen.
void MomentTracker::OpenNext(World& world) {
  for (std::size_t i = 0; i < table_.openers.size(); ++i) {
    if (toured_.count(table_.openers[i].open)) continue;
    if (PressMethod(world, table_.openers[i].open)) {
      toured_.insert(table_.openers[i].open);
      touring_ = static_cast<int>(i);
      tourSince_ = world.time().unscaledTime;
      return;
    }
  }
}

namespace {
// Built on first use, so a checker can be set during static initialisation, whatever order the
// source files are initialised in.
LayoutChecker& Checker() {
  static LayoutChecker checker;
  return checker;
}
}  // namespace

bool SetLayoutChecker(LayoutChecker checker) {
  Checker() = std::move(checker);
  return true;
}
const LayoutChecker& GetLayoutChecker() { return Checker(); }

bool LayoutRun::BeforeFrame(World& world) {
  // The picture's path was handed out after the last call, so the panel may change now.
  if (shotTaken_) {
    shotTaken_ = false;
    tracker_.Taken(world);
  }
  if (!shot_.empty()) return false;  // the picture of the last moment is not written yet
  std::optional<std::string> moment = tracker_.Frame(world);
  if (!moment) return !tracker_.holdsBot();
  ++moments_;
  std::string scene = world.scenes().activeName();
  std::string name = scene + "-" + *moment;
  // Names are unique over the whole run: a second "Level-start" becomes "Level-start-2", and its
  // picture does not overwrite the first.
  for (int n = 2; names_.count(name); ++n) name = scene + "-" + *moment + "-" + std::to_string(n);
  names_.insert(name);
  log::Info("layout: moment {}", name);
  if (check_ && GetLayoutChecker()) {
    Screen& screen = Screen::Of(world);
    // Kept so that the game goes on at its own size after the loop, not at the last one checked.
    const int w = screen.width, h = screen.height;
    for (const LayoutCheckTable::Size& size : tracker_.table().sizes) {
      for (const std::string& f : GetLayoutChecker()(world, size.width, size.height)) {
        // Each fault once per scene, at the first moment and size it shows; its key leaves
        // out the sizes in pixels.
        std::string key = scene + " " + f.substr(0, std::min({f.find(" ("), f.find(" at "), f.find(" needs ")}));
        if (!reported_.insert(key).second) continue;
        // Tested after reported_, so a known finding is also counted once per scene and not once
        // per size.
        if (known_.count(key)) {
          ++knownSeen_;
          continue;
        }
        ++findings_;
        std::printf("layout: %s %dx%d %s\n", name.c_str(), size.width, size.height, f.c_str());
      }
    }
    screen.width = w;
    screen.height = h;
    RefreshAllCanvases(world);
    std::fflush(stdout);
  }
  if (!tourDir_.empty()) {
    shot_ = tourDir_ + "/" + name + ".png";
    return false;
  }
  tracker_.Taken(world);
  return false;
}

// Hands the path out once and empties it. Until this is called, BeforeFrame keeps returning false
// and looks for no new moment.
std::string LayoutRun::TakeShotPath() {
  if (shot_.empty()) return {};
  shotTaken_ = true;
  return std::exchange(shot_, std::string());
}

}  // namespace sg::app
