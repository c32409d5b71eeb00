// SPDX-License-Identifier: MIT
// JudgePanel: the login-switch panel of the developer scene.
//
// Each time it is enabled it asks the reward layer for a fresh login and lists
// the reply: the app's name and version, the account's country and creation
// time, the store-review flag and eight feature switches as read-only toggles
// with labels. Disabled, it empties every text and switches every toggle off,
// so a login that fails leaves it cleared. A toggle is on exactly while its
// switch is on (1); the balance switch also shows on for 2, "不可点击" (shown
// but not tappable). Rows come from the scene data: `texts` entries 0 to 4
// (the text shown is the first text under the entry's first child) and
// `selects` entries 0 to 8 (each a toggle with a text label under it).
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/template.h"

namespace catmerge {

struct LoginInfo;

class JudgePanel : public engine::Component {
public:
    static constexpr int kTextRows = 5;
    static constexpr int kSelectRows = 9;

    std::vector<engine::Ref<engine::GameObject>> texts;
    std::vector<engine::Ref<engine::GameObject>> selects;

    // Fills the panel from a login reply; nothing for null.
    void Reset(const LoginInfo* info);
    // Shows one switch: the toggle under `select`, made non-interactive, labelled
    // `ps`, on exactly when `status` is 1 or 2.
    static void SetToggle(engine::GameObject* select, int status, const std::string& ps);
    // The label of a feature switch ("是" for 1) and of the balance switch.
    static std::string FeatureLabel(int value);
    static std::string BalanceLabel(int value);

    void OnEnable() override;
    void OnDisable() override;

private:
    void clear();
    engine::GameObject* row(const std::vector<engine::Ref<engine::GameObject>>& list, int index) const;
};

// Registers JudgePanel ("texts", "selects") unless `registry` has it.
void registerJudgePanelComponent(engine::ComponentRegistry& registry);

}  // namespace catmerge
