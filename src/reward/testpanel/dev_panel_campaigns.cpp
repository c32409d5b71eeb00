// SPDX-License-Identifier: MIT
#include "reward/testpanel/dev_panel_campaigns.h"

#include <utility>

namespace catmerge {

namespace {

// Holds one callback table, built on first call so registrations during static initialisation work
// in whatever order files initialise; registering merges entries into it.
DevPanelCampaigns& table() {
    static DevPanelCampaigns links;
    return links;
}

template <class F>
void fill(F& slot, F& given) {
    // An empty entry leaves the slot alone; a non-empty one replaces it.
    if (given) slot = std::move(given);
}

}  // namespace

bool RegisterDevPanelCampaigns(DevPanelCampaigns links) {
    DevPanelCampaigns& t = table();
    fill(t.flushEntrance, links.flushEntrance);
    fill(t.showPage, links.showPage);
    fill(t.addChristmasTaskLevel, links.addChristmasTaskLevel);
    fill(t.showDailyTaskGuide, links.showDailyTaskGuide);
    return true;
}

const DevPanelCampaigns& devPanelCampaigns() { return table(); }

}  // namespace catmerge
