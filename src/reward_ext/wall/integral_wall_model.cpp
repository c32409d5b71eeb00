// SPDX-License-Identifier: MIT
#include "reward_ext/wall/integral_wall_model.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/player_info.h"
#include "reward/core/server_reply.h"
#include "reward_ext/frame/qz_extends_entrance.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Where a tile goes: a negative position is the front of the list.
void insertAt(IntegralWallList& list, long position, std::shared_ptr<QZIntegralItemInt> entry) {
    // Clamps the lower end alone: -3 becomes 0, but a position past list.size() would step beyond
    // end(). The callers test against the offer count first, and the list never gets shorter than
    // that count.
    position = std::max(0L, position);
    list.insert(list.begin() + position, std::move(entry));
}

// Gives the placement when the configuration has one, its isShow is exactly 1 and the SDK reports
// it ready at this moment. Readiness is asked again for each reply, so a reload can add or lose
// the tile.
std::optional<IntegralWallPlacement> readyPlacement() {
    const auto& placement = ConfigManager::Instance().offerWallItem;
    if (!placement || placement->isShow != 1 || !PlatformUtil::GetInstance().IsOKSpinReady(placement->Placement))
        return std::nullopt;
    return IntegralWallPlacement{placement->image, placement->index};
}

IntegralWallEntranceSource::Offers entranceOffers(const QZIntegralWallConfig& config) {
    IntegralWallEntranceSource::Offers offers;
    for (const auto& item : config.withdrawItems) {
        IntegralWallEntranceOffer offer;
        offer.prdId = item->prdId;
        offer.taskCount = static_cast<int>(item->tasks.size());
        offer.homeImage = item->homeImage;
        offer.invitedType = item->invitedType;
        offer.pkgName = item->pkgName;
        offer.index = item->index;
        // The closure shares ownership of the offer, so the popup can still be opened after a
        // later reply has replaced integralWallConfig.
        offer.showHome = [item] { QZIntegralWallHomeModel::Instance().Show(item, nullptr); };
        offers.push_back(std::move(offer));
    }
    return offers;
}

// Exists for the side effect of its initialiser, which hands the entrance its callbacks during
// static initialisation. The models are reached through Instance() when a callback runs, not while
// registering.
[[maybe_unused]] const bool kSourceRegistered = [] {
    IntegralWallEntranceSource source;
    source.reqConfig = [](std::function<void(IntegralWallEntranceSource::Offers)> success,
                          std::function<void(const std::string&)> fail) {
        QZIntegralWallModel::Instance().ReqConfig(
            [success = std::move(success)](const IntegralWallList&) {
                // Reads the stored configuration instead of the merged list, because the entrance
                // wants offers without partner tiles. ReqConfig stores it before calling success.
                const auto& config = QZIntegralWallModel::Instance().integralWallConfig;
                if (success) success(config ? entranceOffers(*config) : IntegralWallEntranceSource::Offers{});
            },
            std::move(fail));
    };
    source.isHomeShown = [] { return QZIntegralWallHomeModel::Instance().isShow; };
    source.setHomeShown = [] { QZIntegralWallHomeModel::Instance().isShow = true; };
    QZExtendsEntrance::SetIntegralWallSource(std::move(source));
    return true;
}();

}  // namespace

CATMERGE_CAMPAIGN_PAGE_MODEL(QZIntegralWallModel, ExtendsSceneType::IntegralWall);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZIntegralWallHomeModel, ExtendsSceneType::IntegralWallHome);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZIntegralWallRuleModel, ExtendsSceneType::IntegralWallRule);

IntegralWallList mergeIntegralWall(QZIntegralWallConfig& config,
                                   const std::optional<IntegralWallPlacement>& placement) {
    // An offer with index 2, weight 3 and an ad count of 4 moves to index 14. The index changes in
    // the configuration itself, so merging the same one twice would add the weight twice;
    // ReqConfig merges each freshly read one once.
    if (config.weight > 0) {
        for (auto& offer : config.withdrawItems) {
            auto n = config.prdIdAdNumMap.find(offer->prdId);
            if (n != config.prdIdAdNumMap.end())
                offer->index =
                    static_cast<std::int32_t>(offer->index + static_cast<std::int64_t>(config.weight) * n->second);
        }
    }
    // The sort is stable, so offers with equal indexes keep the server's order.
    std::stable_sort(config.withdrawItems.begin(), config.withdrawItems.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
    IntegralWallList list(config.withdrawItems.begin(), config.withdrawItems.end());
    const long c = static_cast<long>(list.size());

    // With no placement tile the anchor equals the offer count, so a partner tile with an index
    // below that count is not shifted.
    long anchor = c;
    bool serverOkSpin = false;
    if (placement) {
        if (placement->image.empty()) {
            // A ready placement without a picture adds no tile of its own; instead it lets the
            // server's OkSpin tiles through the filter below.
            serverOkSpin = true;
        } else {
            auto tile = std::make_shared<QZOtherItem>();
            tile->image = placement->image;
            tile->type = std::string(toString(QZOtherItemType::OkSpin));
            tile->index = placement->index;
            if (tile->index < c)
                insertAt(list, tile->index, tile);
            else
                list.push_back(tile);
            anchor = placement->index;
        }
    }

    auto tiles = config.otherCoinWallItems;
    std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
    long inserted = 0;
    for (const auto& tile : tiles) {
        if (tile->type == toString(QZOtherItemType::OkSpin) && !serverOkSpin) continue;
        // Tile indexes count offers, so earlier tiles and the placement tile must be added. With
        // six offers, the placement at 1 and tiles at 1 and 2, the positions are 1+0+1=2 and
        // 2+1+1=4, which leaves two offers ahead of the second tile.
        const long position = tile->index + inserted + (anchor <= tile->index ? 1 : 0);
        // The bound is the offer count, not the grown list: with four offers, a tile worked out to
        // position 4 goes to the end.
        if (position < c) {
            insertAt(list, position, tile);
            ++inserted;
        } else {
            list.push_back(tile);
        }
    }
    return list;
}

// The page opens from the success callback, so its list is filled before the view starts. A failed
// request opens nothing.
void QZIntegralWallModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::IntegralWall, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

// The target is stored before the request because the view reads it while building its rows. An
// empty target means no scrolling.
void QZIntegralWallModel::Show(const std::string& target) {
    targetPrdid = target;
    Show(ViewListener{});
}

void QZIntegralWallModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    // The token dies with the model, so a late reply returns before touching this.
    std::weak_ptr<bool> alive = m_alive;
    ReqConfig(
        [this, alive](const IntegralWallList& list) {
            if (alive.expired()) return;
            HideLoading();
            // commonData has to be set before the callback, since the view reads it through
            // List().
            commonData = list;
            ReqSuccessCallback();
        },
        [this, alive](const std::string& message) {
            if (alive.expired()) return;
            HideLoading();
            Fail(message);
            ReqFailCallback();
        });
}

void QZIntegralWallModel::ReqConfig(ListSuccess success, TextFail fail) {
    std::weak_ptr<bool> alive = m_alive;
    auto failed = [alive, fail](const std::string& message) {
        if (!alive.expired() && fail) fail(message);
    };
    // The request runs as a coroutine on the host object, so a missing or inactive host is
    // reported as a failure at once.
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) {
        failed("no host object for the request");
        return;
    }
    Json body = {{"data", {{"gaid", PlatformUtil::GetInstance().GetAdId()}}}};
    auto onReply = [this, alive, success = std::move(success), failed](const std::string& text) {
        if (alive.expired()) return;
        auto reply = parseServerReply(text);
        if (!reply) return failed(reply.error());
        if (!reply->ok()) return failed(reply->msg);
        auto config = readIntegralWallConfig(reply->data);
        if (!config) return failed(config.error());
        // The configuration is stored first because both the install count and the merge work on
        // the stored one. The merge then writes the weighted indexes into it, and those are what
        // the entrance sees.
        integralWallConfig = std::move(config).value();
        CheckInstalledCount();
        IntegralWallList list = mergeIntegralWall(*integralWallConfig, readyPlacement());
        if (success) success(list);
    };
    host->StartCoroutine(
        SDKTool::SendPostRequest(FrameConst::ServerHost() + kWallPath, body.dump(), std::move(onReply), failed));
}

const IntegralWallList& QZIntegralWallModel::List() const {
    static const IntegralWallList empty;
    // The pointer form of any_cast gives null instead of throwing while commonData is empty or
    // holds another type.
    const auto* list = std::any_cast<IntegralWallList>(&commonData);
    return list ? *list : empty;
}

void QZIntegralWallModel::CheckInstalledCount() const {
    if (!integralWallConfig) return;
    std::vector<PlayerInfo::InstallItem> installs;
    for (const auto& item : integralWallConfig->withdrawItems) installs.push_back({item->invitedType, item->pkgName});
    PlayerInfo::CheckInstalledCount(installs);
}

void QZIntegralWallHomeModel::Show(std::shared_ptr<QZIntegralItem> item, ViewListener given) {
    // The item is kept even when it has no home picture; the popup just does not open then.
    integralItem = std::move(item);
    if (integralItem && !integralItem->homeImage.empty()) Show(std::move(given));
}

void QZIntegralWallHomeModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::IntegralWallHome, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

void QZIntegralWallHomeModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    // This popup needs no server data, so success is reported at once, before ReqStar returns.
    ReqSuccessCallback();
}

void QZIntegralWallRuleModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::IntegralWallRule, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

void QZIntegralWallRuleModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ReqSuccessCallback();
}

}  // namespace catmerge
