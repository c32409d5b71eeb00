// SPDX-License-Identifier: MIT
#include "reward_ext/frame/zoziv_extends.h"

#include <cstdint>
#include <exception>
#include <map>

#include "engine/log.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/frame_const.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace catmerge {

namespace {

using Switch = std::int32_t GameScenesMap::*;

// The login switch each key's gate reads; null for the keys never allowed.
Switch switchOf(ExtendsSceneType type) {
    using T = ExtendsSceneType;
    // Rule, record and other secondary pages return the switch of their feature, so one switch
    // closes the whole group. The result is a pointer to member, which needs no login to choose;
    // SceneEntrance applies it to the current one. A new page type stays closed until it gets a
    // case here.
    switch (type) {
    case T::InviteTask: return &GameScenesMap::invitation;
    case T::NoviceTask: return &GameScenesMap::new_user_envelope;
    case T::WithdrawPage:
    case T::PointsMall:
    case T::ConfirmInformation:
    case T::PointsMallRecord:
    case T::PointsMallRule: return &GameScenesMap::ad_rebate;
    case T::LuckyDrawPhone:
    case T::LuckyDrawPhoneRule: return &GameScenesMap::lucky_draw;
    case T::FriendRebate:
    case T::FriendRebateRule:
    case T::FriendRebateRank:
    case T::FriendRebateRecord: return &GameScenesMap::invitation_ad_rebate;
    case T::IntegralWall:
    case T::IntegralWallRule:
    case T::IntegralWallHome: return &GameScenesMap::coin_wall;
    case T::BonusPool:
    case T::BonusPoolRecord:
    case T::BonusPoolRule: return &GameScenesMap::bonus_pool;
    case T::NewcomerWelfare:
    case T::NewcomerWelfareTask: return &GameScenesMap::newcomer_task;
    case T::ChristmasTask:
    case T::ChristmasReward: return &GameScenesMap::christmas;
    case T::DailyBonus:
    case T::DailyBonusRecord: return &GameScenesMap::daily_bonus;
    case T::OldInvited:
    case T::OldInvitedRule: return &GameScenesMap::old_invited;
    case T::NewLuckyWheel: return &GameScenesMap::new_lucky_wheel;
    default:
        return nullptr;  // None, DailyTask, DailyTaskGuide, NoviceTaskReward, WithdrawRecord,
                         // Question, Answer, PopUpAd and numbers outside the enumeration
    }
}

// These are the same three pages that switchOf maps to coin_wall; a page added to that group needs
// a line here as well if it depends on the id.
bool needsAdvertisingId(ExtendsSceneType type) {
    return type == ExtendsSceneType::IntegralWall || type == ExtendsSceneType::IntegralWallRule ||
           type == ExtendsSceneType::IntegralWallHome;
}

// The name serves the log and RegisteredPages. A null opener is stored as given, and ShowPage then
// treats the key as having no model.
struct Page {
    std::string modelName;
    ZOZIVExtends::PageOpener opener = nullptr;
};

// Filled once during static initialisation by the models' registrations; not
// process state.
std::map<ExtendsSceneType, Page>& pages() {
    // Registrations run from static initialisers in several .cpp files, whose relative order is
    // unspecified. A function-local table is built by whichever comes first, where a
    // namespace-scope map might not exist yet.
    static std::map<ExtendsSceneType, Page> table;
    return table;
}

// A key for which toString has no name is written as its number, so the log still tells which one
// was asked for.
std::string keyName(ExtendsSceneType key) {
    std::string_view name = toString(key);
    return name.empty() ? std::to_string(static_cast<int>(key)) : std::string(name);
}

}  // namespace

bool ZOZIVExtends::SceneEntrance(ExtendsSceneType type) {
    // Copying the shared pointer keeps this login alive to the end of the call, even if
    // FrameConst::loginInfo is replaced meanwhile.
    const std::shared_ptr<LoginInfo> login = FrameConst::loginInfo;
    if (!login) return false;
    Switch on = switchOf(type);
    if (on == nullptr) return false;
    // The type is tested first, so the bridge is asked only for the offer-wall pages.
    if (needsAdvertisingId(type) && PlatformUtil::GetInstance().GetAdId().empty()) return false;
    // Only the value 1 opens a page; 0, 2 or a negative number all leave it closed.
    return login->configDto.gameScenesMap.*on == 1;
}

void ZOZIVExtends::ShowLoading() { ZOZIVCommon::ShowLoading(); }

void ZOZIVExtends::HideLoading() { ZOZIVCommon::HideLoading(); }

bool ZOZIVExtends::RegisterPage(ExtendsSceneType key, std::string_view modelName, PageOpener opener) {
    // try_emplace leaves an existing entry untouched and returns its iterator, which is how the
    // message below can name the model that stays. The duplicate's caller gets false.
    auto [it, added] = pages().try_emplace(key, Page{std::string(modelName), opener});
    if (!added) {
        engine::Log::error("ZOZIVExtends: " + std::string(modelName) + " is a second page model for " + keyName(key) +
                           "; " + it->second.modelName + " stays");
        return false;
    }
    return true;
}

bool ZOZIVExtends::ShowPage(ExtendsSceneType key, ViewListener listener) {
    auto it = pages().find(key);
    if (it == pages().end() || it->second.opener == nullptr) {
        engine::Log::error("ZOZIVExtends: no page model for " + keyName(key));
        return false;
    }
    // The opener's outcome is not known here: true means that it ran, not that a page appeared.
    it->second.opener(std::move(listener));
    return true;
}

bool ZOZIVExtends::HasPage(ExtendsSceneType key) { return pages().count(key) != 0; }

std::vector<ZOZIVExtends::PageInfo> ZOZIVExtends::RegisteredPages() {
    std::vector<PageInfo> out;
    for (const auto& [key, page] : pages()) out.push_back(PageInfo{key, page.modelName});
    return out;
}

bool ZOZIVExtends::ViewModelBase::ViewIsShow(ExtendsSceneType scene) const {
    return SDKUIManager::Instance().IsShow(scene);
}

// An exception derived from std::exception is logged and stops here, so a failing listener does
// not break the model that reports to it. Without a listener the error text is dropped silently.
void ZOZIVExtends::ViewModelBase::Fail(const std::string& error) {
    if (!listener) return;
    try {
        listener->OnFail(error);
    } catch (const std::exception& e) {
        engine::Log::error("the listener of " + keyName(sceneType) + " failed in OnFail: " + e.what());
    }
}

void ZOZIVExtends::ViewModelBase::DestroyView() { SDKUIManager::Instance().DestroyView(sceneType); }

void ZOZIVExtends::ViewModelBase::ShowLoading() { ZOZIVExtends::ShowLoading(); }

void ZOZIVExtends::ViewModelBase::HideLoading() { ZOZIVExtends::HideLoading(); }

// Both callbacks are replaced together, and an empty one clears its slot. They are not cleared
// after running, so a second ReqSuccessCallback or ReqFailCallback would run the same action
// again.
void ZOZIVExtends::ViewModelBase::SetReqCallBack(Action success, Action fail) {
    reqSuccess = std::move(success);
    reqFail = std::move(fail);
}

void ZOZIVExtends::ViewModelBase::ReqSuccessCallback() {
    if (reqSuccess) reqSuccess();
}

void ZOZIVExtends::ViewModelBase::ReqFailCallback() {
    if (reqFail) reqFail();
}

// Uses the key and listener that BeginShow stored, so BeginShow must have answered true first. The
// event is reported before the registry is asked, whether or not a view results.
void ZOZIVExtends::ViewModelBase::ShowView() {
    ReportEvent_pageShow(sceneType);
    SDKUIManager::Instance().ShowView(sceneType, listener);
}

void ZOZIVExtends::ViewModelBase::ReportEvent_pageShow(ExtendsSceneType scene) {
    ReportExtendsPageEvent("page_show", scene);
}

bool ZOZIVExtends::ViewModelBase::BeginShow(ExtendsSceneType key, ViewListener given) {
    // The gate comes before the already-shown test, so a closed gate is reported even for a page
    // that is on screen. This path uses the arguments and not the members, which may still belong
    // to an earlier Show.
    if (!SceneEntrance(key)) {
        if (given) {
            try {
                given->OnFail("");
            } catch (const std::exception& e) {
                engine::Log::error("the listener of " + keyName(key) + " failed in OnFail: " + e.what());
            }
        }
        return false;
    }
    // The new listener is dropped without a call, and the page on screen keeps the one it was
    // opened with.
    if (ViewIsShow(key)) return false;
    listener = std::move(given);
    sceneType = key;
    return true;
}

}  // namespace catmerge
