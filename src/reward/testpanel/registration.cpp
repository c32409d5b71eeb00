// SPDX-License-Identifier: MIT
#include "reward/testpanel/registration.h"

#include "engine/ugui/template_values.h"
#include "reward/testpanel/ad_controller.h"
#include "reward/view/qz_entrance.h"

namespace catmerge {

// Registers the panel component with the engine's component registry, pairing each scene data name
// with the member that receives its value.
void registerTestPanelComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    // The strings are the names the scene data uses, so they must keep matching it even if a
    // member is renamed. A new scene-bound member needs its own entry here besides its
    // declaration. countryCode and the two listener ids are left out because they are state of the
    // running panel, not scene data; settingsFile is plain text rather than an object reference,
    // but is bound the same way.
    registry.add<ADController>(
        "ADController", field("offlineInternal", &ADController::offlineInternal),
        field("prdidInput", &ADController::prdidInput), field("versionInput", &ADController::versionInput),
        field("countryInput", &ADController::countryInput), field("debugToggle", &ADController::debugToggle),
        field("languagesDropdown", &ADController::languagesDropdown), field("text", &ADController::text),
        field("userIdText", &ADController::userIdText), field("cashTxt", &ADController::cashTxt),
        field("coinTxt", &ADController::coinTxt), field("diamondTxt", &ADController::diamondTxt),
        field("AchievementEntrance", &ADController::AchievementEntrance),
        field("AchievementView", &ADController::AchievementView), field("entrances", &ADController::entrances),
        field("extendsEntrances", &ADController::extendsEntrances),
        field("NewcomerWelfareEntrance", &ADController::NewcomerWelfareEntrance),
        field("ChristmasTaskEntrance", &ADController::ChristmasTaskEntrance),
        field("BonusPoolEntrance", &ADController::BonusPoolEntrance),
        field("DailyBonusEntrance", &ADController::DailyBonusEntrance),
        field("OldInvitedEntrance", &ADController::OldInvitedEntrance), field("buttons", &ADController::buttons),
        field("settingsFile", &ADController::settingsFile));
}

}  // namespace catmerge
