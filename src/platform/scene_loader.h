// Builds objects from scene data (JSON) and dumps live objects back to JSON.
//
//   {"name": "Level", "settings": {"render": {...}}, "assets": {"materials": {...}},
//    "prefabs": {"Row": {object}}, "objects": [object, ...]}
//   object: {"name", "tag", "layer", "active", "id", "position", "rotation", "scale",
//            "components": [{"type": "Name", "enabled": true, field: value, ...}],
//            "children": [object, ...]}
//   prefab instance: {"prefab": "Row", any object key, "set": {"Child/Path": {"active": false,
//            "Type.field": value, "position": [...], "children": [object, ...]}}}; components
//            of a type the prefab has override its fields, others are added; children are
//            appended (under the root, or under the child a "set" path names).
//   links: "/Root/Child" (in a prefab "/" is the prefab's root), "Child/Sub" or "../Sibling"
//          relative to the object holding the field, "." itself, "#id", "prefab:Name".
//
// Every problem is reported as "file:line: object/path Component.field: what is wrong", and a
// file with any problem builds nothing.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/load_context.h"
#include "platform/result.h"

namespace sg {

class Component;
class GameObject;
class Transform;
class World;

struct BuiltObjects {
  std::vector<std::unique_ptr<GameObject>> roots;
};

class SceneLoader {
 public:
  SceneLoader(World& world, std::string file, const JsonLines& lines);

  // Builds the objects of a whole scene document (not yet live, not yet in the world).
  Result<BuiltObjects> BuildScene(const Json& doc);
  // Builds one object tree (a prefab template); "/" links resolve against its root.
  Result<std::unique_ptr<GameObject>> BuildTemplate(const Json& object);

 private:
  std::unique_ptr<GameObject> BuildObject(const Json& j, Transform* parent);
  void ApplyObjectKeys(GameObject& go, const Json& j, bool isInstance);
  void ApplyComponent(GameObject& go, const Json& j, bool allowOverride);
  void ApplyOverrides(GameObject& root, const Json& set);
  void LoadField(void* obj, const struct FieldInfo& f, const Json& v);
  void ResolveLinks(const std::vector<GameObject*>& scopeRoots, bool templateScope);
  void RunValidators(const std::vector<GameObject*>& roots);
  GameObject* ResolvePath(const std::string& path, GameObject* from, const std::vector<GameObject*>& roots,
                          bool templateScope, std::string& err);

  World& world_;
  LoadContext ctx_;
  const JsonLines* lines_;
  std::unordered_map<std::string, GameObject*> ids_;
  std::unordered_map<const Component*, std::string> componentPointers_;
  int depth_ = 0;
};

// Reads a plain record (or component) field by field from an object of scene data.
void LoadFields(void* obj, const class TypeInfo& type, const Json& j, LoadContext& ctx,
                std::vector<std::string>* seen = nullptr);

// The live state of every object (or of one subtree) as JSON, for tests and tools.
Json DumpObject(const GameObject& go);
Json DumpWorld(const World& world);

}  // namespace sg
