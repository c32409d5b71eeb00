// SPDX-License-Identifier: MIT
#include "backend/invitation.h"

#include "backend/withdraw.h"
#include "backend_fixture.h"

namespace backend::test {
namespace {

// Tests the invitation campaign from binding a friend to paying the inviter. Friends arrive by a
// login with an invite code or through addFriend, and their ads and number feed four views: daily
// coin claims, a leaderboard, a cash balance and a ladder of awards. The claims and cash-outs
// change what later calls report, so the order of steps inside a test matters. The small campaign
// figures set by the fixture make the expected sums easy to follow.
constexpr char kGame[] = "/overseas_game_service";
constexpr std::int64_t kDayMs = 86400000;

class InvitationTest : public BackendTest {
protected:
    void SetUp() override {
        auto settings = testSettings();
        settings["adRebate"] = {{"minIntervalSeconds", 0}};
        // The figures behind the sums in the tests: 5 coins for a friend's ad, 100 coins for a new
        // friend, 2000 in cash for a friend with at least 3 ads, a cash-out from 4000 upwards, and
        // one ladder award for every 2 friends.
        settings["campaigns"] = {{"invitation",
                                  {{"adCoin", 5},
                                   {"inviteCoin", 100},
                                   {"needAdNum", 3},
                                   {"singleInviteAmount", 2000},
                                   {"minAmount", 4000},
                                   {"inviteTarget", 2}}}};
        startBackend(settings);
        // Kept for the logins that bind a friend to device-1.
        inviteCode = login("device-1")["loginInfo"]["accountDto"]["inviteCode"];
    }

    HttpReply get(const std::string& path, const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        return toReply(client->Get(std::string(kGame) + path, headers));
    }
    // Checks for success and hands back the payload. A reply without a code counts as -1, so it
    // cannot pass for the success value 0.
    nlohmann::json data(const HttpReply& r) {
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        return r.body["data"];
    }
    // Claims one kind of coins for device-1 and returns just the result code, which is what the
    // tests compare.
    int take(const std::string& kind) {
        return post(std::string(kGame) + "/api/invitation_ad/take_coin", {{"coinType", kind}}).body.value("code", -1);
    }
    // Asks for a cash-out as device-1. The code selects the source, old_invited for the balance or
    // invitation for the ladder, and id names the step. The amount is taken as JSON so that a test
    // can send a fraction as well as an integer.
    int apply(const nlohmann::json& amount, const std::string& code, int id) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        nlohmann::json body{{"amount", amount}, {"businessCode", code}, {"id", id}, {"withdrawType", "CreditCard"}};
        return toReply(client->Post(std::string(kGame) + "/api/game/withdraw/apply", headers, body.dump(),
                                    "application/json"))
            .body.value("code", -1);
    }
    // Adds friends to device-1 who have each watched the given number of ads. Repeated calls add
    // to those already there.
    void addFriends(int count, int ads) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(backend->addFriend("device-1", ads));
    }

    std::string inviteCode;
};

TEST_F(InvitationTest, ALoginBindsItsCodeOnceAtCreationAndNeverToItself) {
    login("friend-a", {{"bindCode", inviteCode}});
    login("friend-a", {{"bindCode", inviteCode}});  // a later login binds nothing more
    // friend-b is created without a code on purpose, so that the next login can show that an
    // existing account stays unbound.
    std::string ownCode = login("friend-b")["loginInfo"]["accountDto"]["inviteCode"];
    login("friend-b", {{"bindCode", inviteCode}});  // an existing account is not bound afterwards
    login("friend-c", {{"bindCode", "no-such-code"}});
    // A code of the wrong type, here a number, binds nothing, just like an unknown one.
    login("friend-d", {{"bindCode", 12}});
    // Of the four friend devices only friend-a was bound, and its second login did not add it
    // twice.
    EXPECT_EQ(backend->friends("device-1")->at("friends").size(), 1u);
    EXPECT_TRUE(backend->friends("friend-b")->at("friends").empty());
    EXPECT_TRUE(backend->friends("friend-b")->at("invitedBy").is_null());
    EXPECT_FALSE(ownCode.empty());

    auto made = backend->addFriend("device-1", 2);
    ASSERT_TRUE(made);
    auto state = backend->friends("device-1");
    ASSERT_EQ(state->at("friends").size(), 2u);
    // Friends are listed in order of arrival: friend-a is at index 0 and the added one at index 1.
    EXPECT_EQ(state->at("friends")[1]["ads"], 2);
    // The link is checked from the friend's side as well: invitedBy must hold the user id of
    // device-1. Both are compared as JSON text.
    EXPECT_EQ(backend->friends(made->at("deviceId").get<std::string>())->at("invitedBy").dump(),
              login("device-1")["loginInfo"]["accountDto"]["userId"].dump());
    // An unknown inviter and a negative number of ads are both refused.
    EXPECT_FALSE(backend->addFriend("device-unknown", 1));
    EXPECT_FALSE(backend->addFriend("device-1", -1));
}

TEST_F(InvitationTest, FriendRebateClaimsPayOncePerServerDayAndKind) {
    EXPECT_EQ(take("friend_ad"), codes::kRefused) << "nothing to claim";
    addFriends(2, 3);
    nlohmann::json start = data(get("/api/invitation_ad/coin_start?pageNum=1&pageSize=10"));
    // Two friends with 3 ads each give 6 ads at 5 coins, so 30. The two arrivals at 100 coins give
    // 200.
    EXPECT_EQ(start["adCoin"], 30);
    EXPECT_EQ(start["inviteCoin"], 200);
    EXPECT_EQ(start["adCoinTake"], false);
    EXPECT_EQ(start["invitedUserNum"], 2);
    EXPECT_EQ(start["needAdNum"], 3);
    // Seconds until the server day ends, rounded up: adding 999 before the division turns a last
    // remaining millisecond into 1 instead of 0.
    EXPECT_EQ(start["timeLeft"], (kDayMs - kStartMs % kDayMs + 999) / 1000);
    ASSERT_EQ(start["invitedAdRebates"].size(), 2u);
    EXPECT_EQ(start["invitedAdRebates"][0]["num"], 3);
    EXPECT_EQ(start["invitedAdRebates"][0]["coin"], 15);

    // The two kinds are claimed separately. Taking the ad coins leaves the invite coins open, and
    // a repeat of either on the same day is refused.
    ASSERT_EQ(take("friend_ad"), 0);
    EXPECT_EQ(take("friend_ad"), codes::kRefused);
    ASSERT_EQ(take("friend_invite"), 0);
    EXPECT_EQ(take("friend_invite"), codes::kRefused);
    // An unknown kind is a bad request, unlike a known kind with nothing left to claim.
    EXPECT_EQ(take("other"), codes::kBadRequest);
    HttpReply info = post("/overseas_coin_service/api/user/coin/getUserCoinInfo", {{"sysCode", "item_2"}});
    // 30 for the ads and 200 for the invitations, given as text.
    EXPECT_EQ(info.body["data"]["userCoin"]["balance"], "230");

    start = data(get("/api/invitation_ad/coin_start"));
    EXPECT_EQ(start["adCoinTake"], true);
    EXPECT_EQ(start["adCoin"], 30) << "the claimed amount stays shown";
    nlohmann::json records = data(get("/api/invitation_ad/coin_record?pageNum=1&pageSize=20"))["coinRecordList"];
    ASSERT_EQ(records.size(), 2u);
    // Records come newest first, so the invite claim, made second, stands before the ad claim of
    // 30.
    EXPECT_EQ(records[0]["operate"], "friend_invite");
    EXPECT_EQ(records[1]["changeCoin"], 30);

    // On the next day the claimed flag is cleared, but the ads already paid do not count again.
    // The two friends now appear as yesterday's.
    nowMs += kDayMs;
    start = data(get("/api/invitation_ad/coin_start"));
    EXPECT_EQ(start["adCoinTake"], false);
    EXPECT_EQ(start["adCoin"], 0) << "yesterday's ads were paid";
    EXPECT_EQ(start["yesterdayInviteNum"], 2);
    EXPECT_EQ(take("friend_invite"), codes::kRefused) << "no friend arrived today";
}

TEST_F(InvitationTest, TheLeaderboardRanksInvitersByTheirFriendsAdsInPages) {
    addFriends(1, 1);
    login("device-2");
    // Two friends with 4 ads each put device-2 at 8, ahead of device-1 with 1, although device-1
    // invited first.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(backend->addFriend("device-2", 4));
    nlohmann::json rows = data(get("/api/invitation_ad/rank?pageNum=1&pageSize=20"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["num"], 8);
    EXPECT_EQ(rows[1]["num"], 1);
    // With one row to a page, page 2 holds the second inviter. Page 3 lies past the end and is an
    // empty list, not an error.
    EXPECT_EQ(data(get("/api/invitation_ad/rank?pageNum=2&pageSize=1")).size(), 1u);
    EXPECT_TRUE(data(get("/api/invitation_ad/rank?pageNum=3&pageSize=1")).empty());
}

TEST_F(InvitationTest, OldInvitedPaysTheBalanceOnceItReachesTheMinimum) {
    ASSERT_TRUE(backend->setConfig("/devices/device-1/countryCode", "US"));
    // Only the friend with 3 ads meets needAdNum, so the balance is 1 x 2000. The one with 2 ads
    // is still listed, with an amount of 0.
    addFriends(1, 3);
    addFriends(1, 2);  // not qualified yet
    nlohmann::json start = data(get("/api/invitation_ad/withdraw_start"));
    EXPECT_EQ(start["amount"], 2000);
    EXPECT_EQ(start["rewardInviteNum"], 1);
    EXPECT_EQ(start["invitedUserNum"], 2);
    ASSERT_EQ(start["invitedAdRebates"].size(), 2u);
    EXPECT_EQ(start["invitedAdRebates"][1]["amount"], 0);
    EXPECT_EQ(apply(2000, "old_invited", 1), WithdrawService::kLimit) << "below minAmount";

    // A second qualified friend raises the balance to 2 x 2000 = 4000, exactly the minimum. Ads
    // beyond the third add nothing.
    addFriends(1, 5);
    EXPECT_EQ(data(get("/api/invitation_ad/withdraw_start"))["amount"], 4000);
    EXPECT_EQ(apply(3999, "old_invited", 1), WithdrawService::kLimit) << "not the balance";
    EXPECT_EQ(apply(4000, "old_invited", 1), 0);
    EXPECT_EQ(apply(4000, "old_invited", 1), WithdrawService::kLimit) << "paid once";
    // The payment took the whole balance, and the friends already paid for do not build it up
    // again.
    EXPECT_EQ(data(get("/api/invitation_ad/withdraw_start"))["amount"], 0);

    // A minimum of 0 still refuses a cash-out of nothing.
    ASSERT_TRUE(backend->setConfig("campaigns.invitation.minAmount", 0));
    EXPECT_EQ(apply(0.0001, "old_invited", 1), WithdrawService::kLimit);
}

TEST_F(InvitationTest, InvitationAwardsAreWithdrawableOncePerTargetReached) {
    ASSERT_TRUE(backend->setConfig("/devices/device-1/countryCode", "US"));
    auto page = [&](int pageNo) {
        return data(post(std::string(kGame) + "/api/invitation", {{"pageNo", pageNo}, {"pageSize", 10}}));
    };
    // Finds the invitation ladder among the withdrawal lists and returns its steps. If it is
    // absent the result is null, which fails the status checks that follow.
    auto ladderState = [&] {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        for (const auto& l : data(toReply(client->Get(std::string(kGame) + "/api/game/withdraw/list", headers))))
            if (l["businessCode"] == "invitation") return l["amounts"];
        return nlohmann::json();
    };
    // One friend is short of the target of 2, so the first step has status 0 and cannot be taken.
    // The friends in this test have no ads, since the ladder counts arrivals alone.
    addFriends(1, 0);
    EXPECT_EQ(ladderState()[0]["status"], 0);
    EXPECT_EQ(apply(15000, "invitation", 1), WithdrawService::kStepTaken);

    addFriends(4, 0);
    nlohmann::json info = page(1);
    EXPECT_EQ(info["inviteTarget"], 2);
    EXPECT_EQ(info["inviteCompleted"], 5);
    // Five friends at a target of 2 give 5 / 2 = 2 awards; the fifth friend counts towards the
    // next.
    EXPECT_EQ(info["canTakeNum"], 2);
    EXPECT_EQ(info["taked"], 0);
    EXPECT_EQ(info["award"]["amount"], 15000);
    ASSERT_EQ(info["friendInviteds"].size(), 5u);
    ASSERT_FALSE(info["friendInviteds"][0]["games"].empty());
    EXPECT_EQ(info["friendInviteds"][0]["games"][0]["currentLevel"], 0);

    EXPECT_EQ(ladderState()[0]["status"], 1);
    ASSERT_EQ(apply(15000, "invitation", 1), 0);
    EXPECT_EQ(apply(15000, "invitation", 1), WithdrawService::kStepTaken) << "one award per step";
    EXPECT_EQ(ladderState()[1]["status"], 1) << "the second target reached";
    ASSERT_EQ(apply(50000, "invitation", 2), 0);
    // A third award would need 3 x 2 = 6 friends, and there are five.
    EXPECT_EQ(apply(100000, "invitation", 3), WithdrawService::kStepTaken) << "no third target yet";
    info = page(1);
    EXPECT_EQ(info["taked"], 2);
    // Two awards earned less two taken leaves 0.
    EXPECT_EQ(info["canTakeNum"], 0);
    EXPECT_TRUE(page(2).at("friendInviteds").empty());
}

// The number of awards comes from dividing friends by the target, so 0 needs a case of its own.
// Even with three friends it must give no awards.
TEST_F(InvitationTest, ATargetOfZeroGivesNoAwards) {
    ASSERT_TRUE(backend->setConfig("campaigns.invitation.inviteTarget", 0));
    addFriends(3, 0);
    auto info = data(post(std::string(kGame) + "/api/invitation", {{"pageNo", 1}, {"pageSize", 10}}));
    EXPECT_EQ(info["canTakeNum"], 0);
}

}  // namespace
}  // namespace backend::test
