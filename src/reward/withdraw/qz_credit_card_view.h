// SPDX-License-Identifier: MIT
// The virtual card page of USD accounts.
//
// USD players are paid to a card the back end keeps for them: every cash-out
// of theirs is an application of the wallet "CreditCard". ShowView fetches the
// card (payment service "/api/withdraw_account/creditCardInfo"), keeps it in
// one slot until the next fetch and opens the page: balance, number, expiry
// ("DEADLINE: MM/yy"), security code, and the paid-to-card withdraw records of
// the nine card-paying business codes in a recycled grid. A tap on the number
// copies it. A refused fetch keeps no card: the page opens without details and
// the tap copies nothing; a transport failure opens nothing.
//
// Card details are shown, never logged.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "reward/view/qz_view.h"
#include "reward/withdraw/withdraw_records.h"

namespace engine::ugui {
class Button;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class QZScrollGridCell;
class QZScrollGridVertical;

struct QZCreditCardInfo {
    std::string amount;
    std::string cardNumber;
    std::string cvc;
    std::string expiry;
    std::string ppCardId;
};

void fromJson(const Json& json, QZCreditCardInfo& out);

// A calendar date as the card's expiry gives it.
struct CardDate {
    int year = 1;
    int month = 1;
    int day = 1;
};

// The general date forms: "yyyy-MM-dd", "yyyy/MM/dd", either with a time
// after a blank or a "T", and "MM/dd/yyyy"; nothing for anything else.
std::optional<CardDate> parseCardDate(const std::string& text);

class QZCreditCardView : public QZCommonView {
public:
    static constexpr const char* kPath = "/api/withdraw_account/creditCardInfo";
    static constexpr const char* kLabel = "获取账号信息失败";
    static constexpr const char* kCopied = "Copied";
    static constexpr const char* kCardWallet = "CreditCard";

    // The last card fetched; empty after a refusal.
    static inline std::optional<QZCreditCardInfo> creditCardInfo;

    static void ShowView();
    // finish(the card) on code 0, finish(nothing) on a refusal; a transport
    // failure calls nothing.
    static void GetCreditCardInfo(std::function<void(const std::optional<QZCreditCardInfo>&)> finish);
    // The business codes whose records are asked for, in order.
    static const std::vector<QZWithdrawType>& RecordCodes();
    // "DEADLINE: MM/yy"; an expiry that does not parse reads as the minimum date.
    static std::string DeadlineText(const std::string& expiry);
    static void ResetForTests();

    engine::Ref<engine::ugui::Button> btn_close;
    engine::Ref<engine::ugui::Button> btn_card_number;
    engine::Ref<engine::ugui::Text> labBalance;
    engine::Ref<engine::ugui::Text> labCardNumber;
    engine::Ref<engine::ugui::Text> labDeadLine;
    engine::Ref<engine::ugui::Text> labCVV;
    std::shared_ptr<engine::ugui::Sprite> success;
    std::shared_ptr<engine::ugui::Sprite> fail;
    std::shared_ptr<engine::ugui::Sprite> underReview;
    engine::Ref<engine::GameObject> BillItem;
    engine::Ref<engine::GameObject> BillItemContent;

    // The card records on show, and the currency of the last record reply.
    std::vector<QZInvitationAdWithdrawRecord_beanList> records;
    std::string symbol;
    std::string currency;

    QZScrollGridVertical* Grid() const { return m_grid.get(); }
    void DrawCard();
    void SetRecords(const QZInvitationAdWithdrawRecord& reply);
    void FillRow(QZScrollGridCell& cell);
    void OnCardNumber();
    void Close();

    void Awake() override;

private:
    engine::Ref<QZScrollGridVertical> m_grid;
};

}  // namespace catmerge
