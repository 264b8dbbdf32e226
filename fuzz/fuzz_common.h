// What every fuzz target shares: the shipped data folder (prefabs and asset tables that fuzzed
// scenes may name) and a world that loads but never plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/render_data.h"
#include "platform/world.h"

namespace sg::fuzz {

inline std::string ContentDir() {
  const char* env = std::getenv("SG_DATA_DIR");
  return env && *env ? env : SWARMGATE_FUZZ_DATA_DIR;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One world for the whole run, as the program checks every scene with one scratch world;
// scene-scoped prefabs and assets are dropped after each input.
inline World& ScratchWorld() {
  static World* world = [] {
    auto* w = new World(WorldOptions{1, ContentDir()});
    InstallRenderData(*w);
    return w;
  }();
  return *world;
}

}  // namespace sg::fuzz
