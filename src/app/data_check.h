// The designers' full check of the game data: every scene of the build list built as the game
// would build it, and every prefab file, so that a scene that lacks what it needs is reported
// with file, object and field before anyone plays it. The player's start-up checks only the
// scenes it opens, each when it is first loaded; the tests and `swarmgate --check-data` run
// this one.
#pragma once

#include <string>

#include "platform/result.h"

namespace sg::app {

struct DataCheckReport {
  int scenes = 0;
  int prefabs = 0;
};

// content: the game data folder; index: its build list. Stops at the first file with problems.
Result<DataCheckReport> CheckGameData(const std::string& content, const std::string& index);

}  // namespace sg::app
