// SPDX-License-Identifier: MIT
#include "reward_ext/frame/sdk_extends_res_config.h"

#include <gtest/gtest.h>

#include "reward/view/view_fixture.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace rewardtest {
namespace {

using catmerge::ECountryCode;
using catmerge::SDKExtendsResConfig;

// These tests feed SDKExtendsResConfig a JSON resource, or leave the fixture's own in place, and
// read the result back through its singleton: the page rows, the share text per country and the
// JSON that PrepareShare builds. Rows that cannot be used must drop out with a log line while the
// rest stay in force. The last test turns to the report helpers and checks what reaches the bridge
// when an event carries no values.
class SDKExtendsResConfigTest : public RewardViewTest {};

TEST_F(SDKExtendsResConfigTest, TheLastNonBlankTextOfTheCountryWinsElseTheDefault) {
    writeResource("SDKExtendsResConfig.json", R"({
        "uiConfig": [{"type": "PointsMall", "view": "ui/ext/PointsMall", "sortingOrder": 3},
                     {"type": "NoSuchPage", "view": "x"}, {"type": 20, "view": "ui/ext/BonusPool"},
                     {"type": 99, "view": "y"}],
        "shareConfig": {"OneLinkId_Android": "link-a", "OneLinkId": "link", "ShareContentDefault": "default"},
        "ShareContents": [
            {"CountryCode": "TH", "content": "th one"},
            {"CountryCode": "TH", "content": "th two"},
            {"CountryCode": "TH", "content": "   "},
            {"CountryCode": 11, "content": "  "},
            {"CountryCode": "XX", "content": "bad row"}
        ]})");
    // The first Instance() call comes after the resource is written, so that the rows above are
    // the ones it reads.
    auto& config = SDKExtendsResConfig::Instance();
    // Three TH rows compete: "th two" replaces "th one", and the row of spaces after it does not
    // count as a text.
    EXPECT_EQ(config.ShareTextFor(ECountryCode::TH), "th two");
    EXPECT_EQ(config.ShareTextFor(ECountryCode::ID), "default");
    EXPECT_EQ(config.ShareTextFor(ECountryCode::BR), "default");
    // Blank rows are kept as rows; only the one with the unknown code "XX" is dropped, so five
    // become four.
    EXPECT_EQ(config.ShareContents.size(), 4u);
    // A type may be a name or a number: "PointsMall" and 20 (BonusPool) stay, "NoSuchPage" and 99
    // go. The assertion stops the test before the pointers below are followed, as GetConfig gives
    // null for a key without a row.
    ASSERT_EQ(config.uiConfig.size(), 2u);
    EXPECT_EQ(config.GetConfig(catmerge::ExtendsSceneType::PointsMall)->sortingOrder, 3);
    EXPECT_EQ(config.GetConfig(catmerge::ExtendsSceneType::BonusPool)->view, "ui/ext/BonusPool");
    EXPECT_EQ(config.GetConfig(catmerge::ExtendsSceneType::BonusPoolRecord), nullptr);
    EXPECT_TRUE(logged("unknown view key \"NoSuchPage\""));
    // The row number in the log counts from zero, so the fifth row is row 4.
    EXPECT_TRUE(logged("ShareContents row 4"));
}

TEST_F(SDKExtendsResConfigTest, PrepareShareFillsTheCodeAndTextInMemberOrder) {
    login();
    std::string json = SDKExtendsResConfig::Instance().PrepareShare();
    // ordered_json keeps the members as they stand in the text; plain nlohmann::json would sort
    // them by name and hide a wrong order.
    auto parsed = nlohmann::ordered_json::parse(json);
    std::vector<std::string> members;
    for (auto& [name, value] : parsed.items()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"OneLinkId_Android", "OneLinkId", "ShareContentDefault",
                                                 "ShareContent", "inviteCode"}));
    EXPECT_EQ(parsed["inviteCode"], "INV12345");
    EXPECT_EQ(parsed["ShareContent"], parsed["ShareContentDefault"]);
}

TEST_F(SDKExtendsResConfigTest, AMissingAssetIsLoggedAndEmpty) {
    // Valid JSON, but with an array at its root instead of an object, so parsing alone does not
    // reject it.
    writeResource("SDKExtendsResConfig.json", "[1, 2]");
    EXPECT_TRUE(SDKExtendsResConfig::Instance().uiConfig.empty());
    EXPECT_TRUE(logged("extension resource configuration"));
}

TEST_F(SDKExtendsResConfigTest, ReportsWithoutValuesSendAnEmptyMap) {
    catmerge::SDKExtendsReport::Report("invite_click");
    catmerge::SDKExtendsReport::TrackInvitePageShow();
    catmerge::SDKExtendsAFReport::Report(catmerge::SDKExtendsReportAFEvent::novice_task_withdraw_success);
    ASSERT_EQ(reported("invite_click").size(), 1u);
    EXPECT_TRUE(reported("invite_click")[0].empty());
    EXPECT_EQ(reported("invite_page_show").size(), 1u);
    auto af = bridge->callsOf("ReportAFEvent");
    ASSERT_EQ(af.size(), 1u);
    EXPECT_EQ(af[0]->args[0], "novice_task_withdraw_success");
    EXPECT_TRUE(af[0]->values.empty());
}

}  // namespace
}  // namespace rewardtest
