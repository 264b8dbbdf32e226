/*
 * Reads scene JSON into vectors, rotations, colours and whole records, and finds the copies of
 * cloned components. The vector, rotation and colour readers fill local floats and assign the
 * field only once everything has parsed, so bad input records an error and leaves the old value.
 * LoadFields sends each key through the callbacks of its FieldInfo, and LoadRecord wraps it with
 * the checks on shape and missing fields that plain records need.
 */
#include "platform/field_traits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene_loader.h"

namespace sg {

std::string detail::PathOf(const GameObject* go) { return go ? go->path() : std::string("null"); }

// out may hold a non-finite number after a false return, so callers must check the result before
// using it.
bool detail::ReadNumber(const Json& v, double& out, LoadContext& ctx, const char* what) {
  if (!v.is_number()) {
    ctx.Error(std::string("expected ") + what);
    return false;
  }
  out = v.get<double>();
  if (!std::isfinite(out)) {
    ctx.Error("number is not finite");
    return false;
  }
  return true;
}

// A component outside the cloned tree maps to itself, so links leading out of the tree keep their
// target. Inside it, the copy is found by its index, which relies on the clone holding its
// components in the same order; with no partner at that index the result is null.
Component* CloneMap::Map(Component* c) const {
  if (!c) return nullptr;
  GameObject* src = &c->gameObject();
  auto it = objects.find(src);
  if (it == objects.end()) return c;
  const auto& from = src->components();
  const auto& to = it->second->components();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
    if (from[i].get() == c) return to[i].get();
  return nullptr;
}

namespace {

// A component of a vector or colour; a number beyond a float would turn into infinity.
bool ReadFloat(const Json& j, float& out, LoadContext& ctx) {
  double d;
  if (!detail::ReadNumber(j, d, ctx, "a number")) return false;
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    ctx.Error("number out of range");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// out arrives holding the current values, and what the input omits stays: {"y": 2} on (1, 5, 3)
// gives (1, 2, 3). A failure can leave out half written, so callers pass a local array. A minCount
// of 0 means all n are needed.
bool ReadFloats(const Json& j, float* out, std::size_t n, const char* const* names, LoadContext& ctx,
                std::size_t minCount = 0) {
  if (minCount == 0) minCount = n;
  if (j.is_array()) {
    if (j.size() < minCount || j.size() > n) {
      ctx.Error("expected an array of " + std::to_string(minCount) +
                (minCount == n ? "" : " to " + std::to_string(n)) + " numbers");
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
      LoadScope s(ctx, i);
      if (!ReadFloat(j[i], out[i], ctx)) return false;
    }
    return true;
  }
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto k = std::find_if(names, names + n, [&](const char* nm) { return it.key() == nm; });
      if (k == names + n) {
        LoadScope s(ctx, it.key());
        ctx.Error("unknown key \"" + it.key() + "\"");
        return false;
      }
      LoadScope s(ctx, it.key());
      if (!ReadFloat(it.value(), out[k - names], ctx)) return false;
    }
    return true;
  }
  ctx.Error("expected an array of numbers");
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FieldTraits<Vector2>::Load(Vector2& v, const Json& j, LoadContext& ctx) {
  static const char* const names[] = {"x", "y"};
  float f[2] = {v.x, v.y};
  if (ReadFloats(j, f, 2, names, ctx)) v = {f[0], f[1]};
}

void FieldTraits<Vector3>::Load(Vector3& v, const Json& j, LoadContext& ctx) {
  static const char* const names[] = {"x", "y", "z"};
  float f[3] = {v.x, v.y, v.z};
  if (ReadFloats(j, f, 3, names, ctx)) v = {f[0], f[1], f[2]};
}

void FieldTraits<Quaternion>::Load(Quaternion& q, const Json& j, LoadContext& ctx) {
  static const char* const names[] = {"x", "y", "z"};
  // Splitting the current rotation into angles lets an object such as {"y": 90} replace one angle
  // and keep the others.
  Vector3 e = q.eulerAngles();
  float f[3] = {e.x, e.y, e.z};
  if (ReadFloats(j, f, 3, names, ctx)) q = Quaternion::Euler(f[0], f[1], f[2]);
}

void FieldTraits<Color>::Load(Color& c, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Takes the digits after '#' in pairs, with i / 2 as the channel. "#ff8000" gives 255/255,
      // 128/255 and 0/255, and alpha keeps its initial 1; nine characters add a fourth pair for
      // alpha.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) ok = false;
        else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        c = {ch[0], ch[1], ch[2], ch[3]};
        return;
      }
    }
    ctx.Error("expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    return;
  }
  static const char* const names[] = {"r", "g", "b", "a"};
  // Alpha starts at 1 rather than at c.a, so a colour given without alpha becomes opaque, while r,
  // g or b left out of an object keep their current values.
  float f[4] = {c.r, c.g, c.b, 1.0f};
  if (ReadFloats(j, f, 4, names, ctx, 3)) {
    for (float x : f)
      if (x < 0.0f || x > 1.0f) return ctx.Error("colour channels run from 0 to 1");
    c = {f[0], f[1], f[2], f[3]};
  }
}

// Errors do not stop the loop, so one load reports the problems of every key. Fields absent from j
// keep the value they had.
void LoadFields(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx, std::vector<std::string>* seen) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    // A component's own keys, read by the loader.
    if (seen && (key == "type" || key == "enabled")) continue;
    LoadScope s(ctx, key);
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      ctx.Error("unknown field");
      continue;
    }
    if (f->required && it.value().is_null()) {
      ctx.Error("required field is null");
      continue;
    }
    // The range is checked only if loading added no error; otherwise the field may still hold its
    // old value and would be judged for it.
    std::size_t before = ctx.errors().size();
    f->load(obj, it.value(), ctx);
    if (ctx.errors().size() == before && f->checkRange) f->checkRange(obj, *f, ctx);
    // Listed even when its value failed to load, so the caller can tell a bad field from an absent
    // one.
    if (seen) seen->push_back(key);
  }
}

void LoadRecord(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected an object with the fields of " + type.name);
  LoadFields(obj, type, j, ctx, nullptr);
  // Looks for absent keys only; a required key that is present but null was already reported by
  // LoadFields.
  for (const FieldInfo& f : type.fields)
    if (f.required && !j.contains(f.name)) {
      LoadScope s(ctx, f.name);
      ctx.Error("required field is missing");
    }
}

Json DumpRecord(const void* obj, const TypeInfo& type) {
  Json out = Json::object();
  for (const FieldInfo& f : type.fields) out[f.name] = f.dump(obj);
  return out;
}

void CopyRecord(void* dst, const void* src, const TypeInfo& type, const CloneMap& m) {
  for (const FieldInfo& f : type.fields) f.copy(dst, src, m);
}

}  // namespace sg
