// Counters of the run that the program and its tests read: how many levels have ended, and
// how many of those the game has moved on from (the next scene loaded).
#pragma once

namespace sg {
class World;
}

namespace game {

struct RunStats {
  int levelsWon = 0;
  int levelsFailed = 0;
  // Levels left for another one before they ended (the Modes panel); they end as failed
  // missions but are not counted as played.
  int levelsAbandoned = 0;
  int levelsEnded() const { return levelsWon + levelsFailed; }
  // Ended levels that were followed by a scene load.
  int levelsMovedOn = 0;
  int sceneLoads = 0;
};

// The run's counters, created on first use and kept by the world.
RunStats& Stats(sg::World& world);
// Hooks the counters to scene loads; the program calls this once.
void TrackSceneLoads(sg::World& world);

}  // namespace game
