// Forward declarations of the rocket run's components and records.
#pragma once

namespace game {

struct SlotDesign;
struct RowDesign;
struct CourseDesign;
class SwarmController;
class CourseBuilder;
class CourseRow;
class RingGate;
class ObstacleRing;
class BigObstacle;
class EnemyMissile;
class NeutralBombGroup;
class CourseExtras;
class PartsController;

}  // namespace game
