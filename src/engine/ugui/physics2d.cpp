// SPDX-License-Identifier: MIT
#include "engine/ugui/physics2d.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/engine.h"

namespace engine::ugui {

namespace {

// Enabled colliders per engine, and the pairs that overlapped at the last step.
struct World {
    // Weak: an engine torn down without disabling its objects leaves only dead handles here.
    std::vector<Ref<Collider2D>> colliders;
    // Keys of the overlapping pairs as pairKey builds them. step() compares a fresh set with this
    // one, so a pair that stays in contact is reported once on entering and once on leaving.
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;
    // Leads from the ids in touching back to the colliders; OnEnable adds an entry and OnDisable
    // removes it.
    std::map<std::uint64_t, Ref<Collider2D>> byId;
    double lastStepTime = -1;
    std::uint64_t lastStepFrame = static_cast<std::uint64_t>(-1);
};

std::map<const Engine*, World>& worlds() {
    static std::map<const Engine*, World> all;
    return all;
}

// Puts the smaller id first, so colliders 7 and 3 give (3, 7) in either order. The order in the
// collider list can change between steps, because enabling a collider moves it to the end.
std::pair<std::uint64_t, std::uint64_t> pairKey(const Collider2D& a, const Collider2D& b) {
    auto x = a.instanceId(), y = b.instanceId();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// Calls fn on the trigger handlers found on self's object, passing other. The handlers are
// gathered as weak handles first, since a call may destroy components or the other collider; each
// handle, and other, is checked again before its turn.
template <class Fn>
void tell(Collider2D& self, Collider2D& other, Fn fn) {
    if (!self.hasGameObject()) return;
    std::vector<Ref<Component>> handlers;
    for (auto& c : self.gameObject().components())
        if (!c->isDestroying() && dynamic_cast<ITriggerHandler2D*>(c.get())) handlers.emplace_back(c.get());
    Ref<Collider2D> otherRef(&other);
    for (auto& r : handlers) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
        fn(*dynamic_cast<ITriggerHandler2D*>(c), *otherRef);
    }
}

// Needs lo <= hi, which holds for worldBounds() because its width and height are never negative.
float closestOnSegment(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

}  // namespace

Vec2 Collider2D::worldScale() const {
    Vec3 s = transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y)};
}

Vec2 Collider2D::worldCenter() const {
    Vec3 p = transform().position();
    Vec2 s = worldScale();
    // The offset grows with the object: position 10, offset 1.5 and scale 2 put the centre at 13.
    return {p.x + offset.x * s.x, p.y + offset.y * s.y};
}

// Pure geometry at the time of the call: neither the pairs of the last step nor isTrigger or the
// enabled state is consulted.
bool Collider2D::IsTouching(const Collider2D& other) const { return Physics2D::overlaps(*this, other); }

void Collider2D::OnEnable() {
    auto& w = worlds()[&engine()];
    // Drops dead handles and any earlier entry of this collider, so it is listed once and step()
    // does not pair it with itself.
    w.colliders.erase(std::remove_if(w.colliders.begin(), w.colliders.end(),
                                     [this](const Ref<Collider2D>& r) { return !r || r.get() == this; }),
                      w.colliders.end());
    w.colliders.emplace_back(this);
    w.byId[instanceId()] = Ref<Collider2D>(this);
}

void Collider2D::OnDisable() {
    auto it = worlds().find(&engine());
    if (it == worlds().end()) return;
    World& w = it->second;
    w.colliders.erase(std::remove_if(w.colliders.begin(), w.colliders.end(),
                                     [this](const Ref<Collider2D>& r) { return !r || r.get() == this; }),
                      w.colliders.end());
    // Pairs it was in end now.
    std::vector<Ref<Collider2D>> partners;
    // The pairs leave the set before any handler runs, so the next step does not report the same
    // exit again.
    for (auto t = w.touching.begin(); t != w.touching.end();) {
        if (t->first == instanceId() || t->second == instanceId()) {
            auto other = t->first == instanceId() ? t->second : t->first;
            if (auto o = w.byId.find(other); o != w.byId.end()) partners.push_back(o->second);
            t = w.touching.erase(t);
        } else {
            ++t;
        }
    }
    w.byId.erase(instanceId());
    for (auto& p : partners)
        if (Collider2D* o = p.get()) {
            tell(*o, *this, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerExit2D(other); });
            tell(*this, *o, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerExit2D(other); });
        }
    // Has to stay last: w refers to the entry erased here.
    if (w.colliders.empty() && w.touching.empty()) worlds().erase(&engine());
}

void Collider2D::FixedUpdate() {
    auto it = worlds().find(&engine());
    if (it == worlds().end()) return;
    const Time& t = engine().time();
    World& w = it->second;
    // Each enabled collider gets this call, but the first one in a fixed step does the work for
    // the whole engine and the rest return here. A second fixed step within one frame has a new
    // fixedTime, so it still runs.
    if (w.lastStepTime == t.fixedTime && w.lastStepFrame == t.frameCount) return;
    w.lastStepTime = t.fixedTime;
    w.lastStepFrame = t.frameCount;
    Physics2D::step(engine());
}

Rect BoxCollider2D::worldBounds() const {
    Vec2 c = worldCenter();
    Vec2 s = worldScale();
    // A size of (2, -4) at scale (3, 1) gives a box 6 wide and 4 high, spread evenly around the
    // centre.
    float w = std::fabs(size.x) * s.x, h = std::fabs(size.y) * s.y;
    return {c.x - w / 2, c.y - h / 2, w, h};
}

bool BoxCollider2D::OverlapPoint(Vec2 p) const {
    Rect b = worldBounds();
    return p.x >= b.x && p.y >= b.y && p.x <= b.x + b.width && p.y <= b.y + b.height;
}

float CircleCollider2D::worldRadius() const {
    Vec2 s = worldScale();
    // A circle stays a circle under uneven scale by taking the larger axis: radius 2 at scale (1,
    // 3) becomes 6.
    return std::fabs(radius) * std::max(s.x, s.y);
}

bool CircleCollider2D::OverlapPoint(Vec2 p) const {
    Vec2 c = worldCenter();
    float r = worldRadius();
    return (p - c).length() <= r;
}

// Shapes that merely touch count as overlapping. A pair that is not made of boxes and circles
// gives false.
bool Physics2D::overlaps(const Collider2D& a, const Collider2D& b) {
    auto* ba = dynamic_cast<const BoxCollider2D*>(&a);
    auto* bb = dynamic_cast<const BoxCollider2D*>(&b);
    auto* ca = dynamic_cast<const CircleCollider2D*>(&a);
    auto* cb = dynamic_cast<const CircleCollider2D*>(&b);
    if (ba && bb) {
        Rect x = ba->worldBounds(), y = bb->worldBounds();
        return x.x <= y.x + y.width && y.x <= x.x + x.width && x.y <= y.y + y.height && y.y <= x.y + x.height;
    }
    if (ca && cb) {
        float r = ca->worldRadius() + cb->worldRadius();
        return (ca->worldCenter() - cb->worldCenter()).length() <= r;
    }
    const BoxCollider2D* box = ba ? ba : bb;
    const CircleCollider2D* circle = ca ? ca : cb;
    if (!box || !circle) return false;
    Rect r = box->worldBounds();
    Vec2 c = circle->worldCenter();
    // The box point closest to the circle's centre. For a box from (0, 0) to (4, 2) and a centre
    // at (7, 6) it is (4, 2), at distance 5, so a radius of 5 or more overlaps. A centre inside
    // the box is its own nearest point, at distance 0.
    Vec2 nearest{closestOnSegment(c.x, r.x, r.x + r.width), closestOnSegment(c.y, r.y, r.y + r.height)};
    return (c - nearest).length() <= circle->worldRadius();
}

// Results come in the order the colliders were enabled, not by depth or distance.
std::vector<Collider2D*> Physics2D::OverlapPointAll(Engine& engine, Vec2 world) {
    std::vector<Collider2D*> out;
    auto it = worlds().find(&engine);
    if (it == worlds().end()) return out;
    for (auto& r : it->second.colliders)
        if (Collider2D* c = r.get(); c && c->isActiveAndEnabled() && c->OverlapPoint(world)) out.push_back(c);
    return out;
}

void Physics2D::step(Engine& engine) {
    auto it = worlds().find(&engine);
    if (it == worlds().end()) return;
    World& w = it->second;
    w.colliders.erase(
        std::remove_if(w.colliders.begin(), w.colliders.end(), [](const Ref<Collider2D>& r) { return !r; }),
        w.colliders.end());
    std::vector<Ref<Collider2D>> snapshot = w.colliders;

    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> entered;
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        for (std::size_t j = i + 1; j < snapshot.size(); ++j) {
            Collider2D* a = snapshot[i].get();
            Collider2D* b = snapshot[j].get();
            if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
            // At least one of the two must be a trigger for the pair to be tracked.
            if (!a->isTrigger && !b->isTrigger) continue;
            if (!overlaps(*a, *b)) continue;
            auto key = pairKey(*a, *b);
            now.insert(key);
            if (!w.touching.count(key)) entered.emplace_back(snapshot[i], snapshot[j]);
        }
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> exited;
    // A pair also ends here when it still overlaps but neither collider is a trigger any more.
    for (auto& key : w.touching)
        if (!now.count(key)) {
            auto a = w.byId.find(key.first), b = w.byId.find(key.second);
            if (a != w.byId.end() && b != w.byId.end()) exited.emplace_back(a->second, b->second);
        }
    // Stored before the handlers run, so if one of them disables a collider, OnDisable finds the
    // pair just entered and sends its exit.
    w.touching = std::move(now);
    // Handlers run after the bookkeeping: they may disable, destroy or move colliders.
    for (auto& [a, b] : entered) {
        if (a && b) tell(*a, *b, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerEnter2D(other); });
        // Tested again because the call above may have destroyed either collider.
        if (a && b) tell(*b, *a, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerEnter2D(other); });
    }
    for (auto& [a, b] : exited) {
        if (a && b) tell(*a, *b, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerExit2D(other); });
        if (a && b) tell(*b, *a, [](ITriggerHandler2D& h, Collider2D& other) { h.OnTriggerExit2D(other); });
    }
}

}  // namespace engine::ugui
