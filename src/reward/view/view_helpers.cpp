// SPDX-License-Identifier: MIT
#include "reward/view/view_helpers.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/scroll_rect.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

// Supplies small, independent UI pieces: a text setter, a colour tween, a tap sequence that opens
// the log view, a button that hands its click to what lies beneath, an end-of-list check for
// scrolling and a sprite-frame player. They share no state. The pass-through button relies on the
// parent walk here to leave out hits on its own object and children.
bool isInside(const engine::GameObject* object, const engine::GameObject* root) {
    for (const engine::GameObject* o = object; o; o = o->parent())
        if (o == root) return true;
    return false;
}

}  // namespace

void setText(const engine::Ref<engine::ugui::Text>& text, const std::string& value) {
    if (engine::ugui::Text* t = text.get()) t->setText(value);
}

engine::tween::Tween tweenColor(engine::ugui::Graphic& graphic, engine::Color to, float seconds) {
    engine::ugui::Graphic* g = &graphic;
    // Both lambdas hold a bare pointer, so the tween is tied to the graphic through setTarget.
    return engine::tween::to([g] { return g->color(); }, [g](engine::Color c) { g->setColor(c); }, to, seconds)
        .setTarget(g, graphic);
}

void TapHiddenLogSwitch(int& click, DateTime& lastClickTime) {
    const DateTime now = DateTime::LocalNow();
    // The gap is measured from the previous tap, not from the first. A tap that comes too late is
    // not lost but counts as the first of a new sequence.
    if (now.seconds - lastClickTime.seconds > kHiddenLogTapGap) {
        click = 1;
        lastClickTime = now;
        return;
    }
    if (++click < kHiddenLogTaps) {
        lastClickTime = now;
        return;
    }
    click = 0;
    engine::Prefs::current().SetInt(SDKGaming::kLogOpenKey, 1);
    if (SDKGaming* host = SDKGaming::instance)
        host->ShowLogView();
    else
        SDKUIManager::Instance().ShowView(SceneType::Log, nullptr);
}

void QZPassClickButton::OnPointerClick(engine::ugui::PointerEventData& data) {
    // A click handed on comes back to a pass-through button that is passing it
    // already; it goes past that one instead, so two of them over each other
    // hand it down rather than back and forth for ever.
    if (m_passing) return;
    using Handler = engine::ugui::IPointerClickHandler;
    for (const auto& hit : engine::ugui::raycastAll(engine(), data.position)) {
        engine::GameObject* target = hit.gameObject.get();
        if (!target || isInside(target, &gameObject())) continue;
        engine::GameObject* handler = engine::ugui::ExecuteEvents::GetEventHandler<Handler>(target);
        // The first hit outside this button decides: if neither it nor a parent handles clicks,
        // the click ends here instead of reaching something deeper.
        if (!handler) return;
        if (auto* pass = handler->GetComponent<QZPassClickButton>(); pass && pass->m_passing) continue;
        // The handler may destroy this button, so the flag is cleared only if the reference still
        // holds.
        engine::Ref<QZPassClickButton> self(this);
        m_passing = true;
        engine::ugui::ExecuteEvents::Execute<Handler>(handler, data, &Handler::OnPointerClick);
        if (self) m_passing = false;
        return;
    }
}

void QZScrollRectControl::Start() {
    if (!billItemScrollRect)
        billItemScrollRect = engine::Ref<engine::ugui::ScrollRect>(GetComponent<engine::ugui::ScrollRect>());
}

void QZScrollRectControl::OnEndDrag(engine::ugui::PointerEventData&) {
    engine::ugui::ScrollRect* scroll = billItemScrollRect.get();
    if (!scroll) return;
    // The position is 0 at the bottom and 1 at the top. It is checked only when a drag ends, so
    // one drag calls OnBottom at most once.
    if (scroll->verticalNormalizedPosition() < kBottom && OnBottom) OnBottom();
}

void UGUISpriteAnimation::Awake() {
    if (!ImageSource) ImageSource = engine::Ref<engine::ugui::Image>(GetComponent<engine::ugui::Image>());
}

void UGUISpriteAnimation::Start() {
    if (AutoPlay)
        Play();
    else
        IsPlaying = false;
}

void UGUISpriteAnimation::SetSprite(int frame) {
    engine::ugui::Image* image = ImageSource.get();
    // With no frames every index is out of range, so Stop and Rewind work on an empty animation
    // too.
    if (!image || frame < 0 || frame >= FrameCount()) return;
    image->setSprite(SpriteFrames[static_cast<std::size_t>(frame)]);
    if (needNativeSize) image->SetNativeSize();
}

void UGUISpriteAnimation::Play() {
    IsPlaying = true;
    Foward = true;
}

void UGUISpriteAnimation::PlayReverse() {
    IsPlaying = true;
    Foward = false;
}

void UGUISpriteAnimation::Pause() { IsPlaying = false; }

void UGUISpriteAnimation::Resume() {
    if (!IsPlaying) IsPlaying = true;
}

void UGUISpriteAnimation::Stop() {
    // Unlike Pause, which keeps the current frame for Resume, this goes back to the first one.
    mCurFrame = 0;
    SetSprite(mCurFrame);
    IsPlaying = false;
}

void UGUISpriteAnimation::Rewind() {
    mCurFrame = 0;
    SetSprite(mCurFrame);
    Play();
}

void UGUISpriteAnimation::NextFrame() {
    ++mCurFrame;
    // With four frames, the step from 3 reaches 4 and wraps to 0 when looping; otherwise it
    // returns to 3 and playback ends with that sprite still shown.
    if (mCurFrame >= FrameCount()) {
        if (!Loop) {
            mCurFrame = FrameCount() - 1;
            IsPlaying = false;
            return;
        }
        mCurFrame = 0;
    }
    SetSprite(mCurFrame);
}

void UGUISpriteAnimation::PrevFrame() {
    --mCurFrame;
    if (mCurFrame < 0) {
        if (!Loop) {
            mCurFrame = 0;
            IsPlaying = false;
            return;
        }
        mCurFrame = FrameCount() - 1;
    }
    SetSprite(mCurFrame);
}

void UGUISpriteAnimation::Update() {
    // The FPS check also guards the division below.
    if (!IsPlaying || FrameCount() == 0 || FPS <= 0) return;
    mDelta += engine().time().deltaTime;
    if (mDelta <= 1.0f / FPS) return;
    // One update advances at most one frame and drops the surplus: at 10 FPS, two updates of 0.06
    // s make 0.12, which exceeds 0.1, so one step follows and counting restarts at 0.
    mDelta = 0;
    if (Foward)
        NextFrame();
    else
        PrevFrame();
}

}  // namespace catmerge
