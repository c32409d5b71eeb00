// SPDX-License-Identifier: MIT
// ComReward2Dialog: a list of rewards shown as cards that are dealt and turned
// one by one, then claimed all at once. Opened with a ComReward2Item:
//   ComReward2Item data;
//   data.items = {Item{ItemType::PUZZLE_1, "", "", 1}};
//   data.showTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
//   data.isFragment = true;
//   data.flyEv = EventType::EV_EXCHANGE_REWARD_FLYEFF;
//   openDialog<ComReward2Dialog>(data, false, true, "default");
//
// Show tag ITEM_FRAGMENT (106) claims behind an interstitial and grants at once
// whatever the interstitial does; every other tag asks for a rewarded ad and
// grants when it completes. The decline text (hidden for 106) appears after
// 3 s and grants nothing. The grant pays at most once: further taps, and a
// second answer from the ad layer, do nothing.
//
// Granting sends each item as a GiftData flight on the bus (flyItem, the
// default; pushed on one-shot timers after the dialog has closed, the cards
// kept alive for the flights) or adds the amounts to the state store. The
// close callback runs whenever the dialog closes, claimed or declined.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/controls.h"
#include "framework/node/event_type.h"
#include "framework/node/gnode.h"
#include "framework/state/items.h"
#include "framework/ui/gdialog.h"

namespace engine::gui {
class GList;
class GRichTextField;
}  // namespace engine::gui

namespace catmerge {

class ABCtl;

enum class ComRewardShowTag : std::int32_t {
    REWARD_M = 0,
    REWARD_S = 1,
    CHEST = 2,
    PANDORA = 3,
    REWARD_SA = 4,
    REWARD_E = 100,
    REWARD_HE = 101,
    NEW_BOX = 102,
    BUBBLE_CHEST = 103,
    TIMING_CHEST = 104,
    FLY_CHEST = 105,
    ITEM_FRAGMENT = 106,
    CLAIM_ITEM_FRAGMENT = 107,
};

struct ComReward2Item {
    std::vector<Item> items;
    ComRewardShowTag showTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
    CallBack2 closeCallFunc;
    bool flyItem = true;
    EventType flyEv = EventType::EV_BATTLE_DO_REWARD_FLYEFF;
    std::string from;
    bool isFragment = false;
};

// Records of the same family; the game makes none of them.
struct ComRewardItem {
    Item item;
    ComRewardShowTag showTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
    CallBack2 closeCallFunc;
    bool flyItem = true;
    std::string from;
    bool isFragment = false;
};

struct ComRewardCallBackParam {
    std::string from;
    std::int32_t type = 0;
    float amount = 0;
};

class ComReward2Dialog : public GDialog {
public:
    static constexpr const char* kCommonPackagePath = "common/img/Common";
    static constexpr const char* kCardPackagePath = "TurnCard/img/TurnCard";
    static constexpr float kDealStep = 0.4f;
    static constexpr float kDeclineDelay = 3.0f;

    void doInit(const std::any& param) override;
    void closeDialog() override;
    void DestorySelf() override;

    // The claim button's and the decline text's actions.
    void onClaim();
    void onDecline();
    void grant();

    bool claimed() const { return m_granted; }

    ComReward2Item data;
    CallBack2 m_closeCallback;
    engine::Ref<engine::gui::GList> m_reward_list;
    engine::Ref<engine::gui::GObject> m_returnTxt;
    engine::Ref<engine::gui::GButton> m_get;
    bool interAdReward = false;
    bool noAdReward = false;
    ComRewardShowTag m_showTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
    ComRewardShowTag m_firstShowTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
    std::vector<engine::Ref<engine::gui::GObject>> cards;
    std::shared_ptr<ABCtl> ab;
    bool flyCard = false;

private:
    void renderCell(int index, engine::gui::GObject* cell);
    bool m_granted = false;
    bool m_closing = false;
    // Timer name of this dialog's reveal of the decline text.
    std::string m_revealTimer;
};

}  // namespace catmerge
