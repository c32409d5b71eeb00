// SPDX-License-Identifier: MIT
#include "game/dialogs/game_object_exchange_dialog.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/number_format.h"
#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/loader.h"
#include "engine/log.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/exchange_pages.h"
#include "game/dialogs/record_list_dialog.h"
#include "game/dialogs/set_info_dialog.h"
#include "game/main/fly_eff.h"
#include "game/main/main_scene.h"
#include "platform/analytics/report.h"
#include "reward/core/double_extensions.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Runs a page of game items that are paid for with collected fragments. Each row compares the
// balance with the item's price: too little makes its button claim a fragment, enough makes it
// redeem. A claim comes back as EV_EXCHANGE_REWARD_FLYEFF, is entered in m_flights, flies to the
// pressed button and is credited on arrival. A redemption opens the details form, whose completion
// takes the fragments and writes the record. m_clickItem and m_clickData remember the last pressed
// row for both paths, and a repeating timer refreshes the button labels listed in m_count_down.
constexpr const char* kMainPackagePath = "main/img/Main";
constexpr const char* kFlightIcon = "ui://Common/icon_skill1";

// Falls back to 1080 by 1920 when no engine is running, so position sums still have a usable
// height.
std::pair<float, float> screenSize() {
    engine::Engine* e = engine::Engine::current();
    if (e == nullptr) return {1080, 1920};
    return {static_cast<float>(e->screen().width), static_cast<float>(e->screen().height)};
}

float balanceOf(int type) {
    const DataPresenter* store = GNode::dataPresenter();
    return store ? store->getItemAmount(type) : 0;
}

// Gives null if the row, its button or the button's text is absent, so callers test one pointer
// instead of three.
gui::GTextField* labelOf(gui::GComponent* row) {
    auto* button = row ? row->getChildAs<gui::GComponent>("exchange") : nullptr;
    return button ? button->getChildAs<gui::GTextField>("n1") : nullptr;
}

}  // namespace

// Builds the page in a fixed order: packages, then the bound component, then its children, then
// lists and timer. A missing main component throws; a missing child is tolerated, because later
// uses test the reference first.
void GameObjectExchangeDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    loadModule(exchange::kPackagePath);
    // The fragment flights are effect nodes of the main package.
    loadModule(kMainPackagePath);
    gui::GComponent* ui = boundUI(exchange::kPackage, "ToolsWithdrawashDialog");
    if (ui == nullptr)
        throw std::runtime_error("the item page component 'withdrawash/ToolsWithdrawashDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("GameObjectExchangeDialog");

    m_user_choose_game = exchange::pageGames();

    m_coin = engine::Ref<gui::GTextField>(ui->getChildAs<gui::GTextField>("coin.title"));
    m_diamond = engine::Ref<gui::GTextField>(ui->getChildAs<gui::GTextField>("diamond.title"));
    m_record = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("record"));
    m_close = engine::Ref<gui::GComponent>(ui->getChildAs<gui::GComponent>("close"));
    m_content_list = engine::Ref<gui::GList>(ui->getChildAs<gui::GList>("tools_list"));
    m_head_tab = engine::Ref<gui::GList>(ui->getChildAs<gui::GList>("tab_list"));
    if (!m_content_list || !m_head_tab) engine::Log::error("item page: no 'tools_list' or 'tab_list'");

    if (gui::GComponent* close = m_close.get())
        close->onClick().add([this] {
            AudioAnNiu();
            // Stops the label timer before the dialog starts to close.
            CancelInvoke(kCountDownMethod);
            closeDialog();
        });
    if (gui::GButton* record = m_record.get())
        record->onClick().add([] {
            AudioAnNiu();
            openDialog<RecordListDialog>(std::any{}, false, true, "default");
        });

    // The second game's page, where there is a second game.
    m_type = m_user_choose_game.size() >= 2 ? 1 : 0;
    exchange::fillTabs(
        m_head_tab.get(), static_cast<int>(m_user_choose_game.size()), m_type,
        [this](int index, gui::GObject* obj) { TabRenderer(index, obj); }, [this](int tab) { setExchangeList(tab); });
    const ConfigMgr* tables = config();
    // With no games m_type is 0 and the list is empty, so the bound check keeps the lookup from
    // reading past the end.
    if (tables != nullptr && m_type < static_cast<int>(m_user_choose_game.size()))
        m_exchange_tools_list =
            tables->GetGameObjectsByGameId(m_user_choose_game[static_cast<std::size_t>(m_type)].gameId);
    fixNotchByGComponent(m_close.get());
    m_effLayer = engine::Ref<gui::GComponent>(ui->getChildAs<gui::GComponent>("effectLayer"));

    if (gui::GList* pages = m_content_list.get()) {
        pages->setItemRenderer([this](int index, gui::GObject* obj) { RenderExchange(index, obj); });
        // Setting the count draws the pages, so the renderer must be in place first. Drawing the
        // nested rows then replaces m_exchange_tools_list with the records of the page being
        // drawn.
        pages->setNumItems(static_cast<int>(m_user_choose_game.size()));
    }
    updateCoinAndDiamond();
    setExchangeList(m_type);
    // Claims made from this page name this event, which is how a granted fragment finds its way
    // back to onFlyLanded.
    onEv(EventType::EV_EXCHANGE_REWARD_FLYEFF, CallBack2([this](const std::any& p) { onFlyLanded(p); }));

    // The timer calls the method by name, so the name is registered before the repeat starts. The
    // first tick has no delay, later ones follow each second.
    exposeMethod(kCountDownMethod, [this] { startCountDown(); });
    InvokeRepeating(kCountDownMethod, 0, 1);
}

void GameObjectExchangeDialog::onEnd() {
    GDialog::onEnd();
    // Flights cut short by the page going are credited all the same.
    while (!m_flights.empty()) creditFlight(m_flights.front().id);
}

// Makes a page current and scrolls to it. m_type changes at once, before the animation arrives;
// without a scroll pane that is the only effect.
void GameObjectExchangeDialog::setExchangeList(int type) {
    m_type = type;
    gui::GList* list = m_content_list.get();
    gui::ScrollPane* pane = list ? list->scrollPane() : nullptr;
    if (pane == nullptr) return;
    exchange::scrollToPage(list, type);
    // Uses set rather than add because this runs on each tab press and after each redemption; one
    // listener is enough.
    pane->onScrollEnd().set([this] { exchange::followRestingPage(m_content_list.get(), m_head_tab.get(), m_type); });
}

void GameObjectExchangeDialog::updateCoinAndDiamond() {
    const DataPresenter* store = dataPresenter();
    if (gui::GTextField* coin = m_coin.get())
        coin->setText(DoubleExtensions::ToCurrencyString(store ? store->GetGold() : 0, true));
    if (gui::GTextField* diamond = m_diamond.get())
        diamond->setText(DoubleExtensions::ToCurrencyString(store ? store->GetMoney() : 0, true));
    if (gui::GComponent* ui = m_dialogUI.get())
        exchange::setLoader(ui->getChildByPath("diamond.icon"), "ui://Common/icon_meijin");
}

// Formats seconds as minutes and seconds, both padded to two digits: 65 gives "01:05", 599 gives
// "09:59", 600 gives "10:00". Minutes are not capped, so 6000 gives "100:00".
std::string GameObjectExchangeDialog::getMinute(int date) {
    const int minutes = date / 60;
    const int seconds = date % 60;
    std::string out;
    if (date < 600) out += '0';
    out += std::to_string(minutes);
    out += ':';
    if (seconds < 10) out += '0';
    out += std::to_string(seconds);
    return out;
}

// Refreshes the labels in m_count_down once per tick. Entries whose label no longer exists are
// skipped, not removed, so the list can be walked without changing it.
void GameObjectExchangeDialog::startCountDown() {
    const std::int64_t now = DataPresenter::getUnixSeconds();
    const DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    for (const CountDownData& entry : m_count_down) {
        gui::GTextField* label = entry.text.get();
        if (label == nullptr) continue;
        // Reads the stamp from the store on each tick instead of keeping an end time, so a newly
        // landed fragment restarts the countdown by itself.
        const std::int64_t elapsed = now - store->getDebrisTimeData(entry.data.type);
        if (elapsed < kCooldownSeconds)
            label->setText(getMinute(static_cast<int>(kCooldownSeconds - elapsed)));
        else
            label->setText(getLanguageStr(balanceOf(entry.data.type) < entry.data.amount ? "get" : "redeem"));
    }
}

void GameObjectExchangeDialog::TabRenderer(int index, gui::GObject* obj) {
    exchange::renderTab(obj, m_user_choose_game, index);
}

void GameObjectExchangeDialog::RenderExchange(int index, gui::GObject* obj) {
    if (index < 0 || index >= static_cast<int>(m_user_choose_game.size())) return;
    const ConfigMgr* tables = config();
    // fillPageRows copies this page's records into m_exchange_tools_list just before a row is
    // drawn. The row index therefore refers to the right game even though the pages share that one
    // vector.
    exchange::fillPageRows(
        obj,
        tables ? tables->GetGameObjectsByGameId(m_user_choose_game[static_cast<std::size_t>(index)].gameId)
               : std::vector<GameObjectExchange>{},
        m_exchange_tools_list, [this](int row, gui::GObject* rowObj) { RenderExchangeContent(row, rowObj); });
}

void GameObjectExchangeDialog::RenderExchangeContent(int index, gui::GObject* obj) {
    auto* row = obj ? obj->as<gui::GComponent>() : nullptr;
    if (row == nullptr || index < 0 || index >= static_cast<int>(m_exchange_tools_list.size())) return;
    // A copy, not a reference: the shared vector is overwritten when another page draws its rows,
    // and the click handlers below keep this item long after that.
    const GameObjectExchange item = m_exchange_tools_list[static_cast<std::size_t>(index)];
    const float have = balanceOf(item.type);
    const float need = static_cast<float>(item.amount);

    if (gui::GObject* name = row->getChild("name")) name->setText(item.gameName);
    exchange::setLoader(row->getChild("icon"), "ui://Common/" + item.icon);
    static constexpr const char* kFrames[] = {"ui://TurnCard/card_gold", "ui://TurnCard/card_red",
                                              "ui://TurnCard/card_purple"};
    // Levels 0, 1 and 2 pick the gold, red and purple frame. Another level leaves the frame alone
    // instead of indexing past the array.
    if (item.cardLevel >= 0 && item.cardLevel <= 2) exchange::setLoader(row->getChild("n0"), kFrames[item.cardLevel]);
    if (gui::GObject* progressText = row->getChild("progressText"))
        progressText->setText(floatText(have) + "/" + std::to_string(item.amount));
    if (auto* bar = row->getChildAs<gui::GProgressBar>("progress")) {
        bar->setMax(need);
        bar->setValue(have);
    }
    exchange::setLoader(row->getChild("needIcon"), "ui://Common/GameDebris");
    if (gui::GObject* hot = row->getChild("hotLogo")) hot->setVisible(item.isHot == 1);
    exchange::setLoader(row->getChild("levelLogo"), "ui://Common/level_" + std::to_string(item.cardLevel));
    exchange::setLoader(row->getChild("logo"), "ui://Common/logo_" + std::to_string(item.gameId));

    auto* button = row->getChildAs<gui::GComponent>("exchange");
    gui::GTextField* label = labelOf(row);
    const engine::Ref<gui::GComponent> rowRef(row);
    // Decides what the button does. Owning 3 of 10 takes the claim branch, 10 of 10 already takes
    // the redeem branch.
    if (have < need) {
        const bool counting = std::any_of(m_count_down.begin(), m_count_down.end(),
                                          [&item](const CountDownData& c) { return c.data.type == item.type; });
        const DataPresenter* store = dataPresenter();
        const std::int64_t stamp = store ? store->getDebrisTimeData(item.type) : -1;
        const std::int64_t elapsed = DataPresenter::getUnixSeconds() - stamp;
        // A stamp of 0 or less, including the -1 used without a store, means that no cooldown is
        // running.
        if (counting || stamp <= 0 || elapsed >= kCooldownSeconds) {
            if (label != nullptr) label->setText(getLanguageStr("get"));
        } else {
            // Hands the label to startCountDown, which keeps it current; the text set next only
            // covers the time until the following tick.
            m_count_down.push_back(CountDownData{item, engine::Ref<gui::GTextField>(label)});
            if (label != nullptr) label->setText(getMinute(static_cast<int>(kCooldownSeconds - elapsed)));
        }
        // Rows are drawn again after a redemption, so the handler is replaced. Adding one would
        // leave the earlier action on the button as well.
        if (button != nullptr) button->onClick().set([this, rowRef, item] { onClaimPress(rowRef.get(), item); });
    } else {
        if (label != nullptr) label->setText(getLanguageStr("redeem"));
        if (button != nullptr) button->onClick().set([this, rowRef, item] { onRedeemPress(rowRef.get(), item); });
    }
}

SetInfoDialog* GameObjectExchangeDialog::openForm() const { return exchange::openForm(m_form); }

void GameObjectExchangeDialog::onClaimPress(gui::GComponent* row, const GameObjectExchange& item) {
    // Ignores presses while a details form is open, so the remembered row and item cannot change
    // beneath it.
    if (openForm() != nullptr) return;
    AudioAnNiu();
    // Reported before the cooldown test, so a press during the cooldown is counted too.
    Report::PropsGame(1);
    // The stamp as it is now: a fragment that landed since the row was drawn counts.
    const DataPresenter* store = dataPresenter();
    const std::int64_t stamp = store ? store->getDebrisTimeData(item.type) : -1;
    if (DataPresenter::getUnixSeconds() - stamp < kCooldownSeconds) return;
    // Remembered before the claim starts, since the flight takes its target from this row when the
    // reward comes back.
    m_clickItem = engine::Ref<gui::GComponent>(row);
    m_clickData = item;
    const ConfigMgr* tables = config();
    const float times = CalcTimes(tables ? tables->getItemConfByType(item.type) : nullptr);
    // The amount is one fragment times the factor from CalcTimes. Nothing is credited here; the
    // balance changes when the flight lands.
    ClaimItemFragment(item.type, EventType::EV_EXCHANGE_REWARD_FLYEFF, Utils::CalcAccurateMultiply(1, times));
}

// Opens the form and leaves the balance untouched. Payment happens in the completion, so closing
// the form unfilled costs nothing.
void GameObjectExchangeDialog::onRedeemPress(gui::GComponent* row, const GameObjectExchange& item) {
    if (openForm() != nullptr) return;
    AudioAnNiu();
    m_clickItem = engine::Ref<gui::GComponent>(row);
    m_clickData = item;
    const engine::Ref<GameObjectExchangeDialog> self(this);
    m_form = engine::Ref<SetInfoDialog>(exchange::openDetailsForm("", [self, item] {
        GameObjectExchangeDialog* dlg = self.get();
        // The page may be gone by the time the form is filled. Answering false then makes the form
        // close with its toast and leaves the redemption uncounted.
        if (dlg == nullptr || !dlg->writeToLocal(item)) return false;
        dlg->setExchangeList(dlg->m_type);
        dlg->updateCoinAndDiamond();
        // Redrawn after the fragments are taken, so a row that no longer has enough switches from
        // redeeming back to claiming.
        dlg->redrawPages();
        exchange::countRedemption();
        return true;
    }));
}

// Takes the price and records the exchange, or changes nothing and answers false.
bool GameObjectExchangeDialog::writeToLocal(const GameObjectExchange& gameObjectExchange) {
    DataPresenter* store = dataPresenter();
    // Checks the balance again because it may have changed since the row was drawn. Owning 12 at a
    // price of 10 leaves 2; owning 9 is refused.
    if (store == nullptr || !ItemType::isTracked(gameObjectExchange.type) ||
        store->getItemAmount(gameObjectExchange.type) < static_cast<float>(gameObjectExchange.amount))
        return false;
    store->AddItemDataByType(gameObjectExchange.type, -static_cast<float>(gameObjectExchange.amount));
    AddWithdrawRecord(WithdrawRecord{gameObjectExchange.type, 0, Utils::CurrentTimeStr(), gameObjectExchange.type,
                                     "ui://Common/" + gameObjectExchange.icon, gameObjectExchange.gameName});
    return true;
}

void GameObjectExchangeDialog::redrawPages() {
    // Assigning the same count again makes the list run its renderer for the pages, which in turn
    // refills their rows.
    if (gui::GList* pages = m_content_list.get()) pages->setNumItems(static_cast<int>(m_user_choose_game.size()));
}

void GameObjectExchangeDialog::onFlyLanded(const std::any& param) {
    // The pointer form of any_cast gives null for a payload of another type, so a foreign event is
    // dropped without an exception.
    const auto* gift = std::any_cast<GiftData>(&param);
    if (gift == nullptr) return;
    engine::Vec3 start{};
    // Tag -1 starts near the middle of the screen: 1080 by 1920 gives (590, 1010). Otherwise the
    // world position is projected by the main scene, or used as it is when there is no such scene.
    if (gift->tag == -1) {
        engine::Engine* e = engine::Engine::current();
        const int w = e ? e->screen().width : 1080, h = e ? e->screen().height : 1920;
        start = {static_cast<float>(w / 2 + 50), static_cast<float>(h / 2 + 50), 0};
    } else if (const MainScene* main = MainScene::current()) {
        const engine::Vec2 s = main->worldToScreenPoint(gift->pos);
        start = {s.x, s.y, 0};
    } else {
        start = gift->pos;
    }
    showFlyEff(gift->item.type, gift->item.amount, start, 1, "", true, gift->itemObj.get());
}

void GameObjectExchangeDialog::showFlyEff(int type, float amount, engine::Vec3 startPos, float multiply,
                                          const std::string& /*specialTag*/, bool isGetitem, gui::GObject* itemObj) {
    std::uint64_t id = 0;
    // The reward is entered in m_flights before anything is animated, so onEnd can still pay it if
    // the page goes first. Id 0 stands for a flight that pays nothing.
    if (isGetitem) {
        id = m_nextFlight++;
        m_flights.push_back(Flight{id, type, amount * multiply});
    }
    const engine::Ref<GameObjectExchangeDialog> self(this);
    CallBack2 end = [self, id](const std::any&) {
        if (GameObjectExchangeDialog* page = self.get(); page && id != 0) page->creditFlight(id);
    };

    gui::GComponent* layer = m_effLayer.get();
    gui::GComponent* node = layer ? generateGUI("Main", "gainEffNode") : nullptr;
    engine::GameObject* go = node ? node->displayObject() : nullptr;
    if (go == nullptr) {
        // No flight to show: the reward lands at once.
        if (node != nullptr) node->dispose();
        end(std::any{});
        return;
    }
    const float screenHeight = screenSize().second;
    layer->addChild(node);
    // The start has its origin at the bottom, the interface at the top, so y is flipped: 1010 on a
    // height of 1920 becomes 910, then is converted to the layer's coordinates.
    node->setPosition(layer->globalToLocal({startPos.x, screenHeight - startPos.y}));
    auto* model = go->AddComponent<GainEffModel>();
    gui::GComponent* row = m_clickItem.get();
    gui::GObject* button = row ? row->getChild("exchange") : nullptr;
    // The flight heads for the button of the last pressed row, or for (0, 0) when there is no such
    // row.
    const engine::Vec2 target = button ? button->localToGlobal({0, 0}) : engine::Vec2{};
    AudioPlayEff("feixing", 1);
    model->starFly(amount, multiply, {target.x, target.y, 0}, kFlightIcon, 1, end, itemObj);
}

// Pays a flight at most once. Both the end of the animation and the closing page call it, and
// whichever comes second finds no entry and returns.
void GameObjectExchangeDialog::creditFlight(std::uint64_t id) {
    auto it = std::find_if(m_flights.begin(), m_flights.end(), [id](const Flight& f) { return f.id == id; });
    if (it == m_flights.end()) return;
    // Copied first because erasing invalidates the iterator. The entry goes before the store is
    // touched, so a repeated call cannot pay again.
    const Flight flight = *it;
    m_flights.erase(it);
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    store->AddItemDataByType(flight.type, flight.amount);
    store->setDebrisTimeData(m_clickData.type, DataPresenter::getUnixSeconds());
    gui::GComponent* row = m_clickItem.get();
    if (gui::GObject* progressText = row ? row->getChild("progressText") : nullptr)
        progressText->setText(floatText(balanceOf(m_clickData.type)) + "/" + std::to_string(m_clickData.amount));
    // Adds the button's label to the timer's list, so the next tick shows the cooldown without
    // redrawing the row.
    if (gui::GTextField* label = labelOf(row))
        m_count_down.push_back(CountDownData{m_clickData, engine::Ref<gui::GTextField>(label)});
}

}  // namespace catmerge
