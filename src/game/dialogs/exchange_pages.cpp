// SPDX-License-Identifier: MIT
#include "game/dialogs/exchange_pages.h"

#include <cmath>
#include <memory>

#include "engine/gui/gcomponent.h"
#include "engine/gui/loader.h"
#include "framework/app/config_mgr.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "game/dialogs/set_info_dialog.h"
#include "game/dialogs/setting_dialog.h"

namespace catmerge::exchange {

namespace gui = engine::gui;

// Backs two exchange pages with free functions that keep no state between calls. A page takes its
// games from pageGames, draws its tabs through fillTabs, and answers a tab press by scrolling the
// page list. When that scroll ends, followRestingPage brings tab and current page back into line.
// A redemption goes through openDetailsForm, which runs the page's completion when the form
// reports back and closes the form if the completion refuses.
std::vector<SupportGame> pageGames() {
    if (const DataPresenter* store = GNode::dataPresenter(); store && !store->getUserChooseGame().empty())
        return store->getUserChooseGame();
    std::vector<SupportGame> games;
    const ConfigMgr* tables = GNode::config();
    const std::vector<SupportGame>* all = tables ? tables->getSupportGameList() : nullptr;
    if (all == nullptr) return games;
    for (const SupportGame& g : *all) {
        // Stops at three: five supported games give the first three, two give both. Without tables
        // the result is empty, so callers must cope with zero pages.
        if (static_cast<int>(games.size()) == kDefaultGameCount) break;
        games.push_back(g);
    }
    return games;
}

void countRedemption() {
    DataPresenter* store = GNode::dataPresenter();
    if (store == nullptr) return;
    // Tests the counter before the increment below; after it the value would be 1 and the event
    // for the first redemption would not be pushed.
    if (store->GetRedeemTimes() == 0) GNode::pushEv(EventType::EV_REDEEM);
    store->SetRedeemTimes(store->GetRedeemTimes() + 1);
}

SetInfoDialog* openDetailsForm(const std::string& selector, std::function<bool()> completion) {
    CommonParam1 param;
    param.strParam = {selector};
    // Shared pointers because the callback is copied with the parameter: a run through one copy
    // must block the others. The form's slot starts empty, since the callback has to exist before
    // the form does.
    auto ran = std::make_shared<bool>(false);
    auto form = std::make_shared<engine::Ref<SetInfoDialog>>();
    param.funcDic["redeemFunc"] = [ran, form, completion = std::move(completion)](const std::any&) {
        if (*ran) return;
        *ran = true;
        // A missing completion counts as success and leaves the form open.
        if (!completion || completion()) return;
        toast("exchange_short");
        if (SetInfoDialog* f = form->get()) f->closeDialog();
    };
    GNode::openDialog<SetInfoDialog>(param, false, true, "default");
    UILayer* layer = UILayer::instance();
    if (layer == nullptr) return nullptr;
    SetInfoDialog* newest = nullptr;
    for (GDialog* d : layer->openDialogs())
        if (auto* f = dynamic_cast<SetInfoDialog*>(d)) newest = f;
    *form = engine::Ref<SetInfoDialog>(newest);
    return newest;
}

SetInfoDialog* openForm(const engine::Ref<SetInfoDialog>& form) {
    SetInfoDialog* f = form.get();
    // A reference that still resolves is not enough: a dialog already marked as destroyed counts
    // as gone.
    return f != nullptr && !f->hasDestroy ? f : nullptr;
}

void scrollToPage(gui::GList* list, int page) {
    gui::ScrollPane* pane = list ? list->scrollPane() : nullptr;
    if (pane == nullptr) return;
    pane->setPosX(static_cast<float>(page) * list->width(), true);
}

int restingPage(gui::GList* list) {
    gui::ScrollPane* pane = list ? list->scrollPane() : nullptr;
    if (pane == nullptr || list->width() <= 0) return -1;
    const float pages = pane->posX() / list->width();
    const float nearest = std::round(pages);
    // Allows half a unit of drift. With a width of 1080, position 2160.3 gives page 2, while 1600
    // rounds to page 1 but lies 520 away from it and gives -1.
    if (std::fabs(pane->posX() - nearest * list->width()) > 0.5f) return -1;
    return static_cast<int>(nearest);
}

void followRestingPage(gui::GList* pages, gui::GList* tabs, int& type) {
    const int resting = restingPage(pages);
    // Also stops when the page has not changed, so a scroll started by a tab press does not select
    // that tab again.
    if (resting < 0 || resting > 2 || resting == type) return;
    type = resting;
    if (tabs != nullptr) tabs->setSelectedIndex(resting);
}

void fillTabs(gui::GList* tabs, int count, int selected, gui::GList::ItemRenderer render,
              std::function<void(int)> onPress) {
    if (tabs == nullptr) return;
    tabs->setItemRenderer(std::move(render));
    tabs->setNumItems(count);
    tabs->setSelectedIndex(selected);
    const engine::Ref<gui::GList> ref(tabs);
    tabs->onClickItem().add([ref, onPress = std::move(onPress)] {
        GNode::AudioAnNiu();
        if (gui::GList* list = ref.get(); list && onPress) onPress(list->selectedIndex());
    });
}

void renderTab(gui::GObject* tab, const std::vector<SupportGame>& games, int index) {
    // A tab beyond the games keeps the icon it has.
    if (tab == nullptr || index < 0 || index >= static_cast<int>(games.size())) return;
    auto* comp = tab->as<gui::GComponent>();
    setLoader(comp ? comp->getChild("n6") : nullptr,
              "ui://withdrawash/" + games[static_cast<std::size_t>(index)].tabIcon);
}

void setLoader(gui::GObject* obj, const std::string& url) {
    if (auto* loader = obj ? obj->as<gui::GLoader>() : nullptr) loader->setURL(url);
}

void toast(const std::string& tag) { GNode::openDialog<ToastDialog>(tag, false, true, "default"); }

}  // namespace catmerge::exchange
