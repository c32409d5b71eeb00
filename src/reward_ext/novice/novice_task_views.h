// SPDX-License-Identifier: MIT
// The new-user envelope's pages: the reward page (NoviceTaskReward), which
// shows the gift and takes it, and the gift box (NoviceTask), which opens
// into the reward page.
//
// The reward page reads its envelope from the model when it starts; a cash
// envelope shows the account's symbol and the same amount the withdrawal
// sends, and offers no-thanks; a coin envelope shows the coins credited and
// leads to the points mall. A coin envelope's ad plays once: its video flag
// is cleared when it plays.
#pragma once

#include <optional>
#include <string>

#include "engine/object.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/novice/novice_task_model.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::ugui {
class Animation;
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class QZNoviceTaskRewardView : public QZExtendsView {
public:
    static constexpr const char* kAdPlacement = "NoviceTask";
    static constexpr float kLightTurnSeconds = 2.0f;

    // The gift on screen (the model's record while the page is up); the
    // points mall reads its ad flag after a newcomer claim.
    static inline std::optional<QZNewUserAmount> withdrawAmount;
    static void Show(const QZNewUserAmount& amount);

    engine::Ref<engine::ugui::Text> amountText;
    engine::Ref<engine::GameObject> light;
    engine::Ref<engine::ugui::Button> noThanksBtn;
    engine::Ref<engine::ugui::Button> withdrawBtn;
    engine::Ref<engine::ugui::Button> closeBtn;

    void OnWithdrawClick();
    void CloseView();
    void OnNoThanksBtnClick();

    void Start() override;
    void OnDestroy() override;

private:
    void Withdraw();
    bool m_closing = false;
};

class QZNoviceTaskView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> root;
    engine::Ref<engine::ugui::Animation> boxAni;
    engine::Ref<engine::ugui::Image> title;
    std::shared_ptr<engine::ugui::Sprite> titleImgEn;
    std::shared_ptr<engine::ugui::Sprite> titleImgId;
    engine::Ref<engine::GameObject> boxBtn;
    engine::Ref<engine::GameObject> openBox;

    void OpenBox();
    void CloseView(bool isClickQuit);

    void Start() override;

private:
    void opened();
    void stopBox();
};

// The page components by their template names (the campaign pages' kit).
void registerNovicePageComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
