// SPDX-License-Identifier: MIT
// The points mall: the campaign page where the ad-rebate points buy offers
// (cash payouts, gift cards, goods), with its record and rule pages.
//
// QZPointsMallModel fetches the page data ("/api/ad_rebate/V1") at every Show
// and opens QZPointsMallView on it; the page then works on that same record:
// a clock-in ("/api/ad_rebate/sign", after the rewarded ad "PointsMall") and
// a claim change it locally (`sign`, the "sign" tasks' progress; the offer's
// `withdrawTimes`, `amount`, `coin`) until the next Show fetches it anew.
//
// The page shows three tabs of offer tiles, three to a row, and under the
// chosen tile the panel of its unlock tasks, revealed one by one as they are
// completed. A claim checks the tasks, the balance and the offer's takes in
// that order and answers with the page's own message box; a cash offer is
// paid through the withdraw page (business code ad_rebate), a gift card or
// goods offer through the confirm-information page (help_pages.h), and both
// run the page's success step after a successful application.
//
// Rows and task rows are made from the page's row templates and kept for
// reuse while the page lives. The template's element names are those bound
// in resources/ui/campaign/PointsMall.json. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/withdraw/withdraw_records.h"
#include "reward_ext/frame/campaign_records.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace engine::ugui {
class Button;
class Image;
class ScrollRect;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

// The tab of the page and the `type` of an offer.
enum class PointsMallEnum : int { None = 0, Money = 1, GiftCard = 2, Goods = 3 };

// The "data" of the clock-in reply.
struct RebateSign {
    std::int32_t day = 0;
    bool signResult = false;
};

void fromJson(const Json& json, RebateSign& out);

// Whether an offer may be taken no more.
bool isUsedUp(const WithdrawItems& item);
// A task's progress against its target; a "level" task's progress is the
// player's game level (set into `currentLevel` before the check).
bool isComplete(const Tasks& task);
// The balance check of a claim: false when the offer checks the balance and
// the page's cash is below the offer's amount.
bool balanceAllows(const QZWithdrawPage& page, const WithdrawItems& item);
// The message key of a claim's first failing check ("WithdrawToast" a task
// not complete, "WithdrawToast2" the balance short, "WithdrawToast1" used up),
// nothing when every check passes.
std::optional<std::string> claimRefusal(const QZWithdrawPage& page, const WithdrawItems& item);

class QZPointsMallModel : public ZOZIVExtends::ViewModel<QZPointsMallModel> {
public:
    static constexpr const char* kModelName = "QZPointsMallModel";
    static constexpr const char* kPagePath = "/api/ad_rebate/V1";
    static constexpr const char* kSignPath = "/api/ad_rebate/sign";

    // The page data of the last start reply; the page works on this record.
    QZWithdrawPage* Page();

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    void Show(int level);
    void SetGameLevel(int level);

    // finish(page) on code 0 with the page read, finish(nothing) otherwise
    // (a red developer log line then).
    void ReqAdRebateInfo(std::function<void(std::optional<QZWithdrawPage>)> finish);
    // success(day, signResult) on code 0; a refusal only logs.
    void Sign(std::function<void(int, bool)> success);
};

class QZPointsMallRecordModel : public ZOZIVExtends::ViewModel<QZPointsMallRecordModel> {
public:
    static constexpr const char* kModelName = "QZPointsMallRecordModel";

    const QZInvitationAdWithdrawRecord* Record() const;
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

class QZPointsMallRuleViewModel : public ZOZIVExtends::ViewModel<QZPointsMallRuleViewModel> {
public:
    static constexpr const char* kModelName = "QZPointsMallRuleViewModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action, Action) override {}
};

// ---- tiles and task rows ----

class BaseMallTaskGroupItem : public engine::Component {
public:
    using Action = std::function<void()>;

    WithdrawItems data;
    Action clickAction;
    engine::Ref<engine::ugui::Button> bg;
    engine::Ref<engine::GameObject> select;
    int itemIndex = -1;

    // Keeps the click action (the tile's bg runs it) and fills the tile.
    virtual void Init(Action action);
    virtual void InitData() {}
    void ButtonState(bool isMySelf);

    void Awake() override;
};

class MoneyGroupItem : public BaseMallTaskGroupItem {
public:
    engine::Ref<engine::ugui::Text> des;
    engine::Ref<engine::ugui::Text> des1;
    engine::Ref<engine::ugui::Text> count;
    engine::Ref<engine::ugui::Text> cash;
    std::string localColor = "#FFFFFF";
    engine::Ref<engine::ugui::Image> bgIcon;
    std::shared_ptr<engine::ugui::Sprite> newRewardBg;
    std::shared_ptr<engine::ugui::Sprite> normalRewardBg;

    void InitData() override;
};

class CardGroupItem : public BaseMallTaskGroupItem {
public:
    engine::Ref<engine::ugui::Text> cash;
    engine::Ref<engine::ugui::Image> icon;
    std::shared_ptr<engine::ugui::Sprite> loadSprite;

    void InitData() override;
};

class GoodsGroupItem : public CardGroupItem {
public:
    engine::Ref<engine::ugui::Text> name;

    void InitData() override;
};

class PointsMallTaskInfoItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Text> taskInfo;
    engine::Ref<engine::ugui::Button> taskBtn;

    void Init(const Tasks& task, bool sign, std::function<void()> action);
};

// ---- the pages ----

class QZPointsMallView : public QZExtendsView {
public:
    static constexpr float kToastSeconds = 5;

    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Button> convertBtn;
    engine::Ref<engine::ugui::Button> recordBtn;
    engine::Ref<engine::ugui::Button> question;
    engine::Ref<engine::ugui::Button> MoneyBtn;
    engine::Ref<engine::ugui::Button> GiftBtn;
    engine::Ref<engine::ugui::Button> GoodsBtn;
    engine::Ref<engine::ugui::Button> creditCardBtn;
    engine::Ref<engine::ugui::Button> sendEmailBtn;
    std::vector<engine::Ref<engine::GameObject>> arrows;
    engine::Ref<engine::GameObject> taskInfo;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::GameObject> Content;
    engine::Ref<engine::GameObject> taskGroupContent;
    engine::Ref<engine::ugui::Text> money;
    engine::Ref<engine::ugui::Text> cash;
    engine::Ref<engine::ugui::Text> toastText;
    engine::Ref<engine::GameObject> moneyGroup;
    engine::Ref<engine::GameObject> cardGroup;
    engine::Ref<engine::GameObject> goodsGroup;
    engine::Ref<engine::GameObject> taskInfoItem;
    engine::Ref<engine::ugui::ScrollRect> body;

    engine::Ref<engine::GameObject> MoneyBtnSelect;
    engine::Ref<engine::GameObject> GiftBtnSelect;
    engine::Ref<engine::GameObject> GoodsBtnSelect;
    std::vector<engine::Ref<engine::GameObject>> moneyGroupList;
    std::vector<engine::Ref<engine::GameObject>> cardGroupList;
    std::vector<engine::Ref<engine::GameObject>> goodsGroupList;
    std::vector<engine::Ref<BaseMallTaskGroupItem>> GroupItemList;
    std::vector<engine::Ref<PointsMallTaskInfoItem>> taskInfoItemList;
    PointsMallEnum _pointsMallEnum = PointsMallEnum::None;
    int infoIndex = -1;
    int _showIndex = -1;
    bool isShowInfo = true;
    // The model's page data (the same record).
    QZWithdrawPage* page = nullptr;
    int GameLevel = 0;
    std::vector<WithdrawItems*> moneyDatas;
    std::vector<WithdrawItems*> cardDatas;
    std::vector<WithdrawItems*> goodsDatas;

    // The live page; null while none is open.
    static QZPointsMallView* Instance();

    void CloseView();
    void TapsBtnClick(PointsMallEnum tab);
    void RefreshPointsMallContent(PointsMallEnum tab);
    void InitPointsMallContent(PointsMallEnum tab);
    void TaskItemInit(int s, int i);
    void RefreshTaskInfo(int s);
    void RefreshTaskBtnState(int s);
    void RefreshHead();
    void ShowCreditCard();
    void SignClick();
    void ConvertBtnClick();
    void CatatanBtnClick();
    void QuestionClick();
    void OnSendEmail();
    void OnCreditClick();
    // The success step of a claim of `item` (the offer of the tab that was
    // claimed), after its application succeeded.
    void WithdrawSuccess(std::int32_t offerId, PointsMallEnum tab);

    // The offers of a tab, in reply order.
    std::vector<WithdrawItems*>& DatasOf(PointsMallEnum tab);
    // The offer whose panel is open; null when none.
    WithdrawItems* ChosenOffer();
    // The tiles shown (active) of the current tab.
    int ShownTiles() const;
    bool ToastShown() const;
    std::string ToastText() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void chooseTile(int s, int i);
    void taskAction(const Tasks& task);
    void onSigned(int day, bool signResult);
    void showMessage(const std::string& key);
    engine::Routine hideMessageLater();
    void RefreshConvert(std::int32_t offerId);
    std::vector<engine::Ref<engine::GameObject>>& rowsOf(PointsMallEnum tab);
    engine::GameObject* rowTemplateOf(PointsMallEnum tab);

    engine::RoutineHandle m_toastRoutine;
};

class QZPointsMallRecordView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::GameObject> RecordItem;
    engine::Ref<engine::GameObject> RecordItemContent;
    QZInvitationAdWithdrawRecord record;

    // The "Count" text of an entry: "+" symbol amount; an amount that is no
    // number is shown as sent (and logged).
    static std::string CountText(const std::string& symbol, const std::string& amount);
    // The key and colour of the "State" text; nothing above 5.
    struct StateText {
        std::string key;
        std::string color;
    };
    static std::optional<StateText> StateOf(const std::string& withdrawType, int transferStatus);

    void Start() override;

private:
    void BuildRows();
};

class QZPointsMallRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;

    void Start() override;
};

}  // namespace catmerge
