// SPDX-License-Identifier: MIT
#include "game/judge/judge_panel.h"

#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"
#include "reward/core/login_info.h"
#include "reward/core/zoziv.h"

namespace catmerge {

namespace {

// Shows a login reply as read-only rows and blanks them again. OnEnable requests the login, and
// its callback passes the reply to Reset, which writes the text rows and sets the toggles through
// SetToggle; OnDisable empties the same rows through clear. The widgets are looked up under the
// scene's row objects each time, and a lookup that finds nothing gives null, so an incomplete row
// is skipped and the others still fill.
engine::ugui::Text* rowText(engine::GameObject* entry) {
    if (!entry || entry->transform().childCount() == 0) return nullptr;
    engine::Transform* first = entry->transform().getChild(0);
    return first ? first->gameObject().GetComponentInChildren<engine::ugui::Text>(true) : nullptr;
}

engine::ugui::Toggle* rowToggle(engine::GameObject* select) {
    return select ? select->GetComponentInChildren<engine::ugui::Toggle>(true) : nullptr;
}

engine::ugui::Text* toggleLabel(engine::ugui::Toggle& toggle) {
    return toggle.gameObject().GetComponentInChildren<engine::ugui::Text>(true);
}

// A feature switch shows on only while it is on; the toggle itself also reads 2 as on.
int featureStatus(int value) { return value == 1 ? 1 : 0; }

}  // namespace

std::string JudgePanel::FeatureLabel(int value) { return value == 1 ? "是" : "否"; }

std::string JudgePanel::BalanceLabel(int value) {
    // Values other than 0 and 1 all get the last label.
    if (value == 0) return "关闭,不展示";
    if (value == 1) return "可展示";
    return "不可点击";
}

engine::GameObject* JudgePanel::row(const std::vector<engine::Ref<engine::GameObject>>& list, int index) const {
    // A scene list shorter than the panel expects gives null for the missing rows. Only the upper
    // end is checked, so index must not be negative.
    return index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

void JudgePanel::SetToggle(engine::GameObject* select, int status, const std::string& ps) {
    engine::ugui::Toggle* toggle = rowToggle(select);
    if (!toggle) return;
    toggle->setInteractable(false);
    toggle->SetIsOnWithoutNotify(true);
    if (engine::ugui::Text* label = toggleLabel(*toggle)) label->setText(ps);
    // Both 1 and 2 show on. The balance row passes its raw value, so 2 lights it, while feature
    // rows go through featureStatus first, which turns 2 into 0. Setting the state without
    // notifying keeps change listeners from firing while the panel fills.
    toggle->SetIsOnWithoutNotify(status == 1 || status == 2);
}

void JudgePanel::Reset(const LoginInfo* info) {
    if (!info) return;
    engine::Engine* eng = engine::Engine::current();
    const std::string product = eng ? eng->application().productName : std::string();
    const std::string version = eng ? eng->application().version : std::string();
    // The position in this array is the row in `texts`; row 2 is written as empty text.
    const std::string shown[kTextRows] = {product, info->accountDto.countryCode, std::string(), version,
                                          info->accountDto.ctime};
    for (int i = 0; i < kTextRows; ++i)
        if (engine::ugui::Text* t = rowText(row(texts, i))) t->setText(shown[i]);

    const GameScenesMap& map = info->configDto.gameScenesMap;
    const bool review = info->configDto.mstatus;
    SetToggle(row(selects, 0), review ? 1 : 0, review ? "开启" : "关闭");
    const int features[] = {map.Checkin,        map.LuckyScratch,    map.LuckyWheel,      map.Slot,
                            map.Openbox__popup, map.Openbox__bubble, map.Openbox__offline};
    // Row 0 is the review flag, so feature i sits in row i + 1: Slot, at index 3, goes to row 4.
    // Reordering the array moves the switches to other rows.
    for (int i = 0; i < 7; ++i) SetToggle(row(selects, i + 1), featureStatus(features[i]), FeatureLabel(features[i]));
    SetToggle(row(selects, 8), map.Balance, BalanceLabel(map.Balance));
}

void JudgePanel::OnEnable() {
    engine::Ref<JudgePanel> self(this);
    ZOZIV::LoginAgain(
        [self](const LoginInfo& info) {
            // The reply may arrive after the panel was destroyed or disabled. It is dropped then,
            // so a panel that OnDisable has emptied stays empty.
            if (JudgePanel* panel = self.get(); panel && panel->isActiveAndEnabled()) panel->Reset(&info);
        },
        {});
}

void JudgePanel::OnDisable() { clear(); }

void JudgePanel::clear() {
    // Walks the lists themselves, not the row constants, so extra scene entries are emptied too.
    for (const auto& entry : texts)
        if (engine::ugui::Text* t = rowText(entry.get())) t->setText("");
    for (const auto& select : selects) {
        engine::ugui::Toggle* toggle = rowToggle(select.get());
        if (!toggle) continue;
        toggle->setInteractable(false);
        toggle->SetIsOnWithoutNotify(false);
        if (engine::ugui::Text* label = toggleLabel(*toggle)) label->setText("");
    }
}

void registerJudgePanelComponent(engine::ComponentRegistry& registry) {
    // Makes repeated registration harmless; the first one stays.
    if (registry.has("JudgePanel")) return;
    registry.add<JudgePanel>("JudgePanel", engine::field("texts", &JudgePanel::texts),
                             engine::field("selects", &JudgePanel::selects));
}

}  // namespace catmerge
