// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_withdraw_view.h"

#include <gtest/gtest.h>

#include "engine/browser.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "reward/view/sdk_res_config.h"
#include "reward/withdraw/qz_withdraw_forms.h"
#include "withdraw_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZWithdrawType;
using catmerge::QZWithdrawUtils;
using catmerge::SceneCommonType;

// Plays whole cash-outs through the withdraw forms, from the choice of form by currency to the
// bind and the application the server receives. cashOut() opens the page with a fresh request,
// form() finds the one that opened, and the tests type and press as a player would. A form has an
// input panel and a confirm panel; its send button binds a new account first and then applies,
// while a known account is applied to directly. Replies are scripted by path and must be set
// before the step that sends the request.
class WithdrawViewTest : public WithdrawFixture {
protected:
    // By default the bind and the application succeed and no account is bound, so a form starts on
    // its input panel. A test that needs something else scripts the same path again.
    WithdrawViewTest() {
        answerApply(0, "success");
        answerBind(0);
        answerAccounts("[]");
    }

    // A paying page's cash-out; the count of its success calls.
    std::shared_ptr<int> cashOut(QZWithdrawType type = QZWithdrawType::bonus_pool, double amount = 15000) {
        // The callback keeps its own share of the counter, so the count can be read after the form
        // has closed, and a second success call would show as 2.
        auto paid = std::make_shared<int>(0);
        // A new request for each cash-out; the member keeps it so that a test can see what the
        // page wrote into it.
        info = std::make_shared<catmerge::QZWithdrawInfo>();
        info->amount = amount;
        info->type = type;
        catmerge::QZWithdrawView::ShowView(info, [paid] { ++*paid; });
        // Half a second lets the account list arrive and the form open. For USD, where the
        // application starts at once, it ends before the one-second wait is over.
        settle(0.5);
        return paid;
    }
    // Null means that no such form is open, which the tests also use to check that a form has
    // closed.
    template <class Form>
    Form* form(SceneCommonType key) {
        engine::GameObject* object = views().GetCommonView(key);
        return object ? object->GetComponent<Form>() : nullptr;
    }
    catmerge::QZWithdrawView_IDR* idr() { return form<catmerge::QZWithdrawView_IDR>(SceneCommonType::Withdraw_IDR); }
    // Press() is called from code and needs no visible button, so the check makes a press on a
    // hidden panel fail. The ASSERTs leave just this helper; the test that called it goes on.
    static void press(const engine::Ref<engine::ugui::Button>& button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->gameObject().activeInHierarchy()) << button->gameObject().name() << " is not shown";
        button->Press();
    }
    static void type(const engine::Ref<engine::ugui::InputField>& input, const std::string& text) {
        ASSERT_TRUE(input);
        input->setText(text);
    }
    // Waits for the application to be answered and the form to finish.
    void finishApplication() { settle(2); }
    // If no bind was sent this is a JSON null, and the comparison with an expected text fails
    // instead of throwing.
    nlohmann::json bound() const { return lastBody(std::string(kPay) + QZWithdrawUtils::kBindPath); }
    nlohmann::json applied() const { return lastBody(std::string(kGame) + QZWithdrawUtils::kApplyPath); }

    catmerge::WithdrawRequest info;
};

TEST_F(WithdrawViewTest, TheAccountsCurrencyPicksTheRoad) {
    struct Case {
        const char* currency;
        SceneCommonType key;
    };
    // "idr" in lower case still finds its form, so the case of the letters does not matter there.
    // EUR has no form of its own and lands on the e-mail page.
    for (const Case& c : {Case{"idr", SceneCommonType::Withdraw_IDR}, Case{"BRL", SceneCommonType::Withdraw_BRL},
                          Case{"THB", SceneCommonType::Withdraw_THB}, Case{"RUB", SceneCommonType::Withdraw_RUB},
                          Case{"NGN", SceneCommonType::Withdraw_NGN}, Case{"EUR", SceneCommonType::Withdraw}}) {
        accountIs(c.currency);
        cashOut();
        engine::GameObject* view = views().GetCommonView(c.key);
        ASSERT_NE(view, nullptr) << c.currency;
        // The lookup goes through the shared base class, so one line serves all six forms. A
        // filled info shows that the request reached the form.
        EXPECT_NE(view->GetComponent<catmerge::QZWithdrawFormBase>()->info, nullptr) << c.currency;
        views().DestroyView(c.key);
        frame();
    }
    // USD: no form, an application to the card at once.
    accountIs("USD");
    // With USD nothing waits for a press: the cash-out alone leads to the application.
    auto paid = cashOut();
    finishApplication();
    EXPECT_EQ(*paid, 1);
    EXPECT_EQ(applied()["withdrawType"], "CreditCard");
    for (SceneCommonType key : {SceneCommonType::Withdraw, SceneCommonType::Withdraw_IDR})
        EXPECT_EQ(views().GetCommonView(key), nullptr);
}

TEST_F(WithdrawViewTest, AnInvitationPayoutTakesTheFirstWithdrawableStepOfTheFirstInvitationLadder) {
    const std::string list = std::string(kGame) + QZWithdrawUtils::kListPath;
    // The daily_task ladder has a step with status 1 but the wrong businessCode. In the first
    // invitation ladder step 1 has status 2 and is passed over, so step 2 with 50000 is taken. The
    // second invitation ladder is there to show that it is not used.
    answer(list, 0, R"([{"businessCode": "daily_task", "amounts": [{"amount": 1, "id": 9, "status": 1}]},
                       {"businessCode": "invitation", "amounts": [{"amount": 15000, "id": 1, "status": 2},
                                                                 {"amount": 50000, "id": 2, "status": 1}]},
                       {"businessCode": "invitation", "amounts": [{"amount": 7, "id": 3, "status": 1}]}])");
    // The amount goes in as 0; the page writes the step's amount and id into the shared request
    // before the form opens.
    cashOut(QZWithdrawType::invitation, 0);
    EXPECT_EQ(info->amount, 50000);
    EXPECT_EQ(info->id, 2);
    EXPECT_NE(idr(), nullptr);
    // Closed by hand, so that the idr() check after the next cash-out cannot find this form.
    views().DestroyView(SceneCommonType::Withdraw_IDR);

    // The second ladder has a step with status 1, but the search ends with the first invitation
    // ladder. The player gets the limit toast and no form.
    answer(list, 0, R"([{"businessCode": "invitation", "amounts": [{"amount": 1, "id": 1, "status": 0}]},
                       {"businessCode": "invitation", "amounts": [{"amount": 7, "id": 3, "status": 1}]}])");
    cashOut(QZWithdrawType::invitation, 0);
    EXPECT_EQ(toast(), text("WithdrawLimitTips"));
    EXPECT_EQ(idr(), nullptr);

    server.answer(list, nettest::Reply{502, "bad gateway", "text/plain"});
    cashOut(QZWithdrawType::invitation, 0);
    EXPECT_EQ(toast(), text("NetworkError"));
}

TEST_F(WithdrawViewTest, IdrBindsDanaNumbersWithTheirZeroAndOvoNumbersAsTyped) {
    struct Case {
        const char* wallet;
        const char* typed;
        const char* boundAs;
    };
    // DANA turns " 812345678 " into "0812345678", while OVO binds "812345678" without adding a
    // zero.
    for (const Case& c : {Case{"DANA", " 812345678 ", "0812345678"}, Case{"DANA", "0812345678", "0812345678"},
                          Case{"OVO", "812345678", "812345678"}}) {
        auto paid = cashOut();
        auto* view = idr();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Panel(), "input");
        // A fresh form starts on DANA, so just the OVO case needs a press.
        if (std::string(c.wallet) == "OVO") press(view->btn_ovo);
        type(view->accountInput, c.typed);
        type(view->nameInput, " Budi Santoso ");
        press(view->account_btn_ok);
        EXPECT_EQ(view->Panel(), "confirm") << c.typed;
        EXPECT_EQ(view->nameText->text(), "Budi Santoso") << "stored trimmed";
        // One press does both steps: the account is bound first and the application follows by
        // itself.
        press(view->account_btn_send);
        finishApplication();
        EXPECT_EQ(bound()["exts"]["payeeAccount"], c.boundAs) << c.wallet << " " << c.typed;
        EXPECT_EQ(bound()["withdrawType"], c.wallet);
        EXPECT_EQ(applied()["withdrawType"], c.wallet);
        EXPECT_EQ(*paid, 1);
        EXPECT_EQ(idr(), nullptr) << "the form closes";
    }
}

TEST_F(WithdrawViewTest, IdrRefusesWhatNoWalletTakes) {
    struct Case {
        const char* wallet;
        const char* number;
        const char* name;
        const char* refusal;
    };
    // The third case has a bad number and a bad name and gets the account refusal, so the number
    // is checked before the name. The number of 14 digits would have 15 with DANA's zero, which is
    // too long.
    for (const Case& c : {Case{"DANA", "0712345678", "Budi Santoso", "Invalid Account format"},
                          Case{"DANA", "81234567890123", "Budi Santoso", "Invalid Account format"},
                          Case{"OVO", "0712345678", "Bu", "Invalid Account format"},
                          Case{"OVO", "812345678", "Bu", "Invalid Name format"},
                          Case{"DANA", "812345678", "Budi 5", "Invalid Name format"}}) {
        cashOut();
        auto* view = idr();
        ASSERT_NE(view, nullptr);
        if (std::string(c.wallet) == "OVO") press(view->btn_ovo);
        type(view->accountInput, c.number);
        type(view->nameInput, c.name);
        press(view->account_btn_ok);
        EXPECT_EQ(toast(), c.refusal) << c.number << " " << c.name;
        EXPECT_EQ(view->Panel(), "input");
        // A refused entry leaves the form open, so it has to be removed before the next case opens
        // its own.
        views().DestroyView(SceneCommonType::Withdraw_IDR);
        frame();
    }
    EXPECT_EQ(binds(), 0);
}

TEST_F(WithdrawViewTest, AWalletButtonOnABoundAccountStartsANewAccountOfThatWallet) {
    answerAccounts(
        R"([{"withdrawType": "DANA", "exts": {"payeeName": "Budi Santoso", "payeeAccount": "0812345678"}}])");
    auto paid = cashOut();
    auto* view = idr();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Panel(), "confirm");
    EXPECT_EQ(view->accountText->text(), "0812345678");
    EXPECT_TRUE(reported("withdraw_show").empty()) << "a known account opens on the confirm panel";

    // Choosing another wallet leaves the bound account alone and begins a separate entry. With
    // boundIndex empty, sending will bind that entry instead of using the known account.
    press(view->btn_ovo);
    EXPECT_EQ(view->Panel(), "input");
    EXPECT_EQ(view->current.withdrawType, "OVO");
    EXPECT_FALSE(view->boundIndex.has_value());
    EXPECT_EQ(view->accounts[0].withdrawType, "DANA") << "the bound account keeps its wallet";
    EXPECT_EQ(view->accountInput->text(), "0812345678") << "the entry starts from the shown account";
    EXPECT_EQ(view->img_select->spriteName(), "reward/wallet_ovo");

    // Going back to DANA does not select the bound account again, even though the wallet and
    // number are now the same as its own.
    press(view->btn_dana);
    EXPECT_EQ(view->Panel(), "input") << "back on the new account's wallet, still a new account";
    press(view->btn_ovo);
    // Nothing is typed before this press: the number and the name were carried over from the bound
    // account and pass the checks as they are.
    press(view->account_btn_ok);
    press(view->account_btn_send);
    finishApplication();
    EXPECT_EQ(binds(), 1);
    EXPECT_EQ(bound()["withdrawType"], "OVO");
    EXPECT_EQ(applied()["withdrawType"], "OVO");
    EXPECT_EQ(*paid, 1);
}

TEST_F(WithdrawViewTest, OneCashOutSendsOneApplication) {
    auto paid = cashOut();
    auto* view = idr();
    ASSERT_NE(view, nullptr);
    type(view->accountInput, "0812345678");
    type(view->nameInput, "Budi Santoso");
    press(view->account_btn_ok);
    press(view->account_btn_send);
    // The second press comes while the bind is still on its way and must not start another one.
    press(view->account_btn_send);
    // Long enough for the bind to be answered, short enough to stay within the second before the
    // application is sent. That gives the third press a different moment to be ignored in.
    settle(0.3);
    ASSERT_NE(idr(), nullptr);
    press(idr()->account_btn_send);  // the bind is done, the application waits its second
    finishApplication();
    EXPECT_EQ(binds(), 1);
    EXPECT_EQ(applications(), 1);
    EXPECT_EQ(*paid, 1);
}

TEST_F(WithdrawViewTest, AFailedApplicationClosesTheFormWithoutPaying) {
    // Replaces the success reply set by the constructor; code 104 stands for the total limit.
    answerApply(104);
    answerAccounts(R"([{"withdrawType": "TrueMoney", "exts": {"payeeName": "", "payeeAccount": "0812345678"}}])");
    accountIs("THB");
    auto paid = cashOut();
    auto* view = form<catmerge::QZWithdrawView_THB>(SceneCommonType::Withdraw_THB);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Panel(), "confirm");
    press(view->btn_send);
    finishApplication();
    EXPECT_EQ(binds(), 0) << "the shown bound number is sent as it is";
    EXPECT_EQ(applied()["withdrawType"], "TrueMoney");
    EXPECT_EQ(toast(), text("WithdrawTotalLimitTips"));
    EXPECT_EQ(*paid, 0);
    // The form closes after a refused application too. A refused bind is different: there the form
    // stays open for another try.
    EXPECT_EQ(views().GetCommonView(SceneCommonType::Withdraw_THB), nullptr);
}

TEST_F(WithdrawViewTest, ALockedFormIsNotClosedByItsButtons) {
    accountIs("NGN");
    cashOut();
    auto* view = form<catmerge::QZWithdrawView_NGN>(SceneCommonType::Withdraw_NGN);
    ASSERT_NE(view, nullptr);
    // While the lock is set, cancel leaves the form in place; once it is lifted, the same button
    // closes it.
    view->isLockView = true;
    press(view->btn_cancel);
    frame();
    EXPECT_NE(views().GetCommonView(SceneCommonType::Withdraw_NGN), nullptr);
    view->isLockView = false;
    press(view->btn_cancel);
    frame();
    EXPECT_EQ(views().GetCommonView(SceneCommonType::Withdraw_NGN), nullptr);
    // Both presses are reported, the one on the locked form as well, so the event counts presses
    // of cancel and not closed forms.
    ASSERT_EQ(reported("withdraw_quit").size(), 2u);
    EXPECT_EQ(reported("withdraw_quit")[0].at("pageName"), "bonus_pool");
}

TEST_F(WithdrawViewTest, RubResetBindsANewNumberAndTheSameNumberUsesTheBoundOne) {
    answerAccounts(R"([{"withdrawType": "YooMoney", "exts": {"payeeName": "", "payeeAccount": "41001234567"}}])");
    accountIs("RUB");
    // The scripted account list stays the same for both passes, so the second one also opens with
    // 41001234567 bound, even though the first has just bound another number.
    for (const char* entry : {"41009999999", "41001234567"}) {
        cashOut();
        auto* view = form<catmerge::QZWithdrawView_RUB>(SceneCommonType::Withdraw_RUB);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->btn_reset->gameObject().activeSelf());
        press(view->btn_reset);
        EXPECT_EQ(view->Panel(), "input");
        // Reset fills the input with the bound number, so the player edits it instead of starting
        // from nothing.
        EXPECT_EQ(view->emailInput->text(), "41001234567");
        type(view->emailInput, entry);
        press(view->btn_ok);
        press(view->btn_send);
        finishApplication();
    }
    // Typing the bound number again is treated as the known account: two applications go out but
    // just one bind.
    EXPECT_EQ(binds(), 1) << "only the new number is bound";
    EXPECT_EQ(bound()["exts"]["payeeAccount"], "41009999999");
    EXPECT_EQ(bound()["withdrawType"], "YooMoney");
    EXPECT_EQ(applications(), 2);
}

TEST_F(WithdrawViewTest, NgnUsesABoundCarrierBillingAccountUnderItsOwnName) {
    answerAccounts(
        R"([{"withdrawType": "CarrierBilling", "exts": {"payeeName": "", "payeeAccount": "2348031234567"}}])");
    accountIs("NGN");
    auto paid = cashOut();
    auto* view = form<catmerge::QZWithdrawView_NGN>(SceneCommonType::Withdraw_NGN);
    ASSERT_NE(view, nullptr);
    // The bound account opens ready to send, so no entry and no bind are needed.
    press(view->btn_send);
    finishApplication();
    EXPECT_EQ(binds(), 0);
    // A bound account is applied for under the name the server gave it, "CarrierBilling". A new
    // account, further down, is bound as "CarrierBilling-NG"; the two names must not be merged.
    EXPECT_EQ(applied()["withdrawType"], "CarrierBilling");
    EXPECT_EQ(*paid, 1);

    // With the list empty the second cash-out has to go through a new entry.
    answerAccounts("[]");
    cashOut();
    // The first form has closed after paying, so the pointer must be fetched again.
    view = form<catmerge::QZWithdrawView_NGN>(SceneCommonType::Withdraw_NGN);
    // The local form with a leading 0 is refused; the number has to start with the country code
    // 234.
    type(view->emailInput, "08031234567");
    press(view->btn_ok);
    EXPECT_EQ(toast(), "Invalid Account format");
    type(view->emailInput, "2348031234567");
    press(view->btn_ok);
    press(view->btn_send);
    finishApplication();
    EXPECT_EQ(bound()["withdrawType"], "CarrierBilling-NG");
}

TEST_F(WithdrawViewTest, BrlShowsItsRegisterHelpAndABindLimitGoesBack) {
    accountIs("BRL");
    cashOut();
    auto* view = form<catmerge::QZWithdrawView_BRL>(SceneCommonType::Withdraw_BRL);
    ASSERT_NE(view, nullptr);
    // The register help lies over the form and starts hidden. Opening the store link leaves it
    // shown until its own cancel button is pressed.
    EXPECT_FALSE(view->registerBg->activeSelf());
    press(view->btn_go_register);
    EXPECT_TRUE(view->registerBg->activeSelf());
    press(view->btn_register);
    EXPECT_EQ(engine::Browser::opened().back(), catmerge::SDKCommonResConfig::Instance().pagBankStoreUrl);
    press(view->btn_register_cancel);
    EXPECT_FALSE(view->registerBg->activeSelf());
    EXPECT_EQ(reported("PagBank_Tips_Show").size(), 1u);
    EXPECT_EQ(reported("PagBank_Click").size(), 1u);

    // "mailcom" has no dot after the @, so the address is refused before a request is made.
    type(view->emailInput, "ana.souza@mailcom");
    press(view->btn_ok);
    EXPECT_EQ(toast(), text("EmailFail"));
    type(view->emailInput, "ana.souza@mail.com.br");
    press(view->btn_ok);
    // Replaces the constructor's bind reply before send is pressed; code 101 is the bind limit.
    answerBind(101);
    press(view->btn_send);
    settle(1);
    EXPECT_EQ(toast(), text("BindLimitTips"));
    EXPECT_EQ(view->Panel(), "input") << "the back action of a form with nothing bound";
    // A form left busy would ignore later presses, so the player could not try another address.
    EXPECT_FALSE(view->busy);
    EXPECT_EQ(applications(), 0);
}

TEST_F(WithdrawViewTest, TheEmailPageBindsTheAddressBeforeItsFirstApplication) {
    accountIs("EUR");
    const std::string bindEmail = std::string(kAccountService) + catmerge::QZWithdrawView::kBindEmailPath;
    // Refused from the start, so the first send below fails at the address and must not reach the
    // application.
    answer(bindEmail, 1);
    cashOut(QZWithdrawType::daily_bonus, 3);
    auto* view = form<catmerge::QZWithdrawView>(SceneCommonType::Withdraw);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Panel(), "input");
    ASSERT_EQ(reported("withdraw_show").size(), 1u);
    // Cancel on the NGN form reports withdraw_quit, but this page closes without that event.
    press(view->btn_cancel);
    frame();
    EXPECT_EQ(views().GetCommonView(SceneCommonType::Withdraw), nullptr);
    EXPECT_TRUE(reported("withdraw_quit").empty()) << "cancel on the e-mail page reports nothing";

    auto paid = cashOut(QZWithdrawType::daily_bonus, 3);
    view = form<catmerge::QZWithdrawView>(SceneCommonType::Withdraw);
    ASSERT_NE(view, nullptr);
    // The spaces around the address are trimmed, both in the text shown and in the body sent.
    type(view->emailInput, "  player@mail.example.com ");
    press(view->btn_ok);
    EXPECT_EQ(view->EmailText(), "player@mail.example.com");
    press(view->btn_send);
    settle(1);
    EXPECT_EQ(toast(), text("EmailFail")) << "a refused address";
    // After the refusal the page stays on its confirm panel, so the same send button can be
    // pressed again without typing the address anew.
    EXPECT_EQ(view->Panel(), "confirm");
    EXPECT_EQ(applications(), 0);

    answer(bindEmail, 0);
    press(view->btn_send);
    finishApplication();
    EXPECT_EQ(lastBody(bindEmail)["data"]["email"], "player@mail.example.com");
    // The accepted address is written into the login data, and this is where the next page finds
    // it.
    EXPECT_EQ(catmerge::FrameConst::loginInfo->accountDto.email, "player@mail.example.com");
    ASSERT_EQ(reported("email_send").size(), 1u);
    EXPECT_EQ(reported("email_send")[0].at("page_name"), "daily_bonus");
    EXPECT_EQ(applied()["withdrawType"], "");
    EXPECT_EQ(*paid, 1);

    // With the address known the page opens on its confirm panel and applies at once.
    cashOut(QZWithdrawType::daily_bonus, 3);
    view = form<catmerge::QZWithdrawView>(SceneCommonType::Withdraw);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Panel(), "confirm");
    EXPECT_EQ(view->EmailText(), "player@mail.example.com");
    press(view->btn_send);
    finishApplication();
    // The two requests are the refused and the accepted one from the earlier cash-out, so this one
    // added none. The two applications are one for each cash-out that was paid.
    EXPECT_EQ(requests(bindEmail), 2) << "a known address is not bound again";
    EXPECT_EQ(applications(), 2);
}

}  // namespace
}  // namespace rewardtest
