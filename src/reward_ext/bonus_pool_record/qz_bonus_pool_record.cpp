// SPDX-License-Identifier: MIT
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"

#include "engine/gui/types.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/double_extensions.h"
#include "reward/core/server_reply.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/qz_withdraw_utils.h"
#include "reward_ext/bonus_pool/campaign_request.h"

namespace catmerge {

// Loads past withdrawals and lists them, one row per record. Each of the model's entry points
// picks a scene type and the business codes, then goes through request, which checks the amounts,
// keeps the reply in commonData and opens the page. The view copies that record in Start and
// builds its rows by cloning a template item. The free functions turn a raw status, colour or
// amount into what a row displays.
RecordState recordStateOf(int transferStatus) {
    switch (transferStatus) {
    case 0:
    case 1:
    case 5: return {"under review", "#C070DB"};
    case 3:
    case 4: return {"failed", "#FF4B4B"};
    case 2: return {"Success", "#5ED823"};
    // An unknown status keeps its row: the empty key gives an empty state text, in white.
    default: return {"", "#FFFFFF"};
    }
}

engine::Color htmlColour(const std::string& text) {
    // Only the lengths of "#RRGGBB" (7) and "#RRGGBBAA" (9) reach the parser. A short form such as
    // "#FFF" has 4 characters and comes back transparent.
    if (text.size() != 7 && text.size() != 9) return {0, 0, 0, 0};
    return engine::gui::parseColor(text).value_or(engine::Color{0, 0, 0, 0});
}

std::optional<std::string> recordCountText(const std::string& symbol, const std::string& amount) {
    // The text is wrapped in a small JSON object so that it goes through the same amount reader as
    // a server field. With the symbol "$" and the amount "12.5", the result is "+$" followed by
    // the money form of 12.5.
    const Json holder = {{"amount", amount}};
    double value = 0;
    try {
        json_fields::readAmount(holder, "amount", value);
    } catch (const json_fields::JsonFieldError&) {
        // A failed read becomes an empty result, which request uses to refuse the reply and the
        // row code turns into an empty text.
        return std::nullopt;
    }
    return "+" + symbol + DoubleExtensions::ToCurrencyString(value, true);
}

// ---- QZBonusPoolRecordModel ----

void QZBonusPoolRecordModel::request(const std::vector<QZWithdrawType>& codes, Action success, Action fail) {
    QZWithdrawUtils::GetWithdrawRecords(
        codes,
        [success, fail](const QZInvitationAdWithdrawRecord& record) {
            // Every row is tried before anything is stored. One bad amount among ten ends in fail,
            // and commonData keeps what it held before.
            for (const auto& row : record.beanList) {
                if (!recordCountText(record.symbol, row.amount)) {
                    // The quoted amount is cut to 32 characters so that a long value cannot flood
                    // the log.
                    logRefusal(kLabel, "an amount is no number: \"" + row.amount.substr(0, 32) + "\"");
                    if (fail) fail();
                    return;
                }
            }
            // Stored before success runs, because success opens the page and its Start reads this
            // record.
            if (QZBonusPoolRecordModel* model = Peek()) model->commonData = record;
            if (success) success();
        },
        [fail] {
            if (fail) fail();
        });
}

void QZBonusPoolRecordModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::BonusPoolRecord, std::move(given))) return;
    // The failure callback is left empty; request tests it before calling, so a refused reply
    // simply opens no page.
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZBonusPoolRecordModel::ReqStar(Action success, Action fail) {
    request({QZWithdrawType::bonus_pool}, std::move(success), std::move(fail));
}

// Lets another page list one code of its choice under the daily bonus scene. A second call while
// that scene is already showing is ignored.
void QZBonusPoolRecordModel::Show(QZWithdrawType sysCode) {
    if (ViewIsShow(ExtendsSceneType::DailyBonusRecord)) return;
    sceneType = ExtendsSceneType::DailyBonusRecord;
    request({sysCode}, [] { Instance().ShowView(); }, {});
}

// Unlike the overload that takes a code, this one asks the scene gate first and reports a closed
// gate through Fail with an empty message.
void QZBonusPoolRecordModel::ShowDailyBonus() {
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::DailyBonusRecord)) {
        Fail("");
        return;
    }
    if (ViewIsShow(ExtendsSceneType::DailyBonusRecord)) return;
    // Set before the request, since ShowView runs later from the reply and takes no scene
    // argument.
    sceneType = ExtendsSceneType::DailyBonusRecord;
    request({QZWithdrawType::new_user_envelope, QZWithdrawType::daily_bonus}, [] { Instance().ShowView(); }, {});
}

QZInvitationAdWithdrawRecord QZBonusPoolRecordModel::Record() const {
    // The pointer form of any_cast yields null instead of throwing, so a model with no stored
    // reply gives an empty record and the page has no rows.
    const auto* record = std::any_cast<QZInvitationAdWithdrawRecord>(&commonData);
    return record ? *record : QZInvitationAdWithdrawRecord{};
}

// ---- QZBonusPoolRecordView ----

void QZBonusPoolRecordView::Start() {
    _withdrawRecord = QZBonusPoolRecordModel::Instance().Record();
    if (auto* button = close.get())
        button->onClick.AddListener([self = engine::Ref<QZBonusPoolRecordView>(this)] {
            if (QZBonusPoolRecordView* view = self.get()) view->CloseView();
        });
    engine::GameObject* content = RecordItemContent.get();
    engine::GameObject* item = RecordItem.get();
    // Rows need both the template and its container. Without either, the page stays open with a
    // working close button but no list.
    if (content == nullptr || item == nullptr) {
        engine::Log::error("the record page has no RecordItem or RecordItemContent");
        return;
    }
    engine::Transform& list = content->transform();
    // Clears old rows but keeps child 0, as the loop stops at 1. Counting down keeps the indexes
    // still to be visited valid while children go.
    for (int i = list.childCount() - 1; i >= 1; --i) engine::Destroy(&list.getChild(i)->gameObject());
    for (const auto& record : _withdrawRecord.beanList) {
        engine::GameObject* row = engine::Instantiate(*item, &list, false);
        if (row == nullptr) continue;
        // A clone copies the template's active state, so the row is switched on in case the
        // template is hidden.
        row->SetActive(true);
        // Finds a text by child name and gives null when the child or its Text is missing, so a
        // row with fewer columns still fills the rest.
        auto textAt = [row](const char* name) -> engine::ugui::Text* {
            engine::Transform* child = row->transform().find(name);
            return child ? child->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
        };
        if (auto* t = textAt("Time")) t->setText(record.ctime);
        if (auto* t = textAt("Count")) t->setText(recordCountText(_withdrawRecord.symbol, record.amount).value_or(""));
        if (auto* t = textAt("State")) {
            const RecordState state = recordStateOf(record.transferStatus);
            // An empty key skips the sheet lookup and clears the text that came with the template.
            t->setText(*state.key ? sheetText(state.key) : std::string());
            t->setColor(htmlColour(state.colour));
        }
    }
}

void QZBonusPoolRecordView::CloseView() {
    if (!isLockView) Destroy();
}

}  // namespace catmerge

namespace catmerge {

CATMERGE_CAMPAIGN_PAGE_MODEL(QZBonusPoolRecordModel, ExtendsSceneType::BonusPoolRecord);
// The daily bonus's records open by their key too (the driver, the developer panel).
[[maybe_unused]] const bool kDailyBonusRecordRegistered =
    ZOZIVExtends::RegisterPage(ExtendsSceneType::DailyBonusRecord, "QZBonusPoolRecordModel", [](ViewListener l) {
        QZBonusPoolRecordModel& model = QZBonusPoolRecordModel::Instance();
        // ShowDailyBonus takes no listener, so it is stored on the model first; a closed gate can
        // call Fail at once.
        model.listener = std::move(l);
        model.ShowDailyBonus();
    });

}  // namespace catmerge
