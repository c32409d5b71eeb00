// SPDX-License-Identifier: MIT
#include "reward/view/sdk_res_config.h"

#include <array>
#include <memory>

#include "common/process_state.h"
#include "engine/resources.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Loads two JSON assets, each into an object that is built on first use and then kept in a static
// slot. A shared loader tells a missing asset from a broken one, row readers turn the lists into
// typed rows, and the single settings are read after them. The slot is filled before the asset is
// read, so a failed load leaves a usable object with its defaults and is not tried again until the
// slot is emptied. The sound table is indexed by the SoundName number and serves both directions
// of the name conversion.
constexpr std::array<std::string_view, 8> kSoundNames = {
    "GameAward",      "GameCancel", "GameEnsure",   "GameScratchComplete",
    "GameScratching", "GameSettle", "GameSlotStop", "GameWheel",
};

// The asset's JSON; null when it is missing (`missing` set) or broken (logged).
engine::JsonDocument loadAsset(const char* name, bool& missing) {
    missing = false;
    auto doc = engine::Resources::current().tryLoadJson(name);
    // The result has two levels: an error means the read failed, while a good result holding null
    // means there is no such asset. Only the second sets `missing`, which leaves it to the caller
    // whether to log.
    if (!doc) {
        engine::Log::error(std::string(name) + " cannot be read: " + doc.error());
        return nullptr;
    }
    engine::JsonDocument json = doc.value();
    if (!json) {
        missing = true;
        return nullptr;
    }
    if (!json->is_object()) {
        engine::Log::error(std::string(name) + " is not a JSON object");
        return nullptr;
    }
    return json;
}

std::vector<SDKAudioConfig> readAudioRows(const Json& asset) {
    std::vector<SDKAudioConfig> rows;
    auto list = asset.find("audioConfig");
    // An absent or null list counts as empty and logs nothing; another non-array value is logged.
    if (list == asset.end() || list->is_null()) return rows;
    if (!list->is_array()) {
        engine::Log::error("SDKResConfig: audioConfig is not a list");
        return rows;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        // Rows are numbered from zero in the log. A bad row costs only itself, as the loop goes on
        // with the next.
        auto bad = [&](const std::string& why) {
            engine::Log::error("SDKResConfig: audioConfig row " + std::to_string(i) + ": " + why +
                               "; the row is left out");
        };
        if (!item.is_object()) {
            bad("not an object");
            continue;
        }
        SDKAudioConfig row;
        try {
            std::string name, format = "mp3";
            json_fields::read(item, "name", name);
            json_fields::read(item, "format", format);
            auto sound = soundNameFromName(name);
            if (!sound) {
                // The cut to 64 characters keeps a long value from flooding the log; shorter names
                // pass whole.
                bad("unknown sound \"" + name.substr(0, 64) + "\"");
                continue;
            }
            if (format != "mp3" && format != "ogg") {
                bad("unknown format \"" + format.substr(0, 16) + "\"");
                continue;
            }
            row.name = *sound;
            row.format = format == "ogg" ? SoundType::ogg : SoundType::mp3;
            json_fields::read(item, "clip", row.clip);
        } catch (const json_fields::JsonFieldError& e) {
            bad(e.what());
            continue;
        }
        // Reached only when no read has thrown, so a half-filled row does not enter the list.
        rows.push_back(std::move(row));
    }
    return rows;
}

std::unique_ptr<SDKResConfig>& resSlot() {
    static std::unique_ptr<SDKResConfig> slot;
    return slot;
}

std::unique_ptr<SDKCommonResConfig>& commonSlot() {
    static std::unique_ptr<SDKCommonResConfig> slot;
    return slot;
}

// The first callback drops the kept object, the second builds it through Instance, and the third
// tells whether the slot is empty.
CATMERGE_PROCESS_STATE_PROBED(
    SDKResConfig, StateLayer::Reward, [] { resSlot().reset(); }, [] { SDKResConfig::Instance(); },
    [] { return !resSlot(); });
CATMERGE_PROCESS_STATE_PROBED(
    SDKCommonResConfig, StateLayer::Reward, [] { commonSlot().reset(); }, [] { SDKCommonResConfig::Instance(); },
    [] { return !commonSlot(); });

}  // namespace

std::string_view toString(SoundName name) {
    // The unsigned cast turns a negative number into a huge one, so a single comparison covers
    // both ends.
    auto i = static_cast<std::size_t>(name);
    return i < kSoundNames.size() ? kSoundNames[i] : std::string_view{};
}

std::optional<SoundName> soundNameFromName(std::string_view name) {
    for (std::size_t i = 0; i < kSoundNames.size(); ++i)
        if (kSoundNames[i] == name) return static_cast<SoundName>(i);
    return std::nullopt;
}

// The reference stays valid until the slot is reset, so callers should not keep it across a reset.
SDKResConfig& SDKResConfig::Instance() {
    auto& slot = resSlot();
    if (slot) return *slot;
    slot = std::make_unique<SDKResConfig>();
    bool missing = false;
    engine::JsonDocument doc = loadAsset(kAssetName, missing);
    if (!doc) {
        // loadAsset has already logged the broken cases, so only the missing one is reported here.
        if (missing)
            engine::Log::error(
                "SDKResConfig is missing: set up the reward layer's resource configuration (resource "
                "\"SDKResConfig\")");
        return *slot;
    }
    slot->uiConfig = readViewRows<SceneType>(*doc, "uiConfig", kAssetName, sceneTypeFromName);
    slot->audioConfig = readAudioRows(*doc);
    try {
        json_fields::read(*doc, "logViewEnabled", slot->logViewEnabled);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("SDKResConfig: ") + e.what() + "; the log view stays off");
        // Set back explicitly so that a failed read cannot leave the log view on. The rows read
        // above are kept.
        slot->logViewEnabled = false;
    }
    return *slot;
}

void SDKResConfig::ResetForTests() { resSlot().reset(); }

SDKCommonResConfig& SDKCommonResConfig::Instance() {
    auto& slot = commonSlot();
    if (slot) return *slot;
    slot = std::make_unique<SDKCommonResConfig>();
    bool missing = false;
    engine::JsonDocument doc = loadAsset(kAssetName, missing);
    // `missing` is not looked at, since this asset may be absent; the addresses then keep their
    // defaults.
    if (!doc) return *slot;
    slot->uiConfig = readViewRows<SceneCommonType>(*doc, "uiConfig", kAssetName, sceneCommonTypeFromName);
    // The reads share one try: if the first throws, the second is skipped and pagBankStoreUrl
    // keeps its default.
    try {
        json_fields::read(*doc, "storeDetailsUrl", slot->storeDetailsUrl);
        json_fields::read(*doc, "pagBankStoreUrl", slot->pagBankStoreUrl);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("SDKCommonResConfig: ") + e.what());
    }
    return *slot;
}

void SDKCommonResConfig::ResetForTests() { commonSlot().reset(); }

}  // namespace catmerge
