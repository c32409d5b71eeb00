// SPDX-License-Identifier: MIT
#include "game/dialogs/record_list_dialog.h"

#include <stdexcept>

#include "engine/gui/controller.h"
#include "engine/gui/events.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "framework/node/game_const.h"
#include "game/dialogs/exchange_pages.h"

namespace catmerge {

namespace gui = engine::gui;

// Shows the saved exchange records in a scrolling list. Opening reads the records once into
// mRecordList, and the empty state, the row count and renderListItem work from that vector, so it
// must be filled before the list is set up and must keep its size while the list is in use. A
// missing main component throws, while missing children are passed over and the rest of the page
// still opens.
void RecordListDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    loadModule(exchange::kPackagePath);
    gui::GComponent* ui = boundUI(exchange::kPackage, "RecordList");
    if (ui == nullptr) throw std::runtime_error("the history component 'withdrawash/RecordList' is missing");
    if (UIWindow* win = m_window.get()) win->setName("RecordListDialog");
    setFontInfo(ui, GameConst::SUB_FONT);

    mRecordList = GetWithdrawRecords();

    auto* box = ui->getChildAs<gui::GComponent>("n2");
    // The page names read from the empty notice's side: "show" for no records, "gone" when there
    // are some.
    if (gui::Controller* state = box ? box->getController("showState") : nullptr)
        state->setSelectedPage(mRecordList.empty() ? "show" : "gone");

    if (auto* close = ui->getChildAs<gui::GComponent>("n8")) {
        fixNotchByGComponent(close);
        close->onClick().add([this] {
            AudioAnNiu();
            closeDialog();
        });
    }
    setUIObjectHeightToFixNotch(ui->getChild("colorBg"));

    list = engine::Ref<gui::GList>(box ? box->getChildAs<gui::GList>("n3") : nullptr);
    if (gui::GList* l = list.get()) {
        l->setVirtual();
        // The renderer is in place before the count is set, so rows requested from then on can be
        // filled.
        l->setItemRenderer([this](int index, gui::GObject* obj) { renderListItem(index, obj); });
        l->onClickItem().add([this](gui::EventContext& context) { onClickItem(context); });
        l->setNumItems(static_cast<int>(mRecordList.size()));
    } else {
        engine::Log::error("history: no list 'n2.n3'");
    }

    setLgObj(ui->getChildAs<gui::GTextField>("n5"), "withdraw_tip");
    setLgObj(ui->getChildAs<gui::GTextField>("n6"), "withdraw_contact_us");
    if (box != nullptr) setLgObj(box->getChildAs<gui::GTextField>("n4"), "withdraw_empty_tip");
}

void RecordListDialog::renderListItem(int index, gui::GObject* obj) {
    auto* row = obj ? obj->as<gui::GComponent>() : nullptr;
    // With three records the indexes 0 to 2 pass, and 3 or a negative index leaves the row
    // untouched.
    if (row == nullptr || index < 0 || index >= static_cast<int>(mRecordList.size())) return;
    const WithdrawRecord& record = mRecordList[static_cast<std::size_t>(index)];
    setFontInfo(row, GameConst::SUB_FONT);
    auto* picture = row->getChildAs<gui::GComponent>("n12");
    if (gui::Controller* state = picture ? picture->getController("showState") : nullptr)
        state->setSelectedPage("invisiable");
    if (auto* name = row->getChildAs<gui::GTextField>("n2")) {
        // The format is read, changed and written back, so the label keeps its other text
        // settings.
        gui::TextFormat format = name->textFormat();
        format.size = 40;
        name->setTextFormat(format);
        // A virtual list reuses its row objects, so name, icon and date are written again on each
        // call; otherwise a row could show an earlier record's data.
        name->setText(record.name);
    }
    if (auto* icon = picture ? picture->getChildAs<gui::GLoader>("n12") : nullptr) icon->setURL(record.icon);
    if (auto* date = row->getChildAs<gui::GTextField>("n3"))
        date->setText(getLanguageStr("withdraw_date") + record.date);
    // This label gets only a font here; its text stays as the component has it.
    if (auto* status = row->getChildAs<gui::GTextField>("n15")) setFontForGTextField(status, GameConst::MAIN_FONT);
}

// doInit registers this handler, and its empty body means that a tap on a row changes nothing.
void RecordListDialog::onClickItem(gui::EventContext&) {}

}  // namespace catmerge
