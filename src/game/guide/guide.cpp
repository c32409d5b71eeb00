// SPDX-License-Identifier: MIT
#include "game/guide/guide.h"

#include <algorithm>
#include <functional>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/tween.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace gui = engine::gui;

// Runs the tutorial overlay: a dimmed frame with a hole over the control to press, a finger and an
// optional tip. doInit registers the overlay and draws the first step through UpdateMask; stepDone
// then walks the chain of steps and closes the overlay after the last. The static count and list
// are shared by all overlays and must change together, in doInit and release. An overlay may end
// through closeGuide or through the loss of its object, and both paths lead to release.
std::int32_t Guide::openGuideCount = 0;
std::vector<engine::Ref<Guide>> Guide::s_open;

// The first function resets the shared state, the second dirties it with a raised count and an
// empty reference, and the third tells whether both are back at their starting values.
CATMERGE_PROCESS_STATE_PROBED(
    Guide, StateLayer::Game, [] { Guide::ResetForTests(); },
    [] {
        ++Guide::openGuideCount;
        Guide::s_open.emplace_back();
    },
    [] { return Guide::openGuideCount == 0 && Guide::s_open.empty(); });

namespace {

constexpr float kDimGrow = 300;
constexpr const char* kChangeLayerMethod = "changeLayer";

// Children do not take over the layer of their parent here, so the whole tree is walked.
void setLayerDeep(engine::GameObject& go, int layer) {
    go.setLayer(layer);
    for (auto& child : go.children()) setLayerDeep(*child, layer);
}

// The dim frame is four rectangles around the hole: they catch every touch
// outside it, while a touch inside finds nothing of the overlay and reaches
// the control below.
void layOutDim(gui::GComponent* dim, gui::GObject* hole) {
    if (dim == nullptr || hole == nullptr) return;
    const float w = dim->width(), h = dim->height();
    // The hole's edges are measured from the dim frame's corner and clamped to it. With the frame
    // at x -300 and 1320 wide, a hole at x 100 and 200 wide gives hx 400 and hr 600.
    const float hx = std::clamp(hole->x() - dim->x(), 0.0f, w);
    const float hy = std::clamp(hole->y() - dim->y(), 0.0f, h);
    const float hr = std::clamp(hx + hole->width(), hx, w);
    const float hb = std::clamp(hy + hole->height(), hy, h);
    auto place = [dim](const char* name, float x, float y, float pw, float ph) {
        if (gui::GObject* piece = dim->getChild(name)) {
            piece->setPosition(x, y);
            piece->setSize(std::max(pw, 0.0f), std::max(ph, 0.0f));
        }
    };
    // Top and bottom take the full width, while left and right fill only the height of the hole,
    // so the pieces meet without overlapping.
    place("top", 0, 0, w, hy);
    place("bottom", 0, hb, w, h - hb);
    place("left", 0, hy, hx, hb - hy);
    place("right", hr, hy, w - hr, hb - hy);
}

}  // namespace

bool Guide::IsOpenGuide() { return openGuideCount > 0; }

bool Guide::IsAtNewGuide() {
    if (!IsOpenGuide()) return false;
    DataPresenter* store = dataPresenter();
    // An open overlay without a store counts as part of the new-player guide; with one, steps 0 to
    // 2 do.
    return store == nullptr || store->GetGuideStep() < 3;
}

Guide* Guide::Current() {
    // Searched from the back so that the overlay opened last wins; references whose overlay is
    // gone are passed over.
    for (auto it = s_open.rbegin(); it != s_open.rend(); ++it)
        if (Guide* g = it->get()) return g;
    return nullptr;
}

void Guide::ResetForTests() {
    openGuideCount = 0;
    s_open.clear();
}

void Guide::release() {
    // Both closeGuide and onEnd come here, and the flag makes sure that one overlay lowers the
    // count once.
    if (!m_counted) return;
    m_counted = false;
    --openGuideCount;
    std::erase_if(s_open, [this](const engine::Ref<Guide>& r) { return !r || r.get() == this; });
}

void Guide::doInit(gui::GComponent* parent, const GuideParam& guideParam) {
    m_param = guideParam;
    // Registered before the checks below, because the failing path calls closeGuide, and release
    // undoes only what has been counted.
    ++openGuideCount;
    m_counted = true;
    s_open.emplace_back(this);

    gui::GObject* self = gui::GObject::fromDisplayObject(&gameObject());
    node = engine::Ref<gui::GComponent>(self ? self->as<gui::GComponent>() : nullptr);
    gameObject().setLayer(kGuideLayer);
    gui::GComponent* overlay = node.get();
    if (overlay == nullptr || parent == nullptr || parent->isDisposed()) {
        engine::Log::error("Guide: no overlay component or no parent; the overlay closes");
        closeGuide();
        return;
    }
    // The overlay joins its parent before UpdateMask runs, since converting global positions
    // depends on where it sits in the tree.
    parent->addChild(overlay);
    overlay->setSize(parent->width(), parent->height());

    if (auto* dim = overlay->getChildAs<gui::GComponent>("n8.n8")) {
        // Moving the corner by 300 and adding 600 to each dimension grows the frame evenly on all
        // sides: 720 by 1280 at (0, 0) becomes 1320 by 1880 at (-300, -300).
        dim->setPosition(dim->x() - kDimGrow, dim->y() - kDimGrow);
        dim->setSize(dim->width() + 2 * kDimGrow, dim->height() + 2 * kDimGrow);
    }
    mask2 = engine::Ref<gui::GGraph>(overlay->getChildAs<gui::GGraph>("n8.n4"));
    finger = engine::Ref<gui::GComponent>(overlay->getChildAs<gui::GComponent>("n12"));
    tipCom = engine::Ref<gui::GComponent>(overlay->getChildAs<gui::GComponent>("n8.guideTip"));
    if (tipCom) tips = engine::Ref<gui::GTextField>(tipCom->getChildAs<gui::GTextField>("tipsTxt"));
    if (!mask2 || !finger) engine::Log::error("Guide: the overlay lacks its hole 'n8.n4' or its finger 'n12'");

    if (m_param.effType == 0 && finger) {
        if (gui::Transition* t1 = finger->getTransition("t1")) t1->play(-1, 0);
    }
    UpdateMask(m_param);

    SDKUIManager::Instance().ShowView(SceneType::Empty, nullptr);
    onEv(EventType::EV_GUIDE_CLICK, CallBack2([this](const std::any&) { stepDone(); }));

    exposeMethod(kChangeLayerMethod, [this] { changeLayer(); });
    // Only the overlay's own object was given the guide layer above. This delayed call repeats it
    // for the children too, once they are in place.
    Invoke(kChangeLayerMethod, 0.02f);
}

void Guide::stepDone() {
    if (m_closed) return;
    if (m_param.nextGuide) {
        // Copy first: the current step owns the chain being walked.
        GuideParam next = *m_param.nextGuide;
        m_param = std::move(next);
        UpdateMask(m_param);
        return;
    }
    // Copied to the stack because closeGuide destroys the overlay together with this component.
    // The callback runs last, when the count is already lowered, so it sees this guide as closed.
    CallBack2 closeEv = m_param.closeGuideEv;
    closeGuide();
    SDKUIManager::Instance().DestroyView(SceneType::Empty);
    if (closeEv) closeEv(std::any{});
}

void Guide::UpdateMask(const GuideParam& p) {
    gui::GGraph* hole = mask2.get();
    if (hole == nullptr) return;
    gui::GComponent* holeParent = hole->parent();
    auto toLocal = [holeParent](engine::Vec2 global) {
        return holeParent ? holeParent->globalToLocal(global) : global;
    };
    const engine::Vec2 pos = toLocal(p.waitClickPos);
    hole->setPosition(pos);
    hole->setSize(p.waitClickArea);

    // The slide and the pulse repeat without end, so they are stopped before the finger is placed;
    // a running slide would move it away again.
    stopFingerEffects();
    gui::GComponent* f = finger.get();
    const engine::Vec2 offset{fingerOffsetX, fingerOffsetY};
    // The finger points at the middle of the area: a position of (100, 200) with an area of 80 by
    // 60 gives (140, 230), less the finger's own offset.
    const engine::Vec2 centre = pos + p.waitClickArea * 0.5f - offset;
    switch (p.effType) {
    case 2:
        if (f) f->setPosition(centre);
        FingerQuickClickEff();
        break;
    case 1: {
        // The hole spans both cells whichever way they lie; for a second cell
        // right of and below the first this is the first's corner widened by
        // the distance between them.
        const engine::Vec2 pos2 = toLocal(p.waitClickPos2);
        // Cells of 100 by 100 at (100, 300) and (220, 300) give the corners (100, 300) and (320,
        // 400), so the hole becomes 220 by 100.
        const engine::Vec2 lo{std::min(pos.x, pos2.x), std::min(pos.y, pos2.y)};
        const engine::Vec2 hi{std::max(pos.x + p.waitClickArea.x, pos2.x + p.waitClickRect.x),
                              std::max(pos.y + p.waitClickArea.y, pos2.y + p.waitClickRect.y)};
        hole->setPosition(lo);
        hole->setSize(hi - lo);
        const engine::Vec2 half = p.waitClickRect * 0.5f;
        const engine::Vec2 start = pos + half - offset;
        const engine::Vec2 end = pos2 + half - offset;
        if (f) f->setPosition(start);
        FingerMoveEff(start, end);
        break;
    }
    case 0:
        if (f) f->setPosition(centre);
        break;
    default: break;
    }
    // Done after the switch because the two-cell case changes the hole, and the frame has to fit
    // its final size.
    if (node) layOutDim(node->getChildAs<gui::GComponent>("n8.n8"), hole);

    gui::GComponent* frame = tipCom.get();
    if (frame == nullptr) return;
    if (!p.guideTipKey || p.guideTipKey->empty()) {
        frame->setVisible(false);
        return;
    }
    frame->setVisible(true);
    if (gui::GTextField* text = tips.get()) {
        text->setText(getLanguageStr(*p.guideTipKey));
        // The frame is sized from the text, so the text must be set first. A text of 300 by 40
        // gives a frame of 400 by 160.
        frame->setSize(text->width() + 100, text->height() + 120);
        if (gui::GObject* bg = frame->getChild("bg")) bg->setSize(frame->size());
    }
    engine::Engine* eng = engine::Engine::current();
    // The tip goes to the side with more room. On a screen 1280 high with a frame of 160, a hole
    // at y 900 puts it at 760, and a hole at y 200 with height 100 puts it at 440.
    const int halfScreen = (eng ? eng->screen().height : 0) / 2;
    if (hole->y() >= static_cast<float>(halfScreen))
        frame->setY(hole->y() - 60 - frame->height() / 2);
    else
        frame->setY(hole->y() + hole->height() + frame->height() / 2 + 60);
}

void Guide::changeLayer() { setLayerDeep(gameObject(), kGuideLayer); }

void Guide::FingerMoveEff(engine::Vec2 start, engine::Vec2 end) {
    gui::GComponent* f = finger.get();
    if (f == nullptr) return;
    f->setPosition(start);
    // A repeat without yoyo starts every round at the start point again.
    f->tweenMove(end, 0.6f)->setEase(gui::EaseType::Linear).setRepeat(-1);
}

void Guide::FingerQuickClickEff() {
    gui::GComponent* f = finger.get();
    if (f == nullptr) return;
    f->setScale(1, 1);
    // Each round starts again at full size and shrinks to 0.9, which reads as repeated quick taps.
    f->tweenScale({0.9f, 0.9f}, 0.15f)->setEase(gui::EaseType::QuadIn).setRepeat(-1);
}

void Guide::stopFingerEffects() {
    gui::GComponent* f = finger.get();
    if (f == nullptr) return;
    // Only the slide and the pulse: the tap loop "t1" is a tween of the finger too.
    gui::GTween::kill(f, gui::TweenProperty::XY);
    gui::GTween::kill(f, gui::TweenProperty::Scale);
    // A pulse stopped halfway leaves the finger smaller, so its full size is restored for the next
    // step.
    f->setScale(1, 1);
}

void Guide::closeGuide() {
    if (m_closed) return;
    // Set before anything is torn down, so a further call to closeGuide or stepDone during the
    // teardown returns at once.
    m_closed = true;
    release();
    stopFingerEffects();
    // Drops the delayed changeLayer call if the overlay closes before it has run.
    CancelInvoke();
    // Disposing the overlay destroys its scene object with this component.
    if (gui::GComponent* overlay = node.get()) {
        overlay->removeFromParent();
        overlay->dispose();
    } else {
        engine::Destroy(&gameObject());
    }
    node.reset();
}

void Guide::onEnd() {
    // An overlay whose object went some other way (scene change, a parent
    // disposed) must not leave the count raised.
    if (!m_counted) return;
    // After a regular close the count is already released and the check above returns. Otherwise
    // the empty view is removed here, but only when no other overlay is open that still needs it.
    release();
    if (!IsOpenGuide() && SDKUIManager::Instance().IsShow(SceneType::Empty))
        SDKUIManager::Instance().DestroyView(SceneType::Empty);
}

}  // namespace catmerge
