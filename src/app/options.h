// The command line of swarmgate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sg::app {

struct Options {
  bool headless = false;
  std::string dataDir;      // saved progress (prefs.db); empty: the per-user data folder
  std::string contentDir;   // scenes, prefabs and tables; empty: the shipped data folder
  std::uint64_t seed = 1;
  std::string scene;        // name or build index; empty: the boot scene
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<int> levels;
  std::string input;        // scripted touches and keys (JSON)
  bool autoplay = false;
  std::string autoplayStyle = "good";  // good | poor
  std::string ads = "ready";           // ready | none | decline
  double adSeconds = 2.0;
  std::string events;       // analytics events as JSON lines
  std::string dumpState;    // live component fields at exit (JSON)
  std::string screenshot;   // PNG after the run (windowed)
  bool stats = false;
  bool allKinds = false;    // the bot also plays the kinds of the Modes panel
  int width = 540, height = 960;
  bool sizeGiven = false;   // --width or --height was given
  bool quiet = false;
  bool checkData = false;   // check every scene and prefab, then exit
  bool checkLayout = false; // check the interface's layout at every moment of note
  std::string layoutKnown;  // findings of the layout check still to fix
  std::string tour;         // folder for a picture of every moment of note (windowed)
};

// "swarmgate 1.0.0": the name and the version the build was given.
std::string VersionLine();

// Parses argv. On --help or --version returns nullopt with exitCode 0 and the help or version printed; on a bad option
// nullopt with exitCode 2 and a one-line message printed.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// Where saved progress lives when --data-dir is not given: $XDG_DATA_HOME/swarmgate, else
// ~/.local/share/swarmgate.
std::string DefaultDataDir();
// Where the shipped data lives when --content is not given.
std::string DefaultContentDir(const char* argv0);

}  // namespace sg::app
