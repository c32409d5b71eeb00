// SPDX-License-Identifier: MIT
#include "reward_ext/frame/qz_extends_entrance.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "platform/net/load_utils.h"
#include "reward/core/time_mgr.h"
#include "reward/core/zoziv.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;
using E = SDKExtendsReportEvent;
using Row = QZExtendsEntrance::KeyRow;
using Report = QZExtendsEntrance::Report;
using ClickTiming = QZExtendsEntrance::ClickTiming;

// A campaign whose icon is the generic one adds its row here.
const std::vector<Row> kKeyTable = {
    {ExtendsSceneType::InviteTask, E::invite_entrance_show, E::invite_entrance_click, Report::InviteShortcut},
    {ExtendsSceneType::DailyTask, E::daily_task_entrance_show, E::daily_task_entrance_click},
    {ExtendsSceneType::LuckyDrawPhone, E::lucky_draw_entrance_show, E::lucky_draw_entrance_click, Report::Plain,
     ClickTiming::AfterOpening},
    {ExtendsSceneType::FriendRebate, E::friend_rebate_entrance_show, E::friend_rebate_entrance_click},
    {ExtendsSceneType::PointsMall, E::Points_Mall_entrance_show, E::Points_Mall_entrance_click},
    {ExtendsSceneType::IntegralWall, E::Integral_Wall_entrance_show, E::Integral_Wall_entrance_click},
    {ExtendsSceneType::BonusPool, E::bonus_pool_entrance_show, E::bonus_pool_entrance_click},
    // Reports nothing; its tap logs an error line (the page's own entrance counts it).
    {ExtendsSceneType::NewcomerWelfareTask, "", ""},
    {ExtendsSceneType::OldInvited, E::OldInvited_entrance_show, E::OldInvited_entrance_click},
    {ExtendsSceneType::NewLuckyWheel, E::NewWheel_entrance_show, E::NewWheel_entrance_click},
    {ExtendsSceneType::DailyBonus, E::Dailybonus_icon_show, E::Dailybonus_icon_click},
};

// The one source shared by the icons, created on first use. It is default-constructed until
// SetIntegralWallSource replaces it, so its users test it before calling into it.
IntegralWallEntranceSource& wallSource() {
    static IntegralWallEntranceSource source;
    return source;
}

// An empty event name sends nothing, which keeps the NewcomerWelfareTask row silent. The invite
// row goes through its own two Track calls instead of the general Report.
void report(const Row& row, std::string_view event) {
    if (event.empty()) return;
    if (row.report == Report::InviteShortcut) {
        if (event == E::invite_entrance_show) return SDKExtendsReport::TrackInviteEntranceShow();
        if (event == E::invite_entrance_click) return SDKExtendsReport::TrackInviteEntranceClick();
    }
    SDKExtendsReport::Report(std::string(event));
}

// The stored JSON of a key, or `empty` when it is missing or unreadable (a
// warning then: the key is the game's own, so it was written by an older build
// or by hand).
Json storedJson(std::string_view key, Json empty) {
    auto& prefs = engine::Prefs::current();
    const std::string text = prefs.GetString(key);
    if (text.empty()) return empty;
    Json parsed = Json::parse(text, nullptr, false);
    // The fallback's type is also the expected type: an array stored where the caller passes an
    // empty object counts as unreadable.
    if (parsed.is_discarded() || parsed.type() != empty.type()) {
        engine::Log::warning("QZExtendsEntrance: the stored \"" + std::string(key) +
                             "\" is unreadable; taken as empty");
        return empty;
    }
    return parsed;
}

// Entries whose count is not an integer are left out, so onOffers treats those products as new.
std::map<std::string, int> storedTaskCounts() {
    std::map<std::string, int> out;
    const Json stored = storedJson(QZExtendsEntrance::kConfigKey, Json::object());
    for (const auto& [prdId, count] : stored.items())
        if (count.is_number_integer()) out[prdId] = count.get<int>();
    return out;
}

std::vector<std::string> storedShowList() {
    std::vector<std::string> out;
    const Json stored = storedJson(QZExtendsEntrance::kShowListKey, Json::array());
    for (const auto& prdId : stored)
        if (prdId.is_string()) out.push_back(prdId.get<std::string>());
    return out;
}

}  // namespace

const std::vector<Row>& QZExtendsEntrance::KeyTable() { return kKeyTable; }

// Null for a key without a row: FlushUI then reports nothing, and OpenView opens nothing.
const Row* QZExtendsEntrance::RowOf(ExtendsSceneType key) {
    for (const auto& row : kKeyTable)
        if (row.key == key) return &row;
    return nullptr;
}

// Hands back the previous source, so a caller can put it back later.
IntegralWallEntranceSource QZExtendsEntrance::SetIntegralWallSource(IntegralWallEntranceSource source) {
    IntegralWallEntranceSource old = std::move(wallSource());
    wallSource() = std::move(source);
    return old;
}

// References bound by the template win, and only unset ones are looked up among the children. If a
// child is missing too, the reference stays empty and setBadge passes over it.
void QZExtendsEntrance::Awake() {
    if (!integralWallLight) {
        if (engine::Transform* light = transform().find("light"))
            integralWallLight =
                engine::Ref<engine::ugui::Animation>(light->gameObject().GetComponent<engine::ugui::Animation>());
    }
    if (!integralWallTips) {
        if (engine::Transform* tips = transform().find("new"))
            integralWallTips = engine::Ref<engine::GameObject>(&tips->gameObject());
    }
}

// The tap listener is added here and not in FlushUI, which can run many times and would stack up
// listeners, each opening the page.
void QZExtendsEntrance::Start() {
    if (auto* button = GetComponent<engine::ugui::Button>()) {
        button->onClick.AddListener([self = engine::Ref<QZExtendsEntrance>(this)] {
            if (QZExtendsEntrance* icon = self.get()) icon->OpenView();
        });
    }
    FlushUI();
}

// A hidden icon stops before the report and the offer request. A visible one reports its show
// event again at each refresh.
void QZExtendsEntrance::FlushUI() {
    const bool shown = ZOZIVExtends::SceneEntrance(sceneType);
    gameObject().SetActive(shown);
    if (!shown) return;
    if (const Row* row = RowOf(sceneType)) report(*row, row->showEvent);
    if (sceneType == ExtendsSceneType::IntegralWall) checkIntegralWall();
}

void QZExtendsEntrance::OpenView() {
    const Row* row = RowOf(sceneType);
    if (row == nullptr) return;
    if (sceneType == ExtendsSceneType::NewcomerWelfareTask) engine::Log::error("NewcomerWelfareTask");
    if (row->clickTiming == ClickTiming::BeforeOpening) report(*row, row->clickEvent);
    ZOZIVExtends::ShowPage(sceneType, nullptr);
    if (row->clickTiming == ClickTiming::AfterOpening) report(*row, row->clickEvent);
    if (sceneType == ExtendsSceneType::IntegralWall && showTips) {
        // The counts seen become the baseline only now, at a tap on the lit icon.
        showTips = false;
        // itemDic began as the stored counts, so products missing from the latest offers keep
        // their old entry. Without this write, the next onOffers would start from the old counts
        // and find the same changes again.
        Json counts = Json::object();
        for (const auto& [prdId, count] : itemDic) counts[prdId] = count;
        engine::Prefs::current().SetString(kConfigKey, counts.dump());
        setBadge(false);
    }
}

bool QZExtendsEntrance::BadgeShown() const {
    const engine::GameObject* tips = integralWallTips.get();
    return tips != nullptr && tips->activeSelf();
}

// A light that is active but no longer playing does not count as a glow.
bool QZExtendsEntrance::GlowOn() const {
    const engine::ugui::Animation* light = integralWallLight.get();
    return light != nullptr && light->gameObject().activeSelf() && light->isPlaying();
}

// The light's object is switched on before Play and switched off after Stop, so both calls reach
// an active object.
void QZExtendsEntrance::setBadge(bool on) {
    if (auto* light = integralWallLight.get()) {
        if (on) {
            light->gameObject().SetActive(true);
            light->Play();
        } else {
            light->Stop();
            light->gameObject().SetActive(false);
        }
    }
    if (auto* tips = integralWallTips.get()) tips->SetActive(on);
}

void QZExtendsEntrance::checkIntegralWall() {
    const IntegralWallEntranceSource& source = wallSource();
    if (!source) return;
    // The answer may come after the icon is gone, so the callback holds a Ref and checks it first.
    source.reqConfig(
        [self = engine::Ref<QZExtendsEntrance>(this)](IntegralWallEntranceSource::Offers offers) {
            if (QZExtendsEntrance* icon = self.get()) icon->onOffers(std::move(offers));
        },
        // A failed list leaves the icon as it is.
        [](const std::string&) {});
}

// Compares the offers with the stored counts to decide on the badge, and collects those fit for
// the home page. The new counts stay in itemDic, unsaved, until OpenView stores them at a tap.
void QZExtendsEntrance::onOffers(IntegralWallEntranceSource::Offers offers) {
    itemDic = storedTaskCounts();
    IntegralWallEntranceSource::Offers candidates;
    for (auto& offer : offers) {
        // With a stored count of 2 for a product, an offer with 3 updates the entry and asks for
        // the badge, while one without a count leaves the 2. An unknown product asks for the badge
        // even without a count and is entered as 0.
        auto seen = itemDic.find(offer.prdId);
        if (seen == itemDic.end()) {
            itemDic[offer.prdId] = offer.taskCount.value_or(0);
            showTips = true;
        } else if (offer.taskCount && *offer.taskCount != seen->second) {
            seen->second = *offer.taskCount;
            showTips = true;
        }
        // Comes after the comparison, so an offer without a home picture can still light the badge
        // although it is never a candidate.
        if (offer.homeImage.empty()) continue;
        // Both cases shift the offer's sort index by the same amount. The device is asked about
        // the package only when invitedType is 0.
        if (offer.invitedType != 0 || PlatformUtil::GetInstance().IsInstalled(offer.pkgName))
            offer.index += kInstalledIndexShift;
        // Warm the picture cache for the home page.
        LoadUtils::SetImage(offer.homeImage, nullptr, "", nullptr);
        // The offer is moved away here, so anything that reads it has to come earlier in the loop.
        candidates.push_back(std::move(offer));
    }
    const int installDay = engine::Prefs::current().GetInt(ZOZIV::kInstallDayKey, 0);
    // No home page pops up while today's day of the year equals the stored install day. The test
    // for candidates also guards popHome, which needs at least one.
    if (DateTime::LocalNow().DayOfYear() != installDay && !candidates.empty()) {
        // Lowest index first, with ties in the order received: indexes 2, 1, 2 become 1, then the
        // first 2, then the second.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.index < b.index; });
        popHome(std::move(candidates));
    }
    // itemDic is empty only when nothing was stored and no offer came. The other branch clears
    // just the flag, so that a tap saves nothing, and leaves the light and tips objects as they
    // are.
    if (showTips && !itemDic.empty()) {
        setBadge(true);
    } else {
        showTips = false;
    }
}

// Expects sorted, non-empty candidates and shows the first one not yet in the stored list.
void QZExtendsEntrance::popHome(IntegralWallEntranceSource::Offers candidates) {
    const IntegralWallEntranceSource& source = wallSource();
    if (!source || source.isHomeShown()) return;
    // Set before the page opens, so a later answer, from this icon or another, stops at the check
    // above.
    source.setHomeShown();
    itemShowList = storedShowList();
    auto fresh = std::find_if(candidates.begin(), candidates.end(), [this](const auto& offer) {
        return std::find(itemShowList.begin(), itemShowList.end(), offer.prdId) == itemShowList.end();
    });
    // Once every candidate has been shown, the round starts again. With a, b, c and a stored [a,
    // b], c is shown and [a, b, c] saved; the next time a is shown and the list becomes [a].
    if (fresh == candidates.end()) {
        fresh = candidates.begin();
        itemShowList.clear();
    }
    itemShowList.push_back(fresh->prdId);
    if (fresh->showHome) fresh->showHome();
    // The choice is saved even when the offer has no showHome to call, so the next round moves on
    // to another offer.
    engine::Prefs::current().SetString(kShowListKey, Json(itemShowList).dump());
}

}  // namespace catmerge
