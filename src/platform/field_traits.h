// How each kind of designer-set field is read from scene data, dumped and cloned.
// Supported: bool, int, float, double, string, Vector2/3, Quaternion (Euler degrees), Color,
// enums (number or name), std::vector of any of these, links (Ref<GameObject>,
// Ref<Transform>, Ref<SomeComponent>: a path, "#id" or "prefab:Name"), plain records with
// their own Reflect, and shared assets (std::shared_ptr<Material>, ...: a name).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/load_context.h"
#include "platform/type_registry.h"
#include "platform/vecmath.h"

namespace sg {

// Maps objects of a cloned tree to their copies.
struct CloneMap {
  // Keyed by the original, with its copy as the value; the map owns neither.
  std::unordered_map<const GameObject*, GameObject*> objects;
  // An object outside the cloned tree has no entry and maps to itself. That is how a link from a
  // clone to something outside its tree keeps pointing at the same outside object.
  GameObject* Map(GameObject* g) const {
    auto it = objects.find(g);
    return it == objects.end() ? g : it->second;
  }
  Component* Map(Component* c) const;
};

// Names for enum values, so scene data can say "multiply" instead of 2:
//   SG_ENUM_NAMES(Blend, {"alpha", Blend::Alpha}, {"add", Blend::Add}, {"multiply", Blend::Multiply})
template <typename E>
struct EnumNames {
  // An enum left at this default is read and dumped only as a number. The names must be declared
  // before FieldTraits is first used for that enum, or the specialization comes too late.
  static constexpr bool defined = false;
};

// Use it at global scope, since it specializes a template of sg by its qualified name. It is
// variadic because the braced pairs contain commas. Where two names share a value, both load, but
// a dump writes the one listed first.
#define SG_ENUM_NAMES(E, ...)                                        \
  template <>                                                        \
  struct sg::EnumNames<E> {                                          \
    static constexpr bool defined = true;                            \
    static const std::vector<std::pair<const char*, E>>& list() {    \
      static const std::vector<std::pair<const char*, E>> l{__VA_ARGS__}; \
      return l;                                                      \
    }                                                                \
  };

namespace detail {
std::string PathOf(const GameObject* go);
bool ReadNumber(const Json& v, double& out, LoadContext& ctx, const char* what);
// Lets a template pick its array branch at compile time, as CheckRange does below.
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static std::string Name() { return "bool"; }
  static void Load(bool& v, const Json& j, LoadContext& ctx) {
    // Of the numbers only the integers 0 and 1 pass; 2 or 1.0 is an error. On an error the field
    // keeps the value it had.
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<std::int64_t>() == 0 || j.get<std::int64_t>() == 1)) v = j.get<std::int64_t>() == 1;
    else ctx.Error("expected true or false");
  }
  static Json Dump(const bool& v) { return v; }
  static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};

// Integers and floats alike are read into a double first and checked there, and the field is
// written only once every check has passed.
template <typename N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
struct FieldTraits<N> {
  static std::string Name() { return std::is_integral_v<N> ? "int" : "float"; }
  static void Load(N& v, const Json& j, LoadContext& ctx) {
    double d;
    if (!detail::ReadNumber(j, d, ctx, std::is_integral_v<N> ? "an integer" : "a number")) return;
    if constexpr (std::is_integral_v<N>) {
      // A whole number written with a decimal point is fine for an integer field: 3.0 loads as 3,
      // while 3.5 is refused.
      if (d != std::floor(d)) return ctx.Error("expected an integer, got a fraction");
      // The check has to come before the cast, because converting a double that does not fit the
      // integer type is undefined. For a 32-bit int, 2147483647 passes and 2147483648 is an error.
      if (d < static_cast<double>(std::numeric_limits<N>::min()) || d > static_cast<double>(std::numeric_limits<N>::max()))
        return ctx.Error("integer out of range");
    } else {
      // Matters for float fields: 1e39 is a fine double but beyond the largest float, so it is
      // refused here.
      if (std::fabs(d) > static_cast<double>(std::numeric_limits<N>::max())) return ctx.Error("number out of range");
    }
    v = static_cast<N>(d);
  }
  static Json Dump(const N& v) {
    if constexpr (std::is_floating_point_v<N>) {
      // JSON has no notation for NaN or infinity, so such a value is dumped as null.
      if (!std::isfinite(v)) return nullptr;
    }
    return v;
  }
  static void Copy(N& d, const N& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static std::string Name() { return "string"; }
  static void Load(std::string& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) v = j.get<std::string>();
    else ctx.Error("expected a string");
  }
  static Json Dump(const std::string& v) { return v; }
  static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<Vector2> {
  static std::string Name() { return "Vector2"; }
  static void Load(Vector2& v, const Json& j, LoadContext& ctx);
  static Json Dump(const Vector2& v) { return Json::array({v.x, v.y}); }
  static void Copy(Vector2& d, const Vector2& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Vector3> {
  static std::string Name() { return "Vector3"; }
  static void Load(Vector3& v, const Json& j, LoadContext& ctx);
  static Json Dump(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
  static void Copy(Vector3& d, const Vector3& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Quaternion> {
  static std::string Name() { return "Rotation"; }
  static void Load(Quaternion& v, const Json& j, LoadContext& ctx);
  // Written as Euler angles, the form in which scene data gives rotations, rather than as the four
  // components.
  static Json Dump(const Quaternion& q) {
    Vector3 e = q.eulerAngles();
    return Json::array({e.x, e.y, e.z});
  }
  static void Copy(Quaternion& d, const Quaternion& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Color> {
  static std::string Name() { return "Color"; }
  static void Load(Color& v, const Json& j, LoadContext& ctx);
  static Json Dump(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static void Copy(Color& d, const Color& s, const CloneMap&) { d = s; }
};

template <typename E>
  requires std::is_enum_v<E>
struct FieldTraits<E> {
  static std::string Name() { return "enum"; }
  // With names declared, a string must be one of them and a number must be the value of one.
  // Without names only an integer is accepted and no list is checked. A failed load leaves the
  // field as it was.
  static void Load(E& v, const Json& j, LoadContext& ctx) {
    if constexpr (EnumNames<E>::defined) {
      if (j.is_string()) {
        for (auto& [n, e] : EnumNames<E>::list())
          if (j.get<std::string>() == n) {
            v = e;
            return;
          }
        std::string names;
        for (auto& [n, e] : EnumNames<E>::list()) names += (names.empty() ? "" : ", ") + std::string(n);
        // Ends the load for a string that matched nothing, so it never reaches the integer check
        // and its less helpful message.
        return ctx.Error("unknown value \"" + j.get<std::string>() + "\" (one of: " + names + ")");
      }
    }
    if (!j.is_number_integer()) return ctx.Error("expected an enum value");
    auto raw = j.get<std::int64_t>();
    if (raw < std::numeric_limits<std::int32_t>::min() || raw > std::numeric_limits<std::int32_t>::max())
      return ctx.Error("enum value out of range");
    if constexpr (EnumNames<E>::defined) {
      // A number must be one of the listed values too: the game switches over them.
      std::string names;
      // One pass does both jobs: it looks for the value and gathers the text for the error. With
      // "multiply" standing for 2, an unlisted 7 gives "value 7 is not one of: ..., multiply (2)".
      for (auto& [n, e] : EnumNames<E>::list()) {
        if (static_cast<std::int64_t>(e) == raw) {
          v = e;
          return;
        }
        names += (names.empty() ? "" : ", ") + std::string(n) + " (" + std::to_string(static_cast<std::int64_t>(e)) + ")";
      }
      return ctx.Error("value " + std::to_string(raw) + " is not one of: " + names);
    }
    v = static_cast<E>(raw);
  }
  static Json Dump(const E& v) {
    if constexpr (EnumNames<E>::defined) {
      // The name is preferred; a value missing from the list falls through and is written as its
      // number.
      for (auto& [n, e] : EnumNames<E>::list())
        if (e == v) return n;
    }
    return static_cast<std::int64_t>(v);
  }
  static void Copy(E& d, const E& s, const CloneMap&) { d = s; }
};

template <typename M>
struct FieldTraits<std::vector<M>> {
  static std::string Name() { return "array of " + FieldTraits<M>::Name(); }
  // The old contents are replaced, not merged: three elements loaded from an array of two become
  // two. An element that fails to load reports its error and the rest are still read. Data that is
  // not an array leaves the old contents alone.
  static void Load(std::vector<M>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected an array");
    // Without this, resize would keep the old elements, and a field a record does not mention
    // would show a value from the previous contents instead of its default.
    v.clear();
    // Links record the element's address, so size the array before reading into it.
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      LoadScope s(ctx, i);
      FieldTraits<M>::Load(v[i], j[i], ctx);
    }
  }
  static Json Dump(const std::vector<M>& v) {
    Json a = Json::array();
    for (const M& e : v) a.push_back(FieldTraits<M>::Dump(e));
    return a;
  }
  // Goes element by element rather than assigning the whole vector, so that links inside the
  // elements, also those nested in records, are mapped to the cloned tree.
  static void Copy(std::vector<M>& d, const std::vector<M>& s, const CloneMap& m) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<M>::Copy(d[i], s[i], m);
  }
};

// Links ---------------------------------------------------------------------------------------
template <typename T>
struct FieldTraits<Ref<T>> {
  static std::string Name() {
    if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
    else if constexpr (std::is_same_v<T, Transform>) return "Transform";
    else return TypeOf<T>().name.empty() ? "Component" : TypeOf<T>().name;
  }
  // The link is emptied first, so null, a wrong type or a failed lookup leaves it empty rather
  // than at its old target. The callback keeps the address of v, so the field must not move or be
  // destroyed before the link is resolved.
  static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error("expected a path to an object, or null");
    Ref<T>* target = &v;
    // The callback returns an error text, or an empty string once the link is set. For a Transform
    // or component link it dereferences go, which therefore must not be null.
    ctx.RequestLink(j.get<std::string>(), [target](GameObject* go) -> std::string {
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = Ref<GameObject>(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        *target = Ref<Transform>(&go->transform());
      } else {
        T* c = go->GetComponent<T>();
        if (!c) return "object " + detail::PathOf(go) + " has no " + Name() + " component";
        *target = Ref<T>(c);
      }
      return {};
    });
  }
  // Transform and component links are written as the path of their object, which does not say
  // which component was meant. With two components of the same type on that object, loading the
  // path gives the first, as GetComponent does.
  static Json Dump(const Ref<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return detail::PathOf(v.get());
    else return detail::PathOf(&v->gameObject());
  }
  // Links within the cloned tree move to the copies and links out of it stay. If a door is cloned
  // with its handle, the new door links to the new handle, but still to the same player outside.
  static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) {
    if (!s) {
      d = s;
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      d = Ref<GameObject>(m.Map(s.get()));
    } else if constexpr (std::is_same_v<T, Transform>) {
      // The map knows objects, not transforms, so the way goes through the owning object and back
      // to its transform.
      d = Ref<Transform>(&m.Map(&s->gameObject())->transform());
    } else {
      // Mapping works on the base type, so the result has to be cast back to T; a null result
      // gives an empty link.
      Component* c = m.Map(static_cast<Component*>(s.get()));
      d = Ref<T>(c ? ComponentCast<T>(c) : nullptr);
    }
  }
};

// Plain records with their own Reflect (level data rows, gate designs, ...) -------------------
void LoadRecord(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx);
// These three work on untyped memory: type must describe exactly the object the pointers lead to,
// since nothing here can check it. The FieldTraits below pairs them up from T itself.
Json DumpRecord(const void* obj, const TypeInfo& type);
void CopyRecord(void* dst, const void* src, const TypeInfo& type, const CloneMap& m);

// Component types are kept out although they have Reflect too: a component belongs to its object,
// so a field refers to it through Ref and never holds it by value.
template <typename T>
  requires(Reflected<T> && !std::is_base_of_v<Component, T>)
struct FieldTraits<T> {
  static std::string Name() { return TypeOf<T>().name.empty() ? "record" : TypeOf<T>().name; }
  static void Load(T& v, const Json& j, LoadContext& ctx) { LoadRecord(&v, TypeOf<T>(), j, ctx); }
  static Json Dump(const T& v) { return DumpRecord(&v, TypeOf<T>()); }
  static void Copy(T& d, const T& s, const CloneMap& m) { CopyRecord(&d, &s, TypeOf<T>(), m); }
};

// Shared assets by name --------------------------------------------------------------------------
template <typename A>
struct FieldTraits<std::shared_ptr<A>> {
  static std::string Name() { return AssetKind<A>::name; }
  // Unlike a link, an asset is looked up at once. The pointer is emptied first, so an unknown name
  // leaves it null and passes on the error from the lookup.
  static void Load(std::shared_ptr<A>& v, const Json& j, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error(std::string("expected the name of a ") + AssetKind<A>::name);
    std::string err;
    v = ctx.assets().template Find<A>(j.get<std::string>(), err);
    if (!v) ctx.Error(err);
  }
  static Json Dump(const std::shared_ptr<A>& v) {
    if (!v) return nullptr;
    return v->name;
  }
  // Copies the pointer, not the asset: a clone and its original share one material, and a change
  // made to it shows on both.
  static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, const CloneMap&) { d = s; }
};

// Range checks for numeric fields and arrays of them.
template <typename M>
void CheckRange(const M& v, const FieldInfo& f, LoadContext& ctx) {
  // Both limits are inclusive, and a value outside them is reported but left in place, not
  // clamped. Types that are neither numbers nor arrays, such as strings and bools, pass without a
  // check.
  if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
    double d = static_cast<double>(v);
    if (f.hasMin && d < f.min) ctx.Error("value " + Json(v).dump() + " is below the minimum " + Json(f.min).dump());
    else if (f.hasMax && d > f.max) ctx.Error("value " + Json(v).dump() + " is above the maximum " + Json(f.max).dump());
  } else if constexpr (detail::IsVector<M>::value) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      LoadScope s(ctx, i);
      // The same limits hold for each element, also through arrays of arrays. With a minimum of 1,
      // the list [3, 0] gives one error, for index 1.
      CheckRange(v[i], f, ctx);
    }
  }
}

}  // namespace sg
