// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "framework/state/items.h"
#include "game/dialogs/booster_fixture.h"
#include "game/dialogs/com_reward2_dialog.h"
#include "game/main/fly_eff.h"

namespace dialogstest {
namespace {

using catmerge::ComReward2Dialog;
using catmerge::ComReward2Item;
using catmerge::ComRewardShowTag;
using catmerge::EventType;
using catmerge::Item;
using catmerge::ItemType;

class ComReward2DialogTest : public BoosterTest {
protected:
    // Takes the data by value because it puts its own close counter into it. The dialog is looked
    // up at once, without a frame in between, so it must be open when openDialog returns.
    ComReward2Dialog* open(ComReward2Item data) {
        data.closeCallFunc = [this](const std::any&) { ++closes; };
        catmerge::GNode::openDialog<ComReward2Dialog>(data, false, true, "default");
        return find<ComReward2Dialog>();
    }
    static ComReward2Item fragments(int n, ComRewardShowTag tag) {
        ComReward2Item data;
        // Each amount equals the puzzle number: for n = 2 that is one of PUZZLE(1) and two of
        // PUZZLE(2). A mixed-up or doubled grant therefore shows in the numbers.
        for (int i = 0; i < n; ++i) data.items.push_back(Item{ItemType::PUZZLE(i + 1), {}, {}, float(i + 1)});
        data.showTag = tag;
        data.isFragment = true;
        data.flyEv = EventType::EV_EXCHANGE_REWARD_FLYEFF;
        return data;
    }
    bool claimTouchable(ComReward2Dialog* d) { return d->m_get && d->m_get->touchable(); }
    bool declineShown(ComReward2Dialog* d) { return d->m_returnTxt && d->m_returnTxt->visible(); }

    int closes = 0;
};

TEST_F(ComReward2DialogTest, AnAdClaimDealsTheCardsThenOffersTheDeclineWhichGrantsNothing) {
    ComReward2Dialog* dlg = open(fragments(1, ComRewardShowTag::CLAIM_ITEM_FRAGMENT));
    ASSERT_NE(dlg, nullptr);
    EXPECT_FLOAT_EQ(dlg->m_reward_list->scaleX(), 1.2f) << "a single card is shown larger";
    EXPECT_EQ(dlg->cards.size(), 1u);
    // One card unlocks the claim after 1.0 s, so 0.95 s is just before and 1.05 s just after. The
    // later steps bracket the decline's 3 s in the same way, at 2.95 s and 3.05 s.
    step(0.95);
    EXPECT_FALSE(claimTouchable(dlg));
    step(0.1);
    EXPECT_TRUE(claimTouchable(dlg)) << "after 1 x 0.4 + 0.6 s";
    step(1.9);
    EXPECT_FALSE(declineShown(dlg));
    step(0.1);
    EXPECT_TRUE(declineShown(dlg)) << "the decline appears after 3 s";

    stage->fireClick(dlg->m_returnTxt.get());
    step(0.1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(store().getItemAmount(ItemType::PUZZLE_1), 0);
    EXPECT_EQ(find<ComReward2Dialog>(), nullptr);
    EXPECT_EQ(adCalls("get_reward"), 0);
}

TEST_F(ComReward2DialogTest, AnAdClaimGrantsOnlyWhenTheAdPaysAndOnlyOnce) {
    ComReward2Item data = fragments(2, ComRewardShowTag::CLAIM_ITEM_FRAGMENT);
    // With flyItem off, the test reads the granted amounts straight from the store.
    data.flyItem = false;
    ComReward2Dialog* dlg = open(data);
    ASSERT_NE(dlg, nullptr);
    // Two cards unlock the claim after 2 x 0.4 + 0.6 = 1.4 s, so the button is ready by now.
    step(1.5);
    stage->fireClick(dlg->m_get.get());
    eng->tick(0.01f);
    EXPECT_EQ(adCalls("get_reward"), 1);
    // The click only starts the ad; nothing is granted until the ad reports its reward.
    EXPECT_EQ(store().getItemAmount(ItemType::PUZZLE_1), 0);
    const std::string id = lastAdId();
    watchWholeAd(id);
    // A repeated reward for the same ad must change nothing. A second grant would make the amounts
    // 2 and 4, and a second close would raise the counter to 2.
    for (const char* event : {"rewardFinish", "close"}) javaSays(id, event);
    EXPECT_EQ(store().getItemAmount(ItemType::PUZZLE_1), 1);
    EXPECT_EQ(store().getItemAmount(ItemType::PUZZLE_2), 2);
    EXPECT_EQ(closes, 1);
}

TEST_F(ComReward2DialogTest, AnInterstitialClaimNeverShowsTheDeclineAndFliesTheCardsAfterClosing) {
    auto* ears = probe({EventType::EV_EXCHANGE_REWARD_FLYEFF});
    ComReward2Dialog* dlg = open(fragments(2, ComRewardShowTag::ITEM_FRAGMENT));
    ASSERT_NE(dlg, nullptr);
    // Beyond the 3 s at which the ad variant shows its decline, so a hidden decline here is not
    // just a late one.
    step(3.5);
    EXPECT_FALSE(declineShown(dlg));
    ASSERT_TRUE(claimTouchable(dlg));
    stage->fireClick(dlg->m_get.get());
    EXPECT_EQ(adCalls("get_reward"), 0) << "no rewarded ad for the interstitial claim";
    EXPECT_EQ(closes, 1);
    step(0.05);
    EXPECT_EQ(find<ComReward2Dialog>(), nullptr);
    // The dialog is gone after 0.05 s while no flight has been announced yet: the cards leave only
    // after the close.
    EXPECT_TRUE(ears->heard.empty());

    step(0.25);  // 0.3 s: the first flight
    ASSERT_EQ(ears->heard.size(), 1u);
    // The flights are 0.2 s apart, at 0.3 s and 0.5 s after the click, and go in the order of the
    // items.
    step(0.2);  // 0.5 s: the second
    ASSERT_EQ(ears->heard.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The cast throws if the payload is anything other than GiftData, so the payload type is
        // part of what is checked.
        const auto& gift = std::any_cast<const catmerge::GiftData&>(ears->heard[i].payload);
        EXPECT_EQ(gift.item.type, ItemType::PUZZLE(static_cast<int>(i) + 1));
        EXPECT_FLOAT_EQ(gift.item.amount, static_cast<float>(i + 1));
        EXPECT_EQ(gift.tag, -2);
        EXPECT_TRUE(gift.itemObj) << "the card outlives the dialog for its flight";
    }
}

TEST_F(ComReward2DialogTest, ClaimItemFragmentOpensOneFragmentCardAtOnce) {
    auto* node = engine::GameObject::create("node")->AddComponent<catmerge::GNode>();
    // No frame runs between this call and the lookup, so the dialog has to open within the call.
    // The type, the event and the amount passed here must arrive unchanged in its data, as a
    // single item.
    node->ClaimItemFragment(ItemType::PUZZLE_3, EventType::EV_EXCHANGE_REWARD_FLYEFF, 2);
    ComReward2Dialog* dlg = find<ComReward2Dialog>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->data.items.size(), 1u);
    EXPECT_EQ(dlg->data.items[0].type, ItemType::PUZZLE_3);
    EXPECT_FLOAT_EQ(dlg->data.items[0].amount, 2);
    EXPECT_EQ(dlg->m_showTag, ComRewardShowTag::CLAIM_ITEM_FRAGMENT);
    EXPECT_TRUE(dlg->data.isFragment);
    EXPECT_EQ(dlg->data.flyEv, EventType::EV_EXCHANGE_REWARD_FLYEFF);
}

}  // namespace
}  // namespace dialogstest
