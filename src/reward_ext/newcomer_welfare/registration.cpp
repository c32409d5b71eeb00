// SPDX-License-Identifier: MIT
#include "reward_ext/newcomer_welfare/registration.h"

#include "engine/ugui/template_values.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_views.h"
#include "reward_ext/newcomer_welfare/qz_newcomer_welfare_entrance.h"

namespace catmerge {

// Ties the names that templates use for the newcomer welfare's components and fields to the C++
// types and members behind them. Two pages and the main screen's icon go into the registry that
// the caller passes in, and nothing is kept here. The two pages also name QZExtendsView as their
// base, while the icon names none.
void addNewcomerWelfareComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    // Each string must equal the name written in the template, so renaming a member does not
    // require a new string, but changing a string cuts the link to the template.
    registry
        .add<QZNewcomerWelfareView>("QZNewcomerWelfareView", field("bg", &QZNewcomerWelfareView::bg),
                                    field("moneyTxt", &QZNewcomerWelfareView::moneyTxt),
                                    field("withDrawBtn", &QZNewcomerWelfareView::withDrawBtn),
                                    field("icon", &QZNewcomerWelfareView::icon))
        .extends("QZExtendsView");
    // TitileMoneyTxt is spelled the same in the string and in the member; the string is the one
    // that templates depend on.
    registry
        .add<QZNewcomerWelfareTaskView>("QZNewcomerWelfareTaskView", field("bar", &QZNewcomerWelfareTaskView::bar),
                                        field("moneyTxt", &QZNewcomerWelfareTaskView::moneyTxt),
                                        field("TitileMoneyTxt", &QZNewcomerWelfareTaskView::TitileMoneyTxt),
                                        field("timeTxt", &QZNewcomerWelfareTaskView::timeTxt),
                                        field("tipsTxt", &QZNewcomerWelfareTaskView::tipsTxt),
                                        field("closeBtn", &QZNewcomerWelfareTaskView::closeBtn),
                                        field("withDrawBtn", &QZNewcomerWelfareTaskView::withDrawBtn),
                                        field("itemBtn", &QZNewcomerWelfareTaskView::itemBtn),
                                        field("itemBtnsContent", &QZNewcomerWelfareTaskView::itemBtnsContent),
                                        field("item", &QZNewcomerWelfareTaskView::item),
                                        field("itemContent", &QZNewcomerWelfareTaskView::itemContent),
                                        field("toast", &QZNewcomerWelfareTaskView::toast),
                                        field("toastTxt", &QZNewcomerWelfareTaskView::toastTxt),
                                        field("itemBtnSR", &QZNewcomerWelfareTaskView::itemBtnSR),
                                        field("itemSR", &QZNewcomerWelfareTaskView::itemSR))
        .extends("QZExtendsView");
    // Of the icon's plain settings only tipsDay can come from a template. moneyStr, tragetTime and
    // the counters are not listed, so they start from the defaults in the class, such as 0.5 for
    // tragetTime.
    registry.add<QZNewcomerWelfareEntrance>(
        "QZNewcomerWelfareEntrance", field("day", &QZNewcomerWelfareEntrance::day),
        field("des", &QZNewcomerWelfareEntrance::des), field("dayTxt", &QZNewcomerWelfareEntrance::dayTxt),
        field("moneyTxt", &QZNewcomerWelfareEntrance::moneyTxt), field("desTxt", &QZNewcomerWelfareEntrance::desTxt),
        field("tipsDay", &QZNewcomerWelfareEntrance::tipsDay));
}

}  // namespace catmerge
