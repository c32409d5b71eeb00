// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_credit_card_view.h"

#include <charconv>
#include <cstdio>

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/view/overlays.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/qz_withdraw_utils.h"

namespace catmerge {

// Shows the player's card and the withdrawals made to it. ShowView fetches the card, keeps it in
// the static creditCardInfo, opens the page and draws it; Awake wires the buttons and the grid and
// asks for the records, which pass through SetRecords into the rows that FillRow draws. Since
// creditCardInfo is shared by all instances of the page, it outlives a closed one and is cleared
// by the process reset. The date helpers turn the expiry text into the month and year on the card.
CATMERGE_PROCESS_STATE(QZCreditCardView, StateLayer::Reward, [] { QZCreditCardView::ResetForTests(); });

namespace {

// Digits at `pos`: between `min` and `max` of them; the position moves past them.
std::optional<int> digits(const std::string& text, std::size_t& pos, std::size_t min, std::size_t max) {
    // The scan stops at `max`, so a longer run is cut: with max 2, "123" gives 12 and leaves "3"
    // for the caller's next check.
    std::size_t end = pos;
    while (end < text.size() && end - pos < max && text[end] >= '0' && text[end] <= '9') ++end;
    // On failure the position has not moved, so the caller can try another form from the same
    // place.
    if (end - pos < min) return std::nullopt;
    int value = 0;
    // The result needs no check: the callers ask for one to four digits, which fit an int.
    std::from_chars(text.data() + pos, text.data() + end, value);
    pos = end;
    return value;
}

// The position moves only on a match; the end of the text counts as a mismatch.
bool expect(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool validDate(const CardDate& d) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // The table gives February 29 days, cut to 28 outside leap years: 2024-02-29 passes and
    // 2023-02-29 does not; 2000 is a leap year and 1900 is not.
    int days = d.month == 2 && !leap ? 28 : kDays[d.month - 1];
    return d.day <= days;
}

}  // namespace

void fromJson(const Json& json, QZCreditCardInfo& out) {
    json_fields::read(json, "amount", out.amount);
    json_fields::read(json, "cardNumber", out.cardNumber);
    json_fields::read(json, "cvc", out.cvc);
    json_fields::read(json, "expiry", out.expiry);
    json_fields::read(json, "ppCardId", out.ppCardId);
}

std::optional<CardDate> parseCardDate(const std::string& text) {
    CardDate date;
    std::size_t pos = 0;
    // Four leading digits choose the year-first form. "12/31/2027" has only two before the slash,
    // so it falls to the other branch.
    if (auto year = digits(text, pos, 4, 4)) {
        // yyyy-MM-dd or yyyy/MM/dd, then the end, or a time after ' ' or 'T'.
        if (pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return std::nullopt;
        // The first separator must be repeated: "2027/1/5" is read, "2027-01/05" is refused.
        char sep = text[pos++];
        auto month = digits(text, pos, 1, 2);
        if (!month || !expect(text, pos, sep)) return std::nullopt;
        auto day = digits(text, pos, 1, 2);
        if (!day) return std::nullopt;
        // Also refuses a day that is too long: in "2027-01-151" the day reads as 15 and the
        // leftover "1" ends the parse.
        if (pos < text.size() && text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        date = {*year, *month, *day};
    } else {
        // MM/dd/yyyy
        pos = 0;
        auto month = digits(text, pos, 1, 2);
        if (!month || !expect(text, pos, '/')) return std::nullopt;
        auto day = digits(text, pos, 1, 2);
        if (!day || !expect(text, pos, '/')) return std::nullopt;
        auto fullYear = digits(text, pos, 4, 4);
        if (!fullYear || (pos < text.size() && text[pos] != ' ')) return std::nullopt;
        date = {*fullYear, *month, *day};
    }
    // The digit counts alone would let through month 13 or April 31. Whatever follows the
    // separator after the date is not examined.
    if (!validDate(date)) return std::nullopt;
    return date;
}

std::string QZCreditCardView::DeadlineText(const std::string& expiry) {
    // An unreadable expiry gives no error; the label then shows the values of a default CardDate.
    CardDate date = parseCardDate(expiry).value_or(CardDate{});
    char buffer[32];
    // Month, then the last two digits of the year: "2027-08-31" becomes "DEADLINE: 08/27".
    std::snprintf(buffer, sizeof buffer, "DEADLINE: %02d/%02d", date.month, date.year % 100);
    return buffer;
}

const std::vector<QZWithdrawType>& QZCreditCardView::RecordCodes() {
    static const std::vector<QZWithdrawType> codes = {
        QZWithdrawType::invitation,  QZWithdrawType::daily_task,  QZWithdrawType::new_user_envelope,
        QZWithdrawType::ad_rebate,   QZWithdrawType::bonus_pool,  QZWithdrawType::newcomer_task,
        QZWithdrawType::daily_bonus, QZWithdrawType::old_invited, QZWithdrawType::new_lucky_wheel,
    };
    return codes;
}

void QZCreditCardView::ResetForTests() { creditCardInfo.reset(); }

// `finish` runs for every reply that arrives, with no card when it is refused or unreadable. A
// transport failure or a missing host only hides the overlay and logs, so `finish` is not called.
void QZCreditCardView::GetCreditCardInfo(std::function<void(const std::optional<QZCreditCardInfo>&)> finish) {
    ZOZIVCommon::ShowLoading();
    auto onFail = [](const std::string& error) {
        ZOZIVCommon::HideLoading();
        QZWithdrawUtils::LogFailure(kLabel, error);
    };
    auto onReply = [finish](const std::string& text) {
        ZOZIVCommon::HideLoading();
        QZWithdrawUtils::Reply reply = QZWithdrawUtils::ReadReply(text);
        std::optional<QZCreditCardInfo> card;
        if (reply.readable && reply.code == 0 && reply.data.is_object()) {
            try {
                // Read into a local first: if a member has the wrong type, the exception leaves
                // `card` empty and not half filled.
                QZCreditCardInfo read;
                fromJson(reply.data, read);
                card = std::move(read);
            } catch (const json_fields::JsonFieldError& e) {
                QZWithdrawUtils::LogFailure(kLabel, std::string("the card is unreadable: ") + e.what());
            }
        } else {
            // A reply with code 0 but no object gets its own text, because it was not refused and
            // its message would not explain the failure.
            QZWithdrawUtils::LogFailure(kLabel,
                                        reply.readable && reply.code == 0 ? "the reply has no card" : reply.msg);
        }
        if (finish) finish(card);
    };
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) return onFail("no active SDKGaming host");
    host->StartCoroutine(SDKTool::SendPostRequest(FrameConst::PayServerHost() + kPath, "", onReply, onFail));
}

void QZCreditCardView::ShowView() {
    GetCreditCardInfo([](const std::optional<QZCreditCardInfo>& card) {
        // Stored before the page opens, so that DrawCard in Awake can already find it. An empty
        // result also replaces the previous card, and the page opens all the same.
        creditCardInfo = card;
        engine::GameObject* object = SDKUIManager::Instance().ShowView(SceneCommonType::CreditCard, nullptr);
        // Drawn again after opening, which covers a page whose Awake ran before this card arrived.
        if (QZCreditCardView* view = object ? object->GetComponent<QZCreditCardView>() : nullptr) view->DrawCard();
    });
}

void QZCreditCardView::Awake() {
    // The listeners and the record reply may come after the page is gone, so they hold this
    // reference and not a bare `this`.
    engine::Ref<QZCreditCardView> self(this);
    if (auto* b = btn_close.get())
        b->onClick.AddListener([self] {
            if (QZCreditCardView* v = self.get()) v->Close();
        });
    if (auto* b = btn_card_number.get())
        b->onClick.AddListener([self] {
            if (QZCreditCardView* v = self.get()) v->OnCardNumber();
        });
    if (engine::GameObject* content = BillItemContent.get()) {
        m_grid = engine::Ref<QZScrollGridVertical>(content->GetComponent<QZScrollGridVertical>());
        if (QZScrollGridVertical* grid = m_grid.get()) {
            // The grid gets its template cell and its fill listener before the records are
            // requested, so it is ready when SetRecords gives it a count.
            grid->tempCell = BillItem;
            grid->AddCellListener([self](QZScrollGridCell& cell) {
                if (QZCreditCardView* v = self.get()) v->FillRow(cell);
            });
        }
    }
    // Only logged: the card and the buttons work without the grid, and SetRecords skips it.
    if (!m_grid) engine::Log::error("the card page has no record grid on BillItemContent");
    DrawCard();
    QZWithdrawUtils::GetWithdrawRecords(RecordCodes(), [self](const QZInvitationAdWithdrawRecord& reply) {
        if (QZCreditCardView* v = self.get()) v->SetRecords(reply);
    });
}

void QZCreditCardView::DrawCard() {
    // Without a card the labels keep the text they already have.
    if (!creditCardInfo) return;
    const QZCreditCardInfo& card = *creditCardInfo;
    if (auto* t = labBalance.get()) t->setText(card.amount);
    if (auto* t = labCardNumber.get()) t->setText(card.cardNumber);
    if (auto* t = labDeadLine.get()) t->setText(DeadlineText(card.expiry));
    if (auto* t = labCVV.get()) t->setText("CVV2: " + card.cvc);
}

void QZCreditCardView::SetRecords(const QZInvitationAdWithdrawRecord& reply) {
    symbol = reply.symbol;
    currency = reply.currency;
    records.clear();
    // The request selects by activity, not by wallet, so records paid out elsewhere are dropped
    // here.
    for (const auto& record : reply.beanList)
        if (record.withdrawType == kCardWallet) records.push_back(record);
    // Set last, because FillRow reads the records, symbol and currency stored above.
    if (QZScrollGridVertical* grid = m_grid.get()) grid->SetCellCount(static_cast<int>(records.size()));
}

void QZCreditCardView::FillRow(QZScrollGridCell& cell) {
    // A cell whose index lies outside the current list is left as it is.
    if (cell.index < 0 || cell.index >= static_cast<int>(records.size())) return;
    const auto& record = records[static_cast<std::size_t>(cell.index)];
    engine::Transform& row = cell.gameObject().transform();
    // Rows are filled by child name, so the names here must match the BillItem template; a missing
    // child or component is skipped.
    if (engine::Transform* data = row.find("data"))
        if (auto* text = data->gameObject().GetComponent<engine::ugui::Text>()) text->setText(record.ctime);
    // With symbol "$", amount "5.00" and currency "USD" the text is "+$ 5.00 USD".
    if (engine::Transform* dollar = row.find("dollar"))
        if (auto* text = dollar->gameObject().GetComponent<engine::ugui::Text>())
            text->setText("+" + symbol + " " + record.amount + " " + currency);
    if (engine::Transform* status = row.find("status"))
        if (auto* image = status->gameObject().GetComponent<engine::ugui::Image>()) {
            const int s = record.transferStatus;
            // States 3 and 4 show the failure sprite and 2 the success sprite; any other value
            // shows as under review. The native size is applied after the sprite, since it follows
            // from the sprite in place.
            image->setSprite(s == 3 || s == 4 ? fail : s == 2 ? success : underReview);
            image->SetNativeSize();
        }
}

void QZCreditCardView::OnCardNumber() {
    if (!creditCardInfo) return;
    engine::ugui::Text* number = labCardNumber.get();
    // Copies what the label shows, and falls back to the stored number when the page has no such
    // label.
    PlatformUtil::GetInstance().CopyToClipBoard(number ? number->text() : creditCardInfo->cardNumber);
    QZToastView::Show(kCopied, false, 2);
}

void QZCreditCardView::Close() {
    // While isLockView is set, the close button does nothing.
    if (!isLockView) Destroy();
}

}  // namespace catmerge
