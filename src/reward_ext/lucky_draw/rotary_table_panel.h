// SPDX-License-Identifier: MIT
// The lucky draw's turntable: a highlight that steps over the prize cells and
// stops on a target.
//
// A spin steps the highlight (the cell's "turn" objects) from cell to cell at
// an interval that follows the speed curve: from 1 s down to 0.05 s in 0.95 s,
// 2 s at that speed, up to 0.37 s in 0.8 s, then 0.5 s more; only then may the
// highlight stop, at its next arrival on the target (whose "select" objects
// light). With the jump toggle on, the curve is skipped: 0.02 s a step, the
// stop allowed at once. The owner hears true when a spin starts and false when
// it stops (PlayingAction; PlayingThreeAction for the three-target spin, which
// stops on cells 3, 7 and 5 in turn).
//
// The curve is a routine on the panel and the steps run in Update, both on
// engine (scaled) time, so a destroyed panel stops both. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine::ugui {
class Button;
class Toggle;
}  // namespace engine::ugui

namespace catmerge {

class RotaryCell : public engine::Component {
public:
    enum class EffType { turn = 0, select = 1, all = 2 };

    std::vector<engine::Ref<engine::GameObject>> turnEff;
    std::vector<engine::Ref<engine::GameObject>> seletEff;

    void ShowEff(EffType efftype, bool isShow);
    void HideAllEff();
    // Waits 0.1 s, then hides the turn objects.
    engine::Routine HideEffAni();

    bool TurnShown() const;
    bool SelectShown() const;
};

class RotaryTablePanel : public engine::Component {
public:
    static constexpr float kFastestStep = 0.05f;
    static constexpr float kSlowDownStep = 0.02f;
    static constexpr float kJumpStep = 0.02f;
    static constexpr double kTopSpeedSeconds = 2.0;
    static constexpr double kSettleSeconds = 0.5;

    std::function<void(bool)> PlayingAction;
    std::function<void(bool)> PlayingThreeAction;
    bool isThreeDraw = false;
    engine::Ref<engine::ugui::Button> drawBtn;
    engine::Ref<engine::ugui::Toggle> jumpTgl;
    engine::Ref<engine::GameObject> rewardImgTran;
    engine::Ref<engine::GameObject> eff_TurnFrame;
    engine::Ref<engine::GameObject> eff_SelectFrame;
    std::vector<engine::Ref<engine::GameObject>> rewardTransArr;
    std::vector<engine::Ref<RotaryCell>> rewardCellArr;
    bool isInitState = false;
    float setrewardTime = 1.0f;
    float rewardTime = 1.0f;
    float rewardTiming = 0;
    int haloIndex = -1;
    int rewardIndex = 0;
    std::deque<int> indexList;

    bool DrawEnd() const { return drawEnd; }
    void DrawEnd(bool value);
    bool DrawWinning() const { return drawWinning; }
    void DrawWinning(bool value) { drawWinning = value; }
    bool IsOnClickPlaying() const { return isOnClickPlaying; }
    void IsOnClickPlaying(bool value);

    void SetPlayingAction(std::function<void(bool)> playingAction, std::function<void(bool)> playingThreeAction);
    // A spin that stops on cell index - 1.
    void OnClickDrawFun(int index);
    // A spin to a cell drawn uniformly.
    void OnClickDrawFun();
    void OnClickDrawFunThree();
    // The three-target mode without new targets; the argument is not used.
    void OnClickDrawFunThree(const std::deque<int>& targets);
    void RePrepare();
    void RestoreDefault(int index);

    void Start() override;
    void Update() override;

private:
    bool drawEnd = false;
    bool drawWinning = false;
    bool isOnClickPlaying = false;

    void Init();
    void BeginSpin(const std::function<void(bool)>& action);
    void SetHaloPos(int index);
    void SetHaloThreePos(int index);
    void StepTurn(int index);
    RotaryCell* Cell(int index) const;
    engine::Routine SpeedCurve();
    void StartSpeedCurve();
    engine::RoutineHandle m_curve;
};

}  // namespace catmerge
