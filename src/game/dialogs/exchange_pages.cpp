// SPDX-License-Identifier: MIT
#include "game/dialogs/exchange_pages.h"

#include <cmath>
#include <memory>

#include "engine/gui/gcomponent.h"
#include "framework/app/config_mgr.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "game/dialogs/set_info_dialog.h"
#include "game/dialogs/setting_dialog.h"

namespace catmerge::exchange {

namespace gui = engine::gui;

std::vector<SupportGame> pageGames() {
    if (const DataPresenter* store = GNode::dataPresenter(); store && !store->getUserChooseGame().empty())
        return store->getUserChooseGame();
    std::vector<SupportGame> games;
    const ConfigMgr* tables = GNode::config();
    const std::vector<SupportGame>* all = tables ? tables->getSupportGameList() : nullptr;
    if (all == nullptr) return games;
    for (const SupportGame& g : *all) {
        if (static_cast<int>(games.size()) == kDefaultGameCount) break;
        games.push_back(g);
    }
    return games;
}

void countRedemption() {
    DataPresenter* store = GNode::dataPresenter();
    if (store == nullptr) return;
    if (store->GetRedeemTimes() == 0) GNode::pushEv(EventType::EV_REDEEM);
    store->SetRedeemTimes(store->GetRedeemTimes() + 1);
}

SetInfoDialog* openDetailsForm(const std::string& selector, std::function<void()> completion) {
    CommonParam1 param;
    param.strParam = {selector};
    auto ran = std::make_shared<bool>(false);
    param.funcDic["redeemFunc"] = [ran, completion = std::move(completion)](const std::any&) {
        if (*ran) return;
        *ran = true;
        if (completion) completion();
    };
    GNode::openDialog<SetInfoDialog>(param, false, true, "default");
    UILayer* layer = UILayer::instance();
    if (layer == nullptr) return nullptr;
    SetInfoDialog* newest = nullptr;
    for (GDialog* d : layer->openDialogs())
        if (auto* form = dynamic_cast<SetInfoDialog*>(d)) newest = form;
    return newest;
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
    if (std::fabs(pane->posX() - nearest * list->width()) > 0.5f) return -1;
    return static_cast<int>(nearest);
}

void toast(const std::string& tag) { GNode::openDialog<ToastDialog>(tag, false, true, "default"); }

}  // namespace catmerge::exchange
