/*
 * Reads the command line into Options and works out the default folders for saved progress and
 * game data. ParseOptions lets CLI11 fill the fields, with the Within validators refusing numbers
 * out of range, then tests a rule that spans two options and derives the fields that depend on
 * whether an option was given. The folder functions look at environment variables before they fall
 * back to other places.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace sg::app {
namespace {

// A number of the command line as a person writes it: "600", "0.5", "1e+06".
std::string Readable(double v) { return fmt::format("{:g}", v); }

// The value as a finite number, or a message why it is not one.
std::string ReadFinite(const std::string& text, double& v) {
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would make a good
  // number fail.
  errno = 0;
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  // The first test catches text with no number at its start, such as "abc"; the second catches
  // leftovers, as in "12px".
  if (end == text.c_str() || *end != '\0') return "\"" + text + "\" is not a number";
  // strtod also reads "inf" and "nan" as numbers, and turns 1e999 into infinity with ERANGE.
  if (!std::isfinite(v) || errno == ERANGE) return "\"" + text + "\" is not a finite number";
  return {};
}

// Accepts finite numbers from lo to hi (both included); lo/hi of an infinity leave that end open.
CLI::Validator Within(double lo, double hi, bool loIncluded = true) {
  // Within(0, kOpen, false) reads "more than 0" and Within(0, 600) reads "from 0 to 600". The text
  // serves both the help and the refusal.
  std::string range = std::isinf(hi) ? (loIncluded ? Readable(lo) + " or more" : "more than " + Readable(lo))
                                     : "from " + Readable(lo) + " to " + Readable(hi);
  // An empty string accepts the value and anything else is the error message. The bounds are
  // captured by copy, because CLI11 runs this after Within has returned.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double v = 0;
        if (std::string why = ReadFinite(text, v); !why.empty()) return why;
        if (v < lo || v > hi || (!loIncluded && v == lo)) return "value " + text + " is outside its range: " + range;
        return {};
      },
      range, "WITHIN");
}

// As an upper bound this refuses nothing: ReadFinite has already turned infinities away.
const double kOpen = INFINITY;

}  // namespace

std::string VersionLine() { return std::string("swarmgate ") + SWARMGATE_VERSION; }

// An empty result means the program is to end with exitCode: 0 after help or version, 2 for a
// command line that cannot be used. When options are returned, exitCode is 0.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
  Options o;
  CLI::App cli{"swarmgate: steer a swarm of rockets through gates and fire it at the targets."};
  cli.set_help_flag("-h,--help", "Show this help and exit");
  cli.set_version_flag("--version", VersionLine(), "Show the name and version and exit");
  cli.add_flag("--headless", o.headless, "No window, no GL, silent audio, fixed 60 Hz steps");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (DIR/prefs.db)");
  cli.add_option("--content", o.contentDir, "Folder of the game data (scenes, prefabs, tables)");
  cli.add_option("--seed", o.seed, "Seed of the random generator")->check(Within(0, kOpen));
  cli.add_option("--scene", o.scene, "Start in this scene (name or build index) instead of the boot scene");
  // Zero is refused for the three stop limits, while the seed may be 0.
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(Within(0, kOpen, false));
  cli.add_option("--seconds", o.seconds, "Stop after S seconds of real game time")->check(Within(0, kOpen, false));
  cli.add_option("--levels", o.levels, "Stop once N levels have ended and the next scene has loaded")
      ->check(Within(0, kOpen, false));
  cli.add_option("--input", o.input, "Scripted touches and keys (JSON timeline)")->check(CLI::ExistingFile);
  // The word after --autoplay may be left out, hence zero or one value. The pointer is kept to ask
  // later whether the option was given at all.
  auto* ap = cli.add_option("--autoplay", o.autoplayStyle, "Let a bot play: good (default) or poor")
                 ->expected(0, 1)
                 ->default_str("good")
                 ->check(CLI::IsMember({"good", "poor"}));
  cli.add_flag("--all-kinds", o.allKinds,
               "With --autoplay, every fifth start menu the bot plays the next other level kind from the Modes panel");
  cli.add_option("--ads", o.ads, "Local ad service: ready, none or decline")
      ->check(CLI::IsMember({"ready", "none", "decline"}));
  cli.add_option("--ad-seconds", o.adSeconds, "How long a shown ad takes, in real seconds")
      ->check(Within(0, 600));
  cli.add_option("--events", o.events, "Write every analytics event and ad request as JSON lines");
  cli.add_option("--dump-state", o.dumpState, "Write the live component fields at exit as JSON");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame (windowed)");
  cli.add_flag("--stats", o.stats, "Report frame times and draw calls at exit; headless: one line per scene entered (time scale, memory), one "
                "per level ended (power against the level's marks, stars, reward, next upgrade prices) and, at exit, "
                "the game and wall seconds spent in each scene");
  cli.add_option("--width", o.width, "Window width in pixels")->check(Within(120, 8192));
  cli.add_option("--height", o.height, "Window height in pixels")->check(Within(120, 8192));
  cli.add_flag("--quiet", o.quiet, "Log warnings and errors only");
  cli.add_flag("--check-data", o.checkData,
               "Check every scene of the build list and every prefab, then exit (0: all good); a normal start "
               "checks each scene when it first loads");
  cli.add_flag("--check-layout", o.checkLayout,
               "At every moment of note (a start menu, a panel or card as it shows, play) lay the interface out at "
               "each screen size of data/layout_check.json and report overlaps, texts that do not fit, buttons "
               "another element takes and elements off screen; exit 1 on any finding");
  cli.add_option("--layout-known", o.layoutKnown,
                 "Findings of the layout check still to fix, one \"scene finding\" a line: counted, not failed on")
      ->check(CLI::ExistingFile);
  cli.add_option("--tour", o.tour, "Write a picture of every moment of note to DIR/scene-moment.png (windowed)");
  // CLI11 reports help and version by throwing types derived from ParseError. They must be caught
  // before it, or --help would print an error and end with 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForVersion&) {
    std::printf("%s\n", VersionLine().c_str());
    exitCode = 0;
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    exitCode = 0;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "swarmgate: %s (see --help)\n", e.what());
    exitCode = 2;
    return std::nullopt;
  }
  // A validator sees one option's value at a time, so a clash between two options is tested after
  // parsing.
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "swarmgate: --screenshot: a headless run draws nothing to take (drop --headless) (see --help)\n");
    exitCode = 2;
    return std::nullopt;
  }
  o.autoplay = ap->count() > 0;
  // Either option is enough. The values alone could not tell, since a given size may equal the
  // default one.
  o.sizeGiven = cli.count("--width") + cli.count("--height") > 0;
  if (o.autoplay && o.autoplayStyle.empty()) o.autoplayStyle = "good";
  exitCode = 0;
  return o;
}

// A variable that is set but empty counts as unset. With only HOME=/home/me the result is
// /home/me/.local/share/swarmgate; with neither variable it is the current folder. The folder is
// not created here.
std::string DefaultDataDir() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "swarmgate").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "swarmgate").string();
  return ".";
}

std::string DefaultContentDir(const char* argv0) {
  namespace fs = std::filesystem;
  // The variable wins over every other place and is returned as it stands, without a look for
  // scenes/index.json in it.
  if (const char* env = std::getenv("SG_DATA_DIR"); env && *env) return env;
  std::error_code ec;
  // Resolves symbolic links, so a program started through a link finds the data beside the real
  // file. The error code keeps a failed lookup from throwing.
  fs::path exe = fs::weakly_canonical(fs::path(argv0), ec).parent_path();
  // Next to the program, installed (bin/ and share/swarmgate/), or the source tree's data
  // folder for a build tree.
  for (fs::path p : {exe / "data", exe / ".." / "share" / "swarmgate", exe / ".." / "share" / "swarmgate" / "data",
                     exe / ".." / ".." / "data"})
    if (fs::exists(p / "scenes" / "index.json", ec)) return fs::weakly_canonical(p, ec).string();
#ifdef SWARMGATE_SOURCE_DATA_DIR
  // Reached when none of the places above holds scenes/index.json. This folder is not tested, so a
  // missing one shows up only when its files are read.
  return SWARMGATE_SOURCE_DATA_DIR;
#else
  return "data";
#endif
}

}  // namespace sg::app
