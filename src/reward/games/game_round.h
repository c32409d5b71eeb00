// SPDX-License-Identifier: MIT
// What the lucky wheel, the slot machine and the scratch card share: the round
// of one opening and the ad-gated start of a play.
//
// A round allows max(0, min(levelMaxPerRound, levelMax - currentLevel)) plays,
// computed once per view from the gate the model held when the view first
// laid itself out; later replies do not change it. The wheel and the slot
// close themselves once at least one play was made and the round is used up.
//
// SpinClick is their play button: the button sound, nothing while the view is
// locked, "buttom_click", the limit toast at the play limit, else the view
// locks and the play starts, after a rewarded ad when the gate asks for one
// (an ad that does not load or show, or closes unearned, unlocks the view).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"
#include "reward/boxes/box_models.h"
#include "reward/core/scene_type.h"
#include "reward/view/kd_records.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class MiniGameModel;
class QZView;

// The plays one opening allows; 0 without an ad gate.
int RoundLimit(const std::optional<KDDataCommon>& data);

// The play button's state of a round: computes `levelMaxPerRound` once (from
// -1); false when the round is used up (at least one play made and the limit
// reached): the view then closes. Otherwise shows the ad badge exactly when an
// ad is due and "Free plays:{playTimes}/{levelMaxPerRound}".
bool UpdateRoundButton(int& levelMaxPerRound, int playTimes, const MiniGameModel& model, engine::GameObject* videoObj,
                       engine::ugui::Text* currentText);

void SpinClick(QZView& view, MiniGameModel& model, const std::string& adPlacement, std::function<void()> start);

// The opening of a game that needs no start request: keeps the callbacks and
// reads the built-in activity data of `key`, parsed afresh each time so that
// its values hold at every opening. Nothing (the error logged and the fail
// callback run) when it cannot be read.
std::optional<KDData_Box> BuiltInOpening(MiniGameModel& model, SceneType key, std::function<void()> success,
                                         std::function<void()> fail);

}  // namespace catmerge
