// What a field loader knows while it reads scene data: where it is (file, line, object,
// component, field), how to report a problem there, and how to ask for a link to another
// object that is resolved once the whole scene exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace sg {

class AssetStore;
class GameObject;
class World;

using Json = nlohmann::json;

// Line numbers of every value of a JSON text, by JSON pointer ("/objects/0/name"). Only
// messages ask for them, so the text is kept and scanned when the first line is asked for.
class JsonLines {
 public:
  JsonLines() = default;
  explicit JsonLines(std::string_view text);
  // The line of the value at pointer, or of its nearest ancestor that has one.
  int LineOf(std::string_view pointer) const;

 private:
  mutable std::string text_;
  mutable bool scanned_ = false;
  mutable std::unordered_map<std::string, int> lines_;
};

// Parses JSON; on a syntax error the message reads "file:line: problem".
struct ParsedJson {
  Json doc;
  JsonLines lines;
};
bool ParseJsonWithLines(std::string_view text, const std::string& file, ParsedJson& out, std::string& error);

class LoadContext {
 public:
  LoadContext(World& world, std::string file, const JsonLines* lines);

  World& world() const { return world_; }
  AssetStore& assets() const;
  const std::string& file() const { return file_; }

  // Reports a problem at the current place: "file:line: object/path Component.field: what".
  void Error(std::string_view what);
  // A message that already carries its place.
  void AddRawError(std::string message) { errors_.push_back(std::move(message)); }
  bool hasErrors() const { return !errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  std::string Location() const { return Describe(Here()); }

  // The current place as plain parts; Describe turns it into "file:line: object Component.field"
  // (the line lookup scans the file, so a link keeps the parts and is described only if it fails).
  struct Place {
    std::string pointer;
    std::string objectPath;
    std::string component;
    std::string field;
  };
  Place Here() const;
  std::string Describe(const Place& place) const;

  // Position in the JSON document and in the scene, kept as stacks by the loader and the
  // field loaders (arrays push their index, records their field names).
  void PushKey(std::string_view key, bool isField = true);
  void PushIndex(std::size_t i);
  void Pop();
  void SetObject(GameObject* go, std::string path);
  void SetComponent(std::string name) { component_ = std::move(name); }
  GameObject* object() const { return object_; }
  const std::string& jsonPointer() const { return pointer_; }

  // Links to objects: resolved when everything is created. assign gets the target object
  // and returns an empty string or what is wrong (for example a missing component).
  using Assign = std::function<std::string(GameObject* target)>;
  void RequestLink(std::string path, Assign assign);

  struct PendingLink {
    std::string path;
    GameObject* from;
    Place place;
    Assign assign;
  };
  std::vector<PendingLink>& pendingLinks() { return links_; }

 private:
  struct Segment {
    std::string text;
    bool isIndex;
    bool isField;
    std::size_t pointerLen;
  };

  World& world_;
  std::string file_;
  const JsonLines* lines_;
  std::vector<std::string> errors_;
  std::vector<Segment> stack_;
  std::string pointer_;
  GameObject* object_ = nullptr;
  std::string objectPath_;
  std::string component_;
  std::vector<PendingLink> links_;
};

// Scoped push of a JSON key / array index.
class LoadScope {
 public:
  LoadScope(LoadContext& ctx, std::string_view key, bool isField = true) : ctx_(ctx) { ctx.PushKey(key, isField); }
  LoadScope(LoadContext& ctx, std::size_t index) : ctx_(ctx) { ctx.PushIndex(index); }
  ~LoadScope() { ctx_.Pop(); }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  LoadContext& ctx_;
};

// Reports problems found by a type's checks after loading, at the object and field.
class Validator {
 public:
  Validator(std::string location, std::vector<std::string>& errors) : location_(std::move(location)), errors_(errors) {}
  // field: the field the rule is about (empty for the component as a whole).
  void Error(std::string_view field, std::string_view what);
  bool ok() const { return errors_.size() == start_; }

 private:
  std::string location_;  // "file:line: object/path Component"
  std::vector<std::string>& errors_;
  std::size_t start_ = errors_.size();
};

}  // namespace sg
