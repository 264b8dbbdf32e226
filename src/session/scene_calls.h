// Calls into managers of level kinds whose classes live elsewhere or come later: the session
// links them as objects and reaches them by the operation names they register, the way a
// button or an animation event does. A missing object or method is skipped, as the game
// treats every optional collaborator.
#pragma once

#include <string_view>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/type_registry.h"

namespace game {

// Calls the method on the first component of the object that registers it. False when the
// object is gone or nothing on it has the method.
bool CallOn(sg::GameObject* target, std::string_view method, const sg::MethodArg& arg = {});
inline bool CallOn(const sg::Ref<sg::GameObject>& target, std::string_view method, const sg::MethodArg& arg = {}) {
  return CallOn(target.get(), method, arg);
}
// The first component of the object whose registered type has this name.
sg::Component* ComponentNamed(sg::GameObject* target, std::string_view typeName);
// The first live component of the named type in the world (active objects only).
sg::Component* FindComponentNamed(const sg::World& world, std::string_view typeName);
// A registered field of a component as its state dump writes it (null when the component or
// the field is missing).
sg::Json ReadField(const sg::Component* c, std::string_view field);
// The object a registered link field points at (null when unset or missing).
sg::GameObject* ReadLink(const sg::Component* c, std::string_view field);
// Sets a registered plain field (a number, bool or string) as scene data would; false when
// the component, the field or the value's type does not fit.
bool WriteField(sg::Component* c, std::string_view field, const sg::Json& value);

}  // namespace game
