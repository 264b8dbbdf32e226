// Forward declarations of the run finale's components.
#pragma once

namespace game {

class EndSequence;
class TargetBuilding;
class FinaleMissile;
class BlastEntry;
class BlastPool;

}  // namespace game
