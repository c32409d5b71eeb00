// SPDX-License-Identifier: MIT
#include "engine/ugui/event_system.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"

namespace engine::ugui {

namespace {

// Turns the scene hierarchy into one drawing order and uses it two ways: read forward it gives the
// draw list, read backward it gives the hits under a point. Both go through collect(), so what is
// drawn on top is also what is hit first. The event system raycasts on press, move and release,
// keeps one record per held pointer, and passes that record to the handlers. A press creates the
// record, moves may start a drag in it, and release() ends it, leaving click history behind. Input
// that arrives while a handler runs is queued for onFrame().
constexpr int kMaxDepth = 256;

// One canvas that has its own place in the drawing order, with its graphics in draw order.
struct SortGroup {
    // The canvas that opened the group; nested canvases that share its place are recorded per
    // entry as nearest.
    const Canvas* canvas = nullptr;
    // Compared first in key(), so an overlay canvas with order 0 still lies above a camera canvas
    // with order 100.
    int modeRank = 0;  // overlay canvases above camera ones
    float cameraDepth = 0;
    int layer = 0;
    int order = 0;
    // Unique per group, so groups equal in all other parts of the key keep hierarchy order, the
    // later one on top.
    int sequence = 0;  // order of appearance
    struct Entry {
        Graphic* graphic;
        // Decides whether the graphic is shown and can be hit, since a nested canvas may be
        // disabled or lack a raycaster while the group's canvas has both.
        const Canvas* nearest;
        int depth;
    };
    std::vector<Entry> graphics;

    auto key() const { return std::make_tuple(modeRank, cameraDepth, layer, order, sequence); }
};

// Depth-first walk, parent before children, so a child lands later in the list and is drawn over
// its parent. The group is passed down as an index, not a pointer, because adding a group can
// reallocate the vector.
struct Walker {
    std::vector<SortGroup> groups;

    void walk(GameObject& g, const Canvas* nearest, int group, int depth) {
        // An inactive or dying object drops its whole subtree. A disabled canvas does not: its
        // graphics are collected here and filtered later by graphicShown().
        if (!g.activeSelf() || g.isDestroying() || depth > kMaxDepth) return;
        if (auto* c = g.GetComponent<Canvas>()) {
            nearest = c;
            // A nested canvas without its own sorting stays in the surrounding group and changes
            // just nearest, so its graphics interleave with the parent's in hierarchy order.
            if (group < 0 || c->overrideSorting() || c->isRootCanvas()) {
                SortGroup sg;
                sg.canvas = c;
                // Render mode and camera come from the root canvas, while layer and order come
                // from the canvas itself.
                const Canvas* root = c->rootCanvas();
                sg.modeRank = root->renderMode() == RenderMode::ScreenSpaceOverlay ? 1 : 0;
                if (Camera* cam = root->eventCamera()) sg.cameraDepth = cam->depth();
                sg.layer = c->sortingLayerID();
                sg.order = c->sortingOrder();
                sg.sequence = static_cast<int>(groups.size());
                groups.push_back(std::move(sg));
                group = static_cast<int>(groups.size()) - 1;
            }
        }
        if (nearest && group >= 0)
            for (auto* gr : g.GetComponents<Graphic>()) {
                auto& list = groups[static_cast<std::size_t>(group)].graphics;
                // The list size before the push is the graphic's index in the group: the first
                // gets depth 0, the next 1, counted across nested canvases that share the group.
                list.push_back({gr, nearest, static_cast<int>(list.size())});
            }
        for (auto& ch : g.children()) walk(*ch, nearest, group, depth + 1);
    }
};

// Sort groups back to front.
std::vector<SortGroup> collect(Engine& engine) {
    Walker w;
    for (Scene* s : engine.loadedScenes())
        if (s)
            for (auto& root : s->rootObjects()) w.walk(*root, nullptr, -1, 0);
    std::stable_sort(w.groups.begin(), w.groups.end(),
                     [](const SortGroup& a, const SortGroup& b) { return a.key() < b.key(); });
    return w.groups;
}

bool graphicShown(const Graphic& g, const Canvas* nearest) {
    return g.isActiveAndEnabled() && nearest && nearest->enabled();
}

// The raycast filters above a graphic: canvas groups that do not block, masks that do not contain the point.
bool filtersPass(GameObject& start, Vec2 screen) {
    bool ignoreParentGroups = false;
    int guard = 0;
    for (GameObject* t = &start; t && guard < kMaxDepth; ++guard) {
        bool continueTraversal = true;
        for (auto& comp : t->components()) {
            Component* c = comp.get();
            if (c->isDestroying()) continue;
            // The climb stops after this object, but its remaining components are still tested.
            if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->overrideSorting()) continueTraversal = false;
            if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
                if (!group->enabled()) continue;
                // A group that ignores its parents still has its own say; groups met after it are
                // skipped, while masks further up keep filtering.
                if (!ignoreParentGroups && group->ignoreParentGroups) {
                    ignoreParentGroups = true;
                    if (!group->blocksRaycasts) return false;
                } else if (!ignoreParentGroups && !group->blocksRaycasts) {
                    return false;
                }
            } else if (auto* mask = dynamic_cast<Mask*>(c)) {
                if (!mask->isActiveAndEnabled()) continue;
                if (auto* r = rectOf(*t); r && !r->containsScreenPoint(screen)) return false;
            }
        }
        t = continueTraversal ? t->parent() : nullptr;
    }
    return true;
}

bool hasRaycaster(const Canvas* canvas) {
    if (!canvas) return false;
    auto* rc = canvas->GetComponent<GraphicRaycaster>();
    return rc && rc->isActiveAndEnabled();
}

// No value means unclipped, which differs from an empty rectangle that hides everything. Disjoint
// inputs give size zero, not a negative one: x ranges 0 to 100 and 150 to 200 yield x0 = 150, x1 =
// 100 and a width of 0.
std::optional<Rect> intersect(std::optional<Rect> a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The clip of the masks above `g` (not counting a mask on `g` itself), up to an overriding canvas.
std::optional<Rect> clipFor(GameObject& g) {
    std::optional<Rect> clip;
    int guard = 0;
    for (GameObject* t = g.parent(); t && guard < kMaxDepth; t = t->parent(), ++guard) {
        if (auto* m = t->GetComponent<Mask>(); m && m->isActiveAndEnabled())
            if (auto* r = rectOf(*t)) clip = intersect(clip, r->screenRect());
        // Checked after the mask, so a mask on the same object as the overriding canvas still
        // clips what is below it.
        if (auto* c = t->GetComponent<Canvas>(); c && c->overrideSorting()) break;
    }
    return clip;
}

// Returned by reference so that the constructor and destructor can reassign it.
EventSystem*& currentSystem() {
    static EventSystem* current = nullptr;
    return current;
}

std::vector<EventSystem*>& allSystems() {
    static std::vector<EventSystem*> all;
    return all;
}

}  // namespace

std::vector<RaycastResult> raycastAll(Engine& engine, Vec2 screen) {
    std::vector<RaycastResult> out;
    auto groups = collect(engine);
    // Groups and their entries are both walked in reverse, so the first result is the topmost
    // graphic and index counts downwards from it.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        for (auto e = g->graphics.rbegin(); e != g->graphics.rend(); ++e) {
            Graphic* gr = e->graphic;
            // The raycaster must sit on the nearest canvas; one on an outer canvas does not make a
            // nested canvas's graphics hittable.
            if (!gr->raycastTarget() || !graphicShown(*gr, e->nearest) || !hasRaycaster(e->nearest)) continue;
            RectTransform* rt = gr->rectTransform();
            if (!rt || !rt->containsScreenPoint(screen)) continue;
            if (!filtersPass(gr->gameObject(), screen)) continue;
            RaycastResult r;
            r.gameObject = Ref<GameObject>(&gr->gameObject());
            r.graphic = Ref<Graphic>(gr);
            // The reported canvas is the one that sorted the graphic, while the world position
            // below is computed by the nearest canvas.
            r.canvas = Ref<Canvas>(const_cast<Canvas*>(g->canvas));
            r.sortingLayer = g->layer;
            r.sortingOrder = g->order;
            r.depth = e->depth;
            r.index = static_cast<int>(out.size());
            r.screenPosition = screen;
            r.worldPosition = e->nearest->screenToWorld(screen);
            out.push_back(std::move(r));
        }
    }
    return out;
}

std::vector<RaycastResult> raycastAll(Vec2 screen) {
    Engine* e = Engine::current();
    return e ? raycastAll(*e, screen) : std::vector<RaycastResult>{};
}

std::vector<DrawItem> collectDrawItems(Engine& engine) {
    std::vector<DrawItem> out;
    for (auto& g : collect(engine)) {
        for (auto& e : g.graphics) {
            Graphic* gr = e.graphic;
            if (!graphicShown(*gr, e.nearest)) continue;
            // Skips just the mask's own graphic; its children are separate entries and get their
            // clip from clipFor().
            if (auto* m = gr->GetComponent<Mask>(); m && m->isActiveAndEnabled() && !m->showMaskGraphic) continue;
            RectTransform* rt = gr->rectTransform();
            if (!rt) continue;
            DrawItem item;
            item.graphic = Ref<Graphic>(gr);
            item.corners = rt->screenCorners();
            item.screenRect = rt->screenRect();
            item.color = gr->effectiveColor();
            item.clip = clipFor(gr->gameObject());
            item.sortingLayer = g.layer;
            item.sortingOrder = g.order;
            item.depth = e.depth;
            out.push_back(std::move(item));
        }
    }
    return out;
}

// ---- event system ----

EventSystem::EventSystem(Engine& engine) : m_engine(engine) {
    engine.addSystem(FrameStage::Input, this);
    allSystems().push_back(this);
    currentSystem() = this;
}

EventSystem::~EventSystem() {
    m_engine.removeSystem(this);
    auto& all = allSystems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Falls back to the newest survivor. With A, B and C made in that order, destroying C makes B
    // current, while destroying A leaves C.
    if (currentSystem() == this) currentSystem() = all.empty() ? nullptr : all.back();
}

EventSystem* EventSystem::current() { return currentSystem(); }

// The result points into the map of held pointers and dangles once that pointer is released or
// pressed anew.
const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : &it->second;
}

bool EventSystem::isPointerOverUI(Vec2 screen) const { return !raycastAll(m_engine, screen).empty(); }

void EventSystem::setSelectedGameObject(GameObject* obj) {
    GameObject* old = m_selected.get();
    if (old == obj) return;
    BaseEventData data;
    // Stored before any handler runs, so OnDeselect already sees the new selection and may replace
    // it by a nested call.
    m_selected = Ref<GameObject>(obj);
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
    // A deselect handler may have selected something else meanwhile; only the latest choice is told.
    if (obj && m_selected.get() == obj) ExecuteEvents::Execute<ISelectHandler>(obj, data, &ISelectHandler::OnSelect);
}

namespace {
// Clears the flag on every way out, early returns included. It does not nest, so callers test the
// flag before making one.
struct DispatchGuard {
    bool& flag;
    explicit DispatchGuard(bool& f) : flag(f) { flag = true; }
    ~DispatchGuard() { flag = false; }
};
}  // namespace

void EventSystem::pointerDown(Vec2 screen, int pointerId) {
    // A nested dispatch could erase the map entry that the running one still holds by reference,
    // so it is deferred.
    if (m_inDispatch) return enqueue(PointerAction::Down, screen, pointerId);
    DispatchGuard guard(m_inDispatch);
    if (auto it = m_pointers.find(pointerId); it != m_pointers.end()) {
        // A press without a release first: finish the old one where it is.
        auto hits = raycastAll(m_engine, it->second.position);
        release(it->second, hits.empty() ? nullptr : hits.front().gameObject.get());
        m_history[pointerId] = it->second;
        m_pointers.erase(pointerId);
    }
    // A fresh record, as any earlier one was erased above; just the click history carries over.
    PointerEventData& data = m_pointers[pointerId];
    if (auto h = m_history.find(pointerId); h != m_history.end()) {
        data.lastPress = h->second.lastPress;
        data.clickTime = h->second.clickTime;
        data.clickCount = h->second.clickCount;
    }
    data.pointerId = pointerId;
    data.position = screen;
    data.pressPosition = screen;
    data.delta = {};
    data.eligibleForClick = true;
    data.useDragThreshold = true;
    data.dragging = false;

    auto hits = raycastAll(m_engine, screen);
    GameObject* current = hits.empty() ? nullptr : hits.front().gameObject.get();
    if (!hits.empty()) data.pointerCurrentRaycast = hits.front();
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Pressing elsewhere than on the selected object clears the selection.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(current) != m_selected.get()) setSelectedGameObject(nullptr);

    GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, data, &IPointerDownHandler::OnPointerDown);
    // Lets an object that handles clicks but not presses count as pressed, which release() needs
    // for the click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    double now = m_engine.time().unscaledTime;
    // Time is measured from the previous press, not its release. Presses on one object at 1.0, 1.2
    // and 1.6 seconds count 1, 2 and 1, since the last gap is 0.4.
    if (pressed && pressed == data.lastPress.get() && now - data.clickTime < 0.3)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = Ref<GameObject>(pressed);
    data.rawPointerPress = Ref<GameObject>(current);
    // Looked up apart from the press, so a button inside a draggable area gets the press while the
    // area becomes the drag candidate.
    data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(current));
    // Comes before any move, so the handler can still clear useDragThreshold and have the drag
    // begin at the first move.
    if (GameObject* d = data.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            d, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::pointerMove(Vec2 screen, int pointerId) {
    if (m_inDispatch) return enqueue(PointerAction::Move, screen, pointerId);
    DispatchGuard guard(m_inDispatch);
    auto it = m_pointers.find(pointerId);
    if (it == m_pointers.end()) return;  // hover without a press: nothing listens to it
    PointerEventData& data = it->second;
    // Must precede the position update; it is the step since the last event, not since the press.
    data.delta = screen - data.position;
    data.position = screen;
    auto hits = raycastAll(m_engine, screen);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();

    GameObject* drag = data.pointerDrag.get();
    if (!drag) return;
    if (!data.dragging) {
        // Measured from the press point, so small steps add up. With a threshold of 10, moves to x
        // = 6 and x = 12 from 0 start the drag on the second, whose delta is 6. A distance of
        // exactly 10 also starts it.
        float moved = (data.position - data.pressPosition).length();
        if (data.useDragThreshold && moved < m_dragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    // Another object took the drag: the press is over for the pressed one, and no click follows.
    if (GameObject* press = data.pointerPress.get(); press && press != data.pointerDrag.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress.reset();
        data.rawPointerPress.reset();
    }
    if (GameObject* d = data.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(d, data, &IDragHandler::OnDrag);
}

void EventSystem::pointerUp(Vec2 screen, int pointerId) {
    if (m_inDispatch) return enqueue(PointerAction::Up, screen, pointerId);
    DispatchGuard guard(m_inDispatch);
    auto it = m_pointers.find(pointerId);
    if (it == m_pointers.end()) return;
    PointerEventData& data = it->second;
    data.delta = screen - data.position;
    data.position = screen;
    auto hits = raycastAll(m_engine, screen);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    release(data, hits.empty() ? nullptr : hits.front().gameObject.get());
    // Keep what a double click needs; forget the rest of the press.
    PointerEventData kept;
    kept.pointerId = pointerId;
    kept.lastPress = data.lastPress;
    kept.clickTime = data.clickTime;
    kept.clickCount = data.clickCount;
    kept.position = screen;
    m_pointers.erase(pointerId);
    m_history[pointerId] = kept;
}

// The order is up, click, drop, end of drag, then clearing. Each target is read from data again,
// since an earlier handler may have destroyed or replaced it.
void EventSystem::release(PointerEventData& data, GameObject* current) {
    GameObject* press = data.pointerPress.get();
    if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
    // The lookup climbs from the release point, so pressing a button and releasing over its label
    // still finds the button.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    press = data.pointerPress.get();
    if (press && press == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, data, &IPointerClickHandler::OnPointerClick);
    // The drop goes to what lies under the pointer and comes before the dragged object's
    // OnEndDrag, so drag state is still set when it is received.
    if (data.pointerDrag.get() && data.dragging && current)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, data, &IDropHandler::OnDrop);
    if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
    // When a drag took over and cleared the press, the older lastPress is kept.
    data.lastPress = data.pointerPress.get() ? data.pointerPress : data.lastPress;
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress.reset();
    data.rawPointerPress.reset();
    data.pointerDrag.reset();
}

// From inside a handler both halves are queued in order and run on a later frame.
void EventSystem::tap(Vec2 screen, int pointerId) {
    pointerDown(screen, pointerId);
    pointerUp(screen, pointerId);
}

void EventSystem::drag(Vec2 from, Vec2 to, int steps, int pointerId) {
    // At least one move is sent, and the last lands on the end point. From x = 0 to 40 in 4 steps
    // the moves go to 10, 20, 30 and 40.
    steps = std::clamp(steps, 1, 1000);
    pointerDown(from, pointerId);
    for (int k = 1; k <= steps; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(steps);
        pointerMove(from + (to - from) * t, pointerId);
    }
    pointerUp(to, pointerId);
}

void EventSystem::enqueue(PointerAction action, Vec2 screen, int pointerId) {
    m_queue.push_back(Queued{action, screen, pointerId});
}

void EventSystem::onFrame(Engine&) {
    // The queue is taken out first, so input that handlers add during the loop goes to the emptied
    // m_queue and waits for the next frame instead of extending this loop.
    auto queue = std::move(m_queue);
    m_queue.clear();
    for (auto& q : queue) {
        switch (q.action) {
        case PointerAction::Down: pointerDown(q.screen, q.pointerId); break;
        case PointerAction::Move: pointerMove(q.screen, q.pointerId); break;
        case PointerAction::Up: pointerUp(q.screen, q.pointerId); break;
        }
    }
}

namespace {
// Selection alone is not enough: a selected field that has lost focus gives null, and typing into
// it reports false.
InputField* focusedField(GameObject* selected) {
    if (!selected) return nullptr;
    auto* f = selected->GetComponent<InputField>();
    return f && f->isFocused() ? f : nullptr;
}
}  // namespace

bool EventSystem::typeText(std::string_view text) {
    InputField* f = focusedField(m_selected.get());
    return f && f->typeText(text);
}

bool EventSystem::backspace() {
    InputField* f = focusedField(m_selected.get());
    return f && f->backspace();
}

bool EventSystem::submit() {
    InputField* f = focusedField(m_selected.get());
    if (!f) return false;
    // Ends the editing but does not itself touch the selection; a second call then returns false
    // once the field reports no focus.
    f->DeactivateInputField();
    return true;
}

}  // namespace engine::ugui
