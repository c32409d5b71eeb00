// SPDX-License-Identifier: MIT
#include "backend/withdraw.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Drives the withdrawal endpoints over HTTP and checks both the replies and what the backend
// keeps. SetUp logs device-1 in, then a test adjusts the settings through setConfig, binds a payee
// and applies for amounts. An application then appears in the record endpoint and in
// backend->withdrawApplications, whose row ids let setTransferStatus play the part of the payment
// side. Time comes from nowMs, which tests move forward to separate records or to reach the next
// day. Later steps in a test often depend on the applications made before them, so their order
// matters.
constexpr char kList[] = "/overseas_game_service/api/game/withdraw/list";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr char kAccounts[] = "/overseas_pay_service/api/withdraw_account";
constexpr char kBind[] = "/overseas_pay_service/api/withdraw_account/bind";
constexpr char kCard[] = "/overseas_pay_service/api/withdraw_account/creditCardInfo";
constexpr char kRecords[] = "/overseas_pay_service/api/pointsWithdraw/withdrawRecord";
constexpr char kBindEmail[] = "/overseas_account_service/api/account/bindEmail";
constexpr char kDailyTaskClaim[] = "/overseas_game_service/api/game/daily_task/finished";

// Business codes with no handler of their own: without a ladder, their
// applications meet the common checks alone.
constexpr char kPlain[] = "daily_task";
// A second such code lets a test show that the daily total spans codes while the records are
// filtered by them.
constexpr char kOtherPlain[] = "invitation";

// The helpers return the business code from the reply body, or -1 when the body has none, so a
// reply without a code can never pass for success.
class WithdrawTest : public BackendTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because login needs the running backend and its client.
        BackendTest::SetUp();
        login("device-1");
    }

    // The game sends the application and the bind as bare objects.
    HttpReply postBare(const std::string& path, const nlohmann::json& body, const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        return toReply(client->Post(path, headers, body.dump(), "application/json"));
    }
    // payeeName is sent even when empty. Single-field wallets accept the empty name but refuse a
    // filled one.
    int bind(const std::string& wallet, const std::string& account, const std::string& name = "") {
        return postBare(kBind, {{"exts", {{"payeeAccount", account}, {"payeeName", name}}}, {"withdrawType", wallet}})
            .body.value("code", -1);
    }
    // amount and id are raw JSON, so a case can send a string, null or a fraction where a whole
    // number belongs.
    int apply(const nlohmann::json& amount, const std::string& code, const nlohmann::json& id,
              const std::string& wallet) {
        return postBare(kApply, {{"amount", amount}, {"businessCode", code}, {"id", id}, {"withdrawType", wallet}})
            .body.value("code", -1);
    }
    // Returns null for a code that is not listed, and null has size 0. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    nlohmann::json ladder(const std::string& code) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        HttpReply r = toReply(client->Get(kList, headers));
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        for (const auto& l : r.body["data"])
            if (l["businessCode"] == code) return l["amounts"];
        return nullptr;
    }
    // codes is a comma-separated list, sent as one string.
    nlohmann::json records(const std::string& codes) {
        HttpReply r = post(kRecords, {{"sysCode", codes}});
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        return r.body["data"];
    }
    // An empty list removes the ladders, so amounts no longer have to match a step. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void withoutLadders() { ASSERT_TRUE(backend->setConfig("withdraw.ladders", nlohmann::json::array())); }
    // The country decides the account's currency: with US the account can have a card, which an
    // IDR account cannot.
    void setCountry(const std::string& country) {
        ASSERT_TRUE(backend->setConfig("/devices/device-1/countryCode", country));
    }
};

TEST_F(WithdrawTest, BindChecksEachWalletsPatternAndKeepsBindingOrder) {
    // Raised above the number of accounts bound below, so the limit cannot be the cause of a
    // refusal.
    ASSERT_TRUE(backend->setConfig("withdraw.maxAccounts", 10));
    struct Case {
        const char* wallet;
        const char* account;
        const char* name;
        int code;
    };
    // Each wallet has its own number format: DANA wants the leading 0 that OVO does without, and
    // YooMoney takes 11 digits but not 10. The DANA rows with a short name or a digit in it keep a
    // good number, so the name alone decides. CreditCard and Paypal cannot be bound here at all.
    for (const Case& c : {
             Case{"DANA", "0812345678", "Budi Santoso", 0},
             Case{"DANA", "812345678", "Budi Santoso", 400},  // the form binds DANA numbers as "08..."
             Case{"DANA", "0812345678", "Bu", 400},
             Case{"DANA", "0812345678", "Budi 5", 400},
             Case{"OVO", "812345678", "Siti Aminah", 0},
             Case{"OVO", "0712345678", "Siti Aminah", 400},
             Case{"PagBank", "ana.souza@mail.com.br", "", 0},
             Case{"PagBank", "ana@mailcom", "", 400},
             Case{"PagBank", "ana.souza@mail.com.br", "Ana", 400},  // a single-field wallet takes no name
             Case{"TrueMoney", "0812345678", "", 0},
             Case{"TrueMoney", "812345678", "", 400},
             Case{"YooMoney", "41001234567", "", 0},
             Case{"YooMoney", "4100123456", "", 400},
             Case{"CarrierBilling-NG", "2348031234567", "", 0},
             Case{"CarrierBilling-NG", "08031234567", "", 400},
             Case{"CreditCard", "4000000000000000", "", 400},
             Case{"Paypal", "a@b.com", "", 400},
         })
        EXPECT_EQ(bind(c.wallet, c.account, c.name), c.code) << c.wallet << " " << c.account << " " << c.name;

    HttpReply r = post(kAccounts, nullptr);
    ASSERT_EQ(r.body.value("code", -1), 0) << r.text;
    const auto& list = r.body["data"];
    // Six of the cases above answer 0. The refused ones must leave no row, and the first and last
    // rows show the binding order.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0]["withdrawType"], "DANA");
    EXPECT_EQ(list[0]["exts"]["payeeAccount"], "0812345678");
    EXPECT_EQ(list[0]["exts"]["payeeName"], "Budi Santoso");
    EXPECT_EQ(list[5]["withdrawType"], "CarrierBilling-NG");
}

TEST_F(WithdrawTest, ARepeatedBindAddsNothingAndTheLimitAnswers101) {
    ASSERT_TRUE(backend->setConfig("withdraw.maxAccounts", 2));
    EXPECT_EQ(bind("TrueMoney", "0812345678"), 0);
    // Repeating a bind succeeds without using up a place, so the next number is the second of the
    // two allowed and the one after it is over the limit.
    EXPECT_EQ(bind("TrueMoney", "0812345678"), 0);
    EXPECT_EQ(bind("TrueMoney", "0812345679"), 0);
    EXPECT_EQ(bind("TrueMoney", "0812345670"), WithdrawService::kBindLimit);
    EXPECT_EQ(bind("TrueMoney", "0812345678"), 0) << "an account already bound is no new one";
    EXPECT_EQ(post(kAccounts, nullptr).body["data"].size(), 2u);
}

TEST_F(WithdrawTest, AnApplicationNeedsAWellFormedBodyAndABoundWallet) {
    struct Case {
        nlohmann::json amount;
        const char* code;
        nlohmann::json id;
    };
    // Without ladders, a refusal below can only come from the common checks.
    withoutLadders();
    // No wallet is bound yet, so getting 400 and not 1 shows that the body is checked before the
    // wallet. 0.00001 is refused although it is above zero, and 4294967296 is 2^32, one more than
    // 32 bits can hold.
    for (const Case& c :
         {Case{"5000", kPlain, 1}, Case{-5, kPlain, 1}, Case{0, kPlain, 1}, Case{0.00001, kPlain, 1},
          Case{nullptr, kPlain, 1}, Case{5, "bonus", 1}, Case{5, kPlain, 1.5}, Case{5, kPlain, 4294967296LL}})
        EXPECT_EQ(apply(c.amount, c.code, c.id, "TrueMoney"), 400) << c.amount << " " << c.code << " " << c.id;

    EXPECT_EQ(apply(5000, kPlain, 1, "TrueMoney"), 1) << "no TrueMoney account is bound";
    // An empty wallet type pays out to the account's e-mail address. The same application succeeds
    // below once an address is bound.
    EXPECT_EQ(apply(5000, kPlain, 1, ""), 1) << "no e-mail is bound";
    EXPECT_EQ(apply(5000, kPlain, 1, "CreditCard"), 1) << "an IDR account has no card";

    EXPECT_EQ(post(kBindEmail, {{"email", "not an address"}}).body["code"], 400);
    EXPECT_EQ(post(kBindEmail, {{"email", "budi.s@mail.co.id"}}).body["code"], 0);
    EXPECT_EQ(apply(5000, kPlain, 1, ""), 0);
    // A fresh login must return the address, which shows that it was stored with the account.
    EXPECT_EQ(login("device-1")["loginInfo"]["accountDto"]["email"], "budi.s@mail.co.id");

    ASSERT_EQ(bind("TrueMoney", "0812345678"), 0);
    EXPECT_EQ(apply(2.5, kPlain, 1, "TrueMoney"), 0);
}

TEST_F(WithdrawTest, ALadderStepIsWithdrawnOnceAtItsOwnAmount) {
    // Each ladder's steps open by its campaign's rule: the daily task's by the
    // score its claims reached (50000 here), the invitation's by the friends
    // bound (invitation_test.cpp). Once applied for, a step stays withdrawn.
    ASSERT_TRUE(backend->setConfig("campaigns.daily_task.tasks",
                                   nlohmann::json::parse(R"([{"gameCode": "login", "title": "Log in", "levels": 1,
                                                             "amount": 50000}])")));
    // In the replies, status 0 is a locked step, 1 an open one and 2 one already withdrawn. All
    // three steps are configured as 0, so a 1 seen later comes from the campaign's rule and not
    // from the settings.
    ASSERT_TRUE(backend->setConfig("withdraw.ladders",
                                   nlohmann::json::array({{{"businessCode", kPlain},
                                                           {"amounts",
                                                            {{{"amount", 15000}, {"id", 1}, {"status", 0}},
                                                             {{"amount", 50000}, {"id", 2}, {"status", 0}},
                                                             {{"amount", 100000}, {"id", 3}, {"status", 0}}}}}})));
    ASSERT_EQ(bind("DANA", "0812345678", "Budi Santoso"), 0);
    EXPECT_EQ(apply(15000, kPlain, 1, "DANA"), WithdrawService::kStepTaken) << "no score yet";
    // The claim raises the score to 50000, which opens the steps of 15000 and 50000 and leaves
    // 100000 locked.
    ASSERT_EQ(post(kDailyTaskClaim, {{"gameCode", "login"}}).body.value("code", -1), 0);
    nlohmann::json steps = ladder(kPlain);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (nlohmann::json{{"amount", 15000}, {"id", 1}, {"status", 1}}));
    EXPECT_EQ(steps[2]["status"], 0);

    // The step is open, but the amount is off by one. That answers kLimit, while a step that is
    // locked, unknown or already used answers kStepTaken.
    EXPECT_EQ(apply(15001, kPlain, 1, "DANA"), WithdrawService::kLimit);
    EXPECT_EQ(apply(100000, kPlain, 3, "DANA"), WithdrawService::kStepTaken) << "a locked step";
    EXPECT_EQ(apply(15000, kPlain, 9, "DANA"), WithdrawService::kStepTaken) << "no such step";
    EXPECT_EQ(apply(15000, kPlain, 1, "DANA"), 0);
    EXPECT_EQ(ladder(kPlain)[0]["status"], 2);
    EXPECT_EQ(apply(15000, kPlain, 1, "DANA"), WithdrawService::kStepTaken);
    EXPECT_EQ(ladder(kPlain)[1]["status"], 1) << "the other steps stay as they were";

    login("device-2");
    // The second account has to earn its own score. Its first step then reads 1, although device-1
    // has already withdrawn that step.
    ASSERT_EQ(post(kDailyTaskClaim, {{"gameCode", "login"}}, "device-2").body.value("code", -1), 0);
    // ladder() always signs as device-1, so this request is written out.
    httplib::Headers headers{{"Authorization", signedHeader("device-2")}};
    EXPECT_EQ(toReply(client->Get(kList, headers)).body["data"][0]["amounts"][0]["status"], 1)
        << "step states are per account";
}

TEST_F(WithdrawTest, TheSingleAndTheDailyLimitsHoldUntilTheNextDay) {
    withoutLadders();
    ASSERT_EQ(bind("TrueMoney", "0812345678"), 0);
    ASSERT_TRUE(backend->setConfig("withdraw.maxAmount", 600));
    // Amounts in the settings may also be decimal strings.
    ASSERT_TRUE(backend->setConfig("withdraw.dailyTotal", "1000.5"));
    // Both limits are inclusive: 600 passes where 600.01 does not, and 600 + 400.5 reaches the
    // daily 1000.5 exactly, so even 0.01 more is refused with the other code.
    EXPECT_EQ(apply(600.01, kPlain, 1, "TrueMoney"), WithdrawService::kLimit);
    EXPECT_EQ(apply(600, kPlain, 1, "TrueMoney"), 0);
    EXPECT_EQ(apply(400.5, kOtherPlain, 1, "TrueMoney"), 0);
    EXPECT_EQ(apply(0.01, kPlain, 1, "TrueMoney"), WithdrawService::kTotalLimit);

    auto rows = backend->withdrawApplications("device-1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // Rows come newest first, so this fails the 400.5 application. The day's total drops back to
    // 600, which leaves room for another 400.5.
    ASSERT_TRUE(backend->setTransferStatus((*rows)[0]["id"].get<std::int64_t>(), 4));
    EXPECT_EQ(apply(400.5, kPlain, 1, "TrueMoney"), 0) << "a failed transfer gives its amount back";

    // Moves the clock on by 24 hours. On the same day, 600 more would have brought the total to
    // 1600.5.
    nowMs += 86400000;
    EXPECT_EQ(apply(600, kPlain, 1, "TrueMoney"), 0);
}

TEST_F(WithdrawTest, RecordsListTheAskedCodesNewestFirst) {
    withoutLadders();
    ASSERT_EQ(bind("TrueMoney", "0812345678"), 0);
    ASSERT_EQ(apply(12.5, kOtherPlain, 1, "TrueMoney"), 0);
    // Spaces the applications a second apart, so that their times differ.
    nowMs += 1000;
    ASSERT_EQ(apply(3, kOtherPlain, 1, "TrueMoney"), 0);
    nowMs += 1000;
    ASSERT_EQ(apply(7, kPlain, 1, "TrueMoney"), 0);

    // The daily_task application of 7 must stay out of both the list and the total, which is 12.5
    // + 3 = 15.5. Asking for daily_bonus, which has no applications, does no harm.
    nlohmann::json data = records("invitation,daily_bonus");
    ASSERT_EQ(data["beanList"].size(), 2u);
    EXPECT_EQ(data["beanList"][0]["amount"], "3");
    EXPECT_EQ(data["beanList"][1]["amount"], "12.5");
    // This is Unix second 1700000000 written in UTC.
    EXPECT_EQ(data["beanList"][1]["ctime"], "2023-11-14 22:13:20");
    EXPECT_EQ(data["beanList"][0]["transferStatus"], 0);
    EXPECT_EQ(data["amountTotal"], "15.5");
    EXPECT_EQ(data["currency"], "IDR");
    EXPECT_EQ(data["symbol"], "Rp");
    // No codes means no records, not all of them.
    EXPECT_TRUE(records("")["beanList"].empty());
    EXPECT_EQ(post(kRecords, {{"sysCode", "newcomer_task,lottery"}}).body["code"], 400);

    auto rows = backend->withdrawApplications("device-1", {kPlain});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    ASSERT_TRUE(backend->setTransferStatus((*rows)[0]["id"].get<std::int64_t>(), 2));
    EXPECT_EQ(records(kPlain)["beanList"][0]["transferStatus"], 2);
    // An unknown application id and a status outside the accepted range are both refused.
    EXPECT_FALSE(backend->setTransferStatus(9999, 2));
    EXPECT_FALSE(backend->setTransferStatus((*rows)[0]["id"].get<std::int64_t>(), 6));
}

TEST_F(WithdrawTest, AUsdAccountHasOneCardThatSumsItsPaidCardPayouts) {
    withoutLadders();
    EXPECT_EQ(post(kCard, nullptr).body["code"], 1) << "an IDR account has no card";
    setCountry("US");
    HttpReply first = post(kCard, nullptr);
    ASSERT_EQ(first.body["code"], 0) << first.text;
    const auto& card = first.body["data"];
    const std::string number = card["cardNumber"];
    ASSERT_EQ(number.size(), 16u);
    int sum = 0;
    // The Luhn check walks from the right, doubles every second digit and takes 9 off a result
    // above 9: a 7 becomes 14 and counts as 5. The sum of a valid number is a multiple of 10.
    for (std::size_t i = 0; i < number.size(); ++i) {
        int d = number[number.size() - 1 - i] - '0';
        if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    EXPECT_EQ(sum % 10, 0) << "a Luhn-valid number";
    EXPECT_EQ(card["cvc"].get<std::string>().size(), 3u);
    // This lies 1095 days, or 3 times 365, after 2023-11-14. The leap day in 2024 makes it the
    // 13th and not the 14th.
    EXPECT_EQ(card["expiry"], "2026-11-13");
    EXPECT_EQ(card["amount"], "0");

    ASSERT_EQ(apply(2.5, kPlain, 1, "CreditCard"), 0);
    ASSERT_EQ(apply(1.25, kOtherPlain, 1, "CreditCard"), 0);
    auto rows = backend->withdrawApplications("device-1");
    ASSERT_TRUE(rows);
    // Marks the newest row, the 1.25 one, as paid. The 2.5 still waiting must not count towards
    // the card's amount.
    ASSERT_TRUE(backend->setTransferStatus((*rows)[0]["id"].get<std::int64_t>(), 2));
    HttpReply again = post(kCard, nullptr);
    // The card is kept with the account: asking again must not produce a new number.
    EXPECT_EQ(again.body["data"]["cardNumber"], number);
    EXPECT_EQ(again.body["data"]["amount"], "1.25");
}

TEST_F(WithdrawTest, BadWithdrawSettingsAreRefusedAndChangeNothing) {
    using J = nlohmann::ordered_json;
    auto step = [](J amount, J id, J status) { return J{{"amount", amount}, {"id", id}, {"status", status}}; };
    auto entry = [](const char* code, J steps) { return J{{"businessCode", code}, {"amounts", steps}}; };
    // One fault for each entry, in order: a code that has no ladder, the same code twice, an
    // amount of 0, an amount that is no number, a status above 2, and a step id used twice.
    for (const J& bad : {J::array({entry("lottery", J::array({step(1, 1, 1)}))}),
                         J::array({entry("invitation", J::array()), entry("invitation", J::array())}),
                         J::array({entry("invitation", J::array({step(0, 1, 1)}))}),
                         J::array({entry("invitation", J::array({step("1,5x", 1, 1)}))}),
                         J::array({entry("invitation", J::array({step(1, 1, 3)}))}),
                         J::array({entry("invitation", J::array({step(1, 1, 1), step(2, 1, 1)}))})})
        EXPECT_FALSE(backend->setConfig("withdraw.ladders", bad)) << bad.dump();
    EXPECT_FALSE(backend->setConfig("withdraw.maxAccounts", -1));
    EXPECT_FALSE(backend->setConfig("withdraw.dailyTotal", 0));
    EXPECT_FALSE(backend->setConfig("withdraw.colour", 1));
    // Read through the endpoint, to show that none of the refused values took effect in part.
    EXPECT_EQ(ladder("invitation").size(), 3u) << "the ladders as they were";
    // The amount is given as text but comes back from the endpoint as a number.
    ASSERT_TRUE(backend->setConfig("withdraw.ladders", J::array({entry("coin_wall", J::array({step("2.5", 4, 1)}))})));
    EXPECT_EQ(ladder("coin_wall")[0]["amount"], 2.5);
}

TEST_F(WithdrawTest, AFaultAnswersInPlaceOfTheEndpoint) {
    // The endpoint's whole path is a single member name under faults. In a JSON Pointer each slash
    // inside a name is written ~1.
    ASSERT_TRUE(backend->setConfig("/faults/~1overseas_game_service~1api~1game~1withdraw~1apply",
                                   {{"status", 500}, {"body", "扣减积分失败"}}));
    // The body lacks the other members an application needs, so the configured reply must come
    // before any check of the body.
    HttpReply r = postBare(kApply, {{"amount", 5}});
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.text, "扣减积分失败");
    EXPECT_EQ(post(kAccounts, nullptr).status, 200) << "other endpoints answer as before";

    EXPECT_FALSE(backend->setConfig("faults", {{"no-slash", {{"status", 500}, {"body", ""}}}}));
    // An HTTP status has three digits, so 99 is refused.
    EXPECT_FALSE(backend->setConfig("faults", {{"/a", {{"status", 99}, {"body", ""}}}}));
    // Setting null clears every fault. The incomplete body then gets HTTP 200 again, since
    // business errors travel in the reply's code.
    ASSERT_TRUE(backend->setConfig("faults", nullptr));
    EXPECT_EQ(postBare(kApply, {{"amount", 5}}).status, 200);
}

TEST_F(WithdrawTest, NoLogLineHoldsPayeeEmailOrCardDetails) {
    // Request logging has to be on, or the requests below might leave nothing to search.
    ASSERT_TRUE(backend->setConfig("server.logRequests", true));
    ASSERT_EQ(bind("TrueMoney", "0899911122"), 0);
    // A refused value must stay out of the log too, so this bind is meant to fail.
    EXPECT_EQ(bind("TrueMoney", "not-a-number"), 400);
    ASSERT_EQ(post(kBindEmail, {{"email", "secret.person@mail.com"}}).body["code"], 0);
    setCountry("US");
    HttpReply card = post(kCard, nullptr);
    const std::string number = card.body["data"]["cardNumber"];
    // Without any lines the loop below would pass without checking anything.
    ASSERT_FALSE(logs().empty());
    for (const auto& line : logs()) {
        EXPECT_EQ(line.find("0899911122"), std::string::npos) << line;
        EXPECT_EQ(line.find("not-a-number"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret.person"), std::string::npos) << line;
        EXPECT_EQ(line.find(number), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace backend::test
