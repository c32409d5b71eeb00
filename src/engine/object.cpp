// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>

#include "engine/core_internal.h"

namespace engine {

using detail::Core;
using detail::guarded;

namespace {

// Carries objects and components through their life: ownership in the scene tree, lookup,
// messages, enable and disable hooks, and destruction. Parents own children and components through
// unique_ptr. Changes of active flags, parent or components end in Core::syncEnabled, which
// compares the wanted state with what a component was last told and calls Awake, OnEnable or
// OnDisable. Destroy only marks and queues; processDestroyQueue later runs the final hooks and
// frees. Since a hook may change the tree, the code around hooks works from Ref snapshots or
// re-reads slots by index.
std::atomic<std::uint64_t> g_nextId{1};

// Components have no names of their own: logs name the object.
const Object* hookOwner(const Component* c) {
    if (GameObject* g = Core::ownerOf(*c)) return g;
    return c;
}

}  // namespace

// ---- Object ----

Object::Object()
    : m_id(g_nextId.fetch_add(1, std::memory_order_relaxed)), m_life(std::make_shared<detail::Liveness>()) {}

// The flag sits in a shared block, so whoever holds m_life can still read it after the object's
// memory is gone.
Object::~Object() { m_life->alive = false; }

// ---- Component ----

Component::Component() = default;

// Runs no hooks: the derived part is already destroyed here, so a virtual call would only reach
// Component's own version. OnDisable and OnDestroy come earlier, from tearDownComponents.
Component::~Component() {
    Core::markDead(*this);
    Core::cancelInvokes(this, nullptr);
    Core::stopAllRoutines(this);
    if (m_gameObject) Core::unregisterComponent(m_gameObject->engine(), this);
}

// Needs an owner. m_gameObject is set by addComponentBatch, so a component's constructor cannot
// use transform() or engine() yet; Awake is the first hook that can.
Transform& Component::transform() const { return m_gameObject->transform(); }

Engine& Component::engine() const { return m_gameObject->engine(); }

// On an inactive object the change is only recorded: syncEnabled finds nothing to switch, and the
// flag counts when the object next becomes active.
void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Core::syncEnabled(this);
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

bool Component::hasMethod(std::string_view method) const {
    std::string key(method);
    return m_methods.count(key) || m_messages.count(key);
}

// Text handlers are tried first, so a name exposed both ways runs only its message version; a
// plain method drops arg. True means that a handler was found, not that it succeeded.
bool Component::callMethod(std::string_view method, const std::string& arg) {
    std::string key(method);
    if (auto it = m_messages.find(key); it != m_messages.end()) {
        auto fn = it->second;  // a handler may expose or replace methods while it runs
        guarded("message handler", hookOwner(this), [&] { fn(arg); });
        return true;
    }
    if (auto it = m_methods.find(key); it != m_methods.end()) {
        auto fn = it->second;
        guarded("method", hookOwner(this), [&] { fn(); });
        return true;
    }
    return false;
}

void Component::exposeMethod(std::string name, std::function<void()> fn) {
    if (name.empty() || !fn) {
        Log::error("exposeMethod: a method needs a name and a body");
        return;
    }
    m_methods[std::move(name)] = std::move(fn);
}

void Component::exposeMessage(std::string name, std::function<void(const std::string&)> fn) {
    if (name.empty() || !fn) {
        Log::error("exposeMessage: a message handler needs a name and a body");
        return;
    }
    m_messages[std::move(name)] = std::move(fn);
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name) : m_engine(engine), m_transform(*this) {
    m_name = std::move(name);
}

// Children go before this object's own components. Each entry leaves its vector before it is
// deleted, so code run by a destructor does not meet a dying entry in the list, and m_lookups is
// emptied first because it may still refer to the component.
GameObject::~GameObject() {
    Core::markDead(*this);
    // Last-first, so that a later sibling never sees an earlier one half-deleted.
    while (!m_children.empty()) {
        auto child = std::move(m_children.back());
        m_children.pop_back();
        child.reset();
    }
    while (!m_components.empty()) {
        auto c = std::move(m_components.back());
        m_components.pop_back();
        m_lookups.clear();
        c.reset();
    }
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    Engine* e = parent ? &parent->engine() : Engine::current();
    if (!e) {
        Log::error("GameObject::create('" + name + "'): no engine exists");
        return nullptr;
    }
    return e->createObject(std::move(name), parent);
}

// One inactive ancestor is enough for false: with the root on, its child off and the grandchild
// on, the grandchild reports false although its own flag is set.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->m_parent)
        if (!g->m_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    Core::syncSubtree(this);
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    // The m_scene test lets a parentless object without a scene pass on to detach, which finds no
    // owner, so the caller gets the error below instead of a silent return.
    if (parent == m_parent && (parent || m_scene)) return;
    if (parent) {
        if (&parent->m_engine != &m_engine) {
            Log::error("setParent: '" + m_name + "' and '" + parent->m_name + "' belong to different engines");
            return;
        }
        // Meeting this object on the way up from the new parent would mean a cycle: the subtree
        // would own itself and no scene could reach it.
        for (const GameObject* g = parent; g; g = g->m_parent)
            if (g == this) {
                Log::error("setParent: '" + parent->m_name + "' is '" + m_name + "' or one of its descendants");
                return;
            }
    }
    // The world pose depends on the current parent chain, so it is read before detach breaks that
    // chain.
    const Vec3 worldPos = m_transform.position();
    const Vec3 worldEuler = m_transform.eulerAngles();
    const Vec3 worldScale = m_transform.lossyScale();

    Scene* scene = m_scene;
    GameObject* previous = m_parent;
    auto self = Core::detach(this);
    if (!self) {
        Log::error("setParent: '" + m_name + "' is not attached to a scene");
        return;
    }
    if (parent) {
        m_parent = parent;
        parent->m_children.push_back(std::move(self));
        Core::setSceneRecursive(this, parent->m_scene);
    } else {
        if (!scene) scene = m_engine.activeScene();
        m_parent = nullptr;
        scene->m_roots.push_back(std::move(self));
        Core::setSceneRecursive(this, scene);
    }
    if (worldPositionStays) {
        m_transform.setPosition(worldPos);
        m_transform.setEulerAngles(worldEuler);
        // The local scale is the world scale divided by the new parent's: 6 under a parent scaled
        // 2 becomes 3. An axis where the parent's scale is 0 gets 0 instead of infinity or NaN.
        Vec3 ps = parent ? parent->m_transform.lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
        m_transform.setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // The hooks run by syncSubtree may delete either parent or this object, so all three are held
    // as Refs and tested again before each notification. No member may be touched after the sync
    // unless moved still holds.
    Ref<GameObject> oldParent(previous), newParent(parent), moved(this);
    Core::syncSubtree(this);
    if (GameObject* p = oldParent.get()) Core::childrenChanged(p);
    if (GameObject* p = newParent.get()) Core::childrenChanged(p);
    if (moved) Core::parentChanged(this);
}

Component* GameObject::addComponentPtr(std::unique_ptr<Component> c) {
    if (!c) {
        Log::error("addComponent on '" + m_name + "': null component");
        return nullptr;
    }
    Component* raw = c.get();
    std::vector<std::unique_ptr<Component>> batch;
    batch.push_back(std::move(c));
    addComponentBatch(std::move(batch));
    return raw;
}

void GameObject::addComponentBatch(std::vector<std::unique_ptr<Component>> batch) {
    std::vector<Ref<Component>> added;
    added.reserve(batch.size());
    for (auto& c : batch) {
        if (!c) continue;
        if (c->m_gameObject) {
            Log::error("addComponent on '" + m_name + "': the component already belongs to '" +
                       c->m_gameObject->m_name + "'");
            continue;
        }
        // The owner has to be set before registerComponent, which copies it into the registry
        // slots.
        c->m_gameObject = this;
        Core::registerComponent(m_engine, c.get());
        added.emplace_back(c.get());
        m_components.push_back(std::move(c));
        m_lookups.clear();
    }
    // Every component of the batch exists before the first Awake, so an Awake may
    // look up its siblings.
    for (auto& r : added)
        if (Component* c = r.get()) Core::syncEnabled(c);
}

// Reaches this object's own components, not its children's, and includes disabled ones. Components
// added by a handler are not called, and those deleted or marked by Destroy meanwhile are skipped.
// No member is read after the snapshot, so a handler may even delete this object.
bool GameObject::SendMessage(std::string_view method, const std::string& arg) {
    std::vector<Ref<Component>> snapshot;
    snapshot.reserve(m_components.size());
    for (auto& c : m_components) snapshot.emplace_back(c.get());
    bool any = false;
    for (auto& r : snapshot)
        if (Component* c = r.get())
            if (!c->isDestroying() && c->callMethod(method, arg)) any = true;
    return any;
}

// Empty segments are dropped: "/a//b/" gives "a" and "b", while "" and "/" give an empty list. The
// results are views into path, whose text must outlive them.
std::vector<std::string_view> detail::splitPath(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

namespace {

// Depth-first over `candidates`, following `segments`; backtracks over siblings that share a name.
GameObject* resolvePath(const std::vector<std::unique_ptr<GameObject>>& candidates,
                        const std::vector<std::string_view>& segments, std::size_t i, bool activeOnly) {
    // Requires i < segments.size(), which is why the callers turn away an empty segment list
    // first.
    for (auto& g : candidates) {
        if (g->name() != segments[i]) continue;
        if (activeOnly && !g->activeSelf()) continue;
        if (i + 1 == segments.size()) return g.get();
        // With two siblings named "a" of which only the second has a child "b", the path "a/b"
        // fails under the first and the loop goes on to the second.
        if (auto* hit = resolvePath(g->children(), segments, i + 1, activeOnly)) return hit;
    }
    return nullptr;
}

// Visits a parent before its children and skips an inactive object with its whole subtree. Testing
// activeSelf is enough when the search starts at the roots, because every ancestor has then passed
// the same test.
template <class F>
GameObject* findFirst(const std::vector<std::unique_ptr<GameObject>>& objs, F&& pred) {
    for (auto& g : objs) {
        if (!g->activeSelf()) continue;
        if (pred(*g)) return g.get();
        if (auto* hit = findFirst(g->children(), pred)) return hit;
    }
    return nullptr;
}

// A match does not end the descent, so matching objects below a match are collected too, parents
// first.
template <class F>
void findAll(const std::vector<std::unique_ptr<GameObject>>& objs, F&& pred, std::vector<GameObject*>& out) {
    for (auto& g : objs) {
        if (!g->activeSelf()) continue;
        if (pred(*g)) out.push_back(g.get());
        findAll(g->children(), pred, out);
    }
}

}  // namespace

// The path starts at the children of `from`, and inactive objects count here, unlike in
// GameObject::Find.
Transform* detail::Core::findPath(const GameObject& from, std::string_view path) {
    auto segments = detail::splitPath(path);
    if (segments.empty()) return nullptr;
    auto* g = resolvePath(from.children(), segments, 0, false);
    return g ? &g->transform() : nullptr;
}

// A plain name matches at any depth, while a name with a slash is a path from a scene root: "a/b"
// needs a root "a" with a child "b", both active. Scenes are searched in loadedScenes() order and
// the first hit wins, so duplicates further on stay hidden.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine* e = Engine::current();
    if (!e || nameOrPath.empty()) return nullptr;
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    auto segments = isPath ? detail::splitPath(nameOrPath) : std::vector<std::string_view>{};
    if (isPath && segments.empty()) return nullptr;
    for (Scene* s : e->loadedScenes()) {
        GameObject* hit =
            isPath ? resolvePath(s->rootObjects(), segments, 0, true)
                   : findFirst(s->rootObjects(), [&](const GameObject& g) { return g.name() == nameOrPath; });
        if (hit) return hit;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    for (Scene* s : e->loadedScenes())
        if (auto* hit = findFirst(s->rootObjects(), [&](const GameObject& g) { return g.tag() == tag; })) return hit;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Engine* e = Engine::current();
    if (!e) return out;
    for (Scene* s : e->loadedScenes())
        findAll(
            s->rootObjects(), [&](const GameObject& g) { return g.tag() == tag; }, out);
    return out;
}

// ---- destruction ----

void Destroy(GameObject* obj) {
    if (!obj || !obj->alive() || obj->isDestroying()) return;
    std::vector<Ref<GameObject>> subtree;
    Core::collectSubtree(obj, subtree);
    for (auto& r : subtree) {
        GameObject* g = r.get();
        Core::markDestroying(*g);
        for (auto& c : g->components()) Core::markDying(*c);
    }
    // Only the top object is queued, since destroyNow collects the subtree again. Until then
    // everything stays in memory, and the object is still in its parent's child list when the
    // parent is notified below.
    Core::impl(obj->engine()).destroyQueue.emplace_back(obj);
    if (GameObject* parent = obj->parent()) Core::childrenChanged(parent);
}

void Destroy(Component* c) {
    if (!c || !c->alive() || c->isDestroying()) return;
    Core::markDestroying(*c);
    Core::markDying(*c);
    // A component without an owner has no engine whose queue could take it, so it is only marked
    // and whoever holds it still has to free it.
    if (!Core::ownerOf(*c)) return;
    Core::componentsChanged(*Core::ownerOf(*c));
    Core::impl(c->engine()).destroyQueue.emplace_back(c);
}

void DestroyImmediate(GameObject* obj) {
    // An object already waiting in the destroy queue is accepted as well; its queue entry is a
    // Ref, which processDestroyQueue then finds empty.
    if (!obj || !obj->alive()) return;
    Core::destroyNow(obj);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->alive()) return;
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    if (root != obj)
        Log::warning("DontDestroyOnLoad('" + obj->name() + "'): not a root object; keeping its root '" + root->name() +
                     "'");
    Scene& kept = root->engine().keptScene();
    if (root->scene() == &kept) return;
    // A child is owned by its parent and not by the scene, so the root has to move, taking its
    // whole tree along. Active states do not change, hence no sync.
    auto self = Core::detach(root);
    if (!self) return;
    Core::roots(kept).push_back(std::move(self));
    Core::setSceneRecursive(root, &kept);
}

// ---- Core: life cycle ----

namespace detail {

// Adds a slot to the registry and to each hook list whose bit in m_missingHooks is clear; a mask
// of 2 (binary 10) leaves out list 1, Update. The component remembers its positions, so it can
// later be removed without a search.
void Core::registerComponent(Engine& e, Component* c) {
    auto& im = impl(e);
    const RegistrySlot slot{c, c->m_gameObject, runsPerFrame(*c)};
    c->m_registryIndex = im.registry.size();
    im.registry.push_back(slot);
    for (std::size_t h = 0; h < kHookCount; ++h) {
        if (c->m_missingHooks & (1u << h)) continue;
        c->m_hookIndex[h] = im.hooks[h].slots.size();
        im.hooks[h].slots.push_back(slot);
    }
}

void Core::refreshSlot(Component& c) {
    // Slots carry a copy of runsPerFrame so that a hook pass need not ask the component; the copy
    // has to be refreshed whenever the enabled or destroyed state changes. A slot is written only
    // if it still names this component, and the index left by unregistering fails the bounds test.
    if (!c.m_gameObject) return;
    auto& im = impl(c.m_gameObject->engine());
    const bool runs = runsPerFrame(c);
    if (c.m_registryIndex < im.registry.size() && im.registry[c.m_registryIndex].component == &c)
        im.registry[c.m_registryIndex].runsPerFrame = runs;
    for (std::size_t h = 0; h < kHookCount; ++h) {
        auto& slots = im.hooks[h].slots;
        if (c.m_hookIndex[h] < slots.size() && slots[c.m_hookIndex[h]].component == &c)
            slots[c.m_hookIndex[h]].runsPerFrame = runs;
    }
}

namespace {

// Blanks the slot instead of erasing it: erasing would shift the positions other components
// remember and make a running hook pass skip one. Compaction closes the holes later. The index
// becomes the largest size_t, so a repeated call finds no slot and counts no second hole.
void leaveHookList(HookList& list, std::size_t& index, const Component* c) {
    if (index < list.slots.size() && list.slots[index].component == c) {
        list.slots[index] = {};
        ++list.holes;
    }
    index = static_cast<std::size_t>(-1);
}

}  // namespace

void Core::unregisterComponent(Engine& e, Component* c) {
    auto& im = impl(e);
    auto i = c->m_registryIndex;
    if (i < im.registry.size() && im.registry[i].component == c) {
        im.registry[i] = {};
        ++im.registryHoles;
    }
    c->m_registryIndex = static_cast<std::size_t>(-1);
    for (std::size_t h = 0; h < kHookCount; ++h) leaveHookList(im.hooks[h], c->m_hookIndex[h], c);
}

// Moves live slots down over the holes, keeping their order. A, hole, B, hole, C becomes A, B, C,
// with B's index going from 2 to 1 and C's from 4 to 2. Since out never passes i, no unread slot
// is overwritten.
void Core::compactRegistry(EngineImpl& im) {
    if (im.registryHoles == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < im.registry.size(); ++i) {
        const RegistrySlot slot = im.registry[i];
        if (!slot.component) continue;
        slot.component->m_registryIndex = out;
        im.registry[out++] = slot;
    }
    im.registry.resize(out);
    im.registryHoles = 0;
}

// Must not run while runHookPass walks a list: slots would move below its index and their
// components would miss the pass.
void Core::compactHooks(EngineImpl& im) {
    for (std::size_t h = 0; h < kHookCount; ++h) {
        HookList& list = im.hooks[h];
        if (list.holes == 0) continue;
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.slots.size(); ++i) {
            const RegistrySlot slot = list.slots[i];
            if (!slot.component) continue;
            slot.component->m_hookIndex[h] = out;
            list.slots[out++] = slot;
        }
        list.slots.resize(out);
        list.holes = 0;
    }
}

void Core::runHookPass(Engine& e, Hook hook) {
    static constexpr void (Component::*kCalls[kHookCount])() = {&Component::FixedUpdate, &Component::Update,
                                                                &Component::LateUpdate};
    static constexpr const char* kNames[kHookCount] = {"FixedUpdate", "Update", "LateUpdate"};
    const auto h = static_cast<std::size_t>(hook);
    HookList& list = impl(e).hooks[h];
    // The size is read once: components added during the pass wait for the next
    // one. Slots are read by index each time, as the list may grow meanwhile.
    const std::size_t n = list.slots.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy, because the hook may add components and so reallocate the list. Reading it only
        // now also means that a component disabled earlier in this pass is skipped.
        const RegistrySlot slot = list.slots[i];
        if (!slot.runsPerFrame) continue;
        Component* c = slot.component;
        guarded(kNames[h], slot.object, [&] { (c->*kCalls[h])(); });
        // Still the same component (a hole otherwise: it was deleted meanwhile).
        if (list.slots[i].component == c && (c->m_missingHooks & (1u << h))) leaveHookList(list, c->m_hookIndex[h], c);
    }
}

namespace {

template <class F>
void notifyComponents(GameObject* g, const char* what, F&& call) {
    std::vector<Ref<Component>> comps;
    // The filter is applied once, at the snapshot: a component disabled by an earlier hook of the
    // same round still gets its call, but a deleted one does not.
    for (auto& c : g->components())
        if (Core::receivesEvents(*c)) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) guarded(what, g, [&] { call(c); });
}

}  // namespace

void Core::childrenChanged(GameObject* g) {
    notifyComponents(g, "OnTransformChildrenChanged", [](Component* c) { c->OnTransformChildrenChanged(); });
}

void Core::parentChanged(GameObject* g) {
    notifyComponents(g, "OnTransformParentChanged", [](Component* c) { c->OnTransformParentChanged(); });
}

// Compares the wanted state with m_enabledCalled, the state the component was last told, so
// calling it again without a change runs no hook. Awake needs only an active object: a disabled
// component on one gets Awake, but neither OnEnable nor a place in the Start queue.
void Core::syncEnabled(Component* c) {
    GameObject* go = c->m_gameObject;
    if (!go || !c->alive() || c->m_destroyCalled) return;
    const bool active = go->activeInHierarchy();
    if (active && !c->m_awoken) {
        // Set before the call, so that an Awake which triggers another sync, for example through
        // SetActive, is not entered twice.
        c->m_awoken = true;
        guarded("Awake", hookOwner(c), [&] { c->Awake(); });
        if (!c->alive() || c->m_destroyCalled) return;
    }
    // Worked out afresh, as Awake may have disabled the component or deactivated its object.
    const bool want = c->m_enabled && go->activeInHierarchy();
    if (want && !c->m_enabledCalled) {
        c->m_enabledCalled = true;
        refreshSlot(*c);
        if (!c->m_started && !c->m_startQueued) {
            c->m_startQueued = true;
            impl(go->engine()).pendingStart.emplace_back(c);
        }
        guarded("OnEnable", hookOwner(c), [&] { c->OnEnable(); });
    } else if (!want && c->m_enabledCalled) {
        c->m_enabledCalled = false;
        refreshSlot(*c);
        guarded("OnDisable", hookOwner(c), [&] { c->OnDisable(); });
        // Comes after the hook so that routines started inside OnDisable are stopped too; the hook
        // may also have deleted the component.
        if (c->alive()) stopAllRoutines(c);
    }
}

void Core::collectSubtree(GameObject* go, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(go);
    for (auto& ch : go->m_children) collectSubtree(ch.get(), out);
}

void Core::syncSubtree(GameObject* go) {
    // A snapshot first: hooks may add, remove or move anything while we go.
    std::vector<Ref<Component>> comps;
    // Starts with go even when it is inactive, so that SetActive(false) reaches its components.
    // Inactive children are left out: whatever happens above them, their subtrees were off and
    // stay off.
    auto walk = [&](auto& self, GameObject* g) -> void {
        for (auto& c : g->m_components) comps.emplace_back(c.get());
        for (auto& ch : g->m_children)
            if (ch->m_activeSelf) self(self, ch.get());
    };
    walk(walk, go);
    for (auto& r : comps)
        if (Component* c = r.get()) syncEnabled(c);
}

// Hands over ownership from the parent's or the scene's list, or returns null if neither holds the
// object. m_parent is cleared but m_scene is not; the caller updates that with setSceneRecursive.
std::unique_ptr<GameObject> Core::detach(GameObject* go) {
    auto take = [go](std::vector<std::unique_ptr<GameObject>>& v) -> std::unique_ptr<GameObject> {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == go) {
                auto out = std::move(*it);
                v.erase(it);
                return out;
            }
        return nullptr;
    };
    std::unique_ptr<GameObject> out;
    if (go->m_parent)
        out = take(go->m_parent->m_children);
    else if (go->m_scene)
        out = take(go->m_scene->m_roots);
    go->m_parent = nullptr;
    return out;
}

void Core::setSceneRecursive(GameObject* go, Scene* scene) {
    go->m_scene = scene;
    for (auto& ch : go->m_children) setSceneRecursive(ch.get(), scene);
}

// Marks the components as going (m_destroyCalled), so that nothing a hook does
// can wake or re-enable them, then runs OnDisable on all, then OnDestroy on all.
void Core::destroyNow(GameObject* go) {
    std::vector<Ref<GameObject>> subtree;
    collectSubtree(go, subtree);
    std::vector<Ref<Component>> comps;
    for (auto& r : subtree)
        if (GameObject* g = r.get()) {
            g->m_destroying = true;
            // Components already being torn down are left out, so a nested destroy from a hook
            // does not run their hooks twice.
            for (auto& c : g->m_components)
                if (!c->m_destroyCalled) comps.emplace_back(c.get());
        }
    tearDownComponents(comps);
    Ref<GameObject> self(go);
    if (!self) return;  // a hook already deleted it
    // Taken out of its owner's list before deletion, so the destructors run with the object no
    // longer reachable from there.
    auto owned = detach(go);
    owned.reset();
}

// Works in three passes: every flag is set before the first hook, which makes syncEnabled ignore
// these components, and every OnDisable comes before the first OnDestroy. OnDisable goes only to
// those last told they were enabled, OnDestroy only to those that had Awake.
void Core::tearDownComponents(std::vector<Ref<Component>>& comps) {
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        c->m_dying = true;
        c->m_destroyCalled = true;  // not m_destroying: siblings' hooks may still look it up
        refreshSlot(*c);
    }
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->m_enabledCalled) continue;
        c->m_enabledCalled = false;
        guarded("OnDisable", hookOwner(c), [&] { c->OnDisable(); });
        if (c->alive()) stopAllRoutines(c);
    }
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->m_awoken) continue;
        guarded("OnDestroy", hookOwner(c), [&] { c->OnDestroy(); });
        if (c->alive()) stopAllRoutines(c);  // the hook may have started one
    }
}

void Core::destroyComponentNow(Component* c) {
    if (c->m_destroyCalled) return;
    std::vector<Ref<Component>> comps{Ref<Component>(c)};
    tearDownComponents(comps);
    // A hook may have deleted the component, in which case c is dangling and must not be read.
    if (!comps.front()) return;
    GameObject* go = c->m_gameObject;
    auto& v = go->m_components;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            auto owned = std::move(*it);
            v.erase(it);
            go->m_lookups.clear();
            owned.reset();
            return;
        }
}

void Core::processDestroyQueue(Engine& e) {
    auto& im = impl(e);
    // Hooks may destroy more; those go too, but a hook that keeps destroying
    // what it creates cannot hold the frame forever.
    for (int pass = 0; pass < 16 && !im.destroyQueue.empty(); ++pass) {
        // The queue is moved out because hooks may call Destroy, which appends to destroyQueue and
        // would upset this loop. New entries wait for the next pass, and what remains after 16
        // passes stays queued for the next call.
        auto queue = std::move(im.destroyQueue);
        im.destroyQueue.clear();
        for (auto& r : queue) {
            Object* o = r.get();
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o))
                destroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroyComponentNow(c);
        }
    }
}

}  // namespace detail

}  // namespace engine
