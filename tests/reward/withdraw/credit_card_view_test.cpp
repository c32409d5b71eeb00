// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_credit_card_view.h"

#include <gtest/gtest.h>

#include "engine/ugui/selectable.h"
#include "reward/view/qz_scroll_grid.h"
#include "withdraw_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZCreditCardView;
using catmerge::SceneCommonType;

// Opens the credit card page against a scripted server and reads back what the player would see:
// the card labels, the record rows, the clipboard call, the toast and the log. The fixture sets a
// USD account and scripts the records reply, so a page test scripts the card reply and then calls
// open(). open() runs frames while the replies come in and looks the page up, and rows() turns its
// grid into plain lines to compare. The date test at the end needs neither page nor server.
constexpr const char* kCard =
    R"({"amount": "12.75", "cardNumber": "4111222233334444", "cvc": "987", "expiry": "2029-11-30", "ppCardId": "PP1"})";
// One of the four records is a DANA one, so a page that filters correctly shows three rows. The
// three card records carry the statuses 2, 4 and 5, one for each icon the first test expects.
constexpr const char* kRecords = R"({"amountTotal": "9", "currency": "USD", "symbol": "$", "beanList": [
    {"amount": "2.5", "ctime": "2026-01-03 10:00:00", "transferStatus": 2, "withdrawType": "CreditCard"},
    {"amount": "1", "ctime": "2026-01-02 10:00:00", "transferStatus": 0, "withdrawType": "DANA"},
    {"amount": "4", "ctime": "2026-01-02 09:00:00", "transferStatus": 4, "withdrawType": "CreditCard"},
    {"amount": "1.5", "ctime": "2026-01-01 10:00:00", "transferStatus": 5, "withdrawType": "CreditCard"}]})";

class CreditCardViewTest : public WithdrawFixture {
protected:
    // The base constructor has already logged in with IDR, and this body runs after it, so USD
    // replaces that currency before a page opens.
    CreditCardViewTest() {
        accountIs("USD");
        answer(std::string(kPay) + catmerge::QZWithdrawUtils::kRecordsPath, 0, kRecords);
    }
    // Gives the replies one second of frames instead of waiting on a condition, because a page
    // that stays closed is a valid result. Null then means that no page is there after that
    // second.
    QZCreditCardView* open() {
        QZCreditCardView::ShowView();
        settle(1);
        engine::GameObject* object = views().GetCommonView(SceneCommonType::CreditCard);
        return object ? object->GetComponent<QZCreditCardView>() : nullptr;
    }
    // What each shown row reads, in record order.
    std::vector<std::string> rows(QZCreditCardView& view) {
        std::vector<std::pair<int, std::string>> out;
        for (auto& cell : view.Grid()->cellList) {
            // Empty slots and hidden cells are skipped, otherwise they would count as rows.
            if (!cell || !cell->gameObject().activeSelf()) continue;
            // Children are found by name, so "data", "dollar" and "status" must match the names in
            // the row template.
            auto text = [&](const char* name) {
                return cell->gameObject()
                    .transform()
                    .find(name)
                    ->gameObject()
                    .GetComponent<engine::ugui::Text>()
                    ->text();
            };
            auto* status =
                cell->gameObject().transform().find("status")->gameObject().GetComponent<engine::ugui::Image>();
            out.emplace_back(cell->index, text("data") + " | " + text("dollar") + " | " + status->spriteName());
        }
        // The order of cellList is not relied on. Sorting the pairs compares the numeric index
        // first, so row 2 comes before row 10, which sorting the text alone would not give.
        std::sort(out.begin(), out.end());
        std::vector<std::string> lines;
        for (auto& [index, line] : out) lines.push_back(line);
        return lines;
    }
};

TEST_F(CreditCardViewTest, TheCardShowsItsDetailsAndOnlyItsOwnRecords) {
    answer(std::string(kPay) + QZCreditCardView::kPath, 0, kCard);
    QZCreditCardView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->labBalance->text(), "12.75");
    EXPECT_EQ(view->labCardNumber->text(), "4111222233334444");
    EXPECT_EQ(view->labDeadLine->text(), "DEADLINE: 11/29");
    EXPECT_EQ(view->labCVV->text(), "CVV2: 987");
    // The DANA record of 2026-01-02 10:00:00 is absent although the reply holds it, so the page
    // does the filtering. Status 2 reads as paid, 4 as failed and 5 as review.
    EXPECT_EQ(rows(*view), (std::vector<std::string>{
                               "2026-01-03 10:00:00 | +$ 2.5 USD | reward/status_paid",
                               "2026-01-02 09:00:00 | +$ 4 USD | reward/status_failed",
                               "2026-01-01 10:00:00 | +$ 1.5 USD | reward/status_review",
                           }));
    nlohmann::json asked = lastBody(std::string(kPay) + catmerge::QZWithdrawUtils::kRecordsPath);
    EXPECT_EQ(asked["data"]["sysCode"],
              "invitation,daily_task,new_user_envelope,ad_rebate,bonus_pool,newcomer_task,daily_bonus,old_invited,"
              "new_lucky_wheel");

    view->btn_card_number->Press();
    auto copies = bridge->callsOf("CopyToClipBoard");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->args[0], "4111222233334444");
    EXPECT_EQ(toast(), "Copied");
    // Checked after the copy, so the log lines of the replies and of the tap are both covered.
    for (const auto& m : logs) {
        EXPECT_EQ(m.message.find("4111222233334444"), std::string::npos) << m.message;
        EXPECT_EQ(m.message.find("987"), std::string::npos) << m.message;
    }
}

TEST_F(CreditCardViewTest, ARefusedCardOpensThePageWithoutDetailsAndTheTapCopiesNothing) {
    answer(std::string(kPay) + QZCreditCardView::kPath, 0, kCard);
    ASSERT_NE(open(), nullptr);
    // The first card is gone from the screen but was held in a static member, which is why the
    // second open has to prove it was cleared. The frame lets the old page go before open() looks
    // for the new one.
    views().DestroyView(SceneCommonType::CreditCard);
    frame();

    // Code 1 arrives over HTTP 200: the service refuses the card, yet the page still opens. An
    // HTTP error, as in the next test, opens nothing.
    answer(std::string(kPay) + QZCreditCardView::kPath, 1);
    QZCreditCardView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(QZCreditCardView::creditCardInfo.has_value()) << "the earlier card is not kept";
    EXPECT_EQ(view->labCardNumber->text(), "**** **** **** ****") << "the template's text";
    EXPECT_EQ(rows(*view).size(), 3u) << "the records still show";
    view->btn_card_number->Press();
    EXPECT_TRUE(bridge->callsOf("CopyToClipBoard").empty());
    EXPECT_NE(toast(), "Copied");
}

TEST_F(CreditCardViewTest, ATransportFailureOpensNothing) {
    server.answer(std::string(kPay) + QZCreditCardView::kPath, nettest::Reply{500, "down", "text/plain"});
    EXPECT_EQ(open(), nullptr);
    EXPECT_FALSE(loadingShown());
}

TEST(CardDateTest, TheDeadlineReadsMonthAndTwoDigitYear) {
    struct Case {
        const char* expiry;
        const char* text;
    };
    // Year-first and month-first dates are both read, a time after the date is ignored and a
    // single-digit month is padded: 2029/1/5 gives 01/29. A day that does not exist, such as 30
    // February, or a stray character after the date gives the fallback 01/01.
    for (const Case& c : {Case{"2029-11-30", "DEADLINE: 11/29"}, Case{"2029/1/5 10:00:00", "DEADLINE: 01/29"},
                          Case{"2030-02-28T00:00:00Z", "DEADLINE: 02/30"}, Case{"11/30/2029", "DEADLINE: 11/29"},
                          Case{"2029-02-30", "DEADLINE: 01/01"}, Case{"soon", "DEADLINE: 01/01"},
                          Case{"", "DEADLINE: 01/01"}, Case{"2029-11-30x", "DEADLINE: 01/01"}})
        EXPECT_EQ(QZCreditCardView::DeadlineText(c.expiry), c.text) << c.expiry;
}

}  // namespace
}  // namespace rewardtest
