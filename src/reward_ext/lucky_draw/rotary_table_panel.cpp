// SPDX-License-Identifier: MIT
#include "reward_ext/lucky_draw/rotary_table_panel.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/selectable.h"
#include "framework/node/utils.h"

namespace catmerge {

namespace {

// Moves a highlight round the prize cells and decides when it may stop. Both kinds of spin go
// through BeginSpin; then Update counts frame time against the step interval and moves one cell
// on, while SpeedCurve, unless it is skipped, changes that interval. The two meet in rewardTime,
// the interval, and drawWinning, the leave to stop. Init must have filled the cell arrays first,
// or the start calls return without a spin. OnClickDrawFun and RestoreDefault count cells from
// one, indexList from zero.
void setShown(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (const auto& ref : objects)
        if (engine::GameObject* o = ref.get()) o->SetActive(shown);
}

bool anyShown(const std::vector<engine::Ref<engine::GameObject>>& objects) {
    for (const auto& ref : objects)
        if (engine::GameObject* o = ref.get(); o && o->activeSelf()) return true;
    return false;
}

// Steps of a stretch of the curve: `seconds` / 0.05 less `fewer`.
int curveSteps(float seconds, int fewer) {
    // Rounds instead of cutting off, because 0.05 has no exact float value and a quotient just
    // under 20 would lose a step. For 1 s, fewer = 1 gives 19 and fewer = 4 gives 16. A very short
    // time can give zero or less, and then the loop using it does not run.
    return static_cast<int>(std::lround(seconds / RotaryTablePanel::kFastestStep)) - fewer;
}

}  // namespace

// ---- the cell ----

void RotaryCell::ShowEff(EffType efftype, bool isShow) {
    if (efftype == EffType::turn || efftype == EffType::all) setShown(turnEff, isShow);
    if (efftype == EffType::select || efftype == EffType::all) setShown(seletEff, isShow);
}

void RotaryCell::HideAllEff() { ShowEff(EffType::all, false); }

engine::Routine RotaryCell::HideEffAni() {
    co_await engine::WaitForSeconds(0.1);
    ShowEff(EffType::turn, false);
}

bool RotaryCell::TurnShown() const { return anyShown(turnEff); }
bool RotaryCell::SelectShown() const { return anyShown(seletEff); }

// ---- the panel ----

void RotaryTablePanel::DrawEnd(bool value) {
    drawEnd = value;
    if (engine::GameObject* frame = eff_SelectFrame.get()) frame->SetActive(value);
}

void RotaryTablePanel::IsOnClickPlaying(bool value) {
    isOnClickPlaying = value;
    if (engine::GameObject* frame = eff_TurnFrame.get()) frame->SetActive(value);
}

void RotaryTablePanel::SetPlayingAction(std::function<void(bool)> playingAction,
                                        std::function<void(bool)> playingThreeAction) {
    PlayingAction = std::move(playingAction);
    PlayingThreeAction = std::move(playingThreeAction);
}

void RotaryTablePanel::Start() { Init(); }

void RotaryTablePanel::Init() {
    rewardTransArr.clear();
    rewardCellArr.clear();
    if (engine::GameObject* parent = rewardImgTran.get()) {
        for (const auto& child : parent->children()) {
            if (child->isDestroying()) continue;
            // Both arrays get their entry for a child in the same pass, so one index means the
            // same child in each.
            rewardTransArr.emplace_back(child.get());
            rewardCellArr.emplace_back(child->GetComponent<RotaryCell>());
        }
    }
    rewardTime = setrewardTime;
    rewardTiming = 0;
    DrawEnd(false);
    drawWinning = false;
    IsOnClickPlaying(false);
}

RotaryCell* RotaryTablePanel::Cell(int index) const {
    if (index < 0 || index >= static_cast<int>(rewardCellArr.size())) return nullptr;
    return rewardCellArr[static_cast<std::size_t>(index)].get();
}

void RotaryTablePanel::OnClickDrawFun(int index) {
    isThreeDraw = false;
    haloIndex = -1;
    rewardIndex = index - 1;
    if (isOnClickPlaying) return;
    // A target off the table would never be reached: the highlight would run for ever.
    if (rewardIndex < 0 || rewardIndex >= static_cast<int>(rewardCellArr.size())) {
        engine::Log::error("RotaryTablePanel: no cell " + std::to_string(index) + " to spin to");
        return;
    }
    BeginSpin(PlayingAction);
}

void RotaryTablePanel::OnClickDrawFun() {
    if (rewardCellArr.empty()) return;
    OnClickDrawFun(Utils::RandomRange(0, static_cast<int>(rewardCellArr.size()) - 1) + 1);
}

void RotaryTablePanel::OnClickDrawFunThree() {
    haloIndex = -1;
    isThreeDraw = true;
    // Drops targets the table does not have, as the highlight could never arrive there: six cells
    // keep 3 and 5, in that order.
    for (int target : {3, 7, 5})
        if (target < static_cast<int>(rewardCellArr.size())) indexList.push_back(target);
    OnClickDrawFunThree(indexList);
}

void RotaryTablePanel::OnClickDrawFunThree(const std::deque<int>& /*targets*/) {
    isThreeDraw = true;
    if (isOnClickPlaying) return;
    if (indexList.empty()) {
        isThreeDraw = false;
        return;
    }
    BeginSpin(PlayingThreeAction);
}

void RotaryTablePanel::BeginSpin(const std::function<void(bool)>& action) {
    // Has to come before the playing flag is set: RePrepare returns at once during a spin, and the
    // last prize would stay lit.
    RePrepare();
    IsOnClickPlaying(true);
    DrawEnd(false);
    drawWinning = false;
    if (action) action(true);
    engine::ugui::Toggle* jump = jumpTgl.get();
    if (jump && jump->isOn()) {
        // The highlight still walks to its target: cell 6 is seven steps from haloIndex -1, so at
        // least 0.14 s.
        rewardTime = kJumpStep;
        drawWinning = true;
    } else {
        StartSpeedCurve();
    }
}

void RotaryTablePanel::StartSpeedCurve() {
    StopCoroutine(m_curve);
    m_curve = StartCoroutine(SpeedCurve());
}

engine::Routine RotaryTablePanel::SpeedCurve() {
    const float start = setrewardTime;
    rewardTime = start;
    for (int i = 0; i < curveSteps(start, 1); ++i) {
        co_await engine::WaitForSeconds(kFastestStep);
        rewardTime -= kFastestStep;
    }
    co_await engine::WaitForSeconds(kTopSpeedSeconds);
    for (int i = 0; i < curveSteps(start, 4); ++i) {
        co_await engine::WaitForSeconds(kFastestStep);
        rewardTime += kSlowDownStep;
    }
    co_await engine::WaitForSeconds(kSettleSeconds);
    // With a start interval of 1 s this is reached after 0.95 + 2 + 0.8 + 0.5 = 4.25 s at the
    // earliest; until then the highlight passes over the target.
    drawWinning = true;
}

void RotaryTablePanel::RePrepare() {
    if (isOnClickPlaying) return;
    rewardTime = setrewardTime;
    rewardTiming = 0;
    DrawEnd(false);
    drawWinning = false;
    IsOnClickPlaying(false);
    for (const auto& cell : rewardCellArr)
        if (RotaryCell* c = cell.get()) c->HideAllEff();
}

void RotaryTablePanel::RestoreDefault(int index) {
    if (RotaryCell* cell = Cell(index - 1)) cell->HideAllEff();
}

void RotaryTablePanel::Update() {
    if (drawEnd || rewardCellArr.empty() || !isOnClickPlaying) return;
    rewardTiming += engine().time().deltaTime;
    if (rewardTiming < rewardTime) return;
    // Starting again from zero drops the overshoot and allows at most one step a frame, so no cell
    // is passed without its stop test. At 60 frames a second, an interval of 0.02 s is met on
    // every second frame, about 0.033 s.
    rewardTiming = 0;
    haloIndex = haloIndex + 1 >= static_cast<int>(rewardCellArr.size()) ? 0 : haloIndex + 1;
    if (isThreeDraw)
        SetHaloThreePos(haloIndex);
    else
        SetHaloPos(haloIndex);
}

void RotaryTablePanel::StepTurn(int index) {
    const int previous = index == 0 ? static_cast<int>(rewardCellArr.size()) - 1 : index - 1;
    // Hiding comes before showing, so that a table with one cell, where previous and index are
    // both 0, ends up lit.
    if (RotaryCell* cell = Cell(previous)) cell->ShowEff(RotaryCell::EffType::turn, false);
    if (RotaryCell* cell = Cell(index)) cell->ShowEff(RotaryCell::EffType::turn, true);
}

void RotaryTablePanel::SetHaloPos(int index) {
    StepTurn(index);
    if (!drawWinning || index != rewardIndex) return;
    if (RotaryCell* cell = Cell(index)) {
        cell->ShowEff(RotaryCell::EffType::select, true);
        cell->ShowEff(RotaryCell::EffType::turn, false);
    }
    // The state is settled before the listener hears of the stop, so the listener can start the
    // next spin from inside the call.
    IsOnClickPlaying(false);
    DrawEnd(true);
    if (PlayingAction) PlayingAction(false);
}

void RotaryTablePanel::SetHaloThreePos(int index) {
    StepTurn(index);
    if (!drawWinning || indexList.empty() || index != indexList.front()) return;
    if (RotaryCell* cell = Cell(index)) {
        cell->ShowEff(RotaryCell::EffType::select, true);
        cell->ShowEff(RotaryCell::EffType::turn, false);
    }
    indexList.pop_front();
    // With targets left, haloIndex is kept and the highlight goes on from the cell just reached.
    // That cell's select objects stay lit meanwhile, since StepTurn touches the turn objects only.
    if (!indexList.empty()) {
        engine::ugui::Toggle* jump = jumpTgl.get();
        if (jump && jump->isOn()) {
            rewardTime = kJumpStep;
            drawWinning = true;
        } else {
            drawWinning = false;
            rewardTime = setrewardTime;
            rewardTiming = 0;
            StartSpeedCurve();
        }
        return;
    }
    if (PlayingThreeAction) PlayingThreeAction(false);
    IsOnClickPlaying(false);
    DrawEnd(true);
    isThreeDraw = false;
}

}  // namespace catmerge
