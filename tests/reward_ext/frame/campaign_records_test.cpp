// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_records.h"

#include <gtest/gtest.h>

namespace {

using catmerge::Json;
using catmerge::QZInvitationAd;
using catmerge::QZWithdrawPage;
using catmerge::readCampaignRecord;

// Parses inline JSON into the campaign records through one template reader and checks the fields
// that come out. Members are matched by name down through nested lists, and unknown ones such as
// "extra" are skipped. Lists are optional values, so a list that never came differs from an empty
// one, while plain members fall back to their defaults. A member of the wrong type fails the whole
// record, so the result has to be checked before it is dereferenced.
TEST(CampaignRecords, APageReplyReadsByMemberNameWithItsOffersAndTasks) {
    auto page = readCampaignRecord<QZWithdrawPage>(Json::parse(R"({
        "amount": 12.5, "coin": 1250, "sign": true, "withdrawType": "DANA", "withdrawTypeIcon": "https://i/d.png",
        "rate": 100, "extra": "ignored",
        "withdrawItems": [
            {"id": 7, "goodsId": 3, "amount": 1.0, "maxWithdrawTimes": 2, "withdrawTimes": 1, "image": "i.png",
             "type": 1, "resetType": 3, "unCheck": 1, "title": "Cash",
             "tasks": [{"amount": 0, "gameCode": "sign", "title": "Clock in", "levels": 7, "currentLevel": 3,
                        "taked": 0}]},
            {"id": 8, "type": 2, "tasks": []},
            {"id": 9, "type": 3}
        ]})"));
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_DOUBLE_EQ(page->amount, 12.5);
    // The reply writes 1250 without a decimal point; a whole number is accepted for a
    // floating-point member.
    EXPECT_DOUBLE_EQ(page->coin, 1250);
    EXPECT_TRUE(page->sign);
    EXPECT_EQ(page->withdrawType, "DANA");
    EXPECT_EQ(page->rate, 100);
    ASSERT_TRUE(page->withdrawItems.has_value());
    ASSERT_EQ(page->withdrawItems->size(), 3u);
    const auto& first = (*page->withdrawItems)[0];
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(first.resetType, catmerge::WithdrawItems::kNewcomerResetType);
    EXPECT_EQ(first.unCheck, 1);
    ASSERT_TRUE(first.tasks.has_value());
    ASSERT_EQ(first.tasks->size(), 1u);
    EXPECT_EQ((*first.tasks)[0].gameCode, "sign");
    EXPECT_EQ((*first.tasks)[0].levels, 7);
    EXPECT_EQ((*first.tasks)[0].currentLevel, 3);
    // An empty list and no list are told apart.
    ASSERT_TRUE((*page->withdrawItems)[1].tasks.has_value());
    EXPECT_TRUE((*page->withdrawItems)[1].tasks->empty());
    EXPECT_FALSE((*page->withdrawItems)[2].tasks.has_value());
    // The third item has only an id and a type, so its other members read as zero or empty text.
    EXPECT_EQ((*page->withdrawItems)[2].maxWithdrawTimes, 0);
    EXPECT_EQ((*page->withdrawItems)[2].title, "");
}

TEST(CampaignRecords, MissingMembersKeepTheirDefaultsAndNullIsMissing) {
    // Both members are present but null, which has to leave the same result as leaving them out:
    // no list, and a rate of 0.
    auto page = readCampaignRecord<QZWithdrawPage>(Json::parse(R"({"withdrawItems": null, "rate": null})"));
    ASSERT_TRUE(page.ok());
    EXPECT_FALSE(page->withdrawItems.has_value());
    EXPECT_EQ(page->rate, 0);
    EXPECT_FALSE(page->sign);

    auto ad = readCampaignRecord<QZInvitationAd>(Json::parse(R"({"amount": 3, "invitedAds": [{"num": 2,
        "userId": "1001", "amount": 0.5}], "withdraw": true})"));
    ASSERT_TRUE(ad.ok()) << ad.error();
    EXPECT_FALSE(ad->games.has_value());
    ASSERT_TRUE(ad->invitedAds.has_value());
    EXPECT_EQ((*ad->invitedAds)[0].userId, "1001");
    EXPECT_EQ((*ad->invitedAds)[0].num, 2);
    EXPECT_TRUE(ad->withdraw);
}

TEST(CampaignRecords, AMemberOfTheWrongTypeMakesTheWholeRecordUnreadable) {
    struct Case {
        const char* data;
        const char* names;
    };
    // Nothing is converted: "7" is not taken as 7, 1 is not taken as true, and 1.5 is not cut down
    // to 1. The first row puts the fault two lists deep, and it still fails the page.
    for (const Case& c :
         {Case{R"({"withdrawItems": [{"tasks": [{"levels": "7"}]}]})", "levels"},
          Case{R"({"withdrawItems": {"id": 1}})", "withdrawItems"}, Case{R"({"sign": 1})", "sign"},
          Case{R"({"rate": 1.5})", "rate"}, Case{R"([1, 2])", "not an object"}, Case{R"("text")", "not an object"}}) {
        auto page = readCampaignRecord<QZWithdrawPage>(Json::parse(c.data));
        ASSERT_FALSE(page.ok()) << c.data;
        // The error has to name the member at fault, the inner "levels" for the nested case, so
        // that a bad reply can be traced.
        EXPECT_NE(page.error().find(c.names), std::string::npos) << page.error();
    }
}

}  // namespace
