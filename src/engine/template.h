// SPDX-License-Identifier: MIT
// Object templates: JSON object trees with their components and properties,
// instantiated under a parent.
//
// A template is parsed once into an ObjectTemplate (kept apart from the objects
// it makes) and checked against a ComponentRegistry: every component type and
// every property must be registered, every value must have the right shape and
// every object path a property refers to must exist in the template. Anything
// else is an error naming the file and the object path; nothing is ignored.
// The file format is described in docs/view-templates.md.
//
// The registry maps a type name to a factory and per-property descriptors. A
// descriptor reads a value from JSON onto a freshly built component and, where
// it has a getter, writes the live value back out: that is how a live object is
// cloned (Instantiate(const GameObject&)): it is captured into an in-memory
// template and instantiated like a file. References inside the captured tree
// are remapped to the copy; references to objects outside it are kept.
//
// Instantiation, in order: every component of every object is constructed and
// given its properties (a failure here leaves the scene untouched), then the
// objects are created under an inactive root, each object's components are
// attached as one batch, and finally the root is activated, so every Awake runs
// with the whole tree in place. The root's name gets "(Clone)" appended.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/result.h"

namespace engine {

using TemplateJson = nlohmann::ordered_json;

// Raised by property readers; caught by the loader and turned into an Error.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TemplateNode;
class ObjectTemplate;

// Handed to property setters while a template is instantiated.
class BuildContext {
public:
    // The first component of type C on the object at `path` (relative to the
    // template root, "." for the root). The component is constructed but not yet
    // attached or awake. Throws TemplateError when there is none.
    template <class C>
    C* component(std::string_view path) {
        return componentFor<C>(TemplateJson(std::string(path)));
    }
    template <class C>
    C* componentFor(const TemplateJson& ref) {
        for (Component* c : componentsFor(ref))
            if (auto* t = dynamic_cast<C*>(c)) return t;
        throw TemplateError("no component of the requested type at " + describe(ref));
    }
    // The object at `path`; only inside a deferred step (objects do not exist before).
    GameObject* object(std::string_view path);
    // Runs `step` once the objects exist (used for references to objects).
    void defer(std::function<void(BuildContext&)> step);

    // What a reference value (a path, or a slot written by a capture) points at:
    // the components of that object (the referenced one first), or the object.
    // Throws TemplateError when it points at nothing that exists.
    std::vector<Component*> componentsFor(const TemplateJson& ref);
    GameObject* objectFor(const TemplateJson& ref);
    // A shared asset written by a capture ({"$asset": n}); null when there is none.
    std::shared_ptr<void> asset(const TemplateJson& ref) const;

    struct Impl;
    explicit BuildContext(Impl& impl) : m_impl(impl) {}

private:
    static std::string describe(const TemplateJson& ref);
    Impl& m_impl;
};

// Handed to property getters while a live object is captured.
class CaptureContext {
public:
    // How a reference to `target` is written: its path when it lies in the captured
    // tree, else an external slot. A null target writes null.
    TemplateJson reference(const GameObject* target);
    TemplateJson reference(const Component* target);
    // A shared asset (a texture): the copy shares it.
    TemplateJson asset(std::shared_ptr<void> value);

    struct Impl;
    explicit CaptureContext(Impl& impl) : m_impl(impl) {}

private:
    Impl& m_impl;
};

// ---- value codecs ----
//
// TemplateValue<V> tells how a property of type V is checked, read and written:
//   static std::string check(const TemplateJson&, std::vector<std::string>& paths);
//       empty when the shape is right; object paths it refers to go to `paths`
//   static V read(const TemplateJson&, BuildContext&);
//   static TemplateJson write(const V&, CaptureContext&);
//   static constexpr bool deferred;   // true: needs the objects (object references)
// Specialise it for new value types; enums only need TemplateEnum<E>.
template <class V, class Enable = void>
struct TemplateValue;

// Names of an enumeration's members as templates write them:
//   template <> struct TemplateEnum<Mode> {
//       static constexpr std::pair<Mode, const char*> values[] = {{Mode::A, "A"}, ...};
//   };
template <class E>
struct TemplateEnum;

namespace detail {
std::string describeJson(const TemplateJson& j);
std::string checkReference(const TemplateJson& j, std::vector<std::string>& paths);
// True when `j` is a number that converts to V without leaving V's range.
template <class V>
bool numberFits(const TemplateJson& j) {
    if constexpr (std::is_integral_v<V>) {
        if (j.is_number_unsigned())
            return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<V>::max());
        if (!j.is_number_integer()) return false;
        auto v = j.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<V>)
            return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<V>::max();
        else
            return v >= static_cast<std::int64_t>(std::numeric_limits<V>::min()) &&
                   v <= static_cast<std::int64_t>(std::numeric_limits<V>::max());
    } else {
        if (!j.is_number()) return false;
        double d = j.get<double>();
        return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<V>::max());
    }
}

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(TemplateEnum<E>::values)>> : std::true_type {};
}  // namespace detail

template <>
struct TemplateValue<bool> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&) {
        return j.is_boolean() ? std::string() : "expected true or false, got " + detail::describeJson(j);
    }
    static bool read(const TemplateJson& j, BuildContext&) { return j.get<bool>(); }
    static TemplateJson write(bool v, CaptureContext&) { return v; }
};

template <class V>
struct TemplateValue<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&) {
        if constexpr (std::is_integral_v<V>) {
            if (!j.is_number_integer() && !j.is_number_unsigned())
                return "expected an integer, got " + detail::describeJson(j);
        } else {
            if (!j.is_number()) return "expected a number, got " + detail::describeJson(j);
        }
        return detail::numberFits<V>(j) ? std::string() : "number out of range: " + detail::describeJson(j);
    }
    static V read(const TemplateJson& j, BuildContext&) { return j.get<V>(); }
    static TemplateJson write(V v, CaptureContext&) { return v; }
};

template <>
struct TemplateValue<std::string> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&) {
        return j.is_string() ? std::string() : "expected a text, got " + detail::describeJson(j);
    }
    static std::string read(const TemplateJson& j, BuildContext&) { return j.get<std::string>(); }
    static TemplateJson write(const std::string& v, CaptureContext&) { return v; }
};

// [x, y]
template <>
struct TemplateValue<Vec2> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&);
    static Vec2 read(const TemplateJson& j, BuildContext&);
    static TemplateJson write(Vec2 v, CaptureContext&) { return TemplateJson::array({v.x, v.y}); }
};

// [x, y] or [x, y, z]
template <>
struct TemplateValue<Vec3> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&);
    static Vec3 read(const TemplateJson& j, BuildContext&);
    static TemplateJson write(Vec3 v, CaptureContext&) { return TemplateJson::array({v.x, v.y, v.z}); }
};

// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components in 0..1.
template <>
struct TemplateValue<Color> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&);
    static Color read(const TemplateJson& j, BuildContext&);
    static TemplateJson write(Color v, CaptureContext&) { return TemplateJson::array({v.r, v.g, v.b, v.a}); }
};

// [x, y, width, height]
template <>
struct TemplateValue<Rect> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&);
    static Rect read(const TemplateJson& j, BuildContext&);
    static TemplateJson write(Rect v, CaptureContext&) { return TemplateJson::array({v.x, v.y, v.width, v.height}); }
};

template <class E>
struct TemplateValue<E, std::enable_if_t<std::is_enum_v<E> && detail::HasEnumNames<E>::value>> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>&) {
        if (j.is_string())
            for (auto& [value, name] : TemplateEnum<E>::values)
                if (j.get<std::string>() == name) return {};
        std::string names;
        for (auto& [value, name] : TemplateEnum<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
        return "expected one of " + names + ", got " + detail::describeJson(j);
    }
    static E read(const TemplateJson& j, BuildContext&) {
        for (auto& [value, name] : TemplateEnum<E>::values)
            if (j.get<std::string>() == name) return value;
        return TemplateEnum<E>::values[0].first;
    }
    static TemplateJson write(E v, CaptureContext&) {
        for (auto& [value, name] : TemplateEnum<E>::values)
            if (value == v) return name;
        return TemplateEnum<E>::values[0].second;
    }
};

template <class V>
struct TemplateValue<std::vector<V>> {
    static constexpr bool deferred = TemplateValue<V>::deferred;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        if (!j.is_array()) return "expected a list, got " + detail::describeJson(j);
        for (std::size_t i = 0; i < j.size(); ++i)
            if (auto e = TemplateValue<V>::check(j[i], paths); !e.empty())
                return "item " + std::to_string(i) + ": " + e;
        return {};
    }
    static std::vector<V> read(const TemplateJson& j, BuildContext& ctx) {
        std::vector<V> out;
        out.reserve(j.size());
        for (auto& e : j) out.push_back(TemplateValue<V>::read(e, ctx));
        return out;
    }
    static TemplateJson write(const std::vector<V>& v, CaptureContext& ctx) {
        TemplateJson out = TemplateJson::array();
        for (auto& e : v) out.push_back(TemplateValue<V>::write(e, ctx));
        return out;
    }
};

// A component reference: the path of the object that carries it ("." the root),
// or null. Read as the first component of the type on that object.
template <class C>
struct TemplateValue<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        return detail::checkReference(j, paths);
    }
    static C* read(const TemplateJson& j, BuildContext& ctx) {
        if (j.is_null()) return nullptr;
        return ctx.componentFor<C>(j);
    }
    static TemplateJson write(C* v, CaptureContext& ctx) { return ctx.reference(static_cast<const Component*>(v)); }
};

template <class C>
struct TemplateValue<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        return detail::checkReference(j, paths);
    }
    static Ref<C> read(const TemplateJson& j, BuildContext& ctx) { return Ref<C>(TemplateValue<C*>::read(j, ctx)); }
    static TemplateJson write(const Ref<C>& v, CaptureContext& ctx) {
        return ctx.reference(static_cast<const Component*>(v.get()));
    }
};

template <>
struct TemplateValue<GameObject*> {
    static constexpr bool deferred = true;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        return detail::checkReference(j, paths);
    }
    static GameObject* read(const TemplateJson& j, BuildContext& ctx) {
        return j.is_null() ? nullptr : ctx.objectFor(j);
    }
    static TemplateJson write(GameObject* v, CaptureContext& ctx) { return ctx.reference(v); }
};

template <>
struct TemplateValue<Ref<GameObject>> {
    static constexpr bool deferred = true;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        return detail::checkReference(j, paths);
    }
    static Ref<GameObject> read(const TemplateJson& j, BuildContext& ctx) {
        return Ref<GameObject>(TemplateValue<GameObject*>::read(j, ctx));
    }
    static TemplateJson write(const Ref<GameObject>& v, CaptureContext& ctx) { return ctx.reference(v.get()); }
};

template <>
struct TemplateValue<Transform*> {
    static constexpr bool deferred = true;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths) {
        return detail::checkReference(j, paths);
    }
    static Transform* read(const TemplateJson& j, BuildContext& ctx) {
        GameObject* g = TemplateValue<GameObject*>::read(j, ctx);
        return g ? &g->transform() : nullptr;
    }
    static TemplateJson write(Transform* v, CaptureContext& ctx) {
        return ctx.reference(v ? &v->gameObject() : nullptr);
    }
};

// ---- properties and the registry ----

struct PropertySpec {
    std::string name;
    // Empty when the value has the right shape; object paths it refers to are appended.
    std::function<std::string(const TemplateJson&, std::vector<std::string>& paths)> check;
    // Sets the value on a component of the declaring type (or a subclass).
    std::function<void(Component&, const TemplateJson&, BuildContext&)> apply;
    // Reads the live value back; empty for write-only properties (not cloned).
    std::function<TemplateJson(const Component&, CaptureContext&)> capture;
};

namespace detail {
template <class T>
T& asType(Component& c, const std::string& prop) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) throw TemplateError("property '" + prop + "' does not apply to this component");
    return *t;
}

template <class T, class V, class Set>
std::function<void(Component&, const TemplateJson&, BuildContext&)> makeApply(std::string name, Set set) {
    return [name, set](Component& c, const TemplateJson& j, BuildContext& ctx) {
        T& target = asType<T>(c, name);
        if constexpr (TemplateValue<V>::deferred) {
            Ref<Component> keep(&c);
            ctx.defer([&target, keep, j, set](BuildContext& later) {
                if (keep) set(target, TemplateValue<V>::read(j, later));
            });
        } else {
            set(target, TemplateValue<V>::read(j, ctx));
        }
    };
}
}  // namespace detail

// A data member: read and written directly.
template <class T, class V>
PropertySpec field(std::string name, V T::*member) {
    PropertySpec p;
    p.name = name;
    p.check = [](const TemplateJson& j, std::vector<std::string>& paths) { return TemplateValue<V>::check(j, paths); };
    p.apply = detail::makeApply<T, V>(name, [member](T& t, V v) { t.*member = std::move(v); });
    p.capture = [member](const Component& c, CaptureContext& ctx) {
        return TemplateValue<V>::write(dynamic_cast<const T&>(c).*member, ctx);
    };
    return p;
}

// A getter and a setter (both members of T or of a base of it).
template <class T, class R, class A, class TG, class TS>
PropertySpec accessor(std::string name, R (TG::*getter)() const, void (TS::*setter)(A)) {
    static_assert(std::is_base_of_v<TG, T> && std::is_base_of_v<TS, T>);
    using V = std::remove_cvref_t<A>;
    PropertySpec p;
    p.name = name;
    p.check = [](const TemplateJson& j, std::vector<std::string>& paths) { return TemplateValue<V>::check(j, paths); };
    p.apply = detail::makeApply<T, V>(name, [setter](T& t, V v) { (t.*setter)(std::move(v)); });
    p.capture = [getter](const Component& c, CaptureContext& ctx) {
        return TemplateValue<V>::write(V((dynamic_cast<const T&>(c).*getter)()), ctx);
    };
    return p;
}

// Free-form: a getter and a setter as callables taking the component type.
template <class T, class V>
PropertySpec property(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
    PropertySpec p;
    p.name = name;
    p.check = [](const TemplateJson& j, std::vector<std::string>& paths) { return TemplateValue<V>::check(j, paths); };
    p.apply = detail::makeApply<T, V>(name, [set](T& t, V v) { set(t, std::move(v)); });
    if (get)
        p.capture = [get](const Component& c, CaptureContext& ctx) {
            return TemplateValue<V>::write(get(dynamic_cast<const T&>(c)), ctx);
        };
    return p;
}

class ComponentRegistry;

class ComponentType {
public:
    const std::string& name() const { return m_name; }
    bool isAbstract() const { return !m_factory; }
    // Inherits the properties of a registered base type (looked up by name when used).
    ComponentType& extends(std::string base);
    // A component type added with default values when a template object lacks it.
    ComponentType& needs(std::string other);
    // Runs on each component of this type once the whole tree is attached and
    // before it is activated (parents before children).
    ComponentType& afterBuild(std::function<void(Component&)> hook);
    const std::function<void(Component&)>& afterBuildHook() const { return m_afterBuild; }
    // Own or inherited; null when unknown.
    const PropertySpec* property(std::string_view name) const;
    // Base properties first, then own ones.
    std::vector<const PropertySpec*> allProperties() const;
    const std::vector<std::string>& required() const { return m_requires; }
    std::unique_ptr<Component> create() const { return m_factory ? m_factory() : nullptr; }
    std::type_index typeIndex() const { return m_type; }

private:
    friend class ComponentRegistry;
    ComponentType(ComponentRegistry& registry, std::string name, std::type_index type)
        : m_registry(registry), m_name(std::move(name)), m_type(type) {}
    void addProperty(PropertySpec p);
    void addProperty(std::vector<PropertySpec> ps) {
        for (auto& p : ps) addProperty(std::move(p));
    }

    ComponentRegistry& m_registry;
    std::string m_name;
    std::type_index m_type;
    std::function<std::unique_ptr<Component>()> m_factory;
    std::string m_base;
    std::vector<std::string> m_requires;
    std::vector<PropertySpec> m_properties;
    std::function<void(Component&)> m_afterBuild;
};

// Type name -> factory and properties. The engine's own registry is global();
// each layer registers its component types into it at start-up.
class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    static ComponentRegistry& global();

    // Registers (or replaces) a constructible type. `props` are PropertySpecs or
    // vectors of them.
    template <class T, class... Props>
    ComponentType& add(std::string name, Props&&... props) {
        static_assert(std::is_base_of_v<Component, T>);
        ComponentType& t = slot(std::move(name), typeid(T));
        t.m_factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        (t.addProperty(std::forward<Props>(props)), ...);
        return t;
    }
    // A base whose properties others inherit; it cannot appear in a template itself.
    template <class T, class... Props>
    ComponentType& addAbstract(std::string name, Props&&... props) {
        ComponentType& t = slot(std::move(name), typeid(T));
        (t.addProperty(std::forward<Props>(props)), ...);
        return t;
    }

    const ComponentType* find(std::string_view name) const;
    // By the exact dynamic type of a component (for cloning).
    const ComponentType* find(const std::type_info& type) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }

private:
    ComponentType& slot(std::string name, const std::type_info& type);
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> m_types;
    std::map<std::type_index, ComponentType*> m_byType;
};

// ---- templates ----

struct TemplateComponent {
    const ComponentType* type = nullptr;
    std::vector<std::pair<const PropertySpec*, TemplateJson>> properties;  // in file order
};

class TemplateNode {
public:
    std::string name = "GameObject";
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    Vec3 position{};
    Vec3 rotation{};
    Vec3 scale = Vec3::one();
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    // The root of a document (the file or an embedded template): the object paths
    // in the properties below it, up to the next document root, are relative to it.
    bool documentRoot = false;

    // Depth-first, first match per segment (Transform::find); "." or "" is this node.
    const TemplateNode* find(std::string_view path) const;
};

class ObjectTemplate {
public:
    // Loads the template at resource path `path`. A missing resource is an ok null;
    // a malformed one an Error naming the file and, where it applies, the object path.
    static Result<std::shared_ptr<const ObjectTemplate>> load(
        std::string_view path, const ComponentRegistry& registry = ComponentRegistry::global());
    // `source` names the document in messages.
    static Result<std::shared_ptr<const ObjectTemplate>> parse(
        const TemplateJson& doc, std::string source, const ComponentRegistry& registry = ComponentRegistry::global());
    // Captures a live object tree (for cloning). Fails for a component type that
    // is not registered.
    static Result<std::shared_ptr<const ObjectTemplate>> capture(
        const GameObject& original, const ComponentRegistry& registry = ComponentRegistry::global());

    const TemplateNode& root() const { return m_root; }
    const std::string& source() const { return m_source; }

private:
    friend struct TemplateAccess;
    TemplateNode m_root;
    std::string m_source;
    // Filled by capture(): outside references and shared assets.
    std::vector<Ref<Object>> m_externals;
    std::vector<std::shared_ptr<void>> m_assets;
};

// Makes the template's objects under `parent` (null: a root of the active scene).
// worldPositionStays: the root's position, rotation and scale are taken as world
// values. On failure nothing is left in the scene.
Result<GameObject*> tryInstantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
// The same, logging the error and returning null on failure.
GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr, bool worldPositionStays = false);
// Clones a live object with its children and registered components.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
// Loads and instantiates the template at a resource path; null (and an error
// logged when it is broken) when it cannot.
GameObject* InstantiateResource(std::string_view path, Transform* parent = nullptr, bool worldPositionStays = false);

}  // namespace engine
