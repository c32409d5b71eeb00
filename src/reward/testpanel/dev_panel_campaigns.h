// SPDX-License-Identifier: MIT
// DevPanelCampaigns: what the developer panel needs of the campaign pages.
//
// The panel belongs to the reward layer, which knows no campaign page; the
// campaign layer built on it registers these once, during static
// initialisation, in the file that knows the pages. A missing entry makes
// the panel log that the campaign part is not there and do nothing else.
// The table is filled once and never reset (it is no process state).
#pragma once

#include <functional>
#include <string_view>

#include "reward/view/sdk_view_life_listener.h"

namespace engine {
class GameObject;
}

namespace catmerge {

struct DevPanelCampaigns {
    // Refreshes the campaign entrance icon on `icon` (its FlushUI); false when
    // the object carries no campaign entrance.
    std::function<bool(engine::GameObject& icon)> flushEntrance;
    // Opens the campaign page whose key has that member name ("NoviceTask");
    // false when no page model is registered for it.
    std::function<bool(std::string_view page, ViewListener listener)> showPage;
    // One level more on the christmas tree task.
    std::function<void()> addChristmasTaskLevel;
    // The daily-task page's guide, opened when the panel's sign-in closes.
    std::function<void()> showDailyTaskGuide;
};

// Adds the non-empty entries of `links` to the table (a later registration
// fills what an earlier one left empty). Returns true, so that it can
// initialise a namespace-scope constant.
bool RegisterDevPanelCampaigns(DevPanelCampaigns links);
const DevPanelCampaigns& devPanelCampaigns();

}  // namespace catmerge
