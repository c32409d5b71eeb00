// SPDX-License-Identifier: MIT
#include "backend/coins.h"

#include <thread>

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Exercises coin balances through the HTTP endpoints: credits, debits, the list of kinds and the
// withdraw page, for the account that SetUp logs in. change sends one credit or debit, and
// balanceText reads the balance as decimal text, so comparisons are exact where a double would
// round. Amounts go down to 0.0001, and finer ones are refused. Tests of refusals read the balance
// again afterwards, because a refused change must leave no trace.
constexpr char kAdd[] = "/overseas_coin_service/api/user/coin/addCoin";
constexpr char kSub[] = "/overseas_coin_service/api/user/coin/subCoin";
constexpr char kInfo[] = "/overseas_coin_service/api/user/coin/getUserCoinInfo";

class CoinTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        login("device-1");
    }

    // count is JSON and not a string because the endpoints take an amount as text or as a number,
    // and both forms are tested.
    HttpReply change(const char* path, const nlohmann::json& count, const std::string& sysCode = "item_2",
                     const std::string& backup = "test") {
        return post(path, {{"sysCode", sysCode}, {"coinCode", "10220"}, {"backup", backup}, {"coinCount", count}});
    }

    std::string balanceText(const std::string& sysCode = "item_2") {
        HttpReply r = post(kInfo, {{"sysCode", sysCode}});
        EXPECT_EQ(r.body["code"], 0) << r.text;
        return r.body["data"]["userCoin"]["balance"].get<std::string>();
    }
};

TEST_F(CoinTest, ListsTheConfiguredCoinKinds) {
    // Null data sends an empty body, which this endpoint accepts.
    HttpReply list = post("/overseas_coin_service/api/coin/config/getCoinConfigList", nullptr);
    ASSERT_EQ(list.body["code"], 0) << list.text;
    const auto& configs = list.body["data"]["configList"];
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[1]["sysCode"], "item_2");
    for (const char* member : {"configName", "icon", "sysCode", "withdrawAble", "convertCoin"}) {
        EXPECT_TRUE(configs[0].contains(member)) << member;
    }

    HttpReply one = post("/overseas_coin_service/api/coin/config/getCoinConfig", {{"sysCode", "item_1"}});
    EXPECT_EQ(one.body["data"]["coinConfig"]["configName"], "Gold");
    EXPECT_EQ(post("/overseas_coin_service/api/coin/config/getCoinConfig", {{"sysCode", "nope"}}).body["code"],
              codes::kUnknownCoin);
}

TEST_F(CoinTest, CreditsAndDebitsStayExactAtLargeValues) {
    EXPECT_EQ(balanceText(), "0");
    HttpReply first = change(kAdd, "900000000000.1234");
    ASSERT_EQ(first.body["code"], 0) << first.text;
    // The same amount as above, now as a JSON number; it has to count as the same exact decimal.
    HttpReply second = change(kAdd, 900000000000.1234);
    ASSERT_EQ(second.body["code"], 0) << second.text;
    EXPECT_EQ(second.body["data"]["userCoinDetail"]["beforeCoin"], 900000000000.1234);
    EXPECT_EQ(second.body["data"]["userCoin"]["balance"], "1800000000000.2468");
    EXPECT_EQ(balanceText(), "1800000000000.2468");

    // Near 1.8e12 neighbouring doubles are about 0.00024 apart, so a balance kept as a double
    // could lose this debit of 0.0001. The text has to go from .2468 to .2467.
    HttpReply sub = change(kSub, "0.0001");
    ASSERT_EQ(sub.body["code"], 0) << sub.text;
    EXPECT_EQ(sub.body["data"]["optCoin"], 0.0001);
    EXPECT_EQ(balanceText(), "1800000000000.2467");

    HttpReply info = post(kInfo, {{"sysCode", "item_2"}});
    // totalAdd sums credits only, so the debit has not lowered it.
    EXPECT_EQ(info.body["data"]["userCoin"]["totalAdd"], 1800000000000.2468);
    EXPECT_EQ(balanceText("item_1"), "0");  // kinds are apart
}

TEST_F(CoinTest, RefusesToGoBelowZeroAndChangesNothing) {
    ASSERT_EQ(change(kAdd, "10").body["code"], 0);
    // One smallest step more than the balance. The refusal is in the envelope's code while the
    // HTTP status stays 200.
    HttpReply over = change(kSub, "10.0001");
    EXPECT_EQ(over.status, 200);
    EXPECT_EQ(over.body["code"], codes::kInsufficientBalance);
    EXPECT_EQ(balanceText(), "10");

    // Taking exactly everything is allowed and leaves 0; after that even 0.0001 is too much.
    HttpReply exact = change(kSub, "10");
    ASSERT_EQ(exact.body["code"], 0) << exact.text;
    EXPECT_EQ(exact.body["data"]["userCoinDetail"]["actualCoin"], 0);
    EXPECT_EQ(change(kSub, "0.0001").body["code"], codes::kInsufficientBalance);
    EXPECT_EQ(balanceText(), "0");
}

TEST_F(CoinTest, RefusesBadRequests) {
    struct Case {
        const char* name;
        nlohmann::json data;
        int code;
    };
    // "1e15" is refused as an amount in itself, with kBadRequest. The check further down is
    // different: a valid amount that the balance cannot hold.
    const Case cases[] = {
        {"negative", {{"sysCode", "item_2"}, {"coinCount", "-1"}}, codes::kBadRequest},
        {"not a number", {{"sysCode", "item_2"}, {"coinCount", "ten"}}, codes::kBadRequest},
        {"no count", {{"sysCode", "item_2"}}, codes::kBadRequest},
        {"unknown kind", {{"sysCode", "item_9"}, {"coinCount", "1"}}, codes::kUnknownCoin},
        {"no kind", {{"coinCount", "1"}}, codes::kBadRequest},
        {"beyond the range", {{"sysCode", "item_2"}, {"coinCount", "1e15"}}, codes::kBadRequest},
    };
    for (const auto& c : cases) EXPECT_EQ(post(kAdd, c.data).body["code"], c.code) << c.name;

    // The largest signed 64-bit number divided by 10000 is 922337203685477.5807. Counted in steps
    // of 0.0001, this balance just fits and one more coin would not, so the credit is refused
    // instead of wrapping round.
    ASSERT_EQ(change(kAdd, "922337203685477").body["code"], 0);
    EXPECT_EQ(change(kAdd, "1").body["code"], codes::kBalanceLimit);
    EXPECT_EQ(balanceText(), "922337203685477");

    // The header is properly signed, but this device has never logged in, so there is no account
    // to read.
    HttpReply noAccount = post(kInfo, {{"sysCode", "item_2"}}, "never-logged-in");
    EXPECT_EQ(noAccount.body["code"], codes::kNoAccount);
}

TEST_F(CoinTest, RefusesAmountsItWouldHaveToTrimOrRoundAndChangesNothing) {
    ASSERT_EQ(change(kAdd, "1").body["code"], 0);
    // Spaces, a plus sign, a negative zero and a fifth decimal are each refused. The number
    // 0.00001 is sent as 1e-05, so exponent form is covered too.
    for (const nlohmann::json& count :
         {nlohmann::json(" 1"), nlohmann::json("1 "), nlohmann::json("+1"), nlohmann::json("-0"),
          nlohmann::json("0.00001"), nlohmann::json(0.00001), nlohmann::json("1.00005")}) {
        for (const char* path : {kAdd, kSub}) {
            HttpReply r = change(path, count);
            EXPECT_EQ(r.body["code"], codes::kBadRequest) << count << ' ' << path << ": " << r.text;
            // kBadRequest has other causes, such as a missing kind, so the message has to show
            // that the amount was at fault.
            EXPECT_NE(r.body["msg"].get<std::string>().find("bad amount"), std::string::npos) << r.text;
        }
    }
    HttpReply info = post(kInfo, {{"sysCode", "item_2"}});
    EXPECT_EQ(info.body["data"]["userCoin"]["balance"], "1");
    // Besides the balance, totalAdd must show that no refused credit was counted.
    EXPECT_EQ(info.body["data"]["userCoin"]["totalAdd"], 1);
}

TEST_F(CoinTest, ConcurrentCreditsAreAllCounted) {
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own client, so the requests really overlap instead of queuing on
            // one shared connection.
            auto c = makeClient(backend->port());
            for (int i = 0; i < kEach; ++i) {
                HttpReply r = postWith(
                    *c, kAdd, {{"sysCode", "item_2"}, {"coinCode", "1"}, {"backup", ""}, {"coinCount", "0.0001"}},
                    signedHeader("device-1"));
                // Failures are counted here and checked after the join, so a refused credit is
                // told apart from one that was accepted but lost.
                if (r.body.value("code", -1) != 0) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    // 8 threads times 25 credits times 0.0001 is 0.02; an update overwritten by another thread
    // would leave less.
    EXPECT_EQ(balanceText(), "0.02");
}

TEST_F(CoinTest, RepliesCarryNoRawVerticalBar) {
    HttpReply r = change(kAdd, "1", "item_2", "memo|with|bars");
    ASSERT_EQ(r.body["code"], 0) << r.text;
    // The raw text must not contain the character, yet the parsed memo must equal what was sent,
    // so it has to travel as a JSON escape.
    EXPECT_EQ(r.text.find('|'), std::string::npos);
    EXPECT_EQ(r.body["data"]["userCoinDetail"]["backup"], "memo|with|bars");
}

TEST_F(CoinTest, GenerateCoinAnswersTheBalanceOfTheKind) {
    ASSERT_EQ(change(kAdd, "2.5").body["code"], 0);
    HttpReply r =
        post("/overseas_coin_service/api/user/coin/generateCoin", {{"sysCode", "item_2"}, {"coinCode", "10220"}});
    ASSERT_EQ(r.body["code"], 0) << r.text;
    // coinCode repeats the one in the request. The request names no amount, and the balance comes
    // back as a number and as text, still 2.5.
    EXPECT_EQ(r.body["data"]["coinCode"], "10220");
    EXPECT_EQ(r.body["data"]["coin"], 2.5);
    EXPECT_EQ(r.body["data"]["balance"], "2.5");
}

TEST_F(CoinTest, TheWithdrawPageAnswersOneKindsBalanceAndWhetherItMayBeWithdrawn) {
    constexpr char kPage[] = "/overseas_pay_service/api/pointsWithdraw/page";
    ASSERT_EQ(change(kAdd, "2.5").body["code"], 0);
    struct Case {
        const char* sysCode;
        double coin;
        int withdrawAble;
    };
    for (const Case& c : {Case{"item_2", 2.5, 1}, Case{"item_1", 0, 0}}) {
        // Adds the kind to failure messages, since the assertions below are the same for both
        // cases.
        SCOPED_TRACE(c.sysCode);
        HttpReply r = post(kPage, {{"sysCode", c.sysCode}});
        ASSERT_EQ(r.body["code"], 0) << r.text;
        EXPECT_EQ(r.body["data"]["sysCode"], c.sysCode);
        EXPECT_EQ(r.body["data"]["coin"], c.coin);
        EXPECT_EQ(r.body["data"]["withdrawAble"], c.withdrawAble);
    }
    // An unknown kind, a missing kind and a device without an account each have their own code, so
    // a caller can tell them apart.
    EXPECT_EQ(post(kPage, {{"sysCode", "nope"}}).body["code"], codes::kUnknownCoin);
    EXPECT_EQ(post(kPage, nlohmann::json::object()).body["code"], codes::kBadRequest);
    EXPECT_EQ(post(kPage, {{"sysCode", "item_2"}}, "device-9").body["code"], codes::kNoAccount);
}

}  // namespace
}  // namespace backend::test
