// SPDX-License-Identifier: MIT
#include "game/dialogs/tools_withdrawash_dialog.h"

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/gui/controller.h"
#include "engine/gui/loader.h"
#include "engine/log.h"
#include "framework/node/game_const.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/exchange_pages.h"
#include "game/dialogs/record_list_dialog.h"
#include "game/dialogs/set_info_dialog.h"
#include "game/guide/guide.h"
#include "platform/analytics/report.h"
#include "reward/core/double_extensions.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// A decimal position in a list of `size`; -1 when it is none.
int positionIn(const std::string& text, std::size_t size) {
    // The whole text must be a number inside the list. With a size of 3, "2" gives 2, while "3",
    // "2x", "-1" and an empty text all give -1.
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value >= static_cast<int>(size))
        return -1;
    return value;
}

}  // namespace

void ToolsWithdrawashDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    // The page component and the offer icons are both taken from this package, so it has to be
    // loaded before boundUI.
    loadModule(exchange::kPackagePath);
    gui::GComponent* ui = boundUI(exchange::kPackage, "CoinWithdrawashDialog");
    if (ui == nullptr)
        throw std::runtime_error("the cash-out component 'withdrawash/CoinWithdrawashDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("ToolsWithdrawashDialog");
    Report::ExchangeFree(1, 1);

    // The chosen games are read before anything is drawn: the tabs, the starting tab, the record
    // cover and the offers' icons all index into this list.
    m_user_choose_game = exchange::pageGames();

    m_close = engine::Ref<gui::GComponent>(ui->getChildAs<gui::GComponent>("close"));
    fixNotchByGComponent(m_close.get());
    m_coin = engine::Ref<gui::GTextField>(ui->getChildAs<gui::GTextField>("coin.title"));
    m_diamond = engine::Ref<gui::GTextField>(ui->getChildAs<gui::GTextField>("diamond.title"));
    goldIcon = engine::Ref<gui::GObject>(ui->getChildByPath("coin.icon"));
    diamondIcon = engine::Ref<gui::GObject>(ui->getChildByPath("diamond.icon"));
    goldIconPivot = engine::Ref<gui::GObject>(ui->getChildByPath("coin.iconPivot"));
    diamondIconPivot = engine::Ref<gui::GObject>(ui->getChildByPath("diamond.iconPivot"));
    if (auto* diamond = ui->getChildAs<gui::GComponent>("diamond"))
        if (gui::Controller* type = diamond->getController("type")) type->setSelectedPage("diamond");
    m_record = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("record"));
    m_content_list = engine::Ref<gui::GList>(ui->getChildAs<gui::GList>("tools_list"));
    m_head_tab = engine::Ref<gui::GList>(ui->getChildAs<gui::GList>("tab_list"));
    // A missing list is only logged. setList and setExchangeList return early without the content
    // list, and a press without the tab list counts as tab 0.
    if (!m_content_list || !m_head_tab) engine::Log::error("cash-out page: no 'tools_list' or 'tab_list'");

    const ConfigMgr* tables = config();
    const auto* pages = tables ? tables->getExcahngeTools() : nullptr;
    const std::size_t pageCount = pages ? pages->size() : 0;
    // The page opens on the second tab, where there is one.
    m_type = m_user_choose_game.size() >= 2 && pageCount >= 2 ? 1 : 0;

    // A tab change reports the one-based tab, so tab 0 is sent as 1, and then scrolls the content
    // list. It passes no scroll callback, since only setList asks for onFirstScroll.
    exchange::fillTabs(
        m_head_tab.get(), static_cast<int>(m_user_choose_game.size()), m_type,
        [this](int index, gui::GObject* obj) { TabRenderer(index, obj); },
        [this](int tab) {
            Report::ExchangeFree(3, tab + 1);
            setExchangeList(tab, nullptr);
        });
    if (gui::GComponent* close = m_close.get()) close->onClick().add([this] { onClose(); });
    if (gui::GButton* record = m_record.get())
        record->onClick().add([this] {
            AudioAnNiu();
            Report::ExchangeFree(2, 1);
            const int tab = m_type;
            // The cover is looked up at the time of the press, so it follows the current tab. An
            // index outside the chosen games leaves the bare package prefix instead of reading
            // past the list.
            const std::string cover = tab >= 0 && tab < static_cast<int>(m_user_choose_game.size())
                                          ? m_user_choose_game[static_cast<std::size_t>(tab)].gameCover
                                          : std::string();
            openDialog<RecordListDialog>(std::string("ui://withdrawash/") + cover, false, true, "default");
        });

    setFontForGTextField(m_coin.get(), GameConst::SUB_FONT);
    setFontForGTextField(m_diamond.get(), GameConst::SUB_FONT);
    updateCoinAndDiamond();
    // This comes last because drawing the rows needs the chosen games, and the scroll it starts
    // goes to the m_type picked above.
    setList();
}

void ToolsWithdrawashDialog::onShowUpAniEnd() {
    GDialog::onShowUpAniEnd();
    // The tutorial needs both the finished opening animation and a content list that has come to
    // rest, since it reads button positions on the screen. The two may end in either order, so
    // each handler sets its own flag and the later one calls checkGuide.
    dialogEffFinish = true;
    if (firstChangeTabFinish) checkGuide();
}

void ToolsWithdrawashDialog::updateCoinAndDiamond() {
    const DataPresenter* store = dataPresenter();
    // Without a state store both balances show as zero. The method only reads, so it can be called
    // again after each payment to refresh the header.
    const float gold = store ? store->GetGold() : 0;
    const float money = store ? store->GetMoney() : 0;
    if (gui::GTextField* coin = m_coin.get()) coin->setText(Utils::convertNumToStr(gold, "0"));
    if (gui::GTextField* diamond = m_diamond.get()) diamond->setText(Utils::convertNumToStr(money, "0.##"));
    exchange::setLoader(diamondIcon.get(), "ui://Common/icon_meijin");
    exchange::setLoader(goldIcon.get(), "ui://Common/icon_jinbi");
}

void ToolsWithdrawashDialog::setList() {
    gui::GList* list = m_content_list.get();
    if (list == nullptr) return;
    const ConfigMgr* tables = config();
    const auto* pages = tables ? tables->getExcahngeTools() : nullptr;
    // The renderer has to be in place before the item count is set, because setting the count is
    // what asks for the items to be drawn.
    list->setItemRenderer([this](int index, gui::GObject* obj) { RenderExchange(index, obj); });
    // There is one list item per page of the exchange table, and the item's index is later turned
    // into the key of that page's offers.
    list->setNumItems(pages ? static_cast<int>(pages->size()) : 0);
    const engine::Ref<ToolsWithdrawashDialog> self(this);
    // Runs after a purchase as well as on opening, so onFirstScroll can run more than once. The
    // rows were redrawn, and it looks the first exchange button up again.
    setExchangeList(m_type, [self](const std::any&) {
        if (ToolsWithdrawashDialog* page = self.get()) page->onFirstScroll();
    });
}

void ToolsWithdrawashDialog::setExchangeList(int type, CallBack2 scrollEndEv) {
    // The type is stored before the list is checked, so the current tab is right for the record
    // cover and the history icon even when there is nothing to scroll.
    m_type = type;
    gui::GList* list = m_content_list.get();
    gui::ScrollPane* pane = list ? list->scrollPane() : nullptr;
    if (pane == nullptr) return;
    exchange::scrollToPage(list, type);
    // The handler is replaced, not added to, so only the latest caller's callback runs. The
    // resting page is handled first, and the callback then works with m_type as it stands after
    // that.
    pane->onScrollEnd().set([this, scrollEndEv] {
        exchange::followRestingPage(m_content_list.get(), m_head_tab.get(), m_type);
        if (scrollEndEv) scrollEndEv(std::any{});
    });
}

void ToolsWithdrawashDialog::onFirstScroll() {
    // Cleared first so that a page without rows, or a row without an exchange button, leaves no
    // target. checkGuide then returns instead of pointing at a button of an earlier page.
    guide1.reset();
    gui::GList* list = m_content_list.get();
    // A virtual list keeps children only for the items near the view, so the page's item index has
    // to be converted to a child index before the lookup.
    gui::GObject* pageObj = list ? list->getChildAt(list->itemIndexToChildIndex(m_type)) : nullptr;
    auto* page = pageObj ? pageObj->as<gui::GComponent>() : nullptr;
    auto* rows = page ? page->getChildAs<gui::GList>("n0") : nullptr;
    auto* first = rows && rows->numChildren() > 0 ? rows->getChildAt(0)->as<gui::GComponent>() : nullptr;
    if (first != nullptr) guide1 = engine::Ref<gui::GObject>(first->getChild("exchange"));
    firstChangeTabFinish = true;
    if (dialogEffFinish) checkGuide();
}

void ToolsWithdrawashDialog::checkGuide() {
    const DataPresenter* store = dataPresenter();
    // The tutorial is skipped without a store to remember it, once it has been finished, and in
    // audit mode.
    if (store == nullptr || store->GetGuide1Finish() || isAudit()) return;
    // Once per page, and never over another overlay.
    if (m_guideShown || Guide::IsOpenGuide()) return;
    gui::GObject* target = guide1.get();
    gui::GComponent* close = m_close.get();
    gui::GComponent* ui = m_dialogUI.get();
    // An overlay on a button that cannot be pressed would hold the page for good.
    if (target == nullptr || close == nullptr || ui == nullptr || !target->enabled()) return;

    GuideParam step1;
    // Positions are handed over in global coordinates, and the overlay converts them to its own.
    // They are read once here, so the button must already be at rest.
    step1.waitClickPos = target->localToGlobal({0, 0});
    step1.waitClickArea = {target->width(), target->height()};
    step1.guideTipKey = "guide2";
    // The second step hangs on the first through a shared pointer and has no successor.
    // onExchangePress and onClose tell the two steps apart by whether nextGuide is set.
    auto step2 = std::make_shared<GuideParam>();
    step2->waitClickPos = close->localToGlobal({0, 0});
    step2->waitClickArea = {close->width(), close->height()};
    step1.nextGuide = step2;

    if (gui::GObject* n21 = ui->getChild("n21")) {
        // n21 takes touches until its first click, which plays the button sound and switches its
        // touch off again. The handler keeps a reference and checks it before use.
        n21->setTouchable(true);
        const engine::Ref<gui::GObject> ref(n21);
        n21->onClick().set([ref] {
            AudioAnNiu();
            if (gui::GObject* g = ref.get()) g->setTouchable(false);
        });
    }
    m_guide = engine::Ref<Guide>(OpenGuide(ui, "guide1", step1));
    // Kept apart from m_guide, which no longer leads to an overlay once that has closed. The flag
    // stays set, so the overlay is not opened twice and onClose still knows it was shown. If no
    // overlay came back, the flag stays false.
    m_guideShown = static_cast<bool>(m_guide);
}

void ToolsWithdrawashDialog::TabRenderer(int index, gui::GObject* obj) {
    exchange::renderTab(obj, m_user_choose_game, index);
}

void ToolsWithdrawashDialog::RenderExchange(int index, gui::GObject* obj) {
    const ConfigMgr* tables = config();
    // Pages are keyed by their index as text, so the third item reads the offers of type "2". A
    // page with no entry is filled from an empty list.
    const std::vector<WithdrawConfig>* offers =
        tables ? tables->getExchangeToolsByType(std::to_string(index)) : nullptr;
    exchange::fillPageRows(obj, offers ? *offers : std::vector<WithdrawConfig>{}, m_exchange_tools_list,
                           [this, index](int row, gui::GObject* rowObj) {
                               // The row callback carries only a row number, so the page is noted
                               // before each row is drawn. RenderExchangeContent copies it at
                               // once, because the next page drawn overwrites it.
                               m_renderPage = index;
                               RenderExchangeContent(row, rowObj);
                           });
}

void ToolsWithdrawashDialog::RenderExchangeContent(int index, gui::GObject* obj) {
    auto* row = obj ? obj->as<gui::GComponent>() : nullptr;
    if (row == nullptr || index < 0 || index >= static_cast<int>(m_exchange_tools_list.size())) return;
    // Copied because the click handler keeps the offer, while the list it comes from is shared by
    // the pages and changes as they are drawn.
    const WithdrawConfig offer = m_exchange_tools_list[static_cast<std::size_t>(index)];
    const int page = m_renderPage;
    if (gui::GObject* name = row->getChild("name")) name->setText(offer.name);

    auto* button = row->getChildAs<gui::GButton>("exchange");
    const DataPresenter* store = dataPresenter();
    if (offer.type == ItemType::GOLD || offer.type == ItemType::MONEY) {
        // The offer's type picks the balance that is compared, shown and put in the bar. With a
        // price of 500, a balance of 499 leaves the button disabled and 500 enables it.
        const float balance = store ? (offer.type == ItemType::GOLD ? store->GetGold() : store->GetMoney()) : 0;
        if (gui::GObject* progressText = row->getChild("progressText"))
            progressText->setText(DoubleExtensions::ToCurrencyString(balance, true) + "/" +
                                  DoubleExtensions::ToCurrencyString(offer.amount, true));
        if (button != nullptr) button->setEnabled(balance >= offer.amount);
        if (auto* bar = row->getChildAs<gui::GProgressBar>("progress")) {
            bar->setMax(offer.amount);
            bar->setValue(balance);
        }
    }
    // The icon follows the game named by the offer's own index, not the page being drawn. An index
    // that is no valid position gives an empty icon name.
    const int game = positionIn(offer.index, m_user_choose_game.size());
    exchange::setLoader(
        row->getChild("icon"),
        "ui://withdrawash/" + (game >= 0 ? m_user_choose_game[static_cast<std::size_t>(game)].moneyIcon : ""));
    exchange::setLoader(row->getChild("needIcon"), "ui://Common/" + offer.icon);
    if (button != nullptr) {
        const engine::Ref<gui::GObject> ref(button);
        // The handler is set instead of added because rows are drawn again after a purchase, and
        // one press must lead to one exchange.
        button->onClick().set([this, page, index, offer, ref] { onExchangePress(page, index, offer, ref.get()); });
    }
}

SetInfoDialog* ToolsWithdrawashDialog::openForm() const { return exchange::openForm(m_form); }

void ToolsWithdrawashDialog::onExchangePress(int page, int row, const WithdrawConfig& offer, gui::GObject* button) {
    (void)page;
    // Checked before the sound and the report, so a press while a form is open has no effect at
    // all.
    if (openForm() != nullptr) return;
    AudioAnNiu();
    const int tab = m_head_tab ? m_head_tab->selectedIndex() : 0;
    // The first number is the tab plus 4, which keeps it clear of the 1, 2 and 3 used for opening
    // the page, the record button and a tab change. The first row of tab 1 is sent as (5, 1).
    Report::ExchangeFree(tab + 4, row + 1);
    // Only a press on the highlighted button moves the tutorial on, and only while a further step
    // remains. Another press during the last step therefore does not close the overlay.
    if (Guide* g = m_guide.get(); g && button != nullptr && button == guide1.get() && g->currentParam().nextGuide)
        g->stepDone();

    const engine::Ref<ToolsWithdrawashDialog> self(this);
    // The withdraw type decides which details the form asks for. Payment waits for the form's
    // completion, which returns false, with nothing counted, if the page is gone or extractAmount
    // refuses.
    m_form = engine::Ref<SetInfoDialog>(exchange::openDetailsForm(
        offer.withdrawType == ItemType::EXCHANGE_TOOLS_1 ? exchange::kIdForm : exchange::kEmailForm, [self, offer] {
            ToolsWithdrawashDialog* dlg = self.get();
            if (dlg == nullptr || !dlg->extractAmount(offer, nullptr, nullptr)) return false;
            exchange::countRedemption();
            // The rows are redrawn after the deduction so that their progress bars and enabled
            // buttons reflect the lower balance.
            dlg->setList();
            return true;
        }));
}

bool ToolsWithdrawashDialog::extractAmount(const WithdrawConfig& withdrawConfig, gui::GTextField*, gui::GObject*) {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return false;
    if (withdrawConfig.type == ItemType::GOLD) {
        // The balance is read again here, not taken from the drawn row. With 120 gold and a price
        // of 100, the first call leaves 20 and a second one returns false before anything is
        // deducted or recorded.
        if (store->GetGold() < withdrawConfig.amount) return false;
        store->AddGold(-withdrawConfig.amount);
    } else if (withdrawConfig.type == ItemType::MONEY) {
        if (store->GetMoney() < withdrawConfig.amount) return false;
        store->AddMoney(-withdrawConfig.amount);
    }
    const int tab = m_type;
    const std::string moneyIcon = tab >= 0 && tab < static_cast<int>(m_user_choose_game.size())
                                      ? m_user_choose_game[static_cast<std::size_t>(tab)].moneyIcon
                                      : std::string();
    // Reached only after the balance check has passed, so a refused exchange leaves no entry in
    // the history. The icon is that of the current tab's game.
    AddWithdrawRecord(WithdrawRecord{withdrawConfig.withdrawType, withdrawConfig.withdrawAmount,
                                     Utils::CurrentTimeStr(), withdrawConfig.withdrawType,
                                     "ui://withdrawash/" + moneyIcon, withdrawConfig.name});
    setExchangeList(m_type, nullptr);
    updateCoinAndDiamond();
    return true;
}

void ToolsWithdrawashDialog::onClose() {
    AudioAnNiu();
    if (DataPresenter* store = dataPresenter(); store && !store->GetGuide1Finish() && !isAudit()) {
        // The event goes out whenever the tutorial is still unfinished, but the finished mark is
        // set only if the overlay was really shown. A player who leaves before that gets it on a
        // later visit.
        pushEv(EventType::EV_GUIDE_NEXT);
        if (m_guideShown) store->SetGuide1Finish(true);
    }
    // The close button is the overlay's last step; any other step goes with the page.
    if (Guide* g = m_guide.get(); g && !g->currentParam().nextGuide) g->stepDone();
    closeDialog();
}

}  // namespace catmerge
