// SPDX-License-Identifier: MIT
#include "reward/boxes/box_views.h"

#include <string>

#include "engine/log.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "platform/net/sdk_tool.h"
#include "reward/boxes/box_models.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace tween = engine::tween;

namespace {

// Runs the reward box views from their first frame to the tap that pays. Start wires the buttons;
// the float and bubble boxes then wait for the end of a frame in begin() before they place and
// show themselves. A box pays through QZRewardView::ShowView with its scene name as the placement,
// then destroys itself. Tween callbacks hold an engine::Ref to the view and check it, because the
// view can be gone when they run. isLockView refuses taps during an animation and also blocks
// CloseView, so it must be cleared before a view closes itself that way.
constexpr const char* kClear = "FFFFFF00";
constexpr const char* kOpaque = "FFFFFFFF";

// The image a button shows: its target graphic when that is an image, else the image on its object.
engine::ugui::Image* imageOf(engine::ugui::Button* button) {
    if (!button) return nullptr;
    // dynamic_cast gives null both for a missing target graphic and for one that is not an image,
    // so both cases fall through to the component lookup.
    if (auto* target = dynamic_cast<engine::ugui::Image*>(button->targetGraphic())) return target;
    return button->gameObject().GetComponent<engine::ugui::Image>();
}

}  // namespace

// ---- floating box ----

void QZFloatBoxView::Start() { StartCoroutine(begin()); }

// The box stays hidden until Fly has put it on the first point, so it is not seen at its template
// position.
engine::Routine QZFloatBoxView::begin() {
    BindClick(boxBtn.get(), this, &QZFloatBoxView::OpenBox);
    if (engine::GameObject* b = boxRoot.get()) b->SetActive(false);
    co_await engine::EndOfFrame{};
    Fly();
}

void QZFloatBoxView::Fly() {
    engine::GameObject* box = boxRoot.get();
    const FloatModel& model = FloatModel::Instance();
    // Works on a copy, so the camera shift below changes neither the model's points nor the view's
    // own. A model list that is set but empty does not fall back to path; it ends in the error
    // branch.
    std::vector<engine::Vec3> points = model.paths ? *model.paths : path;
    if (!box || points.empty()) {
        engine::Log::error("the floating box has no box or no flight path");
        Destroy();
        return;
    }
    engine::Vec3 shift{};
    if (engine::ugui::Camera* camera = SDKUIManager::Instance().UICamera()) shift = camera->transform().position();
    // Moves the points along with the camera and flattens z: with the camera at (100, 50, -10), a
    // point (3, 2, 5) becomes (103, 52, 0). Without a camera the shift stays zero.
    for (engine::Vec3& p : points) p = engine::Vec3{p.x + shift.x, p.y + shift.y, 0};
    box->transform().setPosition(points.front());
    box->SetActive(true);
    engine::Ref<QZFloatBoxView> self(this);
    tween::path(box->transform(), points, flyTime, tween::PathType::CatmullRom, 10)
        .setEase(tween::Ease::Linear)
        .onComplete([self] {
            QZFloatBoxView* v = self.get();
            if (!v) return;
            if (engine::GameObject* b = v->boxRoot.get()) tween::killTweensOf(&b->transform());
            v->Destroy();
        });
}

// Stops the flight when the view is disabled, so no tween goes on moving the box's transform.
void QZFloatBoxView::OnDisable() {
    if (engine::GameObject* b = boxRoot.get()) tween::killTweensOf(&b->transform());
}

void QZFloatBoxView::OpenBox() {
    // Set before the ad starts and not reset in this class, so a repeated tap on the same box
    // starts no second ad.
    if (m_opened) return;
    m_opened = true;
    QZRewardView::ShowView(std::string(toString(SceneType::FloatBox)), true);
    Destroy();
}

void QZFloatBoxView::CloseView() { Destroy(); }

// ---- bubble box ----

void QZBubbleBoxView::Start() { StartCoroutine(begin()); }

engine::Routine QZBubbleBoxView::begin() {
    BindClick(bubbleBtn.get(), this, &QZBubbleBoxView::OpenBox);
    if (engine::GameObject* r = root.get()) r->SetActive(false);
    if (engine::GameObject* l = lizi.get()) l->SetActive(false);
    co_await engine::EndOfFrame{};
    // The references are looked up again after the wait, since objects may have gone during it.
    // The position is set before the root is shown.
    if (engine::GameObject* r = root.get()) {
        r->transform().setLocalPosition(BubbleModel::Instance().showPos);
        r->SetActive(true);
    }
    PlayAppear();
}

// Fades the image in while the box grows from 0.9 to full size and hops. The sequence waits 0.5 s
// and then plays for 0.5 s, so taps stay locked for about 1 s.
void QZBubbleBoxView::PlayAppear() {
    isLockView = true;
    engine::ugui::Image* image = imageOf(bubbleBtn.get());
    // Cleared at once rather than by the tween, because the image would otherwise show at full
    // colour during the delay.
    if (image) image->setColor(SDKTool::HexToColor(kClear));
    engine::Ref<QZBubbleBoxView> self(this);
    m_appear = tween::sequence();
    if (image) m_appear.append(tweenColor(*image, SDKTool::HexToColor(kOpaque), 0.5f).setEase(tween::Ease::Linear));
    if (engine::GameObject* b = box.get()) {
        engine::Transform& t = b->transform();
        t.setLocalScale(engine::Vec3{0.9f, 0.9f, 0.9f});
        // The rest position is read before the path is built and is also its last point: a box at
        // y 100 rises to 120 and comes back to 100.
        const engine::Vec3 at = t.localPosition();
        m_appear.join(tween::scale(t, 1.0f, 0.5f).setEase(tween::Ease::Linear));
        m_appear.join(tween::localPath(t, {engine::Vec3{at.x, at.y + 20, at.z}, at}, 0.5f, tween::PathType::Linear, 10)
                          .setEase(tween::Ease::Linear));
    }
    m_appear.setDelay(0.5f).setEase(tween::Ease::Linear).setTarget(this, *this).onComplete([self] {
        QZBubbleBoxView* v = self.get();
        if (!v) return;
        if (auto* a = v->ani.get()) a->Play("bubbleIdle");
        if (engine::GameObject* l = v->lizi.get()) l->SetActive(true);
        // The only place that unlocks the bubble; until the sequence completes, OpenBox ignores
        // taps.
        v->isLockView = false;
    });
}

void QZBubbleBoxView::OpenBox() {
    if (isLockView || m_opened) return;
    m_opened = true;
    QZRewardView::ShowView(std::string(toString(SceneType::BubbleBox)), true);
    Destroy();
}

// ---- popup box ----

void QZPopupBoxView::Start() {
    BindClick(boxBtn.get(), this, &QZPopupBoxView::OpenBox);
    BindClick(boxTextBtn.get(), this, &QZPopupBoxView::OpenBox);
    if (auto* b = noThanksBtn.get()) {
        // A lambda is used here because CloseView takes an argument: true marks a refusal by the
        // player, which is reported.
        engine::Ref<QZPopupBoxView> self(this);
        b->onClick.AddListener([self] {
            if (QZPopupBoxView* v = self.get()) v->CloseView(true);
        });
    }
}

// A tap during the opening animation still makes the sound but stops at the lock. A tap at the
// limit is reported as a click, shows the toast and leaves the view open and unlocked.
void QZPopupBoxView::OpenBox() {
    AudioManager::Play(SoundName::GameEnsure, 1);
    if (isLockView) return;
    PopupBoxModel& model = PopupBoxModel::Instance();
    model.ReportEvent_spinClick();
    if (model.IsUpLimit()) {
        QZToastView::ShowLimitTips();
        return;
    }
    isLockView = true;
    PlayOpen();
}

void QZPopupBoxView::PlayOpen() {
    if (auto* a = boxAni.get()) a->Stop("popupBoxIdle");
    engine::ugui::Button* button = boxBtn.get();
    engine::Ref<QZPopupBoxView> self(this);
    // Shared by the animated path and the path without a button, so the box pays and closes the
    // same way in both.
    auto opened = [self] {
        QZPopupBoxView* v = self.get();
        if (!v) return;
        // The placement is the name of the model's source, so it need not be the popup box's own
        // name. Where it differs, the reward code does not stamp this box, but CloseView below
        // does.
        QZRewardView::ShowView(std::string(toString(PopupBoxModel::Instance().source)), true);
        if (auto* b = v->boxBtn.get()) tween::killTweensOf(&b->transform());
        // Must come before CloseView, which returns at once while the view is locked.
        v->isLockView = false;
        v->CloseView(false);
    };
    if (!button) {
        opened();
        return;
    }
    engine::Transform& t = button->transform();
    // The three steps run one after another: 0.2 + 0.3 + 0.3 = 0.8 s from the tap to the ad.
    tween::sequence()
        .append(tween::scale(t, 1.05f, 0.2f))
        .append(tween::scale(t, 0.7f, 0.3f))
        .append(tween::scale(t, 1.2f, 0.3f))
        .setTarget(&t, button->gameObject())
        .onComplete(opened);
}

void QZPopupBoxView::CloseView(bool isClickQuit) {
    if (isLockView) return;
    if (auto* b = boxBtn.get()) tween::killTweensOf(&b->transform());
    Destroy();
    if (isClickQuit) ReportEvent_buttomClickCancel();
    // Stamped on both ways out, so declining the box counts as a showing just as opening it does.
    PopupBoxModel::Instance().lastShowTime = DateTime::LocalNow();
}

// ---- offline box ----

void GiftItem::Init(int itemIndex, std::function<void(int)> action) {
    index = itemIndex;
    callback = std::move(action);
}

void GiftItem::Start() { BindClick(close.get(), this, &GiftItem::OpenGift); }

// The gift only passes on its index; whether the pick counts is decided in QZOfflineBoxView::Get.
// Before Init has set a callback, a tap does nothing.
void GiftItem::OpenGift() {
    if (callback) callback(index);
}

void QZOfflineBoxView::Start() {
    if (ButtonCustom* b = noThankBtn.get()) {
        engine::Ref<QZOfflineBoxView> self(this);
        b->onClick.AddListener([self] {
            if (QZOfflineBoxView* v = self.get()) v->CloseView(true);
        });
        // Starts at zero size, waits 1.5 s and grows for 0.5 s, so the button is full size 2 s
        // after Start.
        b->transform().setLocalScale(engine::Vec3{0, 0, 0});
        tween::scale(b->transform(), 1.0f, kNoThanksGrow).setDelay(kNoThanksDelay);
    }
    engine::Ref<QZOfflineBoxView> self(this);
    // A gift's index is its slot in items and replaces any value from the template. Empty slots
    // keep their number: with slot 1 empty, the third gift still gets 2.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (GiftItem* gift = items[i].get())
            gift->Init(static_cast<int>(i), [self](int index) {
                if (QZOfflineBoxView* v = self.get()) v->Get(index);
            });
}

void QZOfflineBoxView::Get(int index) {
    if (isLockView) return;
    OfflineBoxModel& model = OfflineBoxModel::Instance();
    model.ReportEvent_spinClick();
    if (model.IsUpLimit()) {
        QZToastView::ShowLimitTips();
        return;
    }
    // Move reads the slot without checking it, so a bad index or an empty slot has to be stopped
    // here, before the view locks.
    if (index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<std::size_t>(index)]) {
        engine::Log::error("the offline box has no gift " + std::to_string(index));
        return;
    }
    // Locked from the pick on: a second tap during the move, or no-thanks,
    // must not start a second ad or close the box under it.
    isLockView = true;
    Move(index);
}

void QZOfflineBoxView::Move(int index) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (GiftItem* other = items[i].get(); other && static_cast<int>(i) != index)
            other->gameObject().SetActive(false);
    GiftItem* gift = items[static_cast<std::size_t>(index)].get();
    if (auto* a = gift->idle.get()) a->Stop();
    if (auto* b = gift->bg.get()) b->setEnabled(false);
    engine::Ref<QZOfflineBoxView> self(this);
    // The gift has its own reference because it can go separately from the view; if it has gone,
    // the view still settles.
    engine::Ref<GiftItem> chosen(gift);
    tween::localMove(gift->transform(), openAwardPos, kMoveSeconds).onComplete([self, chosen] {
        QZOfflineBoxView* v = self.get();
        if (!v) return;
        if (GiftItem* g = chosen.get())
            if (engine::GameObject* open = g->open.get()) open->SetActive(true);
        v->StartCoroutine(v->settleSoon());
    });
}

// Keeps the opened gift on screen for a second. With the 1 s move before it, the ad is requested
// about 2 s after the pick.
engine::Routine QZOfflineBoxView::settleSoon() {
    co_await engine::WaitForSeconds(kOpenedSeconds);
    OpenSettle();
}

// Destroys the view directly instead of going through CloseView, so no cancel is reported for a
// paid box.
void QZOfflineBoxView::OpenSettle() {
    QZRewardView::ShowView(std::string(toString(SceneType::OfflineBox)), true);
    isLockView = false;
    Destroy();
}

void QZOfflineBoxView::CloseView(bool isClickQuit) {
    if (isLockView) return;
    Destroy();
    if (isClickQuit) ReportEvent_buttomClickCancel();
}

// ---- no-thanks fade ----

void QZNoThanksFade::Start() {
    engine::ugui::Image* target = image ? image.get() : GetComponent<engine::ugui::Image>();
    if (!target) return;
    // Stores the image that was found, so OnDisable stops the tween on the same target even when
    // the template left the field empty.
    image = engine::Ref<engine::ugui::Image>(target);
    target->setColor(SDKTool::HexToColor(kClear));
    // With the default delay of 3 s the image is fully visible 3.5 s after Start.
    m_fade = tweenColor(*target, SDKTool::HexToColor(kOpaque), 0.5f).setDelay(static_cast<float>(noThankDelayTime));
}

void QZNoThanksFade::OnDisable() {
    if (engine::ugui::Image* target = image.get()) tween::killTweensOf(static_cast<engine::ugui::Graphic*>(target));
}

}  // namespace catmerge
