// SPDX-License-Identifier: MIT
// Scene objects and components.
//
// A GameObject owns its children and its components (std::unique_ptr); a Scene
// owns its root objects. Nothing is deleted while the engine walks a tree:
// Destroy() marks the object and the engine deletes it at the end of the frame.
// Anything that may outlive a frame (a timer, a routine, a callback, a tween)
// keeps a Ref<T>, a weak handle that reads as null once the object is gone.
//
// Life cycle of a component, driven by the engine (see engine.h for the frame):
//   Awake      when it is added to an object active in the hierarchy, otherwise when
//              the object first becomes active (a batch added with AddComponents<A, B>()
//              or built from a template is constructed completely before any Awake runs)
//   OnEnable   after Awake, and whenever it becomes active and enabled again
//   Start      once, before its first Update, when first active and enabled
//   Update / FixedUpdate / LateUpdate   each frame / fixed step, while active and enabled
//   OnApplicationFocus / OnApplicationPause / OnApplicationQuit
//   OnTransformChildrenChanged / OnTransformParentChanged   when the tree around
//              the object changes (enabled components only)
//   OnDisable  when it stops being active and enabled (also just before destruction)
//   OnDestroy  at the end of the frame in which Destroy was called (only if it woke)
// A component marked by Destroy (or on a marked object) gets no more Update,
// FixedUpdate or LateUpdate calls; its routines and named calls still run until
// the end of the frame. An exception escaping a hook is logged and the frame goes on.
// The hooks are virtual with empty bodies: a subclass never has to call its base,
// and must not call Component's own Update, FixedUpdate or LateUpdate: those tell
// the engine that the subclass has no such hook, and the engine stops calling it
// (a pass costs nothing for components without its hook).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace engine {

class Engine;
class Scene;
class GameObject;
class Component;
class Transform;
class Routine;
class RoutineHandle;

// The per-frame hooks, each with its own pass (see Component).
enum class Hook : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr std::size_t kHookCount = 3;

namespace detail {
struct Core;
struct InvokeEntry;
struct RoutineState;
// One address per type: the key of a cached component lookup.
template <class T>
inline constexpr char kTypeKey = 0;
// Shared between an object and its weak handles. `alive` turns false when the
// object is destroyed (at the end of the frame) or deleted.
struct Liveness {
    bool alive = true;
};
}  // namespace detail

// Base of GameObject and Component: name, instance id, liveness.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::uint64_t instanceId() const { return m_id; }

    // True once Destroy() was called (the object still exists until the end of the frame).
    bool isDestroying() const { return m_destroying; }
    // False once the object is really gone; weak handles read this.
    bool alive() const { return m_life->alive; }

    const std::shared_ptr<detail::Liveness>& liveness() const { return m_life; }

protected:
    std::string m_name;
    bool m_destroying = false;

private:
    friend class Engine;
    friend class GameObject;
    friend struct detail::Core;
    std::uint64_t m_id;
    std::shared_ptr<detail::Liveness> m_life;
};

// Weak handle to a GameObject or Component (or any subclass). Reads as null
// once the object is gone. Cheap to copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : m_ptr(obj), m_life(obj ? obj->liveness() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.rawUnchecked()), m_life(other.lifeUnchecked()) {}

    T* get() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        m_ptr = nullptr;
        m_life.reset();
    }

    // For conversions between Ref types only.
    T* rawUnchecked() const { return m_ptr; }
    const std::shared_ptr<detail::Liveness>& lifeUnchecked() const { return m_life; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<detail::Liveness> m_life;
};

template <class T>
Ref<T> makeRef(T* obj) {
    return Ref<T>(obj);
}

// Position, rotation (Euler angles in degrees, applied Z, then X, then Y) and
// scale, local to the parent object. Every GameObject has exactly one.
class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}

    GameObject& gameObject() const { return m_owner; }

    Vec3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vec3 p) { m_localPosition = p; }
    Vec3 localEulerAngles() const { return m_localEuler; }
    void setLocalEulerAngles(Vec3 e) { m_localEuler = e; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s) { m_localScale = s; }

    // World values through the parent chain.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 world);
    Vec3 lossyScale() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    // Keeps the local values (worldPositionStays = false) or the world position.
    void setParent(Transform* parent, bool worldPositionStays = false);
    int childCount() const;
    Transform* getChild(int index) const;
    // Relative path "a/b/c" among descendants (active or not); null on a miss.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling();
    void setAsLastSibling();

private:
    GameObject& m_owner;
    Vec3 m_localPosition{};
    Vec3 m_localEuler{};
    Vec3 m_localScale = Vec3::one();
};

// Base of every behaviour. Subclasses override the life-cycle hooks they need.
class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    // False until the component is added to an object (template setters run before that).
    bool hasGameObject() const { return m_gameObject != nullptr; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return m_started; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Calls by method name. The name must have been exposed with exposeMethod;
    // an unknown name (or a repeat rate <= 0) logs an error and schedules nothing.
    // Delays follow the engine's scaled time; a repeating call fires once per elapsed
    // period, several times in one long frame if need be. Calls run while the
    // component is disabled, not while its object is inactive: a single call then
    // waits for the object to be active again, a repeating one skips the periods it
    // missed. Deleting the component cancels its calls.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    // Routines owned by this component; stopped when it is destroyed or disabled.
    // Starting one on an inactive object logs an error and returns a handle that
    // is not running.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Messages by name (SendMessage, the Java bridge): a method taking one text.
    // Methods without argument are called by Invoke; message handlers by SendMessage.
    bool hasMethod(std::string_view method) const;
    bool callMethod(std::string_view method, const std::string& arg = {});

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { noHook(Hook::Update); }
    virtual void FixedUpdate() { noHook(Hook::FixedUpdate); }
    virtual void LateUpdate() { noHook(Hook::LateUpdate); }
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // The object's children changed: one was added, moved here or away, reordered,
    // or destroyed (at the Destroy call, as it stops counting as a child then).
    virtual void OnTransformChildrenChanged() {}
    // The object was moved to another parent.
    virtual void OnTransformParentChanged() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    void exposeMethod(std::string name, std::function<void()> fn);
    void exposeMessage(std::string name, std::function<void(const std::string&)> fn);

private:
    friend class GameObject;
    friend class Engine;
    friend struct detail::Core;
    void noHook(Hook hook) { m_missingHooks |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(hook)); }

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_startQueued = false;
    bool m_dying = false;  // marked for destruction: no more per-frame hooks
    bool m_destroyCalled = false;
    std::uint8_t m_missingHooks = 0;  // bits of Hook: Component's own body ran
    std::size_t m_registryIndex = static_cast<std::size_t>(-1);
    std::size_t m_hookIndex[kHookCount] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                           static_cast<std::size_t>(-1)};
    std::unordered_map<std::string, std::function<void()>> m_methods;
    std::unordered_map<std::string, std::function<void(const std::string&)>> m_messages;
    std::vector<std::shared_ptr<detail::InvokeEntry>> m_invokes;
    std::vector<std::shared_ptr<detail::RoutineState>> m_routines;
};

class GameObject : public Object {
public:
    // Use Engine::createObject (or GameObject::create) to make one.
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    static GameObject* create(std::string name, GameObject* parent = nullptr);

    Engine& engine() const { return m_engine; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    // Moves this object under `parent` (null: a root of its scene).
    void setParent(GameObject* parent, bool worldPositionStays = false);

    // Adds a component: constructed, then Awake and (when active) OnEnable at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds several: all are constructed before any of them wakes.
    template <class... Ts>
    std::tuple<Ts*...> AddComponents();
    // Adds an already built component (used by template instantiation).
    Component* addComponentPtr(std::unique_ptr<Component> c);
    void addComponentBatch(std::vector<std::unique_ptr<Component>> batch);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // GetComponent<T>() remembered until the object's components change: for the
    // lookups a UI makes many times a frame (its rectangle, its canvas), which
    // then cost a short scan instead of a dynamic_cast per component.
    template <class T>
    T* cachedComponent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // SendMessage: calls the named message handler (or argument-less method) on every
    // component of this object. Returns false when none had it.
    bool SendMessage(std::string_view method, const std::string& arg = {});

    // Lookups over the loaded scenes (and the kept objects), active objects only:
    // a plain name finds the first object with that name (depth first, the active
    // scene before the kept one), "a/b/c" or "/a/b/c" a path from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend struct detail::Core;

    Engine& m_engine;
    Transform m_transform;
    Scene* m_scene = nullptr;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    struct CachedLookup {
        const void* type;  // &detail::kTypeKey<T>
        void* component;   // a T*, or null
    };
    mutable std::vector<CachedLookup> m_lookups;  // cleared whenever m_components or a component's isDestroying changes
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
};

// Destroys at the end of the frame (children and components with it).
void Destroy(GameObject* obj);
void Destroy(Component* c);
// Destroys at once; only for tests and teardown, never during a frame's walk.
void DestroyImmediate(GameObject* obj);
// Keeps a root object across scene loads.
void DontDestroyOnLoad(GameObject* obj);

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    addComponentPtr(std::move(c));
    return raw;
}

template <class... Ts>
std::tuple<Ts*...> GameObject::AddComponents() {
    std::vector<std::unique_ptr<Component>> batch;
    std::tuple<Ts*...> out;
    auto make = [&](auto*& slot) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        auto c = std::make_unique<T>();
        slot = c.get();
        batch.push_back(std::move(c));
    };
    std::apply([&](auto*&... slots) { (make(slots), ...); }, out);
    addComponentBatch(std::move(batch));
    return out;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (!c->isDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (!c->isDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : m_children)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : m_children)
        for (auto* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* g = this; g; g = g->m_parent) {
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (auto* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::cachedComponent() const {
    const void* key = &detail::kTypeKey<T>;
    for (const CachedLookup& l : m_lookups)
        if (l.type == key) return static_cast<T*>(l.component);
    T* found = GetComponent<T>();
    m_lookups.push_back({key, found});
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
    return m_gameObject->GetComponentInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent(bool inc) const {
    return m_gameObject->GetComponentInParent<T>(inc);
}

}  // namespace engine
