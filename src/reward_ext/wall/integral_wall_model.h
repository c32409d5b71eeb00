// SPDX-License-Identifier: MIT
// The offer wall's page models: the wall (QZIntegralWallModel), its home
// popup (QZIntegralWallHomeModel) and its rule page (QZIntegralWallRuleModel).
//
// ReqConfig asks the back end for the wall (the advertising id in the body)
// and merges the reply into the list the page shows: offers pushed down by
// their ad counts (index += weight x prdIdAdNumMap[prdId] when weight > 0) and
// sorted by index, the placement SDK's offer-wall tile when its placement is
// shown and ready, and the server's partner tiles between them
// (mergeIntegralWall). The wall also feeds the icon of the main screen (its
// badge and home popup, QZExtendsEntrance) and the player's install counter.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/wall/integral_wall_records.h"

namespace catmerge {

// The configuration's offer-wall placement as the merge reads it.
struct IntegralWallPlacement {
    std::string image;
    std::int32_t index = 0;
};

// The merged list of `config` (whose offers get their weighted index). The
// placement tile is there when `placement` is given (shown and ready).
IntegralWallList mergeIntegralWall(QZIntegralWallConfig& config, const std::optional<IntegralWallPlacement>& placement);

class QZIntegralWallModel : public ZOZIVExtends::ViewModel<QZIntegralWallModel> {
public:
    static constexpr const char* kModelName = "QZIntegralWallModel";
    static constexpr const char* kWallPath = "/api/coin_wall";

    using ListSuccess = std::function<void(const IntegralWallList&)>;
    using TextFail = std::function<void(const std::string&)>;

    std::optional<QZIntegralWallConfig> integralWallConfig;
    // The offer to scroll to when the page opens; "" for none.
    std::string targetPrdid;

    void Show(ViewListener listener) override;
    void Show(const std::string& targetPrdid);
    void ReqStar(Action success, Action fail) override;
    void ReqConfig(ListSuccess success, TextFail fail);

    // The merged list of the last start request; empty before one.
    const IntegralWallList& List() const;
    // Re-counts the installed offers of the held configuration's cash items
    // into the newcomer campaign's "install" counter; nothing before a configuration.
    void CheckInstalledCount() const;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class QZIntegralWallHomeModel : public ZOZIVExtends::ViewModel<QZIntegralWallHomeModel> {
public:
    static constexpr const char* kModelName = "QZIntegralWallHomeModel";

    std::shared_ptr<QZIntegralItem> integralItem;
    // Set by the entrance icon when it pops the popup: at most once per process.
    bool isShow = false;

    void Show(std::shared_ptr<QZIntegralItem> item, ViewListener listener);
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

class QZIntegralWallRuleModel : public ZOZIVExtends::ViewModel<QZIntegralWallRuleModel> {
public:
    static constexpr const char* kModelName = "QZIntegralWallRuleModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

}  // namespace catmerge
