// SPDX-License-Identifier: MIT
// ConfigManager: the server's client configuration and the partner placement
// service.
//
// GetConfig fetches the client configuration (after a login whose client_json
// switch is on), keeps it, starts the placement service on the Java side and
// chooses the home banner source: the OKSpin block when its home placement is
// shown, else Velinth. The placement materials are loaded at most once per
// process (a failed load may be retried by the next request); callers that
// arrive while the load runs are answered at once with nothing and again when
// it ends.
//
// The materials request goes to the placement service's own origin
// (FrameConst::Settings().okSpinMaterialsHost), a partner outside the makers'
// back end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reward/core/config_model.h"

namespace catmerge {

class ConfigManager {
public:
    using MaterialsCallback = std::function<void(const std::vector<OKSpinMaterials>*)>;

    static ConfigManager& Instance();
    static void ResetForTests();

    void GetConfig(std::function<void(const ConfigModel&)> success = {},
                   std::function<void(const std::string&)> fail = {});
    // What GetConfig does with a configuration that arrived: keep it, tell
    // `success`, start the placement service and choose the banner source.
    void ApplyConfig(const ConfigModel& model, const std::function<void(const ConfigModel&)>& success = {});

    // What switches the home banner on (the campaign pages' banner registers
    // it once); SwitchBannerOn runs it when set. ApplyConfig calls it once a
    // source is chosen, the host object when the home placement is ready.
    static void SetBannerSwitch(std::function<void()> switchOn);
    static void SwitchBannerOn();

    static void GetOkSpinMaterials(const std::string& appKey, MaterialsCallback finish = {});
    // The picture URLs of a placement for the player's country; nullopt when
    // nothing is loaded or no entry fits.
    static std::optional<std::vector<std::string>> GetOkSpinUrls(const std::string& placement);
    std::string GetOkSpinOfferWallUrl() const;

    // The answer of the materials request: the reply text, or the failure text.
    static void OnMaterialsReply(const std::string& reply);
    static void OnMaterialsFailed(const std::string& error);

    std::optional<ConfigModel> configModel;
    // The banner source chosen by the last configuration; null when none.
    std::shared_ptr<BannerItem> bannerItem;
    std::optional<OKSpinPlacement> homeItem;
    std::optional<OKSpinPlacement> offerWallItem;

    static inline std::optional<std::vector<OKSpinMaterials>> okSpinMaterialsArray;
    static inline bool isOkSpinLoading = false;
    static inline std::vector<std::shared_ptr<MaterialsCallback>> materialsFinish;

private:
    static void answerWaiting(const std::vector<OKSpinMaterials>* materials);
};

}  // namespace catmerge
