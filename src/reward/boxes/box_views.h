// SPDX-License-Identifier: MIT
// The views of the four reward boxes, the offline box's gift cell and the
// no-thanks fade.
//
//   QZFloatBoxView   flies once along a path (the model's, else its own),
//                    shifted by the reward camera's position; a tap pays, the
//                    end of the flight closes it.
//   QZBubbleBoxView  fades in at the model's position and bobs; taps during the
//                    fade do nothing, the first tap after it pays.
//   QZPopupBoxView   a box, its text button and a no-thanks button; opening
//                    plays a short scale animation, then pays; while it plays
//                    neither the box nor no-thanks does anything.
//   QZOfflineBoxView three closed gifts and a no-thanks button that grows in
//                    after 1.5 s; picking a gift hides the others, moves it to
//                    the open position in 1 s, opens it and pays 1 s later. The
//                    view locks at the pick, so a second tap during the move
//                    starts no second ad.
// Paying is the reward popup's reward-by-ad with the box's name as the ad
// placement (for the popup: the name of its model's `source`). A box pays once:
// it goes as the ad starts.
#pragma once

#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "reward/view/qz_view.h"

namespace engine::ugui {
class Animation;
class Button;
class Image;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

class QZFloatBoxView : public QZView {
public:
    engine::Ref<engine::GameObject> boxRoot;
    engine::Ref<engine::ugui::Button> boxBtn;
    // The default flight path, in the reward camera's world units.
    std::vector<engine::Vec3> path;
    float flyTime = 10;

    void OpenBox();
    void CloseView();

    void Start() override;
    void OnDisable() override;

private:
    engine::Routine begin();
    void Fly();

    bool m_opened = false;
};

class QZBubbleBoxView : public QZView {
public:
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> box;
    engine::Ref<engine::ugui::Button> bubbleBtn;
    engine::Ref<engine::ugui::Animation> ani;
    engine::Ref<engine::GameObject> lizi;

    void OpenBox();

    void Start() override;

private:
    engine::Routine begin();
    void PlayAppear();

    engine::tween::Sequence m_appear;
    bool m_opened = false;
};

class QZPopupBoxView : public QZView {
public:
    engine::Ref<engine::ugui::Button> boxBtn;
    engine::Ref<engine::ugui::Button> boxTextBtn;
    engine::Ref<engine::GameObject> openBox;
    engine::Ref<engine::ugui::Button> noThanksBtn;
    engine::Ref<engine::ugui::Animation> boxAni;

    void OpenBox();
    void CloseView(bool isClickQuit);

    void Start() override;

private:
    void PlayOpen();
};

class GiftItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::GameObject> open;
    engine::Ref<engine::ugui::Image> bg;
    int index = 0;
    engine::Ref<engine::ugui::Animation> idle;
    std::function<void(int)> callback;

    void Init(int itemIndex, std::function<void(int)> action);
    void OpenGift();

    void Start() override;
};

class QZOfflineBoxView : public QZView {
public:
    static constexpr float kNoThanksDelay = 1.5f;
    static constexpr float kNoThanksGrow = 0.5f;
    static constexpr float kMoveSeconds = 1;
    static constexpr float kOpenedSeconds = 1;

    std::vector<engine::Ref<GiftItem>> items;
    engine::Ref<ButtonCustom> noThankBtn;
    engine::Vec3 openAwardPos{0, 51, 0};

    void Get(int index);
    void OpenSettle();
    void CloseView(bool isClickQuit);

    void Start() override;

private:
    void Move(int index);
    engine::Routine settleSoon();
};

// Fades a no-thanks button's image in after a delay.
class QZNoThanksFade : public engine::Component {
public:
    int noThankDelayTime = 3;
    engine::Ref<engine::ugui::Image> image;

    void Start() override;
    void OnDisable() override;

private:
    engine::tween::Tween m_fade;
};

}  // namespace catmerge
