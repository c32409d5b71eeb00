// SPDX-License-Identifier: MIT
#include "reward_ext/frame/frame_components.h"

#include <array>
#include <utility>

#include "engine/ugui/template_values.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_extends_entrance.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace engine {
// Every key by its member name.
template <>
struct TemplateEnum<catmerge::ExtendsSceneType> {
    // Built at compile time from the name table: number 14 becomes the pair of PointsMall and
    // "PointsMall". A new key needs no line here, as long as the enum, its count and the name
    // table grow together.
    static constexpr auto values = [] {
        std::array<std::pair<catmerge::ExtendsSceneType, const char*>, catmerge::kExtendsSceneTypeCount> out{};
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {static_cast<catmerge::ExtendsSceneType>(i), catmerge::kExtendsSceneTypeNames[i]};
        return out;
    }();
};
}  // namespace engine

namespace catmerge {

void registerCampaignFrameComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<QZExtendsView>("QZExtendsView", field("isLockView", &QZExtendsView::isLockView));
    // sceneType is read through the TemplateEnum above. The other two fields may stay unset in a
    // template, because QZExtendsEntrance::Awake then looks for children named "light" and "new".
    registry.add<QZExtendsEntrance>("QZExtendsEntrance", field("sceneType", &QZExtendsEntrance::sceneType),
                                    field("integralWallLight", &QZExtendsEntrance::integralWallLight),
                                    field("integralWallTips", &QZExtendsEntrance::integralWallTips));
    // friendRebateEntrance is not offered to templates: ShowView sets it at run time. The parent
    // type "QZCommonView" is not added here and has to be registered beforehand.
    registry
        .add<FriendRewardGuide>("FriendRewardGuide", field("guideHand", &FriendRewardGuide::guideHand),
                                field("guideTextBg", &FriendRewardGuide::guideTextBg),
                                field("guideText", &FriendRewardGuide::guideText),
                                field("guideIndex", &FriendRewardGuide::guideIndex))
        .extends("QZCommonView");
}

}  // namespace catmerge
