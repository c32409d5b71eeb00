// SPDX-License-Identifier: MIT
#include "reward_ext/wall/integral_wall_records.h"

#include "common/json_fields.h"
#include "platform/net/sdk_tool.h"

namespace catmerge {

using json_fields::read;

// Turns the data of a wall reply into offers, partner tiles and the wall's settings, and takes
// apart or builds the links they carry. readIntegralWallConfig is the entry point: it fills the
// two lists through readShared, checks the ad-count map by hand and turns a field error into an
// Error result. The fromJson overloads name the JSON members of each record. The link helpers are
// pure functions of their arguments.
void fromJson(const Json& json, QZIntegralItemTask& out) {
    read(json, "id", out.id);
    read(json, "gameCode", out.gameCode);
    read(json, "title", out.title);
    read(json, "levels", out.levels);
    read(json, "currentLevel", out.currentLevel);
    read(json, "video", out.video);
    read(json, "amount", out.amount);
    read(json, "taked", out.taked);
}

void fromJson(const Json& json, QZIntegralItem& out) {
    // index belongs to the shared base, and the merge may later add the ad weight to the value
    // read here.
    read(json, "index", out.index);
    read(json, "id", out.id);
    read(json, "prdId", out.prdId);
    read(json, "image", out.image);
    read(json, "homeImage", out.homeImage);
    read(json, "tasks", out.tasks);
    read(json, "mediaSource", out.mediaSource);
    read(json, "pkgName", out.pkgName);
    read(json, "clsName", out.clsName);
    read(json, "oneLinkUrl", out.oneLinkUrl);
    read(json, "invitedType", out.invitedType);
}

void fromJson(const Json& json, QZOtherItem& out) {
    read(json, "index", out.index);
    read(json, "image", out.image);
    // The type stays plain text, so an unknown name is not refused. The wall compares it with
    // "OkSpin" and handles other names as link tiles.
    read(json, "type", out.type);
    read(json, "url", out.url);
}

namespace {

// Reads plain values first and then moves each into its own shared_ptr, because the merged list
// and the view's closures share these records. If read throws, out has not been touched.
template <class T>
void readShared(const Json& json, const char* name, std::vector<std::shared_ptr<T>>& out) {
    std::vector<T> plain;
    read(json, name, plain);
    out.clear();
    for (auto& item : plain) out.push_back(std::make_shared<T>(std::move(item)));
}

}  // namespace

engine::Result<QZIntegralWallConfig> readIntegralWallConfig(const Json& data) {
    if (!data.is_object()) return engine::Error{"the reply's data is not an object"};
    QZIntegralWallConfig config;
    try {
        readShared(data, "withdrawItems", config.withdrawItems);
        read(data, "weight", config.weight);
        // A missing or null map counts as empty; any other value that is not an object throws and
        // fails the whole reply.
        if (auto it = data.find("prdIdAdNumMap"); it != data.end() && !it->is_null()) {
            if (!it->is_object()) throw json_fields::JsonFieldError("member prdIdAdNumMap is not an object");
            for (const auto& [key, value] : it->items()) {
                std::int32_t n = 0;
                json_fields::detail::readValue(value, "prdIdAdNumMap", n);
                config.prdIdAdNumMap[key] = n;
            }
        }
        readShared(data, "otherCoinWallItems", config.otherCoinWallItems);
        read(data, "rewardType", config.rewardType);
        read(data, "amount", config.amount);
        read(data, "totalAmount", config.totalAmount);
        read(data, "minAmount", config.minAmount);
    } catch (const json_fields::JsonFieldError& e) {
        // The half-filled configuration is dropped, so a caller gets either a complete one or the
        // error text.
        return engine::Error{e.what()};
    }
    return config;
}

std::string_view toString(QZOtherItemType type) {
    switch (type) {
    case QZOtherItemType::OkSpin: return "OkSpin";
    case QZOtherItemType::Velinth: return "Velinth";
    }
    return "";
}

std::optional<QZOtherItemType> otherItemTypeFromName(std::string_view name) {
    if (name == "OkSpin") return QZOtherItemType::OkSpin;
    if (name == "Velinth") return QZOtherItemType::Velinth;
    return std::nullopt;
}

std::optional<std::string> linkAId(std::string_view url) {
    const auto q = url.find('?');
    std::string_view query = q == std::string_view::npos ? url : url.substr(q + 1);
    // The fragment is cut before splitting, so it cannot leak into the last value: "p?b=2&a=7#top"
    // gives "7".
    if (const auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    while (true) {
        const auto amp = query.find('&');
        // Without a further "&", amp is npos and substr takes the rest of the query as the last
        // piece.
        const std::string_view piece = query.substr(0, amp);
        const auto eq = piece.find('=');
        // The name must match exactly, so "aa=1" is passed over. "a=" gives an empty text, not
        // nothing, and the value is returned without unescaping.
        if (eq != std::string_view::npos && piece.substr(0, eq) == "a") return std::string(piece.substr(eq + 1));
        if (amp == std::string_view::npos) return std::nullopt;
        query = query.substr(amp + 1);
    }
}

bool isWebLink(std::string_view url) {
    auto startsWithNoCase = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            // Only the link is lowered, so the prefixes passed in must already be lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    // The size tests ask for at least one character after the scheme.
    return (startsWithNoCase("https://") && url.size() > 8) || (startsWithNoCase("http://") && url.size() > 7);
}

std::string offerLink(std::string_view oneLinkUrl, std::string_view inviteCode, std::string_view mediaSource,
                      std::string_view appPrdId) {
    std::string link(oneLinkUrl);
    const bool hasQuery = link.find('?') != std::string::npos;
    // "p" gets "?", "p?x=1" gets "&", and "p?" gets nothing because its separator is already
    // there. back() is reached only when a "?" was found, so the link is not empty.
    link += hasQuery ? (link.back() == '?' || link.back() == '&' ? "" : "&") : "?";
    link += "bindCode=" + SDKTool::PercentEscape(inviteCode);
    link += "&pid=" + SDKTool::PercentEscape(mediaSource);
    link += "&af_c_id=" + SDKTool::PercentEscape(appPrdId);
    return link;
}

}  // namespace catmerge
