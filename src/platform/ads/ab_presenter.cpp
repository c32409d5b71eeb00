// SPDX-License-Identifier: MIT
#include "platform/ads/ab_presenter.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Stores the pacing state that the ad rules read and write, and loads the ad-control configuration
// at creation. Times and run counters live in maps keyed by abTypeKey, and a scene absent from a
// map reads as zero without being inserted. Adding chances also raises the lifetime total, which
// is written to the preferences at once, while setting or resetting a counter leaves that total
// alone. The marks for finished free chances are passed on to the DataPresenter.
template <class Map>
auto readOr0(const Map& map, ABType type) -> typename Map::mapped_type {
    auto it = map.find(abTypeKey(type));
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

// Leaves a usable configuration in place whichever text is stored: an empty one is replaced and
// saved first, and an unreadable one falls through to the catch block.
void ABPresenter::onCreated() {
    interAdTimeDic.clear();
    interAdTimesDic.clear();
    loadTotals();
    engine::Prefs& prefs = engine::Prefs::current();
    defaultCtg = prefs.GetString(kDefaultAbCtgKey, "");
    if (defaultCtg.empty()) SetDefaultCfg(builtInAbCtgText());
    try {
        SetAbCtlCtg(parseAbCtlCtg(defaultCtg));
    } catch (const std::exception& e) {
        engine::Log::error(std::string("ABPresenter: stored \"defaultAbCtg\" unreadable, using the built-in "
                                       "configuration: ") +
                           e.what());
        // Assigned directly instead of through SetDefaultCfg, which would overwrite the stored
        // text. The parse that follows has no handler, so the built-in text must itself be valid.
        defaultCtg = builtInAbCtgText();
        SetAbCtlCtg(parseAbCtlCtg(defaultCtg));
    }
}

void ABPresenter::loadTotals() {
    interAdTotalTimesDic.clear();
    const std::string text = engine::Prefs::current().GetString(kTotalTimesKey, "");
    if (text.empty()) return;
    // The false argument turns off exceptions, so bad text comes back as a discarded value and is
    // handled by the next check.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("ABPresenter: stored \"interAdTotalTimesDic\" is no JSON object; the totals start empty");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A bad member is skipped alone and the rest still load. The key is cut to 32 bytes to
        // keep the log line short.
        if (!it.value().is_number() || !std::isfinite(it.value().get<double>())) {
            engine::Log::error("ABPresenter: stored \"interAdTotalTimesDic\" member '" + it.key().substr(0, 32) +
                               "' is no number; it starts at 0");
            continue;
        }
        interAdTotalTimesDic[it.key()] = it.value().get<float>();
    }
}

// Writes just what the map holds, so members skipped by loadTotals vanish from the stored text at
// the first save.
void ABPresenter::saveTotals() {
    Json j = Json::object();
    for (const auto& [key, total] : interAdTotalTimesDic) j[key] = total;
    engine::Prefs::current().SetString(kTotalTimesKey, j.dump());
}

std::int32_t ABPresenter::GetInterAdTime(ABType abType) const { return readOr0(interAdTimeDic, abType); }

void ABPresenter::SetCurInterAdTime(ABType abType) { interAdTimeDic[abTypeKey(abType)] = Utils::CurrentTimestamp(); }

std::int32_t ABPresenter::GetInterAdTimes(ABType abType) const { return readOr0(interAdTimesDic, abType); }

// Raises both counts: from a run count of 2 and a total of 7, adding 1 gives 3 and 8. Each call
// therefore also writes the preferences.
void ABPresenter::AddInterAdTimes(ABType abType, std::int32_t addTimes) {
    interAdTimesDic[abTypeKey(abType)] += addTimes;
    AddInterAdTotalTimes(abType, static_cast<float>(addTimes));
}

// The lifetime total is left out on purpose of the arithmetic: moving a counter to a threshold is
// not a chance offered.
void ABPresenter::SetInterAdTimes(ABType abType, std::int32_t times) { interAdTimesDic[abTypeKey(abType)] = times; }

void ABPresenter::ResetInterAdTimes(ABType abType) { interAdTimesDic[abTypeKey(abType)] = 0; }

float ABPresenter::GetInterAdTotalTimes(ABType abType) const { return readOr0(interAdTotalTimesDic, abType); }

void ABPresenter::AddInterAdTotalTimes(ABType abType, float addTimes) {
    interAdTotalTimesDic[abTypeKey(abType)] += addTimes;
    saveTotals();
}

void ABPresenter::AddAbType(ABType abType) {
    if (DataPresenter* store = dataPresenter()) store->AddAbType(abType);
}

// Without a DataPresenter the answer is false, so free chances count as not yet used up.
bool ABPresenter::IsUserFirstFreeInterAdDone(ABType abType) const {
    DataPresenter* store = dataPresenter();
    return store != nullptr && store->isUserFirstInterAdDone(abType);
}

// Saves the text without parsing it. The active limits change only through SetAbCtlCtg.
void ABPresenter::SetDefaultCfg(const std::string& text) {
    defaultCtg = text;
    engine::Prefs::current().SetString(kDefaultAbCtgKey, text);
}

// commonAdCtg is a separate copy of the ctl section, so both members must be replaced together. A
// missing section gives default values.
void ABPresenter::SetAbCtlCtg(AbCtlCtg ctg) {
    abCtlCtg = std::move(ctg);
    commonAdCtg = abCtlCtg.ctl ? *abCtlCtg.ctl : CommonAdCtg{};
}

// Hidden is the default: a missing icon section, an unknown name or a value other than 1 all
// return false.
bool ABPresenter::IsIconVisible(const std::string& paramName) const {
    if (!commonAdCtg.icon) return false;
    const IconOnOffCtg& icon = *commonAdCtg.icon;
    if (paramName == "gameItemExchange") return icon.gameItemExchange == 1;
    if (paramName == "coinExchange") return icon.coinExchange == 1;
    if (paramName == "specialReward") return icon.specialReward == 1;
    return false;
}

}  // namespace catmerge
