// SPDX-License-Identifier: MIT
#include "reward_ext/points_mall/points_mall.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/gui/types.h"
#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/load_utils.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/number_text.h"
#include "reward/core/player_info.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_utils.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/novice/novice_task_views.h"
#include "reward_ext/points_mall/help_pages.h"
#include "reward_ext/points_mall/points_mall_guide.h"

namespace catmerge {

// Loads the mall's offers, shows them as tiles under three tabs and turns a claim into a payout
// request. QZPointsMallModel keeps the fetched QZWithdrawPage, and the page's tab lists point into
// that record, so levels, counts and balances changed here change the model's data. A tap on a
// tile runs chooseTile, which sets infoIndex (place in the tab's offer list) and _showIndex (place
// among the tiles); ConvertBtnClick finds the offer through infoIndex. After a payout
// WithdrawSuccess books it locally and RefreshConvert rebuilds the tiles, which hold copies of
// their offers.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZPointsMallModel, ExtendsSceneType::PointsMall);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZPointsMallRecordModel, ExtendsSceneType::PointsMallRecord);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZPointsMallRuleViewModel, ExtendsSceneType::PointsMallRule);

namespace {

using E = SDKExtendsReportEvent;

constexpr const char* kPageLabel = "获取积分商城失败";
constexpr const char* kSignLabel = "积分商城签到失败";
constexpr const char* kRed = "#FF0000";

std::string text(std::string_view key) { return LanguagesTool::Ins().GetTextByKey(key); }

void setActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (auto* go = ref.get()) go->SetActive(on);
}

void setActive(const engine::Ref<engine::ugui::Button>& ref, bool on) {
    if (auto* b = ref.get()) b->gameObject().SetActive(on);
}

// A colour text, or fully transparent black with a developer error line.
engine::Color colorOf(const std::string& hex) {
    if (auto c = engine::gui::parseColor(hex)) return *c;
    engine::Log::error("points mall: the colour \"" + hex + "\" does not parse");
    return engine::Color{0, 0, 0, 0};
}

// Empty while there is no login info, so amounts then show without a symbol.
std::string currencySymbol() {
    const auto& login = FrameConst::loginInfo;
    return login ? login->accountDto.symbol : std::string();
}

std::string accountCurrency() { return QZWithdrawView::AccountCurrency(); }

// Adds a listener and keeps those already there, so binding the same button twice would run both
// actions. A button that is not set is skipped.
void bind(const engine::Ref<engine::ugui::Button>& ref, std::function<void()> action) {
    if (auto* b = ref.get()) b->onClick.AddListener(std::move(action));
}

// A GET of the game service on the reward host object.
void get(const char* path, SDKTool::TextCallback onReply, SDKTool::TextCallback onFail) {
    SDKGaming* host = SDKGaming::instance;
    // The request runs as a coroutine of the host, so a missing or inactive host fails here.
    // onFail then runs before get returns, and callers must have their state ready before they
    // call.
    if (!host || !host->gameObject().activeInHierarchy()) {
        onFail("no active SDKGaming host to run the request on");
        return;
    }
    host->StartCoroutine(
        SDKTool::SendGetRequest(FrameConst::ServerHost() + path, std::nullopt, std::move(onReply), std::move(onFail)));
}

void logRed(const char* label, const std::string& message) {
    engine::Log::info(std::string("<color=#FF0000>") + label + "</color> " + message);
}

// The "data" of a code-0 reply read as T; the reason otherwise.
template <class T>
engine::Result<T> readData(const std::string& reply) {
    QZWithdrawUtils::Reply r = QZWithdrawUtils::ReadReply(reply);
    // An unreadable reply, a code other than 0 and a record that does not parse all end as an
    // Error, so callers have one failure path. For a refused request the text is the server's own
    // msg.
    if (!r.readable) return engine::Error{"the reply is unreadable"};
    if (r.code != 0) return engine::Error{r.msg};
    return readCampaignRecord<T>(r.data);
}

}  // namespace

void fromJson(const Json& json, RebateSign& out) {
    json_fields::read(json, "day", out.day);
    json_fields::read(json, "signResult", out.signResult);
}

// The limit itself counts as used up: 3 of 3 is used up, and so is an offer whose maxWithdrawTimes
// is 0.
bool isUsedUp(const WithdrawItems& item) { return item.withdrawTimes >= item.maxWithdrawTimes; }

bool isComplete(const Tasks& task) { return task.currentLevel >= task.levels; }

// An offer with unCheck 1 passes whatever the balance. Otherwise an equal balance is enough: 10
// against an offer of 10 passes, 9.99 does not.
bool balanceAllows(const QZWithdrawPage& page, const WithdrawItems& item) {
    return item.unCheck == 1 || page.amount >= item.amount;
}

// Returns the text key of the first reason against the claim, or nothing when it may go on.
// Balance and count are tested right after the first complete task, before later tasks are looked
// at. With task one done, task two open and a balance of 5 for an offer of 10, the answer is
// "WithdrawToast2", not "WithdrawToast". RefreshTaskInfo stops at the same points, so the message
// fits the rows on screen.
std::optional<std::string> claimRefusal(const QZWithdrawPage& page, const WithdrawItems& item) {
    if (item.tasks && !item.tasks->empty()) {
        for (const Tasks& task : *item.tasks) {
            if (!isComplete(task)) return "WithdrawToast";
            if (!balanceAllows(page, item)) return "WithdrawToast2";
            if (isUsedUp(item)) return "WithdrawToast1";
        }
        return std::nullopt;
    }
    if (!balanceAllows(page, item)) return "WithdrawToast2";
    if (isUsedUp(item)) return "WithdrawToast1";
    return std::nullopt;
}

// ---- models ----

QZWithdrawPage* QZPointsMallModel::Page() { return std::any_cast<QZWithdrawPage>(&commonData); }

void QZPointsMallModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::PointsMall, std::move(given))) return;
    // The empty fail action means that a failed request opens no page.
    ReqStar([this] { ShowView(); }, {});
}

void QZPointsMallModel::ReqStar(Action success, Action fail) {
    // Must come before the request: get can fail at once, and HideLoading would then run ahead of
    // ShowLoading.
    ShowLoading();
    ReqAdRebateInfo([this, success = std::move(success), fail = std::move(fail)](std::optional<QZWithdrawPage> page) {
        HideLoading();
        if (!page) {
            if (fail) fail();
            return;
        }
        PlayerInfo::UpdateScore(page->coin);
        commonData = std::move(*page);
        if (success) success();
    });
}

// The level is stored before the page opens because QZPointsMallView::Start reads it back from
// PlayerInfo to fill in the "level" tasks.
void QZPointsMallModel::Show(int level) {
    PlayerInfo::SetGameLevel(level);
    Show(ViewListener{});
}

void QZPointsMallModel::SetGameLevel(int level) { PlayerInfo::SetGameLevel(level); }

void QZPointsMallModel::ReqAdRebateInfo(std::function<void(std::optional<QZWithdrawPage>)> finish) {
    // The reply and the failure callback both need finish, so they share one copy. Each path hands
    // over either the page or nullopt, which lets ReqStar take its loading overlay down in both
    // cases.
    auto done = std::make_shared<std::function<void(std::optional<QZWithdrawPage>)>>(std::move(finish));
    get(
        kPagePath,
        [done](const std::string& reply) {
            auto page = readData<QZWithdrawPage>(reply);
            if (!page) {
                logRed(kPageLabel, page.error());
                if (*done) (*done)(std::nullopt);
                return;
            }
            PlayerInfo::UpdateScore(page->coin);
            if (*done) (*done)(std::move(page).value());
        },
        [done](const std::string& error) {
            logRed(kPageLabel, error);
            if (*done) (*done)(std::nullopt);
        });
}

// Only a readable code-0 reply reaches success. A failure is just logged, so the page stays as it
// was and the sign button keeps its state.
void QZPointsMallModel::Sign(std::function<void(int, bool)> success) {
    get(
        kSignPath,
        [success = std::move(success)](const std::string& reply) {
            auto sign = readData<RebateSign>(reply);
            if (!sign) return logRed(kSignLabel, sign.error());
            if (success) success(sign->day, sign->signResult);
        },
        [](const std::string& error) { logRed(kSignLabel, error); });
}

// Null until ReqStar has stored a record; the record page's Start allows for that and keeps its
// own copy.
const QZInvitationAdWithdrawRecord* QZPointsMallRecordModel::Record() const {
    return std::any_cast<QZInvitationAdWithdrawRecord>(&commonData);
}

void QZPointsMallRecordModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::PointsMallRecord, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

// The record is stored before success runs, since success opens the view and the view reads it in
// Start. On failure the record held before stays in place.
void QZPointsMallRecordModel::ReqStar(Action success, Action fail) {
    QZWithdrawUtils::GetWithdrawRecord(
        QZWithdrawType::ad_rebate,
        [this, success](const QZInvitationAdWithdrawRecord& record) {
            commonData = record;
            if (success) success();
        },
        [fail] {
            if (fail) fail();
        });
}

void QZPointsMallRuleViewModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::PointsMallRule, std::move(given))) return;
    ShowView();
}

// ---- tiles and task rows ----

namespace {

template <class T>
void findChild(engine::Component& owner, engine::Ref<T>& ref, std::string_view path) {
    // A reference that is already set wins over the lookup by path, and repeated calls from Init
    // cost nothing more. A missing child, or one without the component, leaves the reference null,
    // which the callers check.
    if (ref) return;
    if (engine::Transform* child = owner.transform().find(path)) {
        // A GameObject is not a component, so the child itself is taken instead of asking it for
        // one.
        if constexpr (std::is_same_v<T, engine::GameObject>)
            ref = engine::Ref<engine::GameObject>(&child->gameObject());
        else
            ref = engine::Ref<T>(child->gameObject().GetComponent<T>());
    }
}

}  // namespace

void BaseMallTaskGroupItem::Awake() {
    // The tile's own Button comes first; the child "bg" is looked up only when the tile has none.
    if (!bg) bg = engine::Ref<engine::ugui::Button>(GetComponent<engine::ugui::Button>());
    findChild(*this, bg, "bg");
    findChild(*this, select, "select");
    engine::Ref<BaseMallTaskGroupItem> self(this);
    // The listener is added once, here, and looks up clickAction at tap time. Init can therefore
    // give a reused tile a new action without stacking listeners.
    bind(bg, [self] {
        BaseMallTaskGroupItem* tile = self.get();
        if (tile && tile->clickAction) {
            // The action may replace itself (the guide does): run a copy.
            Action action = tile->clickAction;
            action();
        }
    });
}

// InitData draws from data, so the caller has to fill data before calling this, as
// InitPointsMallContent does.
void BaseMallTaskGroupItem::Init(Action action) {
    clickAction = std::move(action);
    InitData();
}

void BaseMallTaskGroupItem::ButtonState(bool isMySelf) { setActive(select, isMySelf); }

void MoneyGroupItem::InitData() {
    findChild(*this, des, "des");
    findChild(*this, des1, "des1");
    findChild(*this, count, "count");
    findChild(*this, cash, "cash");
    if (!bgIcon) bgIcon = engine::Ref<engine::ugui::Image>(GetComponent<engine::ugui::Image>());
    // A newcomer offer shows des1 in place of des and the remaining count. Both sides are set each
    // time because tiles are reused for other offers.
    const bool newcomer = data.resetType == WithdrawItems::kNewcomerResetType;
    if (auto* image = bgIcon.get()) image->setSprite(newcomer ? newRewardBg : normalRewardBg);
    if (auto* t = des.get()) t->gameObject().SetActive(!newcomer);
    if (auto* t = count.get()) t->gameObject().SetActive(!newcomer);
    if (auto* t = des1.get()) t->gameObject().SetActive(newcomer);
    // With a maximum of 5 and 2 withdrawals, 3 is shown in localColor. A count past the maximum,
    // say 6 of 5, gives -1 and is shown as a red 0.
    const int left = data.maxWithdrawTimes - data.withdrawTimes;
    if (auto* t = count.get()) {
        t->setText(std::to_string(std::max(0, left)));
        t->setColor(colorOf(left <= 0 ? kRed : localColor));
    }
    setText(cash, currencySymbol() + DoubleExtensions::ToCurrencyString(data.amount, true));
}

void CardGroupItem::InitData() {
    findChild(*this, cash, "cash");
    findChild(*this, icon, "icon");
    setText(cash, currencySymbol() + DoubleExtensions::ToCurrencyString(data.amount, true));
    if (auto* image = icon.get()) {
        // Set before the picture is requested, so that a reused tile does not keep the picture of
        // its former offer while the new one loads.
        image->setSprite(loadSprite);
        LoadUtils::SetImage(data.image, image, "", nullptr);
    }
}

// Goods tiles are card tiles with a title, so the card version draws the price and picture.
void GoodsGroupItem::InitData() {
    findChild(*this, name, "name");
    setText(name, data.title);
    CardGroupItem::InitData();
}

void PointsMallTaskInfoItem::Init(const Tasks& task, bool sign, std::function<void()> action) {
    findChild(*this, taskInfo, "taskInfo");
    findChild(*this, taskBtn, "taskBtn");
    // Progress is capped at the goal: a player at level 12 with a goal of 10 reads 10/10.
    setText(taskInfo, task.title + ": <color=#FFFFFF>" + std::to_string(std::min(task.currentLevel, task.levels)) +
                          "</color>/" + std::to_string(task.levels));
    engine::ugui::Button* button = taskBtn.get();
    if (!button) return;
    // Rows are reused from one offer to the next. Without this a tap would also run the actions of
    // the tasks the row showed before.
    button->onClick.RemoveAllListeners();
    // A finished task shows no button.
    button->gameObject().SetActive(task.currentLevel < task.levels);
    button->onClick.AddListener(std::move(action));
    const bool isSign = task.gameCode == "sign";
    // Only the sign task is locked by the sign flag; other tasks stay tappable. The three labels
    // below follow the same two flags: levelTxt for other tasks, Text0 for a sign still to do,
    // Text1 for one already done.
    button->setInteractable(!(isSign && sign));
    engine::Transform& b = button->transform();
    if (engine::Transform* t = b.find("levelTxt")) t->gameObject().SetActive(!isSign);
    if (engine::Transform* t = b.find("Text0")) t->gameObject().SetActive(isSign && !sign);
    if (engine::Transform* t = b.find("Text1")) t->gameObject().SetActive(isSign && sign);
}

// ---- the page ----

namespace {

engine::Ref<QZPointsMallView>& livePage() {
    static engine::Ref<QZPointsMallView> page;
    return page;
}

}  // namespace

CATMERGE_PROCESS_STATE(QZPointsMallView, StateLayer::RewardExt, [] { livePage() = {}; });

QZPointsMallView* QZPointsMallView::Instance() { return livePage().get(); }

// Any value other than GiftCard and Goods falls to the money list. rowsOf and rowTemplateOf must
// sort the tabs the same way, or one tab's offers would be built from another tab's rows.
std::vector<WithdrawItems*>& QZPointsMallView::DatasOf(PointsMallEnum tab) {
    switch (tab) {
    case PointsMallEnum::GiftCard: return cardDatas;
    case PointsMallEnum::Goods: return goodsDatas;
    default: return moneyDatas;
    }
}

std::vector<engine::Ref<engine::GameObject>>& QZPointsMallView::rowsOf(PointsMallEnum tab) {
    switch (tab) {
    case PointsMallEnum::GiftCard: return cardGroupList;
    case PointsMallEnum::Goods: return goodsGroupList;
    default: return moneyGroupList;
    }
}

engine::GameObject* QZPointsMallView::rowTemplateOf(PointsMallEnum tab) {
    switch (tab) {
    case PointsMallEnum::GiftCard: return cardGroup.get();
    case PointsMallEnum::Goods: return goodsGroup.get();
    default: return moneyGroup.get();
    }
}

// infoIndex counts in the tab's full offer list, used-up offers included, so it is not a tile
// position. At -1, or past the end, nothing is chosen and callers get null.
WithdrawItems* QZPointsMallView::ChosenOffer() {
    auto& datas = DatasOf(_pointsMallEnum);
    if (infoIndex < 0 || infoIndex >= static_cast<int>(datas.size())) return nullptr;
    return datas[static_cast<std::size_t>(infoIndex)];
}

// Tiles in a row beyond the last offer stay in GroupItemList but inactive, so its size alone would
// count too many.
int QZPointsMallView::ShownTiles() const {
    int n = 0;
    for (const auto& tile : GroupItemList)
        if (const auto* t = tile.get(); t && t->gameObject().activeSelf()) ++n;
    return n;
}

bool QZPointsMallView::ToastShown() const {
    const engine::GameObject* box = toast.get();
    return box && box->activeSelf();
}

std::string QZPointsMallView::ToastText() const {
    const auto* t = toastText.get();
    return t ? t->text() : std::string();
}

void QZPointsMallView::Awake() { livePage() = engine::Ref<QZPointsMallView>(this); }

void QZPointsMallView::Start() {
    // On a screen with a notch the top edge of the page moves down by 55.
    if (engine().screen().notchHeight != 0) {
        if (engine::Transform* root = transform().find("Root/PointsMall"))
            if (auto* rect = engine::ugui::rectOf(root->gameObject())) rect->setOffsetMax({0, -55});
    }
    GameLevel = PlayerInfo::GameLevel();
    // The page works on the model's record itself, not on a copy. page and the pointers in the
    // three tab lists are valid only while the model does not replace its commonData.
    page = QZPointsMallModel::Instance().Page();
    // Leaves before a button is bound or a list is filled, so the handlers below can count on a
    // start with page data.
    if (!page) {
        engine::Log::error("the points mall opened without its page data");
        Destroy();
        return;
    }
    if (page->withdrawItems) {
        // The loop variable has to be a reference, as its address is kept in the tab lists. Offers
        // whose type is none of the three tabs are left out.
        for (WithdrawItems& item : *page->withdrawItems) {
            switch (static_cast<PointsMallEnum>(item.type)) {
            case PointsMallEnum::Money: moneyDatas.push_back(&item); break;
            case PointsMallEnum::GiftCard: cardDatas.push_back(&item); break;
            case PointsMallEnum::Goods: goodsDatas.push_back(&item); break;
            default: break;
            }
        }
    }
    // Handlers hold a Ref instead of this because they may run after the page is gone; get() then
    // gives null and they do nothing.
    engine::Ref<QZPointsMallView> self(this);
    auto on = [self](void (QZPointsMallView::*op)()) {
        return [self, op] {
            if (QZPointsMallView* v = self.get()) (v->*op)();
        };
    };
    auto tab = [self](const char* event, PointsMallEnum which) {
        return [self, event, which] {
            SDKExtendsReport::Report(event);
            if (QZPointsMallView* v = self.get()) v->TapsBtnClick(which);
        };
    };
    bind(close, on(&QZPointsMallView::CloseView));
    bind(MoneyBtn, tab(E::Points_Mall_money_click, PointsMallEnum::Money));
    bind(GiftBtn, tab(E::Points_Mall_giftcard_click, PointsMallEnum::GiftCard));
    bind(GoodsBtn, tab(E::Points_Mall_goods_click, PointsMallEnum::Goods));
    bind(convertBtn, on(&QZPointsMallView::ConvertBtnClick));
    bind(recordBtn, on(&QZPointsMallView::CatatanBtnClick));
    bind(question, on(&QZPointsMallView::QuestionClick));
    bind(sendEmailBtn, on(&QZPointsMallView::OnSendEmail));
    bind(creditCardBtn, on(&QZPointsMallView::OnCreditClick));
    // The tab button depends on the tab having offers at all, used-up ones included. Such a tab
    // can still open empty, which TapsBtnClick handles.
    setActive(GiftBtn, !cardDatas.empty());
    setActive(GoodsBtn, !goodsDatas.empty());

    auto marker = [](const engine::Ref<engine::ugui::Button>& button) {
        engine::Transform* t = button ? button->transform().find("Select") : nullptr;
        return engine::Ref<engine::GameObject>(t ? &t->gameObject() : nullptr);
    };
    MoneyBtnSelect = marker(MoneyBtn);
    GiftBtnSelect = marker(GiftBtn);
    GoodsBtnSelect = marker(GoodsBtn);
    setActive(toast, false);
    ShowCreditCard();
    RefreshHead();
    TapsBtnClick(PointsMallEnum::Money);
    // The first visit with something to show walks the player through the page.
    QZGuideView_PointsMall::ShowView(*this);
}

void QZPointsMallView::OnDestroy() {
    // Clears the entry only if it is still this page. If a newer page has woken in the meantime,
    // Instance goes on returning that one.
    if (livePage().get() == this) livePage() = {};
}

void QZPointsMallView::CloseView() {
    // While the view is locked the call does nothing and no quit is reported; this holds for calls
    // from taskAction too.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

void QZPointsMallView::RefreshHead() {
    if (!page) return;
    setText(money, "x" + DoubleExtensions::ToCurrencyString(page->coin, true));
    setText(cash, currencySymbol() + DoubleExtensions::ToCurrencyString(page->amount, true));
}

void QZPointsMallView::ShowCreditCard() {
    // The credit card and record buttons exclude each other. A USD account sees the card button on
    // the money tab and the record button on the other tabs; other currencies see the record
    // button on all of them.
    const bool card = accountCurrency() == "USD" && _pointsMallEnum == PointsMallEnum::Money;
    setActive(creditCardBtn, card);
    setActive(recordBtn, !card);
}

void QZPointsMallView::TapsBtnClick(PointsMallEnum tab) {
    // A tap on the open tab changes nothing, so the chosen tile and its panel stay.
    if (tab == _pointsMallEnum) return;
    // Both are reset before the first tile's action runs. With tile 0 open on the old tab, the new
    // tab's index 0 would otherwise look like a second tap on the same tile, and TaskItemInit
    // would close the panel instead of opening it.
    infoIndex = -1;
    isShowInfo = false;
    setActive(MoneyBtnSelect, tab == PointsMallEnum::Money);
    setActive(GiftBtnSelect, tab == PointsMallEnum::GiftCard);
    setActive(GoodsBtnSelect, tab == PointsMallEnum::Goods);
    // Set before the first tile is chosen, because ChosenOffer and ShowCreditCard read the tab
    // from here.
    _pointsMallEnum = tab;
    InitPointsMallContent(tab);
    BaseMallTaskGroupItem* first = GroupItemList.empty() ? nullptr : GroupItemList.front().get();
    if (first && first->gameObject().activeSelf() && first->clickAction) {
        // A copy is run because the action may replace clickAction while it is running.
        BaseMallTaskGroupItem::Action action = first->clickAction;
        action();
    } else {
        // A tab with nothing to claim: no panel, nothing chosen to convert.
        _showIndex = -1;
        setActive(taskInfo, false);
        if (auto* b = convertBtn.get()) b->setInteractable(false);
    }
    if (auto* scroll = body.get()) scroll->setVerticalNormalizedPosition(1);
    ShowCreditCard();
}

// Unlike TapsBtnClick this only rebuilds the tiles, with none marked. The chosen offer, the panel
// and the convert button are left as they are.
void QZPointsMallView::RefreshPointsMallContent(PointsMallEnum tab) {
    _pointsMallEnum = tab;
    InitPointsMallContent(tab);
}

// Fills the tab with one tile for each offer that is not used up, three to a row. Rows are kept
// per tab and reused; all of them are hidden first, so those no longer needed stay hidden.
// Existing tiles show new numbers only after this has run, since each holds a copy of its offer.
void QZPointsMallView::InitPointsMallContent(PointsMallEnum tab) {
    for (auto* rows : {&moneyGroupList, &cardGroupList, &goodsGroupList})
        for (auto& row : *rows) setActive(row, false);
    GroupItemList.clear();
    auto& datas = DatasOf(tab);
    auto& rows = rowsOf(tab);
    engine::GameObject* parent = Content.get();
    int n = 0;
    for (std::size_t i = 0; i < datas.size(); ++i) {
        WithdrawItems* offer = datas[i];
        if (isUsedUp(*offer)) continue;
        // n counts the tiles placed so far. When the listed tiles run out, the next row is brought
        // in: the fourth offer has n = 3 and opens row 3 / 3 = 1. This needs row templates with
        // exactly three tiles each; with two, n = 2 would fetch row 0 again.
        if (n >= static_cast<int>(GroupItemList.size())) {
            const std::size_t rowIndex = static_cast<std::size_t>(n / 3);
            engine::GameObject* row = rowIndex < rows.size() ? rows[rowIndex].get() : nullptr;
            if (!row) {
                engine::GameObject* tmpl = rowTemplateOf(tab);
                if (!tmpl || !parent) {
                    engine::Log::error("the points mall has no row template or content for its tiles");
                    return;
                }
                row = engine::Instantiate(*tmpl, &parent->transform());
                if (rowIndex < rows.size())
                    rows[rowIndex] = engine::Ref<engine::GameObject>(row);
                else
                    rows.emplace_back(row);
            }
            row->SetActive(true);
            row->transform().setSiblingIndex(n / 3);
            for (int c = 0; c < row->transform().childCount(); ++c) {
                auto* tile = row->transform().getChild(c)->gameObject().GetComponent<BaseMallTaskGroupItem>();
                if (!tile) continue;
                // All tiles of the row go dark first and are lit one by one as offers are placed,
                // so a last row with one offer shows one tile.
                tile->gameObject().SetActive(false);
                GroupItemList.emplace_back(tile);
            }
        }
        // The row brought no tile, so there is nowhere left to put offers.
        if (n >= static_cast<int>(GroupItemList.size())) break;
        BaseMallTaskGroupItem* tile = GroupItemList[static_cast<std::size_t>(n)].get();
        if (!tile) break;
        tile->gameObject().SetActive(true);
        // Copied before Init, which draws from it.
        tile->data = *offer;
        tile->itemIndex = static_cast<int>(i);
        engine::Ref<QZPointsMallView> self(this);
        // The two numbers differ once an offer is skipped: with offers [used up, A, B], A gets
        // tile 0 but list index 1. The tile position places the arrow and panel, the list index
        // finds the offer.
        const int s = n;
        const int index = static_cast<int>(i);
        tile->Init([self, s, index] {
            if (QZPointsMallView* v = self.get()) v->chooseTile(s, index);
        });
        tile->ButtonState(false);
        ++n;
    }
}

void QZPointsMallView::chooseTile(int s, int i) {
    // Set before TaskItemInit, which puts it back to -1 when the tap closes the panel. The other
    // order would lose that.
    _showIndex = s;
    TaskItemInit(s, i);
    RefreshTaskInfo(s);
    RefreshTaskBtnState(s);
}

// Opens the panel for offer i at tile s, or closes it if that offer is already open. To redraw an
// open panel, callers first set isShowInfo to false, otherwise the call would close it. A position
// of -1 does nothing.
void QZPointsMallView::TaskItemInit(int s, int i) {
    if (s < 0 || s >= static_cast<int>(GroupItemList.size())) return;
    BaseMallTaskGroupItem* tile = GroupItemList[static_cast<std::size_t>(s)].get();
    if (i == infoIndex && isShowInfo) {
        isShowInfo = false;
        _showIndex = -1;
        // A closed panel leaves infoIndex as it was, so ChosenOffer still finds the offer; the
        // disabled button is what stops a claim.
        if (auto* b = convertBtn.get()) b->setInteractable(false);
        setActive(taskInfo, false);
        if (tile) tile->ButtonState(false);
        return;
    }
    isShowInfo = true;
    if (auto* b = convertBtn.get()) b->setInteractable(true);
    if (tile) tile->ButtonState(true);
    infoIndex = i;
    setActive(taskInfo, true);
    // The arrow follows the tile's column: tile 4 sits in column 4 % 3 = 1.
    for (std::size_t a = 0; a < arrows.size(); ++a) setActive(arrows[a], static_cast<int>(a) == s % 3);
    // Puts the panel right below the tile's row by rounding (s + 1) / 3 up. Tiles 0 to 2 give
    // index 1, after the first row; tile 3 gives 6 / 3 = 2, after the second.
    if (auto* panel = taskInfo.get()) panel->transform().setSiblingIndex((s + 1 + 2) / 3);
}

// Fills the panel with the chosen offer's tasks, taking the offer from infoIndex and not from the
// tile position. It can hide the panel but does not show it, so TaskItemInit has to run first.
void QZPointsMallView::RefreshTaskInfo(int) {
    for (auto& row : taskInfoItemList)
        if (auto* r = row.get()) r->gameObject().SetActive(false);
    WithdrawItems* offer = ChosenOffer();
    if (!offer || !page) return;
    // An offer without tasks needs no panel. TaskItemInit has just shown it, so it is hidden
    // again, while the convert button stays enabled.
    if (!offer->tasks || offer->tasks->empty()) {
        setActive(taskInfo, false);
        return;
    }
    engine::GameObject* parent = taskGroupContent.get();
    engine::GameObject* tmpl = taskInfoItem.get();
    for (std::size_t k = 0; k < offer->tasks->size(); ++k) {
        Tasks& task = (*offer->tasks)[k];
        PointsMallTaskInfoItem* row = k < taskInfoItemList.size() ? taskInfoItemList[k].get() : nullptr;
        if (!row) {
            if (!parent || !tmpl) {
                engine::Log::error("the points mall has no task row template or parent");
                return;
            }
            engine::GameObject* made = engine::Instantiate(*tmpl, &parent->transform());
            row = made->GetComponent<PointsMallTaskInfoItem>();
            if (!row) row = made->AddComponent<PointsMallTaskInfoItem>();
            if (k < taskInfoItemList.size())
                taskInfoItemList[k] = engine::Ref<PointsMallTaskInfoItem>(row);
            else
                taskInfoItemList.emplace_back(row);
        }
        row->gameObject().SetActive(true);
        // Written into the model's record, not just the row, because claimRefusal later judges the
        // same task by currentLevel.
        if (task.gameCode == "level") task.currentLevel = GameLevel;
        engine::Ref<QZPointsMallView> self(this);
        // The action keeps its own copy of the task, so it does not depend on the record's task
        // list when tapped.
        row->Init(task, page->sign, [self, task] {
            if (QZPointsMallView* v = self.get()) v->taskAction(task);
        });
        // Tasks appear one after another: the next row shows only once this task is complete and
        // the balance suffices. With tasks done, 3 of 10 and 0 of 5, two rows show. claimRefusal
        // stops no later than this, so each level task it reaches has been updated above.
        if (!balanceAllows(*page, *offer) || !isComplete(task)) break;
    }
    // Size the panel to its rows.
    if (auto* panel = taskInfo.get()) {
        // The panel has no size on screen while it is measured, and is scaled back to 1 at the
        // end.
        panel->transform().setLocalScale({0, 0, 0});
        if (auto* rows = parent ? engine::ugui::rectOf(*parent) : nullptr) {
            // The layout has to be brought up to date first, or the height read next would be that
            // of the former rows. The same height then goes to the rows' parent and to the panel.
            engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rows);
            const float h = rows->rect().height;
            if (auto* holder = parent->transform().parent())
                if (auto* r = engine::ugui::rectOf(holder->gameObject()))
                    r->setSizeWithCurrentAnchors(engine::ugui::Axis::Vertical, h);
            if (auto* r = engine::ugui::rectOf(*panel)) r->setSizeWithCurrentAnchors(engine::ugui::Axis::Vertical, h);
            parent->transform().setLocalPosition({0, 0, 0});
            if (auto* holder = parent->transform().parent()) holder->setLocalPosition({0, 0, 0});
        }
        panel->transform().setLocalScale({1, 1, 1});
    }
    // Comes last because the panel's new height moves the tile rows below it.
    if (auto* content = Content ? engine::ugui::rectOf(*Content) : nullptr)
        engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
}

// TaskItemInit marks only its own tile; this clears the mark on the others. With s at -1 all marks
// go.
void QZPointsMallView::RefreshTaskBtnState(int s) {
    for (std::size_t t = 0; t < GroupItemList.size(); ++t)
        if (static_cast<int>(t) != s)
            if (auto* tile = GroupItemList[t].get()) tile->ButtonState(false);
}

void QZPointsMallView::taskAction(const Tasks& task) {
    if (task.gameCode == "sign") return SignClick();
    if (task.gameCode == "invite") {
        // Reported ahead of CloseView so that the click is counted before the page goes.
        SDKExtendsReport::Report(E::Points_Mall_invite_click);
        CloseView();
        // The friend-rebate and old-invited pages: each opens where its own
        // model is built and its switch allows.
        for (ExtendsSceneType key : {ExtendsSceneType::FriendRebate, ExtendsSceneType::OldInvited})
            if (ZOZIVExtends::HasPage(key)) ZOZIVExtends::ShowPage(key, nullptr);
        return;
    }
    SDKExtendsReport::Report(task.gameCode == "level" ? E::Points_Mall_GO_click : E::Points_Mall_other_click);
    CloseView();
}

void QZPointsMallView::SignClick() {
    SDKExtendsReport::Report(E::Points_Mall_clockin_click);
    // Shared by the ad callbacks: the finish callbacks set it and close reads it. The sign-in
    // request goes out only when the ad closes after being watched; an ad that fails to load or is
    // closed early sends nothing.
    auto watched = std::make_shared<bool>(false);
    engine::Ref<QZPointsMallView> self(this);
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadShow] = [] {};
    (*callbacks)[adCallbackType::loadFail] = [] {};
    (*callbacks)[adCallbackType::playFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::rewardFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::close] = [watched, self] {
        if (!*watched) return;
        QZPointsMallModel::Instance().Sign([self](int day, bool signResult) {
            // The reply may come after the page has closed; the day is then not entered here.
            if (QZPointsMallView* v = self.get()) v->onSigned(day, signResult);
        });
    };
    AdModel::Play(std::string(toString(ExtendsSceneType::PointsMall)), AdType::reward, BannerType::size_smart,
                  callbacks, true);
}

void QZPointsMallView::onSigned(int day, bool signResult) {
    if (!page) return;
    // The day goes into the sign task of every offer in all tabs, since one sign-in counts for
    // each of them. This happens before signResult is looked at; only a true result also marks the
    // page as signed and redraws the panel.
    if (page->withdrawItems)
        for (WithdrawItems& item : *page->withdrawItems)
            if (item.tasks)
                for (Tasks& task : *item.tasks)
                    if (task.gameCode == "sign") task.currentLevel = day;
    if (!signResult) return;
    // Makes TaskItemInit open the panel again instead of taking the call for a second tap. If the
    // panel was closed, _showIndex is -1 and it stays closed.
    isShowInfo = false;
    page->sign = true;
    TaskItemInit(_showIndex, infoIndex);
    RefreshTaskInfo(_showIndex);
}

void QZPointsMallView::showMessage(const std::string& key) {
    setText(toastText, text(key));
    setActive(toast, true);
    // Stops the timer of an earlier message, which would otherwise hide the new one too soon.
    StopCoroutine(m_toastRoutine);
    m_toastRoutine = StartCoroutine(hideMessageLater());
}

engine::Routine QZPointsMallView::hideMessageLater() {
    co_await engine::WaitForSeconds{kToastSeconds};
    setActive(toast, false);
}

void QZPointsMallView::ConvertBtnClick() {
    SDKExtendsReport::Report(E::Points_Mall_claim_click);
    WithdrawItems* offer = ChosenOffer();
    if (!offer || !page) return;
    // The click is already reported at this point, so refused claims are counted as well.
    if (auto refusal = claimRefusal(*page, *offer)) return showMessage(*refusal);

    auto info = std::make_shared<QZWithdrawInfo>();
    info->amount = offer->amount;
    info->type = QZWithdrawType::ad_rebate;
    info->id = offer->id;
    info->withdrawType = page->withdrawType;
    info->payIcon = page->withdrawTypeIcon;
    // The success step runs once, whatever calls it again, and only while this
    // page's data is the model's.
    auto done = std::make_shared<bool>(false);
    engine::Ref<QZPointsMallView> self(this);
    // Id and tab are copied because the player may change tab or choose another offer before the
    // payout ends. WithdrawSuccess finds the offer again in the tab it was claimed from.
    const std::int32_t id = offer->id;
    const PointsMallEnum tab = _pointsMallEnum;
    auto onSuccess = [done, self, id, tab] {
        if (*done) return;
        *done = true;
        if (QZPointsMallView* v = self.get()) v->WithdrawSuccess(id, tab);
    };
    if (tab == PointsMallEnum::Money) {
        QZWithdrawView::ShowView(info, onSuccess);
        return;
    }
    SDKExtendsReport::Report(E::Points_Mall_information_click);
    // The confirm page takes tab, request and success step from its model, so they are set before
    // it is shown.
    QZConfirmInformationModel::Instance().SetShowType(tab, info, onSuccess);
    QZConfirmInformationModel::Instance().Show(ViewListener{});
}

void QZPointsMallView::WithdrawSuccess(std::int32_t offerId, PointsMallEnum tab) {
    if (!page) return;
    WithdrawItems* offer = nullptr;
    for (WithdrawItems* o : DatasOf(tab))
        if (o->id == offerId) offer = o;
    if (!offer) return;
    // An unchecked offer is paid whatever the balance: only a checked one with
    // too little cash points at a payout the server should not have made.
    if (offer->unCheck != 1 && page->amount < offer->amount) {
        QZToastView::ShowNetworkError();
        return;
    }
    SDKExtendsReport::Report(E::Points_Mall_claim_success,
                             TrackValues{{"pageName", std::to_string(offer->type)},
                                         {"withdrawAmount", number_text::plain(offer->amount)},
                                         {"withdrawId", std::to_string(offer->id)},
                                         {"withdrawType", page->withdrawType}});
    // Counted before RefreshConvert, whose rebuild drops the offer once it is used up.
    offer->withdrawTimes += 1;
    // Books the payout locally in cash and coins. With a rate of 100, an offer of 3 takes 3 from
    // the cash and 300 from the coins. The floor of 0 matters for unchecked offers: a balance of 2
    // and an offer of 5 end at 0, not -3.
    page->amount = std::max(0.0, page->amount - offer->amount);
    page->coin = std::max(0.0, page->coin - offer->amount * page->rate);
    PlayerInfo::UpdateScore(page->coin);
    isShowInfo = true;
    if (offer->resetType == WithdrawItems::kNewcomerResetType) {
        SDKExtendsReport::Report(E::novice_task_withdraw_success);
        SDKExtendsAFReport::Report(E::novice_task_withdraw_success);
        const auto& gift = QZNoviceTaskRewardView::withdrawAmount;
        if (gift && gift->video == 1) {
            // Nothing waits for this ad, so the callback table is empty and the payout stands
            // however the ad ends.
            auto none = std::make_shared<AdCallbacks>();
            AdModel::Play("NoviceTask", AdType::reward, BannerType::size_smart, none, true);
        }
    }
    // If the player has moved to another tab, its tiles are left alone; the claimed tab is rebuilt
    // when it is opened again.
    if (tab == _pointsMallEnum) RefreshConvert(offerId);
    RefreshHead();
}

void QZPointsMallView::RefreshConvert(std::int32_t offerId) {
    // Lets TaskItemInit at the end reopen the panel instead of closing it.
    isShowInfo = false;
    InitPointsMallContent(_pointsMallEnum);
    WithdrawItems* offer = ChosenOffer();
    // The claimed offer has lost its tile, so the first offer still open takes its place. With [A,
    // B, C] and A just used up, infoIndex becomes 1 for B, and B's tile is now at position 0,
    // which goes into _showIndex. An offer with claims left keeps both numbers.
    if (offer && offer->id == offerId && isUsedUp(*offer)) {
        auto& datas = DatasOf(_pointsMallEnum);
        for (std::size_t i = 0; i < datas.size(); ++i) {
            if (isUsedUp(*datas[i])) continue;
            infoIndex = static_cast<int>(i);
            for (std::size_t t = 0; t < GroupItemList.size(); ++t) {
                const auto* tile = GroupItemList[t].get();
                if (tile && tile->gameObject().activeSelf() && tile->data.id == datas[i]->id) {
                    _showIndex = static_cast<int>(t);
                    break;
                }
            }
            break;
        }
    }
    if (ShownTiles() == 0) {
        // The tab's last offer is gone: no panel, nothing to convert.
        infoIndex = -1;
        _showIndex = -1;
        setActive(taskInfo, false);
        if (auto* b = convertBtn.get()) b->setInteractable(false);
        return;
    }
    TaskItemInit(_showIndex, infoIndex);
    RefreshTaskInfo(_showIndex);
    RefreshTaskBtnState(_showIndex);
}

void QZPointsMallView::CatatanBtnClick() {
    SDKExtendsReport::Report(E::Points_Mall_record_click);
    QZPointsMallRecordModel::Instance().Show(ViewListener{});
}

void QZPointsMallView::QuestionClick() {
    SDKExtendsReport::Report(E::Points_Mall_rule_click);
    QZPointsMallRuleViewModel::Instance().Show(ViewListener{});
}

void QZPointsMallView::OnSendEmail() { QZQuestionViewModel::Instance().Show(ViewListener{}); }

void QZPointsMallView::OnCreditClick() { QZCreditCardView::ShowView(); }

// ---- record and rule pages ----

std::string QZPointsMallRecordView::CountText(const std::string& symbol, const std::string& amount) {
    double value = 0;
    const char* end = amount.data() + amount.size();
    auto [ptr, ec] = std::from_chars(amount.data(), end, value);
    // The whole text has to be a finite number. "12.5 USD" stops before the end and "inf" parses
    // but is not finite; both are shown as they came, after the plus sign and symbol.
    if (amount.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        engine::Log::warning("points mall record: the amount \"" + amount.substr(0, 64) + "\" is no number");
        return "+" + symbol + amount;
    }
    return "+" + symbol + DoubleExtensions::ToCurrencyString(value, true);
}

std::optional<QZPointsMallRecordView::StateText> QZPointsMallRecordView::StateOf(const std::string& withdrawType,
                                                                                 int status) {
    constexpr const char* kOrange = "#ff8720";
    constexpr const char* kGreen = "#01d80d";
    constexpr const char* kFail = "#fd3505";
    const bool gift = withdrawType == "giftcard";
    const bool goods = withdrawType == "goods";
    // The keys depend on the withdraw type, the colours only on the status: status 2 is "Already
    // sent" for a gift card, "arrived" for goods and "Success" otherwise, green each time. An
    // unknown status gives no value, which BuildRows shows as an empty white text.
    switch (status) {
    case 0: return StateText{"under review", kOrange};
    case 1:
    case 5: return StateText{gift ? "sending" : goods ? "Shipped" : "under review", kOrange};
    case 2: return StateText{gift ? "Already sent" : goods ? "arrived" : "Success", kGreen};
    case 3:
    case 4: return StateText{"failed", kFail};
    default: return std::nullopt;
    }
}

void QZPointsMallRecordView::Start() {
    SDKExtendsReport::Report(E::Points_Mall_record_page_show);
    // A copy, so the rows do not depend on the model's record after this. Without one the page
    // builds from its own default record.
    if (const auto* held = QZPointsMallRecordModel::Instance().Record()) record = *held;
    engine::Ref<QZPointsMallRecordView> self(this);
    bind(close, [self] {
        QZPointsMallRecordView* v = self.get();
        if (v && !v->isLockView) v->Destroy();
    });
    BuildRows();
}

void QZPointsMallRecordView::BuildRows() {
    engine::GameObject* parent = RecordItemContent.get();
    engine::GameObject* tmpl = RecordItem.get();
    if (!parent || !tmpl) {
        engine::Log::error("the points-mall record page has no RecordItem or RecordItemContent");
        return;
    }
    engine::Transform& content = parent->transform();
    // Clears the rows of an earlier build but keeps child 0. Counting down keeps the remaining
    // indices right even if a child leaves the list at once.
    for (int c = content.childCount() - 1; c >= 1; --c) engine::Destroy(&content.getChild(c)->gameObject());
    auto textOf = [](engine::GameObject& row, const char* name) -> engine::ugui::Text* {
        engine::Transform* t = row.transform().find(name);
        return t ? t->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
    };
    for (const auto& entry : record.beanList) {
        engine::GameObject* row = engine::Instantiate(*tmpl, &content);
        // Set on each copy, so the rows show even if the template itself is inactive.
        row->SetActive(true);
        if (auto* t = textOf(*row, "Time")) t->setText(entry.ctime);
        if (auto* t = textOf(*row, "Count")) t->setText(CountText(record.symbol, entry.amount));
        if (auto* t = textOf(*row, "Type"))
            t->setText(text(entry.withdrawType == "giftcard" ? "Gift card"
                            : entry.withdrawType == "goods"  ? "Goods"
                                                             : "Money"));
        if (auto* t = textOf(*row, "State")) {
            auto state = StateOf(entry.withdrawType, entry.transferStatus);
            t->setText(state ? text(state->key) : std::string());
            t->setColor(state ? colorOf(state->color) : engine::Color{1, 1, 1, 1});
        }
    }
}

void QZPointsMallRuleView::Start() {
    SDKExtendsReport::Report(E::Points_Mall_rule_page_show);
    engine::Ref<QZPointsMallRuleView> self(this);
    bind(close, [self] {
        QZPointsMallRuleView* v = self.get();
        // A locked view ignores the close button.
        if (v && !v->isLockView) v->Destroy();
    });
}

}  // namespace catmerge
