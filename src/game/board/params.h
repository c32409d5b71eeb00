// SPDX-License-Identifier: MIT
// Two plain records that cross many screens: ValueChange, the payload of the
// gold and money change events, and CommonParam1, a general parameter bag with
// named callbacks that dialogs, bus events and the reward layer's mirror
// dialogs carry (as the std::any of a dialog's doInit or of an event).
//
// CommonParam1's members start empty; whoever fills one fills it. Absent
// members of a bag are the empty containers, so reading an unfilled member is
// safe; callers that require an entry (the info form needs strParam[0]) check.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/node/gnode.h"

namespace catmerge {

// Payload of EV_GOLD_CHANGE and EV_MONEY_CHANGE.
struct ValueChange {
    // The amount given to the change: added for an add, removed (positive) for
    // a spend, the new balance for a set.
    float changeValue = 0;
    float currentValue = 0;
    std::int32_t type = 0;

    // Where a display rolling to currentValue starts (0 after a set).
    float startValue() const { return currentValue - changeValue; }
};

struct CommonParam1 {
    // One value; the skill events carry "true" (running) or "false" (ended).
    std::string val;
    std::vector<std::int32_t> intParams;
    // Reward-view request: item 0 the view key, item 1 the view's life listener.
    std::vector<std::any> objParam;
    // Form selector of the info form: "echange_right" asks for an e-mail address.
    std::vector<std::string> strParam;
    std::vector<float> floatParams;
    // Named callbacks ("redeemFunc", "closeEv"), each called with no argument.
    std::map<std::string, CallBack2> funcDic;

    // Runs the named callback with an empty argument; false when there is none.
    bool call(const std::string& name) const {
        auto it = funcDic.find(name);
        if (it == funcDic.end() || !it->second) return false;
        it->second(std::any{});
        return true;
    }
};

}  // namespace catmerge
