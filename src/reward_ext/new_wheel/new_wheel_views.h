// SPDX-License-Identifier: MIT
// The new lucky wheel's page and its slices.
//
// The page lays out one slice per configured prize, and a spin (free when
// the guide offers it, otherwise after a rewarded ad) asks the server for the
// winning slice, then turns the wheel several turns to stop with that slice
// under the pointer, a few degrees off its centre. Coins won open the reward
// page; cash won opens it with a payout offer. A page allows a set number of
// spins and closes itself after the last. Eight quick taps on the hidden debug
// control switch the reward layer's log on, where the build's developer
// switch allows the log view at all.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/core/time_mgr.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/new_wheel/new_wheel_model.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::ugui {
class Animation;
class Button;
class Collider2D;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class QZNewWheelItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> bgImage;
    engine::Ref<engine::GameObject> containerTrans;
    engine::Ref<engine::ugui::Image> iconImage;
    engine::Ref<engine::ugui::Text> awardText;
    int index = 0;
    QZNewWheelInfo data;
    std::vector<std::shared_ptr<engine::ugui::Sprite>> icons;
    std::string rewardColor = "f79953FF";
    std::string xColor = "F6C06BFF";
    std::string yColor = "FFF9C5FF";

    // "x" + the rate in percent, no decimals: 1.5 reads "x150%".
    static std::string AwardText(double rate);

    void Layout(float angle, int sliceIndex, const QZNewWheelInfo& info);
    void AwardEffect();
    void ResetColor();
    void OnDestroy() override;

private:
    std::string ownColor() const;
};

class QZNewWheelView : public QZExtendsView {
public:
    static constexpr const char* kAdPlacement = "NewLuckyWheel";
    static constexpr float kSpinSeconds = 4.0f;
    static constexpr double kEndWaitSeconds = 1.1;
    static constexpr int kDebugTaps = 8;
    static constexpr double kDebugTapGap = 0.25;

    // The jitter range of n slices, [2 - h, h - 2] with h = (int)(360 / n) / 2;
    // {0, 0} when that range is empty.
    static std::pair<int, int> JitterRange(int slices);
    // Where the wheel stops for the slice at `index` of n, `jitter` degrees off.
    static float SpinAngle(int slices, int index, int jitter);

    engine::Ref<engine::ugui::Button> backBtn;
    engine::Ref<engine::ugui::Button> playBtn;
    engine::Ref<engine::ugui::Button> recordBtn;
    engine::Ref<engine::ugui::Button> debugBtn;
    engine::Ref<engine::GameObject> itemOri;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::GameObject> textParent;
    engine::Ref<engine::ugui::Collider2D> pointer;
    engine::Ref<engine::ugui::Image> light;
    engine::Ref<engine::GameObject> isAdTips;
    engine::Ref<engine::ugui::Text> currentText;

    std::vector<engine::Ref<QZNewWheelItem>> items;
    bool isHideAds = false;
    int playTimes = 0;
    int levelMaxPerRound = -1;
    int click = 0;
    DateTime lastClickTime;
    // The angle the last spin turns to (for the host's view of it).
    std::optional<float> lastSpinAngle;

    void PlayClick();
    void Play(const QZNewWheelReward& reward);
    void OnRecordClick();
    void OpenDebug();
    void CloseView(bool isClick);
    void UpdateBtn();

    void Start() override;
    void OnDestroy() override;

private:
    void layoutWheel();
    void settle();
    void spinEnded(QZNewWheelItem* winner, QZNewWheelReward reward);
    engine::Routine endRoutine(QZNewWheelInfo winner, QZNewWheelReward reward);
};

// The page components by their template names (the campaign pages' kit).
void registerNewWheelPageComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
