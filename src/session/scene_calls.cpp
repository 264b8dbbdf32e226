/*
 * Reaches components, methods and fields by their registered names at run time, so a caller needs
 * no class definition. The lookups go through the type of a live component and answer false or
 * null when a step fails. ReadLink builds on ReadField, and the world search builds on the
 * per-object one.
 */
#include "session/scene_calls.h"

#include "platform/load_context.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace game {

bool CallOn(sg::GameObject* target, std::string_view method, const sg::MethodArg& arg) {
  if (!target || !target->alive()) return false;
  // The first component that registers the method takes the call, and its result is returned even
  // if a later one has the method too.
  for (auto& c : target->components())
    if (c->alive() && c->type().FindMethod(method)) return c->CallMethod(method, arg);
  return false;
}

sg::Component* ComponentNamed(sg::GameObject* target, std::string_view typeName) {
  if (!target || !target->alive()) return nullptr;
  for (auto& c : target->components())
    if (c->alive() && c->type().name == typeName) return c.get();
  return nullptr;
}

namespace {
sg::Component* FindIn(sg::GameObject& go, std::string_view typeName) {
  // An inactive object hides its whole subtree from the search.
  if (!go.activeInHierarchy()) return nullptr;
  if (sg::Component* c = ComponentNamed(&go, typeName)) return c;
  for (int i = 0; i < go.transform().childCount(); ++i)
    if (sg::Component* c = FindIn(go.transform().GetChild(i)->gameObject(), typeName)) return c;
  return nullptr;
}
}  // namespace

sg::Component* FindComponentNamed(const sg::World& world, std::string_view typeName) {
  for (auto& r : world.roots())
    if (sg::Component* c = FindIn(*r, typeName)) return c;
  return nullptr;
}

sg::Json ReadField(const sg::Component* c, std::string_view field) {
  if (!c || !c->alive()) return nullptr;
  const sg::FieldInfo* f = c->type().FindField(field);
  if (!f) return nullptr;
  return f->dump(c->type().fromComponent(const_cast<sg::Component*>(c)));
}

sg::GameObject* ReadLink(const sg::Component* c, std::string_view field) {
  sg::Json path = ReadField(c, field);
  if (!path.is_string()) return nullptr;
  return c->world().Find(path.get<std::string>());
}

bool WriteField(sg::Component* c, std::string_view field, const sg::Json& value) {
  if (!c || !c->alive()) return false;
  const sg::FieldInfo* f = c->type().FindField(field);
  if (!f) return false;
  sg::LoadContext ctx(c->world(), "", nullptr);
  f->load(c->type().fromComponent(c), value, ctx);
  // Links left pending count as failure, because this temporary context ends here and nothing
  // would resolve them.
  if (ctx.hasErrors() || !ctx.pendingLinks().empty()) {
    sg::log::Warn("{}: cannot set {}.{}", c->gameObject().path(), c->type().name, field);
    return false;
  }
  return true;
}

}  // namespace game
