// Reflection for components and plain data: each type names its designer-set fields once
// (type, name, required or default, range) and the methods that scene data may call by name
// (buttons, animation events, delayed calls). The scene loader, the clone of a prefab and the
// state dump all work from this one description.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace sg {

class Component;
class GameObject;
class LoadContext;
class Validator;
struct CloneMap;

using Json = nlohmann::json;

// The argument that a call by name may carry (buttons and animation events pass one).
struct MethodArg {
  enum class Kind { None, Int, Float, String, Bool } kind = Kind::None;
  int i = 0;
  float f = 0;
  std::string s;
  bool b = false;

  static MethodArg Int(int v) { return {Kind::Int, v, static_cast<float>(v), {}, v != 0}; }
  static MethodArg Float(float v) { return {Kind::Float, static_cast<int>(v), v, {}, v != 0}; }
  static MethodArg String(std::string v) { return {Kind::String, 0, 0, std::move(v), false}; }
  static MethodArg Bool(bool v) { return {Kind::Bool, v ? 1 : 0, v ? 1.0f : 0.0f, {}, v}; }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool required = false;
  bool hasMin = false, hasMax = false;
  double min = 0, max = 0;
  std::function<void(void* obj, const Json& value, LoadContext& ctx)> load;
  std::function<Json(const void* obj)> dump;
  std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
  std::function<void(const void* obj, const FieldInfo& self, LoadContext& ctx)> checkRange;
};

struct MethodInfo {
  std::string name;
  MethodArg::Kind arg = MethodArg::Kind::None;
  std::function<void(void* obj, const MethodArg& arg)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::vector<std::function<void(void* obj, Validator& v)>> validators;
  // Components only: makes a fresh instance with its constructor defaults.
  std::function<std::unique_ptr<Component>()> create;
  // Converts a Component* of this type to the void* that field and method functions take.
  std::function<void*(Component*)> fromComponent;
  std::function<bool(const Component*)> isInstance;
  bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
  // Which contact calls the type answers (most answer none: their objects need no calls).
  bool hasTriggerEnter = true, hasTriggerStay = true, hasTriggerExit = true;
  // Components only: a small number of its own, under which component lookups remember
  // whether this type is one of the types asked for (-1: none, lookups then cast every time).
  int castIndex = -1;

  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
};

// Global table of component types by name, filled by SG_REGISTER_COMPONENT at start-up.
class Registry {
 public:
  static Registry& Get();
  bool Register(const TypeInfo* info);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> byName_;
};

// How a field of C++ type M is read from scene data, written to a dump and copied into a
// clone. Specialised in field_traits.h for every supported type.
template <typename M, typename Enable = void>
struct FieldTraits;

template <typename T>
const TypeInfo& TypeOf();

template <typename T>
class TypeBuilder;

// Chained options for one field.
class FieldOptions {
 public:
  explicit FieldOptions(FieldInfo& f) : f_(f) {}
  FieldOptions& Required() {
    f_.required = true;
    return *this;
  }
  FieldOptions& Min(double v) {
    f_.hasMin = true;
    f_.min = v;
    return *this;
  }
  FieldOptions& Max(double v) {
    f_.hasMax = true;
    f_.max = v;
    return *this;
  }
  FieldOptions& Range(double lo, double hi) { return Min(lo).Max(hi); }

 private:
  FieldInfo& f_;
};

// Names a field or method as the scene data writes it. Used inside a type's static Reflect.
template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <typename M>
  FieldOptions Field(std::string name, M T::*member);

  void Method(std::string name, void (T::*fn)()) {
    AddMethod(std::move(name), MethodArg::Kind::None, [fn](T& t, const MethodArg&) { (t.*fn)(); });
  }
  void Method(std::string name, void (T::*fn)(int)) {
    AddMethod(std::move(name), MethodArg::Kind::Int, [fn](T& t, const MethodArg& a) { (t.*fn)(a.i); });
  }
  void Method(std::string name, void (T::*fn)(float)) {
    AddMethod(std::move(name), MethodArg::Kind::Float, [fn](T& t, const MethodArg& a) { (t.*fn)(a.f); });
  }
  void Method(std::string name, void (T::*fn)(bool)) {
    AddMethod(std::move(name), MethodArg::Kind::Bool, [fn](T& t, const MethodArg& a) { (t.*fn)(a.b); });
  }
  void Method(std::string name, void (T::*fn)(std::string)) {
    AddMethod(std::move(name), MethodArg::Kind::String, [fn](T& t, const MethodArg& a) { (t.*fn)(a.s); });
  }
  void Method(std::string name, void (T::*fn)(const std::string&)) {
    AddMethod(std::move(name), MethodArg::Kind::String, [fn](T& t, const MethodArg& a) { (t.*fn)(a.s); });
  }

  // A check run after the scene is loaded, for rules between fields (an index into another array...).
  void Validate(std::function<void(T&, Validator&)> fn) {
    info_.validators.push_back([fn = std::move(fn)](void* obj, Validator& v) { fn(*static_cast<T*>(obj), v); });
  }

  // Takes over the fields and methods of a base class (which has its own Reflect).
  template <typename B>
  void Base();

 private:
  void AddMethod(std::string name, MethodArg::Kind kind, std::function<void(T&, const MethodArg&)> fn) {
    for (auto& m : info_.methods)
      if (m.name == name) {
        m.arg = kind;
        m.call = [fn](void* o, const MethodArg& a) { fn(*static_cast<T*>(o), a); };
        return;
      }
    info_.methods.push_back(
        {std::move(name), kind, [fn = std::move(fn)](void* o, const MethodArg& a) { fn(*static_cast<T*>(o), a); }});
  }

  TypeInfo& info_;
};

template <typename T>
concept Reflected = requires(TypeBuilder<T>& b) { T::Reflect(b); };

template <typename T>
template <typename M>
FieldOptions TypeBuilder<T>::Field(std::string name, M T::*member) {
  FieldInfo f;
  f.name = name;
  f.typeName = FieldTraits<M>::Name();
  f.load = [member](void* obj, const Json& v, LoadContext& ctx) {
    FieldTraits<M>::Load(static_cast<T*>(obj)->*member, v, ctx);
  };
  f.dump = [member](const void* obj) { return FieldTraits<M>::Dump(static_cast<const T*>(obj)->*member); };
  f.copy = [member](void* dst, const void* src, const CloneMap& map) {
    FieldTraits<M>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, map);
  };
  // Found by argument-dependent lookup in field_traits.h, which every Reflect body includes.
  f.checkRange = [member](const void* obj, const FieldInfo& self, LoadContext& ctx) {
    CheckRange(static_cast<const T*>(obj)->*member, self, ctx);
  };
  for (auto& existing : info_.fields)
    if (existing.name == name) {
      existing = std::move(f);
      return FieldOptions(existing);
    }
  info_.fields.push_back(std::move(f));
  return FieldOptions(info_.fields.back());
}

template <typename T>
template <typename B>
void TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  const TypeInfo& base = TypeOf<B>();
  // Field and method functions of the base take a B*; adjust from T*.
  for (const FieldInfo& bf : base.fields) {
    FieldInfo f = bf;
    f.load = [g = bf.load](void* obj, const Json& v, LoadContext& ctx) {
      g(static_cast<B*>(static_cast<T*>(obj)), v, ctx);
    };
    f.dump = [g = bf.dump](const void* obj) { return g(static_cast<const B*>(static_cast<const T*>(obj))); };
    f.copy = [g = bf.copy](void* d, const void* s, const CloneMap& m) {
      g(static_cast<B*>(static_cast<T*>(d)), static_cast<const B*>(static_cast<const T*>(s)), m);
    };
    f.checkRange = [g = bf.checkRange](const void* obj, const FieldInfo& self, LoadContext& ctx) {
      g(static_cast<const B*>(static_cast<const T*>(obj)), self, ctx);
    };
    info_.fields.push_back(std::move(f));
  }
  for (const MethodInfo& bm : base.methods) {
    MethodInfo m = bm;
    m.call = [g = bm.call](void* obj, const MethodArg& a) { g(static_cast<B*>(static_cast<T*>(obj)), a); };
    info_.methods.push_back(std::move(m));
  }
  for (const auto& bv : base.validators)
    info_.validators.push_back([g = bv](void* obj, Validator& v) { g(static_cast<B*>(static_cast<T*>(obj)), v); });
}

}  // namespace sg
