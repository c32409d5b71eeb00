// SPDX-License-Identifier: MIT
// The lucky wheel: a prize wheel whose sectors and outcome come from the back
// end ("LuckyWheel").
//
// TurntableModel::Show opens it when its view is not up and the `LuckyWheel`
// switch lets it: the start request lists the sectors (sector 0 first) and the
// ad gate, and the view opens. A reply without sectors fails the opening
// (listener OnFail), since a wheel cannot be drawn without them. Every spin is
// a finished request; its award is the prize, and the wheel turns to the first
// sector whose award id equals it (ordinal comparison). A reply without an
// award is a failed spin; an award id on no sector is logged and unlocks the
// view, which may then be closed. A positive award opens the result view one
// second after the wheel stops. One opening allows RoundLimit spins; the view
// closes itself once they are used (game_round.h).
//
// The view: sectors are copies of `itemOri` laid under `itemParent` (each new
// one first, so later sectors lie below earlier ones), their amounts moved under
// `textParent` so that every amount draws above every sector. A spin turns
// `itemParent` and the light for 4 s (out-circular) to -(1440 + i * 360 / n)
// degrees in the shortest-route mode: three full turns beyond the way to
// sector i, which then rests under the pointer. Each sector carries a border
// collider at its edge; the pointer ticks (particle, a nod, the wheel sound)
// whenever a border starts to overlap it.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ugui/physics2d.h"
#include "reward/games/game_records.h"
#include "reward/games/game_round.h"
#include "reward/view/qz_view.h"
#include "reward/view/view_model.h"

namespace engine::ugui {
class Animation;
class Button;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

class TurntableModel : public ZOZIV::ViewModel<TurntableModel> {
public:
    static constexpr const char* kModelName = "TurntableModel";

    // The sectors of the last start reply.
    KDTurntableConfig config;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    void ReqFinished(Action success, Action fail) override;
};

class QZTurntableItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> bgImage;
    engine::Ref<engine::GameObject> containerTrans;
    engine::Ref<engine::ugui::Image> iconImage;
    engine::Ref<engine::ugui::Text> awardText;
    int index = 0;
    KDAward data;
    engine::Color rewardColor;
    engine::Color xColor;
    engine::Color xTextColor;
    engine::Color yColor;
    engine::Color yTextColor;

    QZTurntableItem();

    // `angle`: the degrees of one sector.
    void Layout(float angle, int itemIndex, const KDAward& itemInfo);
    // The highlight of a won sector: the award colour for 0.3 s, then back in 0.7 s.
    void AwardEffect();
};

class QZTurntablePointer : public engine::Component, public engine::ugui::ITriggerHandler2D {
public:
    static constexpr float kNodAngle = 20;
    static constexpr float kNodSeconds = 0.2f;

    engine::Ref<engine::ugui::ParticleSystem> pointerParticle;
    // Borders that passed the pointer since it woke.
    int ticks = 0;

    void OnTriggerEnter2D(engine::ugui::Collider2D& other) override;
};

class QZTurntableView : public QZView {
public:
    static constexpr float kSpinSeconds = 4;
    static constexpr float kTurns = 1440;
    static constexpr float kEndWait = 1;

    engine::Ref<engine::ugui::Button> backBtn;
    engine::Ref<engine::ugui::Text> currentText;
    engine::Ref<ButtonCustom> playBtn;
    engine::Ref<engine::GameObject> videoObj;
    engine::Ref<engine::GameObject> itemOri;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::GameObject> textParent;
    engine::Ref<engine::ugui::Image> light;

    std::vector<engine::Ref<QZTurntableItem>> items;
    // Spins finished since the view opened.
    int playTimes = 0;
    // The round's limit; -1 until first computed.
    int levelMaxPerRound = -1;
    engine::Ref<engine::ugui::Animation> lightAni;
    // The sector the last spin turned to; -1 before the first.
    int spinIndex = -1;

    void CloseView();
    void PlayClick();
    void GameStart();
    void Play();
    void UpdateBtn();

    void Start() override;

private:
    void Layout();
    void WheelStopped(int index);
    engine::ugui::Animation* LightAnimation();
};

}  // namespace catmerge
