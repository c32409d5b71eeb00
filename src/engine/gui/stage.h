// SPDX-License-Identifier: MIT
// Stage: the toolkit's tie to one engine. It owns the root and every object
// outside a tree, advances the toolkit's tweens and transitions in the
// engine's tween stage, delivers asynchronous creations on a later frame, frees
// disposed objects at the end of the frame, and dispatches touches.
//
// The host (or a test) makes one Stage per engine and destroys it before the
// engine. Stage::current() is the latest live one; GRoot::inst() is its root.
//
// Touches. The host injects touch begin / move / end with points in root
// coordinates. A touch begin goes to the object hitTest() finds (topmost
// first; invisible and untouchable objects and their children are skipped),
// then bubbles up its ancestors. Moves and the end go to the same object. A
// click follows the end when the finger is released over the begin object or
// one of its descendants (it is then delivered from the object under the
// finger, bubbling), unless a scroll drag cancelled it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/events.h"
#include "engine/gui/tween.h"
#include "engine/gui/types.h"

namespace engine::gui {

class Stage {
public:
    explicit Stage(engine::Engine& engine);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    static Stage* current();

    engine::Engine& engine() const { return m_engine; }
    GRoot* root() const { return m_root.get(); }
    TweenManager& tweens() { return m_tweens; }

    // ---- touches ----
    GObject* hitTest(Vec2 rootPoint) const;
    void touchBegin(Vec2 point, int touchId = 0);
    void touchMove(Vec2 point, int touchId = 0);
    void touchEnd(Vec2 point, int touchId = 0);
    // Begin and end at one point.
    void tap(Vec2 point, int touchId = 0);
    // Begin at `from`, `steps` moves on the straight line, end at `to`.
    void drag(Vec2 from, Vec2 to, int steps = 5, int touchId = 0);
    // Taps the centre of the object's rectangle; returns the object that was hit there.
    GObject* tapObject(GObject* obj);
    // Delivers a click to the object (bubbling), as if it had been tapped.
    void fireClick(GObject* obj);
    // The click that would follow the end of this touch will not happen.
    void cancelClick(int touchId);

    // With multi-touch off (the default) a touch that begins while another is
    // down is ignored.
    bool multiTouchEnabled() const { return m_multiTouch; }
    void setMultiTouchEnabled(bool on) { m_multiTouch = on; }
    bool isTouching() const { return !m_touches.empty(); }
    Vec2 lastTouchPosition() const { return m_lastTouch; }

    GObject* focus() const;
    // Fires onFocusOut on the old and onFocusIn on the new object.
    void setFocus(GObject* obj);

    // Delivers an event through the bubbling path: `target`, then its ancestors.
    void bubble(EventType type, GObject* target, EventContext& context);
    // Delivers an event to one object only.
    static void dispatch(EventType type, GObject* target, EventContext& context);

    // ---- asynchronous creation ----
    // `done` runs on a later frame, in the completions stage, with the new object
    // (null when the package or component is missing).
    void createAsync(std::string packageName, std::string itemName, std::function<void(GObject*)> done);
    std::size_t pendingAsyncCount() const { return m_async.size(); }

    // ---- ownership of loose objects (toolkit internals) ----
    GObject* adopt(std::unique_ptr<GObject> obj);
    std::unique_ptr<GObject> release(GObject* obj);
    bool ownsLoose(const GObject* obj) const;
    void bury(std::unique_ptr<GObject> obj);
    void freeDisposed();
    std::size_t looseCount() const { return m_loose.size(); }
    bool tearingDown() const { return m_tearingDown; }

private:
    struct Touch {
        int id = 0;
        engine::Ref<GObject> target;
        Vec2 last;
        bool clickCancelled = false;
    };
    struct AsyncRequest {
        std::uint64_t frame;
        std::string packageName;
        std::string itemName;
        std::function<void(GObject*)> done;
    };
    class TweenSystem : public engine::FrameSystem {
    public:
        explicit TweenSystem(Stage& s) : m_stage(s) {}
        void onFrame(engine::Engine& engine) override;

    private:
        Stage& m_stage;
    };
    class AsyncSystem : public engine::FrameSystem {
    public:
        explicit AsyncSystem(Stage& s) : m_stage(s) {}
        void onFrame(engine::Engine& engine) override;

    private:
        Stage& m_stage;
    };
    class CleanupSystem : public engine::FrameSystem {
    public:
        explicit CleanupSystem(Stage& s) : m_stage(s) {}
        void onFrame(engine::Engine& engine) override;

    private:
        Stage& m_stage;
    };

    Touch* findTouch(int id);
    void deliverAsync();

    engine::Engine& m_engine;
    std::unique_ptr<GRoot> m_root;
    std::unordered_map<const GObject*, std::unique_ptr<GObject>> m_loose;
    std::vector<std::unique_ptr<GObject>> m_disposed;
    TweenManager m_tweens;
    std::vector<AsyncRequest> m_async;
    std::vector<Touch> m_touches;
    engine::Ref<GObject> m_focus;
    Vec2 m_lastTouch;
    bool m_multiTouch = false;
    bool m_tearingDown = false;
    TweenSystem m_tweenSystem{*this};
    AsyncSystem m_asyncSystem{*this};
    CleanupSystem m_cleanupSystem{*this};
};

// Makes a toolkit object outside any tree, owned by the current stage until it
// is added to a component. Throws std::logic_error when no stage exists.
template <class T, class... Args>
T* make(Args&&... args);

namespace detail {
GObject* adoptIntoCurrentStage(std::unique_ptr<GObject> obj);
}

template <class T, class... Args>
T* make(Args&&... args) {
    auto obj = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = obj.get();
    detail::adoptIntoCurrentStage(std::move(obj));
    return raw;
}

}  // namespace engine::gui
