// SPDX-License-Identifier: MIT
#include "reward/core/config_manager.h"

#include <algorithm>
#include <cctype>

#include "common/process_state.h"
#include "engine/log.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"

namespace catmerge {

namespace {

// Turns a fetched client configuration into a home banner source and looks up partner pictures for
// it. GetConfig hands the reply to ApplyConfig, which fills the instance's fields and may call
// GetOkSpinMaterials; that request ends in OnMaterialsReply or OnMaterialsFailed, which answer the
// waiting callbacks. The instance sits in this slot, while the materials, the loading flag and the
// waiting list are static and are reset separately. GetOkSpinUrls has nothing to give until a load
// has succeeded.
std::unique_ptr<ConfigManager>& slot() {
    static std::unique_ptr<ConfigManager> mgr;
    return mgr;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The callback of the call that started the running load.
std::shared_ptr<ConfigManager::MaterialsCallback>& starter() {
    static std::shared_ptr<ConfigManager::MaterialsCallback> s;
    return s;
}

}  // namespace

ConfigManager& ConfigManager::Instance() {
    auto& mgr = slot();
    if (!mgr) mgr = std::make_unique<ConfigManager>();
    return *mgr;
}

// Dropping the instance clears only its members, so each static has to be cleared by hand. A
// reference obtained from Instance() before this call dangles afterwards.
void ConfigManager::ResetForTests() {
    slot().reset();
    okSpinMaterialsArray.reset();
    isOkSpinLoading = false;
    materialsFinish.clear();
    starter().reset();
}

// The three lambdas reset the state, make every part of it non-empty, and check that it is empty
// again. A new static member belongs in all three.
CATMERGE_PROCESS_STATE_PROBED(
    ConfigManager, StateLayer::Reward, [] { ConfigManager::ResetForTests(); },
    [] {
        ConfigManager::Instance();
        ConfigManager::okSpinMaterialsArray.emplace();
        ConfigManager::isOkSpinLoading = true;
        ConfigManager::materialsFinish.push_back(nullptr);
        starter() = std::make_shared<ConfigManager::MaterialsCallback>();
    },
    [] {
        // Asks slot() and not Instance(), which would create the manager and make the check fail.
        return !slot() && !ConfigManager::okSpinMaterialsArray && !ConfigManager::isOkSpinLoading &&
               ConfigManager::materialsFinish.empty() && !starter();
    });

void ConfigManager::GetConfig(std::function<void(const ConfigModel&)> success,
                              std::function<void(const std::string&)> fail) {
    // The reply is applied to whichever instance exists when it arrives, not to the one that sent
    // the request, so a reset in between leaves no dangling pointer.
    SDKTool::GetConfig(
        [success = std::move(success)](const ConfigModel& model) { Instance().ApplyConfig(model, success); },
        [fail = std::move(fail)](const std::string& error) {
            if (fail) fail(error);
        });
}

void ConfigManager::ApplyConfig(const ConfigModel& model, const std::function<void(const ConfigModel&)>& success) {
    configModel = model;
    // Runs before the banner is chosen, so the callback can read configModel but must not expect
    // bannerItem to reflect this configuration yet.
    if (success) success(*configModel);
    bool okSpinChosen = false;
    if (model.OKSpin) {
        const OKSpin& ok = *model.OKSpin;
        // Copies the optionals as they are: an OKSpin block without a home placement also clears
        // the homeItem of an earlier configuration.
        homeItem = ok.home;
        offerWallItem = ok.offerwall;
        PlatformUtil::GetInstance().InitOKSpin(ok.AppKey, {homeItem ? homeItem->Placement : std::string(),
                                                           offerWallItem ? offerWallItem->Placement : std::string()});
        if (homeItem && homeItem->isShow == 1) {
            // The banner is a copy of the block, with pictures and time taken from its home
            // placement instead of the block's own.
            auto banner = std::make_shared<OKSpin>(ok);
            banner->type = QZOtherItemType::OkSpin;
            banner->images = homeItem->images;
            banner->time = homeItem->time;
            bannerItem = banner;
            okSpinChosen = true;
            if (homeItem->isApi == 1) {
                std::string placement = homeItem->Placement;
                // The placement is captured by value because the answer can come after homeItem
                // has changed. The list argument is ignored: GetOkSpinUrls reads the stored
                // materials and also filters by country. When the load failed it returns nullopt,
                // and the configured pictures stay.
                GetOkSpinMaterials(ok.AppKey, [placement](const std::vector<OKSpinMaterials>*) {
                    auto& mgr = Instance();
                    if (auto urls = GetOkSpinUrls(placement); urls && !urls->empty() && mgr.bannerItem)
                        mgr.bannerItem->images = *urls;
                });
            }
        }
        // No callback is needed, since GetOkSpinOfferWallUrl looks the URL up when asked. If the
        // home placement's request is still running, this call starts no second one.
        if (offerWallItem && offerWallItem->isShow == 1 && offerWallItem->isApi == 1) GetOkSpinMaterials(ok.AppKey);
    }
    // Velinth is the fallback: with OKSpin present but home isShow 0, the Velinth block becomes
    // the banner.
    if (!okSpinChosen && model.Velinth) {
        auto banner = std::make_shared<Velinth>(*model.Velinth);
        banner->type = QZOtherItemType::Velinth;
        bannerItem = banner;
    }
    if (bannerItem) SwitchBannerOn();
}

namespace {
// Held apart from the manager, so the registered action stays in place when ResetForTests drops
// the instance.
std::function<void()>& bannerSwitch() {
    static std::function<void()> switchOn;
    return switchOn;
}
}  // namespace

void ConfigManager::SetBannerSwitch(std::function<void()> switchOn) { bannerSwitch() = std::move(switchOn); }

void ConfigManager::SwitchBannerOn() {
    if (const auto& switchOn = bannerSwitch()) switchOn();
}

void ConfigManager::GetOkSpinMaterials(const std::string& appKey, MaterialsCallback finish) {
    std::shared_ptr<MaterialsCallback> entry;
    if (finish) {
        entry = std::make_shared<MaterialsCallback>(std::move(finish));
        materialsFinish.push_back(entry);
    }
    if (!okSpinMaterialsArray && !isOkSpinLoading) {
        // Set before the request starts, so that a failure reported from within this call can
        // clear it again and the next call may retry.
        isOkSpinLoading = true;
        // Null when the caller gave no callback; the end of the load then removes nothing from the
        // waiting list.
        starter() = entry;
        SDKGaming* host = SDKGaming::instance;
        if (!host) {
            OnMaterialsFailed("no host object to run the request on");
            return;
        }
        std::string url = FrameConst::Settings().okSpinMaterialsHost + "/v1/materials/get";
        // A partner's service: it must never see the signed header.
        host->StartCoroutine(SDKTool::SendGetRequest(url, SDKTool::Query{{"app_key", appKey}}, OnMaterialsReply,
                                                     OnMaterialsFailed, SDKTool::Credentials::None));
        return;
    }
    answerWaiting(okSpinMaterialsArray ? &*okSpinMaterialsArray : nullptr);
    if (entry) std::erase(materialsFinish, entry);
}

void ConfigManager::answerWaiting(const std::vector<OKSpinMaterials>* materials) {
    // Iterates over a copy, because a callback may call GetOkSpinMaterials, which adds to and
    // erases from materialsFinish and would invalidate the iterators. The shared pointers keep the
    // callbacks alive meanwhile.
    auto waiting = materialsFinish;
    for (const auto& callback : waiting)
        if (callback && *callback) (*callback)(materials);
}

void ConfigManager::OnMaterialsReply(const std::string& reply) {
    isOkSpinLoading = false;
    // With exceptions off, bad text gives a discarded value, which the next check turns into an
    // ordinary failure.
    auto json = Json::parse(reply, nullptr, false);
    std::string problem;
    if (json.is_discarded() || !json.is_object()) {
        problem = "the reply is not a JSON object";
    } else {
        auto code = json.find("code");
        // The code must be a JSON integer; a string such as "0" counts as no code.
        if (code == json.end() || !code->is_number_integer()) {
            problem = "the reply has no code";
        } else if (code->get<std::int64_t>() != 0) {
            auto msg = json.find("msg");
            problem = msg != json.end() && msg->is_string() ? msg->get<std::string>() : std::string();
        } else {
            auto data = json.find("data");
            auto list = data != json.end()
                            ? parseOkSpinMaterials(*data)
                            : engine::Result<std::vector<OKSpinMaterials>>(engine::Error{"the reply has no data"});
            if (list.ok()) {
                // Stored before the callbacks run, because they look their URLs up through
                // GetOkSpinUrls. From here on no further request is made until a reset.
                okSpinMaterialsArray = std::move(list).value();
                answerWaiting(&*okSpinMaterialsArray);
                if (starter()) std::erase(materialsFinish, starter());
                starter().reset();
                return;
            }
            problem = list.error();
        }
    }
    OnMaterialsFailed(problem);
}

void ConfigManager::OnMaterialsFailed(const std::string& error) {
    isOkSpinLoading = false;
    // The text may be the msg of the partner's reply, so it passes through maskForLog before it is
    // written.
    engine::Log::error("<color=#FF0000>请求OKSpin配置失败</color> 返回结果=" + maskForLog(error));
    answerWaiting(nullptr);
    if (starter()) std::erase(materialsFinish, starter());
    starter().reset();
}

std::optional<std::vector<std::string>> ConfigManager::GetOkSpinUrls(const std::string& placement) {
    if (!okSpinMaterialsArray) return std::nullopt;
    // Without a login the country is empty. Searching for an empty string succeeds at position 0,
    // so the first entry of the placement is then taken whatever its countries.
    std::string country = FrameConst::loginInfo ? lower(FrameConst::loginInfo->accountDto.countryCode) : "";
    for (const OKSpinMaterials& m : *okSpinMaterialsArray) {
        if (m.placement_id != placement) continue;
        // The entry's country_code may name several countries: "US,BR" becomes "us,br" and
        // contains "br". An empty one fits everybody. The first fitting entry wins, so the order
        // of the partner's list matters.
        if (m.country_code.empty() || lower(m.country_code).find(country) != std::string::npos) return m.urls;
    }
    return std::nullopt;
}

std::string ConfigManager::GetOkSpinOfferWallUrl() const {
    if (!offerWallItem || offerWallItem->isApi != 1) return {};
    auto urls = GetOkSpinUrls(offerWallItem->Placement);
    return urls && !urls->empty() ? urls->front() : std::string();
}

}  // namespace catmerge
