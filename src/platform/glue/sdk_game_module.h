// SPDX-License-Identifier: MIT
// SdkGameModule: ties the merge game's milestones to the reward layer.
//
// It sits on the main screen's panel object beside the board. The board calls
// Combine after each merge; the bus brings the main buy button's clicks
// (EV_CLICK_MAIN_BUY) and gold changes (EV_GOLD_CHANGE). The milestone checks
// compare the persisted counters of the state store with exact values, so
// each fires once per install (the new-wheel buy rule every 30 buys).
//
// FlushSdkUI refreshes the reward entrances and the balance button "n34.n1"
// of the current scene's panel from the login reply's Balance switch.
//
// After each merge the floating, bubble and popup boxes are asked to show
// (each decides by itself), and the offline box when the module starts. The
// campaign pages several milestones open (the new-user envelope, newcomer
// welfare, the new lucky wheel, the entrance icons and their guide hand) are
// built by later issues; until they exist those calls are left out at their
// sites. Every milestone is recorded in `milestones` (for the host and tests).
#pragma once

#include <string>
#include <vector>

#include "framework/node/gnode.h"
#include "game/board/params.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

class SdkGameModule : public GNode {
public:
    void inited() override;

    void Combine(bool isSpecialCombine);
    void ClickMainBuy();
    void updateGold(const ValueChange& valueChange);
    void FlushSdkUI();
    void OpenBubbleChest();
    void OpenFloatChest();
    void OpenPopupChest();
    void OpenNewWheel();
    void OpenNoviceChest();
    void OpenNewcomerWelfareTask();
    void OpenSdkEntranceGuide(ExtendsSceneType extendsSceneType);
    void ReportNewcomerWelfareTask();

    // What the milestone checks decided, in order ("FloatChest", "NewWheel",
    // "EntranceGuide:PointsMall", ...), whether or not a page opened.
    std::vector<std::string> milestones;

    static constexpr const char* kNoviceChestKey = "noviceChestHasShown";
};

}  // namespace catmerge
