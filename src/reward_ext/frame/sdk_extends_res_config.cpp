// SPDX-License-Identifier: MIT
#include "reward_ext/frame/sdk_extends_res_config.h"

#include <cctype>
#include <memory>
#include <optional>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "reward/core/frame_const.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// The function-local static is built on first call, so the reset hooks below and Instance can use
// it whatever the start-up order. Holding a pointer lets a reset drop the whole object; references
// obtained from Instance before that reset then dangle.
std::unique_ptr<SDKExtendsResConfig>& slot() {
    static std::unique_ptr<SDKExtendsResConfig> instance;
    return instance;
}

// The share record changes at each share; the next app reads the asset again.
CATMERGE_PROCESS_STATE_PROBED(
    SDKExtendsResConfig, StateLayer::RewardExt, [] { slot().reset(); }, [] { SDKExtendsResConfig::Instance(); },
    [] { return !slot(); });

// An empty string counts as blank. The loop reads unsigned char because std::isspace is undefined
// for negative values, which the bytes of UTF-8 text can have where char is signed.
bool isBlank(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

// A country by member name ("TH") or number; nullopt for anything else.
std::optional<ECountryCode> countryOf(const Json& value) {
    if (value.is_string()) {
        // The search runs from number 0 through EN and compares whole names exactly, so "th" does
        // not match "TH". It relies on EN being the highest number: a member added after it would
        // be found neither by name nor by number.
        for (int i = 0; i <= static_cast<int>(ECountryCode::EN); ++i)
            if (toString(static_cast<ECountryCode>(i)) == value.get<std::string>()) return static_cast<ECountryCode>(i);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        // The range is tested on the 64-bit value before the cast, so a large number cannot wrap
        // into a valid country. A float such as 3.0 does not reach this point, since it is not
        // stored as an integer.
        auto n = value.get<std::int64_t>();
        if (n >= 0 && n <= static_cast<int>(ECountryCode::EN)) return static_cast<ECountryCode>(n);
    }
    return std::nullopt;
}

// The two parts are independent: an error in shareConfig is logged and ShareContents is still
// read.
void readShare(const Json& asset, SDKExtendsResConfig& out) {
    if (auto it = asset.find("shareConfig"); it != asset.end() && !it->is_null()) {
        if (!it->is_object()) {
            engine::Log::error("SDKExtendsResConfig: shareConfig is not an object");
        } else {
            // The fields go into a local record that is moved out only after all three reads
            // succeed, so a bad field never leaves a half-read record. ShareContent and inviteCode
            // are not read here; PrepareShare fills them.
            SDKExtendsShareConfig share;
            try {
                json_fields::read(*it, "OneLinkId_Android", share.OneLinkId_Android);
                json_fields::read(*it, "OneLinkId", share.OneLinkId);
                json_fields::read(*it, "ShareContentDefault", share.ShareContentDefault);
                out.shareConfig = std::move(share);
            } catch (const json_fields::JsonFieldError& e) {
                engine::Log::error(std::string("SDKExtendsResConfig: shareConfig: ") + e.what());
            }
        }
    }
    auto list = asset.find("ShareContents");
    // An absent or null list is no error. ShareContents stays empty and ShareTextFor answers the
    // default text for each country.
    if (list == asset.end() || list->is_null()) return;
    if (!list->is_array()) {
        engine::Log::error("SDKExtendsResConfig: ShareContents is not a list");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        auto bad = [&](const std::string& why) {
            engine::Log::error("SDKExtendsResConfig: ShareContents row " + std::to_string(i) + ": " + why +
                               "; the row is left out");
        };
        if (!item.is_object()) {
            bad("not an object");
            continue;
        }
        ShareContent row;
        auto country = item.find("CountryCode");
        // A row without CountryCode is kept under NONE, while a key that is present but null goes
        // through countryOf, gives nullopt and drops the row.
        std::optional<ECountryCode> code =
            country == item.end() ? std::optional(ECountryCode::NONE) : countryOf(*country);
        if (!code) {
            bad("unknown CountryCode");
            continue;
        }
        row.CountryCode = *code;
        try {
            json_fields::read(item, "content", row.content);
        } catch (const json_fields::JsonFieldError& e) {
            bad(e.what());
            continue;
        }
        out.ShareContents.push_back(std::move(row));
    }
}

}  // namespace

// Json is the ordered variant, so the order of these assignments is the key order of the text that
// is sent. Empty members are written too, as empty strings.
Json toJson(const SDKExtendsShareConfig& config) {
    Json out = Json::object();
    out["OneLinkId_Android"] = config.OneLinkId_Android;
    out["OneLinkId"] = config.OneLinkId;
    out["ShareContentDefault"] = config.ShareContentDefault;
    out["ShareContent"] = config.ShareContent;
    out["inviteCode"] = config.inviteCode;
    return out;
}

SDKExtendsResConfig& SDKExtendsResConfig::Instance() {
    auto& instance = slot();
    if (instance) return *instance;
    // The slot is filled before the load, so every failure below returns this empty instance and
    // later calls return it at once. The asset is tried again only after a reset.
    instance = std::make_unique<SDKExtendsResConfig>();
    auto doc = engine::Resources::current().tryLoadJson(kAssetName);
    if (!doc) {
        engine::Log::error(std::string(kAssetName) + " cannot be read: " + doc.error());
        return *instance;
    }
    engine::JsonDocument json = doc.value();
    if (!json || !json->is_object()) {
        engine::Log::error(
            "SDKExtendsResConfig is missing or not an object: set up the reward layer's extension resource "
            "configuration (resource \"SDKExtendsResConfig\")");
        return *instance;
    }
    instance->uiConfig = readViewRows<ExtendsSceneType>(*json, "uiConfig", kAssetName, extendsSceneTypeFromName);
    readShare(*json, *instance);
    // Both reads share one try block: if questionMailAddress throws, answerMailAddress is not read
    // and keeps its default from the header.
    try {
        json_fields::read(*json, "questionMailAddress", instance->questionMailAddress);
        json_fields::read(*json, "answerMailAddress", instance->answerMailAddress);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("SDKExtendsResConfig: ") + e.what());
    }
    return *instance;
}

void SDKExtendsResConfig::ResetForTests() { slot().reset(); }

std::string SDKExtendsResConfig::ShareTextFor(ECountryCode country) const {
    std::string choice = shareConfig.ShareContentDefault;
    // There is no break, so later rows override earlier ones. With TH rows "A", "B" and " " the
    // choice goes from the default to "A" to "B", and the blank third row changes nothing.
    for (const auto& row : ShareContents)
        if (row.CountryCode == country && !isBlank(row.content)) choice = row.content;
    return choice;
}

std::string SDKExtendsResConfig::PrepareShare() {
    const auto& login = FrameConst::loginInfo;
    // Both fields are overwritten at each call, so a code or text from an earlier login or
    // language does not linger. They must be set before toJson, which serialises the shared
    // record.
    shareConfig.inviteCode = login ? login->accountDto.inviteCode : std::string();
    shareConfig.ShareContent = ShareTextFor(LanguagesTool::Ins().GetCountryCode());
    return toJson(shareConfig).dump();
}

}  // namespace catmerge
