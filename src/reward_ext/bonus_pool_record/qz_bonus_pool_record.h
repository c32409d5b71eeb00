// SPDX-License-Identifier: MIT
// The withdraw record page: the past cash-outs of one or more business codes.
//
// One page class serves two keys: BonusPoolRecord (the bonus pool's payouts)
// and DailyBonusRecord (the daily bonus with the new-user envelope, or the
// codes another page asks for). Each row shows the time as received, the
// amount after "+" and the account's symbol, and the transfer state in its
// colour. A reply whose amounts are not numbers (a JSON number or decimal
// text, read without the device's culture) is refused whole: the page opens
// only on what it can show truthfully.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "reward/withdraw/withdraw_records.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace engine::ugui {
class Button;
}

namespace catmerge {

// The state column of one transfer status: the text-sheet key ("" for none)
// and its HTML colour.
struct RecordState {
    const char* key;
    const char* colour;
};
RecordState recordStateOf(int transferStatus);
// The colour of an HTML colour text; fully transparent black when it does not parse.
engine::Color htmlColour(const std::string& text);
// The "Count" column: "+", the symbol and the money form of `amount`; nothing
// when the amount is no number.
std::optional<std::string> recordCountText(const std::string& symbol, const std::string& amount);

class QZBonusPoolRecordModel : public ZOZIVExtends::ViewModel<QZBonusPoolRecordModel> {
public:
    static constexpr const char* kModelName = "QZBonusPoolRecordModel";
    static constexpr const char* kLabel = "提现记录无法读取";

    void Show(ViewListener listener) override;
    // The records of `sysCode` under DailyBonusRecord; no gate.
    void Show(QZWithdrawType sysCode);
    void ShowDailyBonus();
    void ReqStar(Action success, Action fail) override;

    QZInvitationAdWithdrawRecord Record() const;

private:
    void request(const std::vector<QZWithdrawType>& codes, Action success, Action fail);
};

class QZBonusPoolRecordView : public QZExtendsView {
public:
    QZInvitationAdWithdrawRecord _withdrawRecord;
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::GameObject> RecordItem;
    engine::Ref<engine::GameObject> RecordItemContent;

    void Start() override;
    void CloseView();
};

}  // namespace catmerge
