// SPDX-License-Identifier: MIT
// The offer wall's records, read from the wall reply by member name, and the
// two texts the wall and the banner make of partner links.
//
// The merged list is a list of QZIntegralItemInt: offers (QZIntegralItem) and
// partner tiles (QZOtherItem), told apart by their kind.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/config_model.h"

namespace catmerge {

struct QZIntegralItemTask {
    std::int32_t id = 0;
    std::string gameCode;
    std::string title;
    std::int32_t levels = 0;
    std::int32_t currentLevel = 0;
    std::int32_t video = 0;
    double amount = 0;
    std::int32_t taked = 0;
};

struct QZIntegralItemInt {
    enum class Kind { Offer, Tile };

    virtual ~QZIntegralItemInt() = default;
    virtual Kind kind() const = 0;

    std::int32_t index = 0;
};

struct QZIntegralItem : QZIntegralItemInt {
    Kind kind() const override { return Kind::Offer; }

    std::int32_t id = 0;
    std::string prdId;
    std::string image;
    std::string homeImage;
    std::vector<QZIntegralItemTask> tasks;
    std::string mediaSource;
    std::string pkgName;
    std::string clsName;
    std::string oneLinkUrl;
    // 0 not installed, 2 installed; other values leave the install task to its level rule.
    std::int32_t invitedType = 0;
};

struct QZOtherItem : QZIntegralItemInt {
    Kind kind() const override { return Kind::Tile; }

    std::string image;
    // The name of a QZOtherItemType member.
    std::string type;
    std::string url;
};

struct QZIntegralWallConfig {
    std::vector<std::shared_ptr<QZIntegralItem>> withdrawItems;
    std::int32_t weight = 0;
    std::map<std::string, std::int32_t> prdIdAdNumMap;
    std::vector<std::shared_ptr<QZOtherItem>> otherCoinWallItems;
    std::int32_t rewardType = 0;
    double amount = 0;
    double totalAmount = 0;
    double minAmount = 0;

    bool cashMode() const { return rewardType == 1; }
};

using IntegralWallList = std::vector<std::shared_ptr<QZIntegralItemInt>>;

engine::Result<QZIntegralWallConfig> readIntegralWallConfig(const nlohmann::ordered_json& data);

std::string_view toString(QZOtherItemType type);
std::optional<QZOtherItemType> otherItemTypeFromName(std::string_view name);

// "a_id" of a partner link: the part after the first "?" (the whole link
// without one) split at "&"; the value of the first piece named exactly "a".
// Nothing when no piece is.
std::optional<std::string> linkAId(std::string_view url);

// Only http and https links go to the device browser.
bool isWebLink(std::string_view url);

// The attribution link of an offer: its OneLink address with "bindCode",
// "pid" and "af_c_id" appended ("&" when the address has a query already),
// each value escaped.
std::string offerLink(std::string_view oneLinkUrl, std::string_view inviteCode, std::string_view mediaSource,
                      std::string_view appPrdId);

}  // namespace catmerge
