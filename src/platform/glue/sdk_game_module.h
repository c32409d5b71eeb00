// SPDX-License-Identifier: MIT
// SdkGameModule: ties the merge game's milestones to the reward layer.
//
// It sits on the main screen's panel object beside the board. The board calls
// Combine after each merge; the bus brings the main buy button's clicks
// (EV_CLICK_MAIN_BUY) and gold changes (EV_GOLD_CHANGE). The milestone checks
// compare the persisted counters of the state store with exact values, so
// each fires once per install (the new-wheel buy rule every 30 buys).
//
// The campaign entrance icons are on the entrance canvas of the scene "Main"
// (CreateEntranceCanvas, a view template). The glue finds its five icons there
// by the page key each opens when it starts; an icon the canvas does not have
// is skipped wherever the glue would use it. FlushSdkUI refreshes them and the
// balance button "n34.n1" of the current scene's panel from the login reply's
// Balance switch; OpenSdkEntranceGuide puts the one-time guide hand on one of
// them; OpenPointsMall is the money button's tap.
//
// After each merge the floating, bubble and popup boxes are asked to show
// (each decides by itself), and the offline box when the module starts. The
// campaign pages several milestones open are reached through their page
// models (ZOZIVExtends::ShowPage): the third merge opens the newcomer
// welfare's welcome popup, whose close points the guide hand at its icon; every
// merge asks for the new-user envelope (shown once), a special merge and every
// 30th buy from the third open the new lucky wheel. Every milestone is recorded
// in `milestones` (for the host and tests).
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "framework/node/gnode.h"
#include "game/board/params.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

class QZEntranceBase;

class SdkGameModule : public GNode {
public:
    void inited() override;
    // The component UI is drawn over the game's own screens: while a game
    // dialog or the tutorial's overlay is up, the entrance canvas gives way
    // (neither drawn nor touched) and comes back when they close.
    void Update() override;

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
    // The money button: reports "Points_Mall_entrance_click", then opens the
    // points mall through its page model with no listener (the model applies
    // the page's gate; ZOZIVExtends::ShowPage(PointsMall)).
    void OpenPointsMall();

    // The scene's entrance canvas, made from its template in the active (or
    // building) scene; null (and an error logged) when the template is missing
    // or broken.
    static constexpr const char* kEntranceCanvas = "ui/campaign/EntranceCanvas";
    static engine::GameObject* CreateEntranceCanvas();
    // The same for the reward canvas of the mini-games' icons (QZEntrance),
    // which open their games by themselves.
    static constexpr const char* kGameEntranceCanvas = "Prefabs/SdkEntrances";
    static engine::GameObject* CreateGameEntranceCanvas();

    // Set by the scene; the icons are found on it when the module starts.
    engine::Ref<engine::GameObject> entranceCanvas;
    // Set by the scene; hidden with the entrance canvas while the game's screen is covered.
    engine::Ref<engine::GameObject> gameEntranceCanvas;
    engine::Ref<QZEntranceBase> _oldFriendEntrance;
    engine::Ref<QZEntranceBase> _integralWallEntrance;
    engine::Ref<QZEntranceBase> _pointsMallEntrance;
    engine::Ref<QZEntranceBase> _newcomerWelfareEntrance;
    engine::Ref<QZEntranceBase> _bonusPoolEntrance;
    // The icon the guide table gives a page key; null for none.
    QZEntranceBase* EntranceFor(ExtendsSceneType key) const;
    // Whether the icons give way to a game dialog or the tutorial right now.
    static bool GameScreenCovers();

    // What the milestone checks decided, in order ("FloatChest", "NewWheel",
    // "EntranceGuide:PointsMall", ...), whether or not a page opened.
    std::vector<std::string> milestones;

    static constexpr const char* kNoviceChestKey = "noviceChestHasShown";

private:
    static engine::GameObject* CreateCanvas(const char* resource);
    void bindEntrances();
};

}  // namespace catmerge
