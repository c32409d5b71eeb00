// SPDX-License-Identifier: MIT
#include "engine/gui/stage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/gui/text.h"
#include "engine/gui/window.h"
#include "engine/log.h"

namespace engine::gui {

namespace {
// Runs the toolkit's per-frame work and turns raw touches into events on objects. Live stages sit
// in one shared list whose last entry is current(). Objects outside a tree are held in m_loose,
// and disposed ones wait in m_disposed until the cleanup system frees them, so raw pointers used
// during a frame's handlers do not dangle at once. A touch is recorded at its begin with the
// object it hit; moves and the end go to that object through bubble(), and a click may follow.
// Handlers can change the tree, the focus or the touch list, so the code copies state or checks
// references again around each delivery.
std::vector<Stage*>& liveStages() {
    static std::vector<Stage*> stages;
    return stages;
}

bool finitePoint(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

Stage::Stage(engine::Engine& engine) : m_engine(engine) {
    // Listed first, so current() already returns this stage while the root is being made.
    liveStages().push_back(this);
    m_root = std::make_unique<GRoot>();
    m_root->setName("GRoot");
    m_root->setSize(static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height));
    m_engine.addSystem(engine::FrameStage::Tweens, &m_tweenSystem);
    m_engine.addSystem(engine::FrameStage::Completions, &m_asyncSystem);
    m_engine.addSystem(engine::FrameStage::EndOfFrame, &m_cleanupSystem);
}

// The systems are unhooked first so that no frame callback reaches a half-destroyed stage. The
// stage leaves the live list last, so toolkit code that runs during disposal can still find it.
Stage::~Stage() {
    m_tearingDown = true;
    m_engine.removeSystem(&m_tweenSystem);
    m_engine.removeSystem(&m_asyncSystem);
    m_engine.removeSystem(&m_cleanupSystem);
    m_async.clear();
    m_tweens.clear();
    m_root->dispose();
    // Disposal may change m_loose, which would break an iteration over the map, so the pointers
    // are copied out first.
    std::vector<GObject*> loose;
    loose.reserve(m_loose.size());
    for (auto& [key, obj] : m_loose) loose.push_back(obj.get());
    for (GObject* obj : loose) obj->dispose();
    m_loose.clear();
    freeDisposed();
    // Cleared a second time for tweens that were added while objects were being disposed of.
    m_tweens.clear();
    m_root.reset();
    auto& stages = liveStages();
    stages.erase(std::remove(stages.begin(), stages.end(), this), stages.end());
}

Stage* Stage::current() {
    auto& stages = liveStages();
    return stages.empty() ? nullptr : stages.back();
}

// ---- ownership ----

GObject* Stage::adopt(std::unique_ptr<GObject> obj) {
    GObject* raw = obj.get();
    if (raw) m_loose.emplace(raw, std::move(obj));
    return raw;
}

// Hands ownership to the caller; null means the object was not loose and nothing changed.
std::unique_ptr<GObject> Stage::release(GObject* obj) {
    auto it = m_loose.find(obj);
    if (it == m_loose.end()) return nullptr;
    std::unique_ptr<GObject> owned = std::move(it->second);
    m_loose.erase(it);
    return owned;
}

bool Stage::ownsLoose(const GObject* obj) const { return m_loose.count(obj) != 0; }

void Stage::bury(std::unique_ptr<GObject> obj) {
    if (obj) m_disposed.push_back(std::move(obj));
}

void Stage::freeDisposed() {
    // Destructors may bury nothing new, but a swap keeps the loop simple either way.
    while (!m_disposed.empty()) {
        std::vector<std::unique_ptr<GObject>> dead;
        dead.swap(m_disposed);
        dead.clear();
    }
}

GObject* detail::adoptIntoCurrentStage(std::unique_ptr<GObject> obj) {
    Stage* stage = Stage::current();
    if (!stage) throw std::logic_error("engine::gui: no Stage exists; make one before making toolkit objects");
    return stage->adopt(std::move(obj));
}

// ---- frame systems ----

void Stage::TweenSystem::onFrame(engine::Engine& engine) {
    m_stage.m_tweens.update(engine.time().deltaTime, engine.time().unscaledDeltaTime);
}

void Stage::AsyncSystem::onFrame(engine::Engine&) { m_stage.deliverAsync(); }

void Stage::CleanupSystem::onFrame(engine::Engine&) { m_stage.freeDisposed(); }

void Stage::createAsync(std::string packageName, std::string itemName, std::function<void(GObject*)> done) {
    m_async.push_back({m_engine.time().frameCount, std::move(packageName), std::move(itemName), std::move(done)});
}

void Stage::deliverAsync() {
    const std::uint64_t frame = m_engine.time().frameCount;
    std::vector<AsyncRequest> due;
    auto split =
        std::stable_partition(m_async.begin(), m_async.end(), [&](const AsyncRequest& r) { return r.frame >= frame; });
    // Moved out before any callback runs, because `done` may call createAsync() and grow m_async.
    std::move(split, m_async.end(), std::back_inserter(due));
    m_async.erase(split, m_async.end());
    for (auto& r : due) {
        // Caught per request, so one that throws does not stop those after it.
        try {
            GObject* obj = UIPackage::CreateObject(r.packageName, r.itemName);
            if (r.done) r.done(obj);
        } catch (const std::exception& e) {
            engine::Log::error("gui: asynchronous creation of " + r.packageName + "/" + r.itemName +
                               " failed: " + e.what());
        }
    }
}

// ---- touches ----

GObject* Stage::hitTest(Vec2 rootPoint) const {
    if (!finitePoint(rootPoint)) return nullptr;
    GObject* hit = m_root->hitTest(rootPoint);
    // The bare root counts as no hit, so a touch on empty space has no target.
    return hit == m_root.get() ? nullptr : hit;
}

Stage::Touch* Stage::findTouch(int id) {
    for (auto& t : m_touches)
        if (t.id == id) return &t;
    return nullptr;
}

void Stage::bubble(EventType type, GObject* target, EventContext& ctx) {
    if (!target) return;
    // The path is fixed before the first handler runs, so moving an object to another parent
    // meanwhile does not change who receives the event. The references let objects that vanish on
    // the way be skipped.
    std::vector<engine::Ref<GObject>> path;
    for (GObject* o = target; o; o = o->parent()) path.emplace_back(o);
    ctx.type = type;
    ctx.initiator = target;
    for (auto& ref : path) {
        GObject* o = ref.get();
        if (!o) continue;
        ctx.sender = o;
        o->handleEvent(type, ctx);
        // The object's own handler may have destroyed it, so the reference is tested before its
        // listener is looked up.
        if (!ref) continue;
        if (EventListener* l = o->listener(type)) l->call(ctx);
        if (ctx.isPropagationStopped()) break;
    }
}

// Unlike bubble(), this calls just the target's listener, not its handleEvent(), and keeps an
// initiator that is already set.
void Stage::dispatch(EventType type, GObject* target, EventContext& ctx) {
    if (!target) return;
    ctx.type = type;
    ctx.sender = target;
    if (!ctx.initiator) ctx.initiator = target;
    if (EventListener* l = target->listener(type)) l->call(ctx);
}

void Stage::touchBegin(Vec2 point, int touchId) {
    if (!finitePoint(point)) {
        engine::Log::error("gui: touch begin at a point that is not finite; ignored");
        return;
    }
    // An id that is still down lost its end, so the old touch is finished first, without a click.
    if (findTouch(touchId)) {
        cancelClick(touchId);
        touchEnd(point, touchId);
    }
    if (!m_multiTouch && !m_touches.empty()) return;
    m_lastTouch = point;
    GObject* hit = hitTest(point);
    m_root->closePopupsOutside(hit);
    // The nearest input field at or above the hit object takes the focus; when there is none, the
    // focus is cleared.
    GObject* input = hit;
    while (input && input->type() != ObjectType::Input) input = input->parent();
    setFocus(input);
    // Recorded before the event goes out, so a TouchBegin handler can already cancel the click. A
    // touch without a target is recorded too and blocks further touches while multi-touch is off.
    m_touches.push_back(Touch{touchId, hit, point, false});
    if (hit) {
        EventContext ctx;
        ctx.position = point;
        ctx.touchId = touchId;
        bubble(EventType::TouchBegin, hit, ctx);
    }
}

void Stage::touchMove(Vec2 point, int touchId) {
    if (!finitePoint(point)) return;
    Touch* t = findTouch(touchId);
    if (!t) return;
    t->last = point;
    m_lastTouch = point;
    if (GObject* target = t->target.get()) {
        EventContext ctx;
        ctx.position = point;
        ctx.touchId = touchId;
        bubble(EventType::TouchMove, target, ctx);
    }
}

void Stage::touchEnd(Vec2 point, int touchId) {
    if (!finitePoint(point)) return;
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.id == touchId; });
    if (it == m_touches.end()) return;
    // Copied and erased before bubbling, since handlers may start or end touches and so move the
    // vector's elements. A click therefore has to be cancelled before this point.
    const Touch touch = *it;
    m_touches.erase(it);
    m_lastTouch = point;
    GObject* target = touch.target.get();
    if (!target) return;
    EventContext ctx;
    ctx.position = point;
    ctx.touchId = touchId;
    bubble(EventType::TouchEnd, target, ctx);
    // Read again because a TouchEnd handler may have destroyed the target.
    target = touch.target.get();
    if (touch.clickCancelled || !target) return;
    // The click goes to the deepest object that is under the finger now and was
    // on the pressed object's path.
    GObject* hit = hitTest(point);
    GObject* clickTarget = nullptr;
    // Finds the nearest common ancestor of both objects. Pressing a button's label and releasing
    // over its icon clicks the button: the icon is not on the label's path, but its parent is.
    for (GObject* h = hit; h && !clickTarget; h = h->parent())
        for (GObject* p = target; p; p = p->parent())
            if (p == h) {
                clickTarget = h;
                break;
            }
    if (!clickTarget || clickTarget == m_root.get()) return;
    EventContext click;
    click.position = point;
    click.touchId = touchId;
    bubble(EventType::Click, clickTarget, click);
}

void Stage::tap(Vec2 point, int touchId) {
    touchBegin(point, touchId);
    touchEnd(point, touchId);
}

void Stage::drag(Vec2 from, Vec2 to, int steps, int touchId) {
    touchBegin(from, touchId);
    // At least one step, which also keeps the division below defined. From 0 to 100 in 5 steps the
    // moves land on 20, 40, 60, 80 and 100.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * f, touchId);
    }
    touchEnd(to, touchId);
}

GObject* Stage::tapObject(GObject* obj) {
    if (!obj || obj->isDisposed()) return nullptr;
    const Vec2 centre = obj->localToGlobal({obj->width() / 2, obj->height() / 2});
    // Looked up before the tap, whose handlers may change what lies there. The result differs from
    // `obj` when something covers its centre.
    GObject* hit = hitTest(centre);
    tap(centre);
    return hit;
}

// Skips hit testing and the touch list, so a covered object gets the click as well.
void Stage::fireClick(GObject* obj) {
    if (!obj || obj->isDisposed()) return;
    EventContext ctx;
    ctx.position = obj->localToGlobal({obj->width() / 2, obj->height() / 2});
    bubble(EventType::Click, obj, ctx);
}

void Stage::cancelClick(int touchId) {
    if (Touch* t = findTouch(touchId)) t->clickCancelled = true;
}

GObject* Stage::focus() const { return m_focus.get(); }

void Stage::setFocus(GObject* obj) {
    GObject* old = m_focus.get();
    if (old == obj) return;
    // Changed before the events go out, so a FocusOut handler already sees the new focus.
    m_focus = obj;
    if (old) {
        EventContext ctx;
        dispatch(EventType::FocusOut, old, ctx);
    }
    // A FocusOut handler may have moved the focus again; then `obj` gets no FocusIn.
    if (obj && m_focus.get() == obj) {
        EventContext ctx;
        dispatch(EventType::FocusIn, obj, ctx);
    }
}

}  // namespace engine::gui
