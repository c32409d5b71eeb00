// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_withdraw_utils.h"

#include <gtest/gtest.h>

#include "reward/withdraw/withdraw_patterns.h"
#include "withdraw_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZWithdrawType;
using catmerge::QZWithdrawUtils;
namespace patterns = catmerge::withdraw_patterns;

// Checks the withdraw service without its forms: first the patterns for payee entries, then the
// exact text of request bodies, then whole requests to the scripted server. A request test sets
// the reply for a path, starts the call and runs frames, because replies are taken in while frames
// run. Results are read from the callbacks, the toast, the loading view, the events reported over
// the bridge and the bodies the server received. Callbacks that must not fire are checked after a
// fixed stretch of frames, since there is nothing to wait for.
TEST(WithdrawPatternsTest, EachFieldMatchesItsWholeTrimmedText) {
    using F = patterns::Field;
    struct Case {
        F field;
        const char* text;
        bool ok;
    };
    for (const Case& c : {
             Case{F::IdrAccount, "0812345678", true},  // 08 and eight digits
             Case{F::IdrAccount, "812345678", true},   // 8 and eight digits
             Case{F::IdrAccount, "0712345678", false},
             Case{F::IdrAccount, " 0812345678 ", true},
             Case{F::IdrAccount, "0812345678x", false},
             Case{F::PayeeName, "Budi Santoso", true},
             Case{F::PayeeName, "Bu", false},
             Case{F::PayeeName, "Budi 2", false},
             Case{F::TrueMoney, "0812345678", true},
             Case{F::TrueMoney, "812345678", false},
             Case{F::TrueMoney, "08123456789", false},
             Case{F::YooMoney, "41001234567", true},
             Case{F::YooMoney, "4100123456", false},
             Case{F::CarrierBilling, "2348031234567", true},
             Case{F::CarrierBilling, "08031234567", false},
             Case{F::Email, "ana.souza@mail.com.br", true},
             Case{F::Email, "ana+cash@mail.co", true},
             Case{F::Email, "ana.souza@mailcom", false},
             Case{F::Email, "\tana@mail.com\n", true},
         })
        EXPECT_EQ(patterns::matches(c.field, c.text), c.ok) << patterns::patternOf(c.field) << " on '" << c.text << "'";
    // Just the ends are trimmed; the inner space stays and is left for the pattern to refuse.
    EXPECT_EQ(patterns::trim("  08 1 \t"), "08 1");
}

// The result is optional: a number that already starts with 08 comes back as it is, one that
// starts with 8 gets a 0 in front, and nothing comes back if the outcome is still no DANA number.
// The last two cases sit on either side of the length limit: 14 digits with the zero pass, 15 do
// not.
TEST(WithdrawPatternsTest, ADanaNumberGetsItsZeroOnlyWhenThatMakesADanaNumber) {
    EXPECT_EQ(patterns::danaAccount("0812345678"), "0812345678");
    EXPECT_EQ(patterns::danaAccount(" 812345678"), "0812345678");
    EXPECT_EQ(patterns::danaAccount("8123456789012"), "08123456789012");  // 8 and twelve digits
    EXPECT_EQ(patterns::danaAccount("81234567890123"), std::nullopt);     // 8 and thirteen: too long with a 0
}

TEST(WithdrawPatternsTest, AHostileEntryIsRefusedNotRunAway) {
    // Nested repetitions that make a backtracking matcher take exponential time.
    std::string entry(50000, 'a');
    // The entry looks like an address up to its final "!", so a matcher that backtracks would
    // retry the earlier repetitions before it could refuse. The test measures no time; a matcher
    // that ran away would show as a hang or a crash.
    entry += "@a";
    for (int i = 0; i < 5000; ++i) entry += ".a";
    entry += "!";
    EXPECT_FALSE(patterns::matches(patterns::Field::Email, entry));
}

// Whole strings are compared, so the order of the members, the missing spaces and the number form
// of 1.5 are all part of the check. Parsing the bodies first would hide a change in order.
TEST(WithdrawBodiesTest, RequestsAreWrittenFieldByFieldInOrder) {
    catmerge::QZWithdrawInfo info;
    info.amount = 1.5;
    info.type = QZWithdrawType::new_lucky_wheel;
    info.id = 7;
    info.withdrawType = "OVO";
    EXPECT_EQ(QZWithdrawUtils::ApplyBody(info),
              R"({"amount":1.5,"businessCode":"new_lucky_wheel","id":7,"withdrawType":"OVO"})");
    EXPECT_EQ(QZWithdrawUtils::BindBody({{"payeeAccount", "0812"}, {"payeeName", "Budi"}}, "DANA"),
              R"({"exts":{"payeeAccount":"0812","payeeName":"Budi"},"withdrawType":"DANA"})");
    // The codes are joined in the order given, not sorted by their enum value or name, and an
    // empty list adds no stray comma.
    EXPECT_EQ(QZWithdrawUtils::RecordsBody({QZWithdrawType::daily_bonus, QZWithdrawType::new_user_envelope}),
              R"({"data":{"sysCode":"daily_bonus,new_user_envelope"}})");
    EXPECT_EQ(QZWithdrawUtils::SysCodes({}), "");
}

class WithdrawServiceTest : public WithdrawFixture {
protected:
    // finished stays empty until the callback runs, which keeps "not called" apart from "called
    // with false". toastAtFinish holds the toast at that very moment, so a test can tell what came
    // first.
    struct Outcome {
        std::optional<bool> finished;
        std::string toastAtFinish;
    };
    // One application through the service, as a form makes it.
    Outcome withdraw(catmerge::WithdrawRequest info) {
        // The outcome is shared with the callback, so an answer that comes after pumpUntil has
        // given up still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        // The caller shows the loading view and the service has to take it down; this is what
        // gives the later loadingShown() checks their meaning.
        catmerge::ZOZIVCommon::ShowLoading();
        QZWithdrawUtils::Withdraw(info, [this, outcome](bool ok) {
            outcome->finished = ok;
            outcome->toastAtFinish = toast();
        });
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The pump stops
        // as soon as the callback has run, so one more frame follows before the caller looks at
        // the final toast.
        EXPECT_TRUE(pumpUntil([&] { return outcome->finished.has_value(); }));
        frame();
        return *outcome;
    }
    // Returned as a shared pointer, so a test can keep its copy and change the request after
    // handing it to Withdraw().
    static catmerge::WithdrawRequest request(double amount = 15000) {
        auto info = std::make_shared<catmerge::QZWithdrawInfo>();
        info->amount = amount;
        info->type = QZWithdrawType::bonus_pool;
        info->withdrawType = "DANA";
        return info;
    }
};

TEST_F(WithdrawServiceTest, TheReplyCodeChoosesOneToastAndOnlyCodeZeroPays) {
    struct Case {
        int code;
        const char* msg;
        bool paid;
        const char* toastKey;
    };
    // Codes 103, 105 and 106 share the limit toast and 104 has its own. Code 107 gets the general
    // failure toast, once with a msg member and once without it, since a null msg leaves the
    // member out of the reply.
    for (const Case& c : {Case{0, "success", true, "WithdrawSuccessTips"}, Case{103, "x", false, "WithdrawLimitTips"},
                          Case{105, "x", false, "WithdrawLimitTips"}, Case{106, "x", false, "WithdrawLimitTips"},
                          Case{104, "x", false, "WithdrawTotalLimitTips"}, Case{107, "x", false, "WithdrawFailedTips"},
                          Case{107, nullptr, false, "WithdrawFailedTips"}}) {
        answerApply(c.code, c.msg);
        // The recorded calls add up over the loop. Without this line the withdraw_success event of
        // the first case would be counted again in the refused ones.
        bridge->calls.clear();
        Outcome outcome = withdraw(request());
        EXPECT_EQ(outcome.finished, c.paid) << c.code;
        EXPECT_EQ(toast(), text(c.toastKey)) << c.code;
        EXPECT_FALSE(loadingShown()) << c.code;
        EXPECT_EQ(reported("withdraw_success").size(), c.paid ? 1u : 0u) << c.code;
    }
}

TEST_F(WithdrawServiceTest, SuccessCallsBackBeforeItsToastAndReportsTheWithdrawal) {
    answerApply(0, "success");
    Outcome outcome = withdraw(request(15000));
    ASSERT_EQ(outcome.finished, true);
    // The toast kept inside the callback is not yet the success one, so the form gets its result
    // before the toast appears.
    EXPECT_NE(outcome.toastAtFinish, text("WithdrawSuccessTips"));
    auto events = reported("withdraw_success");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("pageName"), "bonus_pool");
    EXPECT_EQ(events[0].at("withdrawAmount"), "15,000") << "the IDR form of the money text";
    EXPECT_EQ(events[0].at("withdrawNum"), "1");
    EXPECT_EQ(events[0].at("withdrawType"), "DANA");
}

TEST_F(WithdrawServiceTest, ATransportFailureNeverPaysWhateverItsText) {
    // The second body looks like a normal reply envelope. The HTTP status 500 still decides, so
    // the result is the network toast and not a toast chosen by code.
    for (const char* body : {"扣减积分失败", "{\"code\":500,\"msg\":\"down\"}"}) {
        server.answer(std::string(kGame) + QZWithdrawUtils::kApplyPath, nettest::Reply{500, body, "text/plain"});
        Outcome outcome = withdraw(request());
        EXPECT_EQ(outcome.finished, false) << body;
        EXPECT_EQ(toast(), text("NetworkError")) << body;
        EXPECT_TRUE(reported("withdraw_success").empty()) << body;
    }
    // Without a login the callback must still come, with false; otherwise a form would wait
    // without end for its result.
    catmerge::FrameConst::loginInfo.reset();
    EXPECT_EQ(withdraw(request()).finished, false) << "no login: the request cannot go";
}

TEST_F(WithdrawServiceTest, TheApplicationIsBuiltAfterItsSecondOfWaiting) {
    answerApply(0, "success");
    auto info = request();
    std::optional<bool> done;
    QZWithdrawUtils::Withdraw(info, [&](bool ok) { done = ok; });
    run(0.5);
    EXPECT_EQ(applications(), 0) << "nothing is sent within the first second";
    // The service holds the same object as the test and builds the body after its one-second wait,
    // so a change at 0.5 s is sent. A caller that reuses or edits the request in that time changes
    // the application.
    info->withdrawType = "OVO";
    ASSERT_TRUE(pumpUntil([&] { return done.has_value(); }));
    EXPECT_EQ(lastBody(std::string(kGame) + QZWithdrawUtils::kApplyPath)["withdrawType"], "OVO");
}

TEST_F(WithdrawServiceTest, FailedAccountRequestsAndBindRefusalsAreShown) {
    // A refusal of the account list: the failed toast, the accounts never arrive.
    bool arrived = false;
    // A refusal by code over HTTP 200 and a plain 503 take different roads: the first shows the
    // failed toast, the second the network toast. In both the account callback stays silent.
    answer(std::string(kPay) + QZWithdrawUtils::kAccountsPath, 1);
    QZWithdrawUtils::GetAccountInfo([&](const auto&) { arrived = true; });
    settle();
    EXPECT_FALSE(arrived);
    EXPECT_EQ(toast(), text("WithdrawFailedTips"));
    server.answer(std::string(kPay) + QZWithdrawUtils::kAccountsPath, nettest::Reply{503, "busy"});
    QZWithdrawUtils::GetAccountInfo([&](const auto&) { arrived = true; });
    settle();
    EXPECT_FALSE(arrived);
    EXPECT_EQ(toast(), text("NetworkError"));

    struct Case {
        int code;
        const char* toastKey;
        bool limit;
    };
    // Exactly one of the three callbacks runs: code 101 takes the limit one and 102 the failure
    // one. The flags are declared inside the loop, so each case starts with all of them false.
    for (const Case& c : {Case{101, "BindLimitTips", true}, Case{102, "WithdrawFailedTips", false}}) {
        answerBind(c.code);
        bool finished = false, limited = false, failed = false;
        catmerge::ZOZIVCommon::ShowLoading();
        QZWithdrawUtils::BindAccount(
            catmerge::QZAccountInfo{"TrueMoney", {"", "0812345678"}}, [&](const std::string&) { finished = true; },
            [&] { limited = true; }, [&] { failed = true; });
        settle();
        EXPECT_FALSE(finished) << c.code;
        EXPECT_EQ(limited, c.limit) << c.code;
        EXPECT_EQ(failed, !c.limit) << c.code;
        EXPECT_EQ(toast(), text(c.toastKey)) << c.code;
        EXPECT_FALSE(loadingShown()) << c.code;
    }
}

TEST_F(WithdrawServiceTest, RecordsAreReadByMemberNameAndNeverHalfFilled) {
    // amountTotal comes as the number 15.5 and is kept as text. The amount "12.50" keeps its last
    // zero, so it is not turned into a number on the way. The unknown member "extra" is ignored.
    answer(std::string(kPay) + QZWithdrawUtils::kRecordsPath, 0,
           R"({"amountTotal": 15.5, "beanList": [{"amount": "12.50", "ctime": "2026-01-01 10:00:00",
               "transferStatus": 5, "withdrawType": "CreditCard", "extra": 1}], "currency": "USD", "symbol": "$"})");
    std::optional<catmerge::QZInvitationAdWithdrawRecord> record;
    QZWithdrawUtils::GetWithdrawRecords({QZWithdrawType::new_user_envelope, QZWithdrawType::daily_bonus},
                                        [&](const auto& r) { record = r; });
    ASSERT_TRUE(pumpUntil([&] { return record.has_value(); }));
    EXPECT_EQ(record->amountTotal, "15.5");
    ASSERT_EQ(record->beanList.size(), 1u);
    EXPECT_EQ(record->beanList[0].amount, "12.50");
    EXPECT_EQ(record->beanList[0].transferStatus, 5);
    EXPECT_EQ(lastBody(std::string(kPay) + QZWithdrawUtils::kRecordsPath)["data"]["sysCode"],
              "new_user_envelope,daily_bonus");

    // A member of the wrong type makes the reply unreadable: fail, never a half-filled record.
    answer(std::string(kPay) + QZWithdrawUtils::kRecordsPath, 0, R"({"beanList": [{"transferStatus": "paid"}]})");
    bool failed = false;
    // The form for a single type also takes a failure callback, which is the one expected here.
    // The record callback fails the test if it runs at all.
    QZWithdrawUtils::GetWithdrawRecord(
        QZWithdrawType::bonus_pool, [&](const auto&) { ADD_FAILURE() << "an unreadable record arrived"; },
        [&] { failed = true; });
    ASSERT_TRUE(pumpUntil([&] { return failed; }));
    EXPECT_FALSE(loadingShown());
}

TEST_F(WithdrawServiceTest, ThePlatformsWithdrawPageRefreshesTheBalancesBeforeItCallsBack) {
    // This local hides the fixture's answer() in this test; bridge->answer() below is a separate
    // function that plays the platform's reply.
    std::optional<std::string> answer;
    std::size_t refreshesBefore = 0;
    catmerge::WithdrawModel::OpenWithdraw("item_2", [&](const std::string& text) {
        answer = text;
        // Counts the coin requests at the moment the callback runs. Counting after the test's last
        // step would not prove that the refresh came first.
        refreshesBefore = bridge->callsOf("GetUserCoinInfo").size();
    });
    ASSERT_EQ(bridge->callsOf("OpenWithdraw").size(), 1u);
    EXPECT_EQ(bridge->callsOf("OpenWithdraw")[0]->args[0], "item_2");
    EXPECT_FALSE(answer);
    bridge->answer("OpenWithdraw", "closed");
    EXPECT_EQ(answer, "closed");
    EXPECT_GT(refreshesBefore, 0u) << "every coin balance is asked for again first";
}

TEST_F(WithdrawServiceTest, NoLogLineHoldsAPayeeAccountOrAnEmail) {
    // One payee comes in with a reply and another goes out in a bind request, so the log is
    // checked for both directions.
    answerAccounts(
        R"([{"withdrawType": "DANA", "exts": {"payeeName": "Budi Santoso", "payeeAccount": "0899911122"}}])");
    answerBind(0);
    bool arrived = false;
    QZWithdrawUtils::GetAccountInfo([&](const auto&) { arrived = true; });
    ASSERT_TRUE(pumpUntil([&] { return arrived; }));
    bool bound = false;
    QZWithdrawUtils::BindAccount(catmerge::QZAccountInfo{"OVO", {"Siti Aminah", "0877712345"}},
                                 [&](const std::string&) { bound = true; });
    ASSERT_TRUE(pumpUntil([&] { return bound; }));
    // Proves that the bind request left a line in the log. Without this check the loop below would
    // pass on an empty log.
    EXPECT_TRUE(logged("/api/withdraw_account/bind")) << "the requests are logged, masked";
    for (const auto& m : logs) {
        EXPECT_EQ(m.message.find("0899911122"), std::string::npos) << m.message;
        EXPECT_EQ(m.message.find("0877712345"), std::string::npos) << m.message;
        EXPECT_EQ(m.message.find("Siti"), std::string::npos) << m.message;
        EXPECT_EQ(m.message.find("Budi"), std::string::npos) << m.message;
    }
}

}  // namespace
}  // namespace rewardtest
