// SPDX-License-Identifier: MIT
// What the campaign pages register with the reward layer they are built on:
// their key space with the view registry, their view component types with the
// reward views' template kit, and their share link id with the log view. The
// reward layer knows none of it otherwise.
#include "reward/view/registration.h"
#include "engine/template.h"
#include "reward/core/qz_log.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/frame/extends_scene_type.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

namespace catmerge {

namespace {

SDKUIManager::ExtendsSpace campaignPages() {
    SDKUIManager::ExtendsSpace space;
    space.row = [](ExtendsSceneType type) { return SDKExtendsResConfig::Instance().GetConfig(type); };
    space.view = [](engine::GameObject& object) -> QZViewBase* { return object.GetComponent<QZExtendsView>(); };
    space.setKey = [](QZViewBase& view, ExtendsSceneType type) { static_cast<QZExtendsView&>(view).sceneType = type; };
    space.name = [](ExtendsSceneType type) { return toString(type); };
    return space;
}

void addPageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<QZExtendsView>("QZExtendsView", field("isLockView", &QZExtendsView::isLockView));
}

std::string shareLinkId() { return SDKExtendsResConfig::Instance().shareConfig.OneLinkId_Android; }

[[maybe_unused]] const bool kRegistered = SDKUIManager::RegisterExtendsSpace(campaignPages()) &&
                                          addViewComponentKit(&addPageComponents) &&
                                          QZLog::SetShareLinkSource(&shareLinkId);

}  // namespace

}  // namespace catmerge
