// Forward declarations of the rocket run's components and records.
#pragma once

namespace game {

struct ringvalues;
struct ringsaction;
struct levelmanager;
class newrocketContrlr;
class ringmanager;
class ringsParent;
class rings;
class obs;
class bigObs;
class rocketObs;
class neutralbombs;
class ExtrasManager;
class PartsController;

}  // namespace game
