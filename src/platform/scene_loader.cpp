/*
 * Turns the JSON of a scene or prefab into trees of game objects that are not yet live, and writes
 * live objects back out as JSON. Building goes in passes: objects and components are created and
 * their fields loaded, then links between objects are resolved, then the components' validators
 * run. Problems gather in ctx_ with their place in the file, so one load can report many of them,
 * and a build with any problem returns an error and no objects. The context's current object,
 * component and key must follow the walk, because messages are worded from them.
 */
#include "platform/scene_loader.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/assets.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sg {
namespace {

// A root counts as level 1, so 64 nested levels load and the 65th is refused. This bounds the
// recursion of BuildObject.
constexpr int kMaxObjectDepth = 64;
constexpr std::size_t kMaxReportedErrors = 20;

// A key missing from this list is reported as unknown. "comment" is accepted but not read, so
// notes can stay in the data.
const char* const kObjectKeys[] = {"name",     "tag",       "layer",    "active", "id",      "position",
                                   "rotation", "scale",     "components", "children", "prefab", "set",
                                   "comment"};

bool IsObjectKey(const std::string& k) {
  return std::any_of(std::begin(kObjectKeys), std::end(kObjectKeys), [&](const char* s) { return k == s; });
}

void MarkAssetTree(GameObject& g, void (*mark)(GameObject&)) {
  mark(g);
  for (int i = 0; i < g.transform().childCount(); ++i) MarkAssetTree(g.transform().GetChild(i)->gameObject(), mark);
}

// With 23 errors this gives the first 20, one per line, then "... and 3 more problems".
std::string JoinErrors(const std::vector<std::string>& errors) {
  std::string out;
  for (std::size_t i = 0; i < errors.size() && i < kMaxReportedErrors; ++i) out += (i ? "\n" : "") + errors[i];
  if (errors.size() > kMaxReportedErrors)
    out += fmt::format("\n... and {} more problems", errors.size() - kMaxReportedErrors);
  return out;
}

}  // namespace

// lines is kept by pointer, here and in ctx_, so it must outlive the loader.
SceneLoader::SceneLoader(World& world, std::string file, const JsonLines& lines)
    : world_(world), ctx_(world, std::move(file), &lines), lines_(&lines) {}

// Unknown keys and bad objects are noted and the build goes on, while a failed "assets" section or
// a missing "objects" array ends it at once.
Result<BuiltObjects> SceneLoader::BuildScene(const Json& doc) {
  BuiltObjects out;
  if (!doc.is_object()) return MakeError(ctx_.file() + ":1: a scene is a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    if (k != "name" && k != "settings" && k != "assets" && k != "prefabs" && k != "objects" && k != "comment") {
      LoadScope s(ctx_, k, false);
      ctx_.Error("unknown key in a scene");
    }
  }
  // Assets and prefabs go into the store before any object is built, because BuildObject looks
  // prefabs up there by name.
  if (doc.contains("assets")) {
    auto r = world_.assets().AddSceneDefinitions(doc["assets"], ctx_.file());
    if (!r) return MakeError(r.error());
  }
  if (doc.contains("prefabs")) {
    LoadScope s(ctx_, "prefabs", false);
    if (!doc["prefabs"].is_object()) ctx_.Error("\"prefabs\" must be an object of prefab definitions");
    else
      for (auto it = doc["prefabs"].begin(); it != doc["prefabs"].end(); ++it)
        world_.assets().AddScenePrefab(it.key(), it.value(), ctx_.file());
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    ctx_.Error("a scene needs an \"objects\" array");
    return MakeError(JoinErrors(ctx_.errors()));
  }
  {
    LoadScope s(ctx_, "objects", false);
    const Json& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) {
      LoadScope si(ctx_, i);
      // A null result has already left its error in ctx_, so the object is skipped here and the
      // build still fails at the end.
      if (auto go = BuildObject(objs[i], nullptr)) out.roots.push_back(std::move(go));
    }
  }
  std::vector<GameObject*> roots;
  for (auto& r : out.roots) {
    // Loading writes activeSelf_ directly, so the flags that depend on it are refreshed once the
    // whole tree stands.
    World::RefreshActiveFlags(*r, true);
    roots.push_back(r.get());
  }
  // Clears the last object built, so that it is not named in messages about links.
  ctx_.SetObject(nullptr, "");
  ResolveLinks(roots, false);
  // Validators may look at linked objects, so they run only once every link has been resolved;
  // otherwise one bad link could bring follow-up messages.
  if (!ctx_.hasErrors()) RunValidators(roots);
  if (ctx_.hasErrors()) return MakeError(JoinErrors(ctx_.errors()));
  return out;
}

// Runs the same passes as BuildScene for a single root, with links resolved inside that root's own
// tree.
Result<std::unique_ptr<GameObject>> SceneLoader::BuildTemplate(const Json& object) {
  std::unique_ptr<GameObject> root = BuildObject(object, nullptr);
  if (root) {
    World::RefreshActiveFlags(*root, true);
    ctx_.SetObject(nullptr, "");
    ResolveLinks({root.get()}, true);
    if (!ctx_.hasErrors()) RunValidators({root.get()});
  }
  if (ctx_.hasErrors() || !root) {
    // Covers a null root that left no message, so the caller still gets some text.
    if (!ctx_.hasErrors()) return MakeError(ctx_.file() + ":1: prefab could not be built");
    return MakeError(JoinErrors(ctx_.errors()));
  }
  // The tree is marked as an asset only after it has passed every check.
  MarkAssetTree(*root, [](GameObject& g) { g.isAsset_ = true; });
  return root;
}

// Returns null after recording an error. Each return past the depth check must lower depth_ again,
// or later siblings would count as nested deeper than they are.
std::unique_ptr<GameObject> SceneLoader::BuildObject(const Json& j, Transform* parent) {
  if (!j.is_object()) {
    ctx_.Error("an object must be a JSON object");
    return nullptr;
  }
  if (++depth_ > kMaxObjectDepth) {
    ctx_.Error(fmt::format("objects nested deeper than {} levels", kMaxObjectDepth));
    --depth_;
    return nullptr;
  }
  std::unique_ptr<GameObject> go;
  bool isInstance = j.contains("prefab");
  if (isInstance) {
    LoadScope s(ctx_, "prefab", false);
    if (!j["prefab"].is_string()) {
      ctx_.Error("\"prefab\" must be the name of a prefab");
      --depth_;
      return nullptr;
    }
    std::string err;
    GameObject* tmpl = world_.assets().FindPrefab(j["prefab"].get<std::string>(), err);
    if (!tmpl) {
      // A prefab's own problems already carry their file and line.
      if (err.find(".json:") != std::string::npos) ctx_.Error("in prefab \"" + j["prefab"].get<std::string>() + "\":\n" + err);
      else ctx_.Error(err);
      --depth_;
      return nullptr;
    }
    // The instance is a copy, so the keys applied below change this object and leave the shared
    // template as it was.
    go = world_.CloneDetached(*tmpl);
  } else {
    // Only plain objects must have a name; a prefab instance without one keeps the name of its
    // template.
    LoadScope s(ctx_, "name", false);
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
      ctx_.Error("an object needs a \"name\"");
      --depth_;
      return nullptr;
    }
    go = std::make_unique<GameObject>(world_, j["name"].get<std::string>());
  }
  // The parent is set before the keys are applied, so that go.path() in messages includes the
  // ancestors. The caller adds the object to the parent's children only after this returns.
  go->transform_.parent_ = parent;
  ApplyObjectKeys(*go, j, isInstance);
  --depth_;
  return go;
}

// Keys are applied in the fixed order below, whatever their order in the file. "set" comes last,
// so its paths can also reach children that this instance adds through "children". A key that is
// absent leaves the default, or the prefab's value on an instance.
void SceneLoader::ApplyObjectKeys(GameObject& go, const Json& j, bool isInstance) {
  if (j.contains("name")) {
    LoadScope s(ctx_, "name", false);
    if (j["name"].is_string() && !j["name"].get<std::string>().empty()) go.SetName(j["name"].get<std::string>());
    else ctx_.Error("\"name\" must be a non-empty string");
  }
  // Comes after the rename, so messages show the new name in the path.
  ctx_.SetObject(&go, go.path());
  // This pass only checks the key names; the values are read further down.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    LoadScope s(ctx_, k, false);
    if (!IsObjectKey(k)) {
      ctx_.Error("unknown key \"" + k + "\" on an object");
      continue;
    }
    if (k == "set" && !isInstance) ctx_.Error("\"set\" is only for prefab instances");
  }
  Transform& t = go.transform_;
  auto scoped = [&](const char* key, auto fn) {
    if (!j.contains(key)) return;
    LoadScope s(ctx_, key, false);
    fn(j[key]);
  };
  // Keys that hold a value are named in messages as a component's field is.
  auto valueKey = [&](const char* key, auto fn) {
    if (!j.contains(key)) return;
    LoadScope s(ctx_, key, true);
    fn(j[key]);
  };
  scoped("tag", [&](const Json& v) {
    if (v.is_string()) go.SetTag(v.get<std::string>());
    else ctx_.Error("\"tag\" must be a string");
  });
  valueKey("layer", [&](const Json& v) { FieldTraits<int>::Load(go.layer, v, ctx_); });
  valueKey("active", [&](const Json& v) { FieldTraits<bool>::Load(go.activeSelf_, v, ctx_); });
  scoped("id", [&](const Json& v) {
    if (!v.is_string()) return ctx_.Error("\"id\" must be a string");
    // emplace keeps the first object under an id, and the second use is reported.
    auto [it, fresh] = ids_.emplace(v.get<std::string>(), &go);
    if (!fresh) ctx_.Error("id \"" + v.get<std::string>() + "\" is used twice");
  });
  valueKey("position", [&](const Json& v) { FieldTraits<Vector3>::Load(t.localPosition_, v, ctx_); });
  valueKey("rotation", [&](const Json& v) { FieldTraits<Quaternion>::Load(t.localRotation_, v, ctx_); });
  valueKey("scale", [&](const Json& v) {
    // A single number scales evenly: 2 becomes (2, 2, 2).
    if (v.is_number()) {
      float f = 1;
      FieldTraits<float>::Load(f, v, ctx_);
      t.localScale_ = {f, f, f};
    } else {
      FieldTraits<Vector3>::Load(t.localScale_, v, ctx_);
    }
  });
  // The local values were written straight into the fields, so the transform has to be marked for
  // recomputing by hand.
  t.dirty_ = true;
  scoped("components", [&](const Json& v) {
    if (!v.is_array()) return ctx_.Error("\"components\" must be an array");
    for (std::size_t i = 0; i < v.size(); ++i) {
      LoadScope s(ctx_, i);
      ApplyComponent(go, v[i], isInstance);
    }
  });
  scoped("children", [&](const Json& v) {
    if (!v.is_array()) return ctx_.Error("\"children\" must be an array");
    for (std::size_t i = 0; i < v.size(); ++i) {
      LoadScope s(ctx_, i);
      if (auto child = BuildObject(v[i], &t)) t.children_.push_back(std::move(child));
      // Building the child moved the context to the child, so it is set back before the next one
      // is read.
      ctx_.SetObject(&go, go.path());
    }
  });
  if (isInstance && j.contains("set")) {
    LoadScope s(ctx_, "set", false);
    ApplyOverrides(go, j["set"]);
  }
  ctx_.SetObject(&go, go.path());
}

// On a prefab instance, an entry changes the first component of that type if there is one: a
// prefab's Rigidbody of mass 1 with the entry {"type": "Rigidbody", "mass": 5} ends up with mass
// 5. On a plain object each entry adds a component, so a type may appear more than once.
void SceneLoader::ApplyComponent(GameObject& go, const Json& j, bool allowOverride) {
  ctx_.SetObject(&go, go.path());
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ctx_.Error("a component needs a \"type\"");
    return;
  }
  const std::string typeName = j["type"].get<std::string>();
  const TypeInfo* info = Registry::Get().Find(typeName);
  // A registered type without a create function cannot be made from data, so it is reported like
  // an unknown one.
  if (!info || !info->create) {
    LoadScope s(ctx_, "type", false);
    ctx_.Error("unknown component type \"" + typeName + "\"");
    return;
  }
  Component* target = nullptr;
  bool fresh = false;
  if (allowOverride)
    for (auto& c : go.components_)
      if (&c->type() == info) {
        target = c.get();
        break;
      }
  if (!target) {
    std::unique_ptr<Component> c = info->create();
    // The owner and type are set before the fields load, because type() is what later lookups,
    // validation and dumps go by.
    c->owner_ = &go;
    c->type_ = info;
    target = c.get();
    go.components_.push_back(std::move(c));
    fresh = true;
  }
  ctx_.SetComponent(typeName);
  // Remembers where the component stands in the file, so that RunValidators can give a line long
  // after this scope has closed.
  if (!info->validators.empty()) componentPointers_[target] = ctx_.jsonPointer();
  if (j.contains("enabled")) {
    LoadScope s(ctx_, "enabled", false);
    FieldTraits<bool>::Load(target->enabled_, j["enabled"], ctx_);
  }
  std::vector<std::string> seen;
  void* obj = info->fromComponent(target);
  LoadFields(obj, *info, j, ctx_, &seen);
  // Required fields are checked only on a new component. An entry that changes a prefab's
  // component names just the fields that differ.
  if (fresh)
    for (const FieldInfo& f : info->fields)
      if (f.required && std::find(seen.begin(), seen.end(), f.name) == seen.end()) {
        LoadScope s(ctx_, f.name);
        ctx_.Error("required field is missing");
      }
  ctx_.SetComponent("");
}

// Each key is a path below the instance root, with "" or "." for the root itself, such as
// "Turret/Barrel": {"active": false, "Light.intensity": 2}. A bad entry is reported and the rest
// are still applied.
void SceneLoader::ApplyOverrides(GameObject& root, const Json& set) {
  if (!set.is_object()) return ctx_.Error("\"set\" must map child paths to values");
  for (auto it = set.begin(); it != set.end(); ++it) {
    LoadScope s(ctx_, it.key(), false);
    const std::string& p = it.key();
    Transform* t = (p.empty() || p == ".") ? &root.transform_ : root.transform_.Find(p);
    if (!t) {
      ctx_.Error("no child \"" + p + "\" in this prefab");
      continue;
    }
    GameObject& target = t->gameObject();
    ctx_.SetObject(&target, target.path());
    if (!it.value().is_object()) {
      ctx_.Error("expected an object of values");
      continue;
    }
    for (auto kv = it.value().begin(); kv != it.value().end(); ++kv) {
      const std::string& key = kv.key();
      const Json& v = kv.value();
      LoadScope sk(ctx_, key, false);
      // A "name" or "tag" that is not a string fails its test here and falls through to the last
      // branch, which reports it for having no dot.
      if (key == "active") FieldTraits<bool>::Load(target.activeSelf_, v, ctx_);
      else if (key == "name" && v.is_string()) target.SetName(v.get<std::string>());
      else if (key == "tag" && v.is_string()) target.SetTag(v.get<std::string>());
      else if (key == "position") FieldTraits<Vector3>::Load(target.transform_.localPosition_, v, ctx_);
      else if (key == "rotation") FieldTraits<Quaternion>::Load(target.transform_.localRotation_, v, ctx_);
      else if (key == "scale") FieldTraits<Vector3>::Load(target.transform_.localScale_, v, ctx_);
      else if (key == "children") {
        // Appended under the child, as "children" on the instance appends under its root.
        if (!v.is_array()) {
          ctx_.Error("\"children\" must be an array");
          continue;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
          LoadScope sc(ctx_, i);
          if (auto child = BuildObject(v[i], &target.transform_)) target.transform_.children_.push_back(std::move(child));
          ctx_.SetObject(&target, target.path());
        }
      } else {
        // Splits at the first dot: "Light.intensity" gives the type "Light" and the field
        // "intensity".
        auto dot = key.find('.');
        if (dot == std::string::npos) {
          ctx_.Error("expected active, name, tag, position, rotation, scale, children or Component.field");
          continue;
        }
        std::string typeName = key.substr(0, dot), field = key.substr(dot + 1);
        const TypeInfo* info = Registry::Get().Find(typeName);
        // Overrides only reach components the object already has; new ones are added through
        // "components" on the instance.
        Component* c = info ? target.GetComponent(*info) : nullptr;
        if (!c) {
          ctx_.Error("the object has no " + typeName + " component");
          continue;
        }
        const FieldInfo* f = info->FindField(field);
        ctx_.SetComponent(typeName);
        if (!f) {
          ctx_.Error("unknown field \"" + field + "\"");
        } else {
          // The range check runs only if this load added no error. Comparing counts matters, since
          // ctx_ may already hold errors from elsewhere in the file.
          std::size_t before = ctx_.errors().size();
          // Must be matched by the Pop below, or every later message would carry this field's key.
          ctx_.PushKey(field, true);
          f->load(info->fromComponent(c), v, ctx_);
          if (ctx_.errors().size() == before && f->checkRange) f->checkRange(info->fromComponent(c), *f, ctx_);
          ctx_.Pop();
        }
        ctx_.SetComponent("");
      }
    }
    // Done for every target, since any of its keys may have written the local transform directly.
    target.transform_.dirty_ = true;
  }
  ctx_.SetObject(&root, root.path());
}

// Understands four forms: "prefab:Name" for a template, "#id" for an object given that id in this
// file, "/..." from the top, and anything else relative to the object that holds the link. Returns
// null with the reason in err.
GameObject* SceneLoader::ResolvePath(const std::string& path, GameObject* from, const std::vector<GameObject*>& roots,
                                     bool templateScope, std::string& err) {
  // rfind with position 0 tests whether the path starts with "prefab:", and 7 is the length of
  // that prefix.
  if (path.rfind("prefab:", 0) == 0) {
    GameObject* p = world_.assets().FindPrefab(path.substr(7), err);
    return p;
  }
  if (!path.empty() && path[0] == '#') {
    auto it = ids_.find(path.substr(1));
    if (it == ids_.end()) err = "no object with id \"" + path.substr(1) + "\"";
    return it == ids_.end() ? nullptr : it->second;
  }
  GameObject* found = nullptr;
  if (!path.empty() && path[0] == '/') {
    std::string rest = path.substr(1);
    // Inside a prefab, "/" is the root itself and "/Barrel" its child, so the root's own name is
    // not part of the path.
    if (templateScope) {
      GameObject* root = roots.empty() ? nullptr : roots[0];
      if (root) {
        Transform* t = rest.empty() ? &root->transform_ : root->transform_.Find(rest);
        found = t ? &t->gameObject() : nullptr;
      }
    } else {
      // In a scene the first part names a root: "/Level/Door/Handle" looks for "Door/Handle" under
      // the root "Level".
      auto slash = rest.find('/');
      std::string first = rest.substr(0, slash);
      std::string tail = slash == std::string::npos ? "" : rest.substr(slash + 1);
      // Roots may share a name, so the search goes on until one of them also has the rest of the
      // path.
      for (GameObject* r : roots)
        if (r->name() == first) {
          Transform* t = tail.empty() ? &r->transform_ : r->transform_.Find(tail);
          if (t) {
            found = &t->gameObject();
            break;
          }
        }
    }
  } else if (from) {
    Transform* t = (path.empty() || path == ".") ? &from->transform_ : from->transform_.Find(path);
    found = t ? &t->gameObject() : nullptr;
  }
  if (!found) err = "no object at \"" + path + "\"";
  return found;
}

// Runs after all objects are built, so a link may point to an object that comes later in the file.
// assign stores the target and returns what is wrong with it, or an empty string.
void SceneLoader::ResolveLinks(const std::vector<GameObject*>& roots, bool templateScope) {
  for (auto& link : ctx_.pendingLinks()) {
    std::string err;
    GameObject* target = ResolvePath(link.path, link.from, roots, templateScope, err);
    if (!target) {
      // The place was saved with the link, because the context has moved on since; the raw form
      // adds the message with that place already in it.
      ctx_.AddRawError(ctx_.Describe(link.place) + ": " + err);
      continue;
    }
    std::string problem = link.assign(target);
    if (!problem.empty()) {
      ctx_.AddRawError(ctx_.Describe(link.place) + ": " + problem);
    }
  }
  ctx_.pendingLinks().clear();
}

// Visits each object before its children, including parts that came from a prefab.
void SceneLoader::RunValidators(const std::vector<GameObject*>& roots) {
  struct Walk {
    SceneLoader& self;
    void Visit(GameObject& g) {
      for (auto& c : g.components_) {
        const TypeInfo& t = c->type();
        if (t.validators.empty()) continue;
        // Most checks find nothing: the place (a line lookup and the object's path) is put in
        // front of the messages only when there are some.
        std::vector<std::string> errs;
        Validator v("", errs);
        for (auto& fn : t.validators) fn(t.fromComponent(c.get()), v);
        if (errs.empty()) continue;
        // A component cloned from a prefab and not mentioned in this file has no recorded pointer,
        // so the empty pointer is looked up instead.
        auto ptr = self.componentPointers_.find(c.get());
        std::string loc = self.ctx_.file() + ":" +
                          std::to_string(self.lines_->LineOf(ptr != self.componentPointers_.end() ? ptr->second : "")) +
                          ": " + g.path() + " " + t.name;
        for (auto& e : errs) self.ctx_.AddRawError(loc + e);
      }
      for (auto& ch : g.transform_.children_) Visit(*ch);
    }
  };
  Walk w{*this};
  for (GameObject* r : roots) w.Visit(*r);
  ctx_.SetComponent("");
}

// Writes the object and, by recursion, everything below it. The default tag and empty component or
// child lists are left out to keep the dump short; of the transform, only the local position is
// written.
Json DumpObject(const GameObject& go) {
  Json o;
  o["name"] = go.name();
  o["path"] = go.path();
  o["active"] = go.activeSelf();
  if (go.tag() != "Untagged") o["tag"] = go.tag();
  Vector3 p = go.transform().localPosition();
  o["position"] = Json::array({p.x, p.y, p.z});
  Json comps = Json::array();
  for (auto& c : go.components()) {
    Json cj = DumpRecord(c->type().fromComponent(c.get()), c->type());
    // Set after DumpRecord, so these two keys win over any field of the same name.
    cj["type"] = c->type().name;
    cj["enabled"] = c->enabled();
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) o["components"] = std::move(comps);
  Json children = Json::array();
  for (int i = 0; i < go.transform().childCount(); ++i) children.push_back(DumpObject(go.transform().GetChild(i)->gameObject()));
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// Unlike the lists in DumpObject, "objects" is written even when it is empty, so a reader can
// count on finding it.
Json DumpWorld(const World& world) {
  Json out = Json::object();
  out["scene"] = world.scenes().activeName();
  out["frame"] = world.time().frameCount;
  out["time"] = world.time().time;
  Json objs = Json::array();
  for (auto& r : world.roots()) objs.push_back(DumpObject(*r));
  out["objects"] = std::move(objs);
  return out;
}

}  // namespace sg
