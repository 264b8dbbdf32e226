/*
 * Finds reflected types, fields and methods by name, giving null for an unknown one.
 */
#include "platform/type_registry.h"

#include <algorithm>

namespace sg {

// The result points into the vector, so adding fields later can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const MethodInfo& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

// Built on first call, so static initialisers can register in any order.
Registry& Registry::Get() {
  static Registry r;
  return r;
}

bool Registry::Register(const TypeInfo* info) {
  // Stores only the pointer, so info must stay alive; a repeated name replaces the earlier entry.
  byName_[info->name] = info;
  return true;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t);
  // Hash map order is unspecified; sorting makes the list repeatable.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace sg
