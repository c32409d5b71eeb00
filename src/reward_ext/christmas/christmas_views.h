// SPDX-License-Identifier: MIT
// The christmas tree task's icon, tree page and gift box.
//
// The page shows up to three trees side by side (a campaign with fewer shows
// those it sent): the player browses them, shakes the one that is open
// (a shake is spent before the tree rocks, and the gift box opens after every
// shake), or opens a locked one by a rewarded ad. Each tree advertises a top
// prize in the account's currency. The page's own toast tells how many levels
// the next shake needs; a toast that is still up only takes the new text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/core/multicast.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::ugui {
class Animation;
class Button;
class CanvasGroup;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class QZChristmasTaskEntrance : public QZEntranceBase {
public:
    engine::Ref<engine::ugui::Animation> light;
    engine::Ref<engine::GameObject> tips;
    bool showTips = true;

    ExtendsSceneType EntranceKey() const override { return ExtendsSceneType::ChristmasTask; }
    void FlushUI() override;
    bool GlowOn() const override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void hintStep();
    void onClick();
    Multicast<int>::Id m_listening = 0;
};

class QZChristmasTaskView : public QZExtendsView {
public:
    static constexpr float kTreeStride = 750;
    static constexpr float kStripY = -74.2f;
    static constexpr float kUnmeasured = -100000;

    // The advertised prizes of the three trees for an upper-cased currency code.
    static std::array<double, 3> AmountsFor(const std::string& currency);

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::ugui::Button> nextBtn;
    engine::Ref<engine::ugui::Button> lastBtn;
    engine::Ref<engine::ugui::Button> shakeBtn;
    engine::Ref<engine::ugui::Button> videoBtn;
    engine::Ref<engine::ugui::Text> tipsText;
    engine::Ref<engine::ugui::Text> shakeText;
    engine::Ref<engine::ugui::Text> rewardText;
    engine::Ref<engine::GameObject> treeContent;
    std::vector<engine::Ref<engine::GameObject>> TreesObj;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::ugui::Text> contentText;
    engine::Ref<engine::ugui::CanvasGroup> canvasGroup;

    int currentIndex = 0;
    int unlockIndex = 0;
    std::array<double, 3> _amounts{};
    float yPos = kUnmeasured;
    bool running = false;

    // The trees the page shows: those sent, at most one per tree object.
    int TreeCount() const;
    void ShowToast(const std::string& text, bool flip, float duration);
    void OnNextClick();
    void OnLastClick();
    void OnShakeClick();
    void OnVideoClick();
    void CloseView();

    void Start() override;
    void OnDestroy() override;

private:
    void buttonStep();
    void refresh();
    void placeStrip(bool slide, float from);
    void afterShake();
    engine::Routine relayoutText();
    engine::Routine hideToastLater(float duration, float restY);
};

class QZChristmasBoxView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> boxBtn;
    engine::Ref<engine::ugui::Button> noThanksBtn;
    engine::Ref<engine::ugui::Animation> boxAni;
    std::vector<std::shared_ptr<engine::ugui::Sprite>> Sprites;
    engine::Ref<engine::ugui::Image> image;
    engine::Ref<engine::ugui::Image> mask;

    void OpenBox();
    void CloseView(bool isClickQuit);

    void Start() override;

private:
    void stopBox();
};

// The page components by their template names (the campaign pages' kit).
void registerChristmasPageComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
