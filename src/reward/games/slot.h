// SPDX-License-Identifier: MIT
// The slot machine: three reels whose outcome the client draws itself.
//
// SlotModel::Show opens it when its view is not up and the `Slot` switch is
// on. No request: the model takes the built-in activity data (the ad gate and
// an award of 1.0), builds nine symbols "1" to "9" and draws the winning one
// uniformly at every opening. A spin (after the rewarded ad the built-in gate
// asks for) turns the three reels so that each stops with that symbol on the
// centre line; one second after the last reel stops the pay-out runs through
// the reward popup's ad-rebate settle, whose reply decides the coins. With the
// built-in gate one opening allows one spin, after which the view closes.
//
// A reel (ScrollMachine) lays its cells out once, one pitch h apart from one
// above the centre line downwards, and moves them by direct position updates
// once per frame along its curve: cells leave at the bottom and re-enter at
// the top, so a spin of `turns` - 1 cycles plus the way to the target brings
// the target cell onto Y 0. The reels start 0.3 s apart.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ugui/animation.h"
#include "reward/core/time_mgr.h"
#include "reward/games/game_records.h"
#include "reward/view/qz_view.h"
#include "reward/view/view_model.h"

namespace engine::ugui {
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

class SlotModel : public ZOZIV::ViewModel<SlotModel> {
public:
    static constexpr const char* kModelName = "SlotModel";
    static constexpr int kSymbols = 9;

    KDSlotConfig config;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    // Not part of the slot's own flow.
    void ReqFinished(Action success, Action fail) override;
};

class MachineItem : public engine::Component {
public:
    KDAward data;
    engine::Vec3 startPos{};

    // Keeps the award and shows the picture on the cell's image.
    void Layout(const KDAward& award, std::shared_ptr<engine::ugui::Sprite> sprite);
};

class ScrollMachine : public engine::Component {
public:
    static constexpr float kStartGap = 0.3f;

    engine::Ref<engine::GameObject> matchineItem;
    std::vector<std::shared_ptr<engine::ugui::Sprite>> randomSprites;
    engine::Vec2 itemSize{117, 94};
    int interval = 15;
    engine::ugui::AnimationCurve curve;
    int turns = 5;
    float scrollTime = 4.0f;

    int curIndex = 0;
    float itemHeightDis = 0;
    float topPos_y = 0;
    float bottomPos_y = 0;
    float frameDis = 0;
    int itemCount = 0;

    std::vector<engine::Ref<MachineItem>> machineItemList;
    std::function<void()> finishCallback;
    float runDis = 0;
    int stopId = 0;
    float curTime = 0;

    void Layout(int index);
    void StartScroll(int id, std::function<void()> action);
    // The cells at normalised time t of the spin.
    void SetPosition(float t);
    // True while a spin runs.
    bool scrolling() const { return m_scrolling; }

private:
    engine::Routine Scroll();
    float TotalDistance() const;

    bool m_scrolling = false;
};

class QZSlotView : public QZView {
public:
    static constexpr float kEndWait = 1;

    engine::Ref<engine::ugui::Button> backBtn;
    engine::Ref<engine::ugui::Text> currentText;
    engine::Ref<ButtonCustom> playBtn;
    engine::Ref<engine::GameObject> videoObj;
    engine::Ref<ScrollMachine> match1;
    engine::Ref<ScrollMachine> match2;
    engine::Ref<ScrollMachine> match3;
    // The hidden tap area of the log switch.
    engine::Ref<engine::ugui::Button> debugBtn;

    // Spins finished since the view opened.
    int playTimes = 0;
    // The round's limit; -1 until first computed.
    int levelMaxPerRound = -1;
    int click = 0;
    DateTime lastClickTime;

    void Close();
    void Play();
    void OpenDebug();
    void UpdateBtn();

    void Start() override;

private:
    void Layout();
    void StartScroll();
    engine::Routine PlayEnd();
};

}  // namespace catmerge
