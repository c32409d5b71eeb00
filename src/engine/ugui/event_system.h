// SPDX-License-Identifier: MIT
// Hit testing and pointer dispatch.
//
// raycastAll(point) lists every graphic under a screen point, topmost first:
// by canvas sort key (canvas.h), then by draw order within a canvas (later in
// the hierarchy is on top). Only active, enabled graphics with raycastTarget on
// a canvas that has an enabled GraphicRaycaster take part, and a graphic is
// skipped when a canvas group above it does not block raycasts or a mask above
// it does not contain the point.
//
// The EventSystem turns pointer input into handler calls the way players
// expect of the toolkit: the press goes to the first object up from the topmost
// hit that handles it (or that would handle a click), a click is sent on release
// only when the release is over the same handler and no other object took the
// drag, and a drag starts once the pointer moved pixelDragThreshold from where it
// was pressed. Input is dispatched at once (pointerDown ...) or queued for the
// input stage of the next frame (enqueue).
//
// collectDrawItems() is the renderer's view of the same world: every visible
// graphic back to front with its screen rectangle, colour and clip rectangle.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/ugui/events.h"

namespace engine::ugui {

class Graphic;

std::vector<RaycastResult> raycastAll(Engine& engine, Vec2 screen);
// On Engine::current(); empty without an engine.
std::vector<RaycastResult> raycastAll(Vec2 screen);

struct DrawItem {
    Ref<Graphic> graphic;
    std::array<Vec2, 4> corners;  // screen: bottom-left, top-left, top-right, bottom-right
    Rect screenRect;
    Color color;               // effective colour (tint, renderer and group alpha applied)
    std::optional<Rect> clip;  // intersection of the masks above, in screen pixels
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = 0;
};

// Every graphic that would be drawn, back to front. Mask graphics with
// showMaskGraphic off are left out (they still clip).
std::vector<DrawItem> collectDrawItems(Engine& engine);

enum class PointerAction { Down, Move, Up };

class EventSystem : public FrameSystem {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The most recently made event system still alive, or null.
    static EventSystem* current();
    Engine& engine() const { return m_engine; }

    // Immediate dispatch.
    void pointerDown(Vec2 screen, int pointerId = 0);
    void pointerMove(Vec2 screen, int pointerId = 0);
    void pointerUp(Vec2 screen, int pointerId = 0);
    void tap(Vec2 screen, int pointerId = 0);
    // Down at `from`, `steps` moves along the line, up at `to`.
    void drag(Vec2 from, Vec2 to, int steps = 8, int pointerId = 0);

    // Queued for the input stage of the next frame.
    void enqueue(PointerAction action, Vec2 screen, int pointerId = 0);
    void onFrame(Engine& engine) override;

    GameObject* selectedGameObject() const { return m_selected.get(); }
    void setSelectedGameObject(GameObject* obj);

    // Typing into the selected input field (when it is focused). False when nothing took it.
    bool typeText(std::string_view text);
    bool backspace();
    // Ends editing of the selected input field (its end-of-edit event fires).
    bool submit();

    float pixelDragThreshold() const { return m_dragThreshold; }
    void setPixelDragThreshold(float px) { m_dragThreshold = px < 0 ? 0 : px; }

    // Whether a pointer is held, and its data.
    const PointerEventData* pointer(int pointerId) const;
    // True when something under the point takes raycasts (the UI covers it).
    bool isPointerOverUI(Vec2 screen) const;

private:
    void release(PointerEventData& data, GameObject* current);

    Engine& m_engine;
    std::map<int, PointerEventData> m_pointers;  // pointers held down
    std::map<int, PointerEventData> m_history;   // last press per pointer, for click counts
    Ref<GameObject> m_selected;
    float m_dragThreshold = 10;
    bool m_inDispatch = false;  // input arriving from a handler waits for the next frame
    struct Queued {
        PointerAction action;
        Vec2 screen;
        int pointerId;
    };
    std::vector<Queued> m_queue;
};

}  // namespace engine::ugui
