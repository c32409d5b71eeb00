// SPDX-License-Identifier: MIT
// ABPresenter: the interstitial pacing store on the app root's object.
//
// Per pacing scene (keyed by the decimal ABType number) it keeps the time of
// the last interstitial and the chance counter of this run, both in memory
// only, and the lifetime chance total, persisted as one JSON object under
// "interAdTotalTimesDic" and rewritten whole at every change. The ad-control
// configuration text lives under "defaultAbCtg"; the built-in text is stored
// there on a first start.
//
// Stored data that cannot be read does not stop the store: a configuration
// text that does not parse is replaced, for this run, by the built-in one, and
// totals that are no JSON object of numbers start empty (or without the bad
// members); either way a log line says so and the stored text is left as it
// is until the store writes it again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/node/gnode.h"
#include "platform/ads/ab_config.h"
#include "platform/ads/ab_type.h"

namespace catmerge {

class ABPresenter : public GNode {
public:
    static constexpr const char* kDefaultAbCtgKey = "defaultAbCtg";
    static constexpr const char* kTotalTimesKey = "interAdTotalTimesDic";

    void onCreated() override;

    std::int32_t GetInterAdTime(ABType abType) const;
    void SetCurInterAdTime(ABType abType);
    std::int32_t GetInterAdTimes(ABType abType) const;
    void AddInterAdTimes(ABType abType, std::int32_t addTimes);
    void SetInterAdTimes(ABType abType, std::int32_t times);
    void ResetInterAdTimes(ABType abType);
    float GetInterAdTotalTimes(ABType abType) const;
    void AddInterAdTotalTimes(ABType abType, float addTimes);

    // Used-up marks of the free chances, kept by the state store for this run.
    void AddAbType(ABType abType);
    bool IsUserFirstFreeInterAdDone(ABType abType) const;

    void SetDefaultCfg(const std::string& text);
    const std::string& GetDefaultCfg() const { return defaultCtg; }
    void SetAbCtlCtg(AbCtlCtg ctg);
    bool IsIconVisible(const std::string& paramName) const;

    std::map<std::string, std::int32_t> interAdTimeDic;
    std::map<std::string, std::int32_t> interAdTimesDic;
    std::map<std::string, float> interAdTotalTimesDic;
    AbCtlCtg abCtlCtg;
    CommonAdCtg commonAdCtg;
    std::string defaultCtg;

private:
    void loadTotals();
    void saveTotals();
};

}  // namespace catmerge
