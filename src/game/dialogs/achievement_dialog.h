// SPDX-License-Identifier: MIT
// AchievementDialog: the reward pop-up of the four reward situations (boss 16,
// board 17, gift egg 18, monster 19). It shows one item and a wheel of
// multipliers; the player claims the item times its multiplier, free the first
// time where the pacing configuration allows, otherwise after a rewarded ad, or
// declines and still gets the plain amount.
//
//   AchieveDlgParam p;
//   p.item = Item{ItemType::MONEY, "", "s600011", 5};
//   p.type = EventType::EV_REWARD_QIPAN;
//   p.targetPos = ...;  p.transform = ...;   // where the reward flies
//   openDialog<AchievementDialog>(p, false, false, "default");
//
// Claim: (rewarded ad) -> the wheel spins for 3 s and always stops on cell 37,
// which carries the item's multiplier -> the multiplier tag pops up and the
// amount rolls to amount x multiplier -> the amount flies to the target and is
// credited when it lands (ItemFlyEffLayer) -> the dialog fades out and closes.
// Decline: the plain amount flies at once and the dialog closes.
//
// The dialog pays once. From the tap that asks for the ad until that ad ends,
// and for good from the first choice that pays (a free claim, the ad's
// completion, a decline), both buttons do nothing; an ad that ends without
// paying (load failure, time-out, closed unwatched) gives the player the
// buttons back. An ad completing after the dialog closed pays nothing, and the
// amount is multiplied once.
//
// Free claims: situations 16, 17 and 18 are free while the pacing section's
// "firstNoRewardAd" is above 0 and the situation's state-store flag is unset;
// the flag is spent when the dialog opens. Any other situation (19, or a
// number outside 16..19) is never free and uses the monster reward's pacing.
//
// On destruction the opener's closeCallfunc receives a NumberParam with the
// score (np._i of the parameter). Achievement2Dialog is the same dialog with
// the title "cube_reward".
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gui/controls.h"
#include "engine/math.h"
#include "framework/node/event_type.h"
#include "framework/node/gnode.h"
#include "framework/state/items.h"
#include "framework/ui/gdialog.h"
#include "game/dialogs/reward_ad_wait.h"

namespace engine::gui {
class GList;
class GRichTextField;
}  // namespace engine::gui

namespace catmerge {

class ABCtl;
class GainEffModel;

struct AchieveDlgParam {
    Item item;
    // _i is the score handed back to the opener on close.
    NumberParam np;
    // Where the reward flight ends (global UI coordinates) and its target object.
    engine::Vec2 targetPos{};
    CallBack2 closeCallfunc;
    engine::Ref<engine::GameObject> transform;
    // The reward situation, EV_REWARD_BOSS (16) to EV_REWARD_MONSTER (19).
    EventType type = EventType::EV_REWARD_QIPAN;
    // Only the synthesis pop-up reads it.
    std::int32_t dragonType = 0;
};

// Hands the score to an opener's close callback as a NumberParam, once: the
// callback is cleared first, and an error it throws is logged with `who`.
void handBackScore(CallBack2& callback, std::int32_t score, const char* who);

class AchievementDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "achievement/img/achievement";
    static constexpr const char* kPackage = "achievement";
    static constexpr int kWheelSlots = 15;
    static constexpr int kWheelCells = 56;
    // The slot of the item's own multiplier; cells 7, 22, 37 and 52 carry it.
    static constexpr int kAssignedSlot = 7;
    // The cell the spin stops on (39 - 2).
    static constexpr int kStopCell = 37;
    static constexpr float kStartScroll = 820;
    static constexpr float kSpinScroll = 5766;
    static constexpr float kSpinSeconds = 3;
    static constexpr float kDeclineDelay = 3;

    void closeDialog() override;
    void DestorySelf() override;
    void doInit(const std::any& param) override;
    void onShowUpAni() override;
    // 1 free, 0 not; a free answer spends the situation's flag.
    virtual std::int32_t IsFree();

    // The claim button's and the decline text's actions.
    void onClaim();
    void onDecline();

    // Puts the confetti into the graph at child path `layoutName`.
    void PlayEffect(const std::string& layoutName);
    // Clears the item effect and closes.
    void CloseEff(GainEffModel* geModel, float amount, int type);

    // The wheel's cell text: "x" and the slot's multiplier, "x?" for cell 7.
    std::string cellText(int index) const;
    // True while the rewarded ad asked for by the claim is under way.
    bool adPending() const { return m_adWait.pending(); }
    // A choice that pays has been made: the buttons do nothing any more.
    bool chosen() const { return m_chosen; }
    bool isFree() const { return m_free; }
    float multiplier() const { return m_multiplier; }
    // The item; its amount is the plain one before the reveal, the multiplied one after it.
    const Item& item() const { return m_item; }
    float amount() const { return m_item.amount; }
    // The amount that was sent flying (0 before any flight).
    float paidAmount() const { return m_paid; }

    // ---- fields ----
    CallBack2 m_closeCallback;
    std::int32_t m_score = 0;
    engine::Vec2 m_targetpos{};
    engine::Ref<engine::GameObject> m_transform;
    engine::Ref<engine::gui::GTextField> numtxt;
    engine::Ref<engine::gui::GButton> claimBtn;
    engine::Ref<engine::gui::GComponent> finalTimesTag;
    engine::Ref<engine::gui::GLoader> itemIconLoader;
    EventType mDialogType = EventType::EV_REWARD_QIPAN;
    std::array<float, kWheelSlots> m_mutiplyList{};
    engine::Ref<engine::gui::GList> timesWheel;
    std::int32_t timesWheelIndex = kAssignedSlot;
    engine::Ref<engine::gui::GRichTextField> m_returnTxt;
    engine::Ref<engine::gui::GProgressBar> m_valueCounter;
    engine::Ref<engine::gui::GGraph> mEffL;
    engine::Ref<engine::gui::GGraph> mEffR;
    std::shared_ptr<ABCtl> ab;
    engine::Ref<engine::GameObject> progressEff;
    engine::Ref<engine::gui::GGraph> itemEffGraph;

protected:
    // Reveal timings: the pause before the tag, then its three scale steps.
    struct RevealSteps {
        float pause, grow, shrink, settle;
    };

    void InitTimesWheel(float assignTimes);
    void renderCell(int index, engine::gui::GObject* cell);
    void shuffleSlots();
    void hideButtons();
    void startScrollTimesAni(RevealSteps steps);
    void reveal(RevealSteps steps);
    void flyReward();
    void fadeOut();
    static void reportAd(EventType situation, int tag);
    static void reportNoThanksAd(EventType situation, int tag);

    Item m_item;
    float m_multiplier = 1;
    bool m_free = false;
    bool m_chosen = false;
    bool m_buttonsHidden = false;
    bool m_revealed = false;
    bool m_closing = false;
    bool m_flown = false;
    float m_paid = 0;
    RewardAdWait m_adWait{*this, "achievementDialogAdCheck"};
};

class Achievement2Dialog : public AchievementDialog {
public:
    void doInit(const std::any& param) override;
};

}  // namespace catmerge
