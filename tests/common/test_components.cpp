/*
 * Gives loader and lifecycle tests something observable: the fields and methods registered in
 * Reflect can be reached by name, and a Probe's hooks append to one log shared by all probes.
 * Update only counts.
 */
#include "common/test_components.h"

#include "platform/field_traits.h"

namespace sg::test {

// The log lives for the whole process and nothing here empties it, so a test comparing its
// contents should clear it first.
std::vector<std::string>& Probe::Log() {
  static std::vector<std::string> log;
  return log;
}

void Probe::Reflect(TypeBuilder<Probe>& r) {
  r.Field("label", &Probe::label);
  r.Field("count", &Probe::count).Min(0);
  r.Field("speed", &Probe::speed);
  r.Method("Ping", &Probe::Ping);
  r.Method("Add", &Probe::Add);
}

void Probe::Note(const char* hook) { Log().push_back(label + ":" + hook); }
void Probe::Awake() { Note("Awake"); }
void Probe::OnEnable() { Note("OnEnable"); }
void Probe::Start() { Note("Start"); }
void Probe::Update() { ++updates; }
void Probe::OnDisable() { Note("OnDisable"); }
void Probe::OnDestroy() { Note("OnDestroy"); }
void Probe::Ping() { Note("Ping"); }

void Linker::Reflect(TypeBuilder<Linker>& r) {
  r.Field("target", &Linker::target).Required();
  r.Field("node", &Linker::node);
  r.Field("probe", &Linker::probe);
  r.Field("many", &Linker::many);
}

SG_REGISTER_COMPONENT(Probe)
SG_REGISTER_COMPONENT(Linker)

}  // namespace sg::test
