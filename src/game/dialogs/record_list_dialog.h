// SPDX-License-Identifier: MIT
// RecordListDialog: the local exchange history, oldest first, one row per
// record (its picture, name and date), or an empty state when there is none.
// Both exchange pages open it at once over themselves:
//   openDialog<RecordListDialog>(std::any{}, false, true, "default");
// The parameter is not read. The list is virtual, so a long history costs only
// the rows in view.
#pragma once

#include <any>
#include <vector>

#include "engine/gui/glist.h"
#include "framework/state/withdraw_record.h"
#include "framework/ui/gdialog.h"

namespace engine::gui {
class EventContext;
}

namespace catmerge {

class RecordListDialog : public GDialog {
public:
    void doInit(const std::any& param) override;
    bool isNeedFixNotch() override { return false; }

    void renderListItem(int index, engine::gui::GObject* obj);
    void onClickItem(engine::gui::EventContext& context);

    std::vector<WithdrawRecord> mRecordList;
    engine::Ref<engine::gui::GList> list;
};

}  // namespace catmerge
