// SPDX-License-Identifier: MIT
#include "reward/games/turntable.h"

#include "engine/log.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/particles.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/double_extensions.h"
#include "reward/core/zoziv.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace tween = engine::tween;

namespace {

// Runs a prize wheel from the server's replies to the settled spin. The model stores the sectors
// in config when a round starts and takes a new award with each finished request. The view cuts
// the circle into equal sectors from config, and Play looks up the award's id among them to get
// the angle to turn to. A click passes through PlayClick, GameStart and Play; the end of the
// wheel's tween calls WheelStopped, and gameEnd then unlocks the view and counts the spin. The
// sectors must be laid out before a spin, since Play searches items.
constexpr const char* kLightClip = "light";
constexpr engine::Color kWhite{1, 1, 1, 1};

// One second after the wheel stops: unlock, the result view for a positive
// award, and the round moves on (closing the view once it is used up). Runs
// on the host object, so it outlives nothing it touches: the view is asked
// through its handle.
engine::Routine gameEnd(engine::Ref<QZTurntableView> view) {
    co_await engine::WaitForSeconds(QZTurntableView::kEndWait);
    QZTurntableView* v = view.get();
    if (!v) co_return;
    // Unlocked before UpdateBtn, because that call may close the view and a locked view could not
    // be closed.
    v->isLockView = false;
    TurntableModel& model = TurntableModel::Instance();
    if (model.IsAward()) model.ShowSettlement();
    // The spin is counted before UpdateBtn runs, since playTimes is what tells it whether the
    // round is used up.
    ++v->playTimes;
    v->UpdateBtn();
}

}  // namespace

// ---- model ----

void TurntableModel::Show(ViewListener newListener) { ShowIfAdmitted(SceneType::Turntable, std::move(newListener)); }

void TurntableModel::ReqStar(Action success, Action fail) {
    GameRequest request;
    // The reader checks before it stores: a reply that does not parse or lists no sectors returns
    // an error here and leaves config and the common data from the previous reply in place.
    request.read = [this](const Json& data) -> engine::Status {
        auto record = parseRecord<KDData_Turntable>(data, "the wheel's data");
        if (!record) return engine::Error{record.error()};
        if (record.value().config.awards.empty()) return engine::Error{"the wheel has no sectors"};
        SetCommonData(record.value().ads, record.value().award, record.value().userCoin);
        config = std::move(record.value().config);
        return {};
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

void TurntableModel::ReqFinished(Action success, Action fail) {
    // Only the reader is added to the prepared request. It leaves config alone, so the sectors
    // already on screen still agree with the angle that Play derives from config.awards.
    GameRequest request = FinishedRequest();
    request.read = [this](const Json& data) -> engine::Status {
        auto record = parseRecord<KDData_Turntable>(data, "the spin's data");
        if (!record) return engine::Error{record.error()};
        // The award is the spin: without one there is nothing to turn to.
        if (!record.value().award) return engine::Error{"the spin's reply has no award"};
        SetCommonData(record.value().ads, record.value().award, record.value().userCoin);
        return {};
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

// ---- sector ----

QZTurntableItem::QZTurntableItem()
    : rewardColor(SDKTool::HexToColor("FFBD00FF")),
      xColor(SDKTool::HexToColor("FFFFFFFF")),
      xTextColor{1, 235.0f / 255, 4.0f / 255, 1},
      yColor(SDKTool::HexToColor("DFD4FFFF")),
      yTextColor{1, 1, 1, 1} {}

void QZTurntableItem::Layout(float angle, int itemIndex, const KDAward& itemInfo) {
    data = itemInfo;
    index = itemIndex;
    if (auto* bg = bgImage.get()) {
        // A sector is a radially filled disc: A / 360 of it, clockwise from the top.
        bg->type = engine::ugui::ImageType::Filled;
        bg->fillMethod = engine::ugui::FillMethod::Radial360;
        bg->setFillAmount(angle / 360);
    }
    // The fill runs clockwise, so the extra half sector puts the middle of sector i at i * angle
    // counter-clockwise from the top. With 8 sectors of 45 degrees, sector 2 is turned by 112.5,
    // covers 67.5 to 112.5 and is centred on 90. Play relies on this when it turns back by index *
    // sector.
    transform().setLocalEulerAngles(engine::Vec3{0, 0, (static_cast<float>(itemIndex) + 0.5f) * angle});
    // Turns the content back by half a sector onto the centre line: 112.5 - 22.5 = 90 in the same
    // example.
    if (engine::GameObject* c = containerTrans.get())
        c->transform().setLocalEulerAngles(engine::Vec3{0, 0, -0.5f * angle});
    // Up to six sectors leave the scale as it is. Narrower ones shrink the icon and text in
    // proportion: 45 degrees gives 0.75.
    if (angle < 60) {
        const engine::Vec3 scale{angle / 60, angle / 60, 1};
        if (auto* icon = iconImage.get()) icon->transform().setLocalScale(scale);
        if (auto* text = awardText.get()) text->transform().setLocalScale(scale);
    }
    // Parity picks the colours, so neighbours alternate when the number of sectors is even.
    const bool even = itemIndex % 2 == 0;
    if (auto* bg = bgImage.get()) bg->setColor(even ? xColor : yColor);
    if (auto* text = awardText.get()) {
        text->setColor(even ? xTextColor : yTextColor);
        text->setText(DoubleExtensions::ToCurrencyString(itemInfo.amount, true));
    }
    SDKTool::SetCurrencyIcon(iconImage.get(), itemInfo.sysCode, itemInfo.sysIcon);
}

void QZTurntableItem::AwardEffect() {
    engine::ugui::Image* bg = bgImage.get();
    if (!bg) return;
    // Set at once, so the first tween runs from the award colour to itself and serves as a 0.3 s
    // hold before the fade.
    bg->setColor(rewardColor);
    // Worked out from the index with the same parity as in Layout, because the image already shows
    // the award colour and can no longer tell its own.
    const engine::Color base = index % 2 == 1 ? yColor : xColor;
    tween::sequence().append(tweenColor(*bg, rewardColor, 0.3f)).append(tweenColor(*bg, base, 0.7f)).setTarget(bg, *bg);
}

// ---- pointer ----

void QZTurntablePointer::OnTriggerEnter2D(engine::ugui::Collider2D&) {
    ++ticks;
    if (auto* particle = pointerParticle.get()) particle->Play();
    engine::Transform& t = transform();
    // A nod takes two legs of 0.2 s, and the next border may arrive before it ends. The running
    // nod is killed so that two sequences do not fight over the rotation; setTarget below ties the
    // new one to this transform so that it can be found here next time.
    tween::killTweensOf(&t);
    tween::sequence()
        .append(tween::localRotate(t, engine::Vec3{0, 0, kNodAngle}, kNodSeconds).setEase(tween::Ease::OutQuart))
        .append(tween::localRotate(t, engine::Vec3{0, 0, 0}, kNodSeconds))
        .setTarget(&t, gameObject());
    AudioManager::Play(SoundName::GameWheel, 1);
}

// ---- view ----

void QZTurntableView::Start() {
    // The listeners hold a handle and test it at each click, so a click that arrives after the
    // view is gone does nothing.
    engine::Ref<QZTurntableView> self(this);
    if (auto* b = backBtn.get())
        b->onClick.AddListener([self] {
            if (QZTurntableView* v = self.get()) v->CloseView();
        });
    if (ButtonCustom* b = playBtn.get()) {
        b->isOpenClickScale = true;
        b->onClick.AddListener([self] {
            if (QZTurntableView* v = self.get()) v->PlayClick();
        });
    }
    Layout();
}

void QZTurntableView::Layout() {
    // Comes before the early returns, so the button and counter are brought up to date even when
    // no sector can be built.
    UpdateBtn();
    const auto& awards = TurntableModel::Instance().config.awards;
    engine::GameObject* original = itemOri.get();
    engine::GameObject* parent = itemParent.get();
    if (!original || !parent) {
        engine::Log::error("the wheel's view has no sector template or container");
        return;
    }
    if (awards.empty()) {
        engine::Log::warning("the wheel has no sectors to lay out");
        return;
    }
    const float angle = 360.0f / static_cast<float>(awards.size());
    for (std::size_t i = 0; i < awards.size(); ++i) {
        engine::GameObject* copy = engine::Instantiate(*original, &parent->transform(), false);
        if (!copy) continue;
        copy->SetActive(true);
        copy->transform().setAsFirstSibling();
        auto* item = copy->GetComponent<QZTurntableItem>();
        if (!item) {
            engine::Log::error("the wheel's sector template has no QZTurntableItem");
            continue;
        }
        // Has to run before the text changes parent: it turns and scales the content, and the text
        // then keeps that placement under textParent.
        item->Layout(angle, static_cast<int>(i), awards[i]);
        if (engine::GameObject* texts = textParent.get())
            if (auto* text = item->awardText.get()) text->transform().setParent(&texts->transform(), true);
        // Play reads a position in this list as a sector number, so the order of awards must be
        // kept.
        items.emplace_back(item);
    }
}

void QZTurntableView::UpdateBtn() {
    // A false result means that the round is used up, and the view closes itself. gameEnd
    // therefore makes this its last call.
    if (!UpdateRoundButton(levelMaxPerRound, playTimes, TurntableModel::Instance(), videoObj.get(), currentText.get()))
        CloseView();
}

void QZTurntableView::CloseView() { QuitView(); }

void QZTurntableView::PlayClick() {
    engine::Ref<QZTurntableView> self(this);
    // No request goes out from here directly: the click first has to get through SpinClick, which
    // receives GameStart as its callback.
    SpinClick(*this, TurntableModel::Instance(), std::string(toString(SceneType::Turntable)), [self] {
        if (QZTurntableView* v = self.get()) v->GameStart();
    });
}

void QZTurntableView::GameStart() {
    engine::Ref<QZTurntableView> self(this);
    // On success the lock is left alone until gameEnd clears it after the stop. A failure has no
    // such later step, so it unlocks at once.
    TurntableModel::Instance().ReqFinished(
        [self] {
            if (QZTurntableView* v = self.get()) v->Play();
        },
        [self] {
            if (QZTurntableView* v = self.get()) v->isLockView = false;
        });
}

engine::ugui::Animation* QZTurntableView::LightAnimation() {
    // Looked up on first use and then kept in lightAni. The result is null without a light or
    // without the component, so callers test it.
    if (!lightAni)
        if (auto* l = light.get())
            lightAni = engine::Ref<engine::ugui::Animation>(l->GetComponent<engine::ugui::Animation>());
    return lightAni.get();
}

void QZTurntableView::Play() {
    const TurntableModel& model = TurntableModel::Instance();
    const std::string id = model.commonData && model.commonData->award ? model.commonData->award->id : std::string();
    int index = -1;
    // Sectors that are gone are passed over, and if several share the id the lowest index wins.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (QZTurntableItem* item = items[i].get(); item && item->data.id == id) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) {
        engine::Log::error("not find awardid->" + id);
        // Nothing to turn to: the view must not stay locked, or it could not be closed.
        isLockView = false;
        return;
    }
    spinIndex = index;
    engine::GameObject* wheel = itemParent.get();
    // Without a wheel no tween would finish and gameEnd would never run, so the lock is lifted
    // here.
    if (!wheel) {
        isLockView = false;
        return;
    }
    const float sector = 360.0f / static_cast<float>(model.config.awards.size());
    // The negative angle turns clockwise, against the direction of the layout. Index 3 of 8 gives
    // -(1440 + 3 * 45) = -1575, which rests at the same place as -135 and cancels the 135 degrees
    // at which Layout centred that sector.
    const engine::Vec3 end{0, 0, -(kTurns + static_cast<float>(index) * sector)};
    engine::Ref<QZTurntableView> self(this);
    // The light is optional and only follows along; WheelStopped is called from the wheel's own
    // tween. Its clip is stopped for the turn and started again when the turn completes.
    if (engine::ugui::Image* l = light.get()) {
        if (auto* ani = LightAnimation()) ani->Stop(kLightClip);
        l->setColor(kWhite);
        engine::Transform& lt = l->transform();
        tween::localRotate(lt, end, kSpinSeconds, tween::RotateMode::ShortestRoute)
            .setEase(tween::Ease::OutCirc)
            .onComplete([self] {
                QZTurntableView* v = self.get();
                if (!v) return;
                if (engine::ugui::Image* li = v->light.get()) tween::killTweensOf(&li->transform());
                if (auto* ani = v->LightAnimation()) ani->Play(kLightClip);
            });
    }
    // Uses the same end, duration and ease as the light, which keeps the two in step.
    tween::localRotate(wheel->transform(), end, kSpinSeconds, tween::RotateMode::ShortestRoute)
        .setEase(tween::Ease::OutCirc)
        .onComplete([self, index] {
            if (QZTurntableView* v = self.get()) v->WheelStopped(index);
        });
}

void QZTurntableView::WheelStopped(int index) {
    if (engine::ugui::Image* l = light.get()) l->setColor(kWhite);
    if (engine::GameObject* wheel = itemParent.get()) tween::killTweensOf(&wheel->transform());
    // The index comes from Play's search of items, which is not shortened in between, but the
    // handle at that place may have become empty.
    if (TurntableModel::Instance().IsAward())
        if (QZTurntableItem* item = items[static_cast<std::size_t>(index)].get()) item->AwardEffect();
    engine::Ref<QZTurntableView> self(this);
    // An inactive object cannot run coroutines, hence the test. On the host the end step still
    // runs when this view is deactivated; otherwise the view runs it itself.
    if (SDKGaming* host = SDKGaming::instance; host && host->gameObject().activeInHierarchy())
        host->StartCoroutine(gameEnd(self));
    else
        StartCoroutine(gameEnd(self));
}

}  // namespace catmerge
