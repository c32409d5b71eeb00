// SPDX-License-Identifier: MIT
// MainScene: the root of the scene "Main", the merge game's main screen.
//
// The scene object "MainScene" carries a UI panel, this component and, added
// after it in one go, the board (GameModule), the tutorial (NewPeopleGuide)
// and the reward glue (SdkGameModule). Every node's inited runs 0.01 s after
// its start, in the order the components were added, so the panel exists when
// the others' inited runs: the board's part of the panel is the child "n0"
// (component "GamePanel" of package "Game"), reachable as boardPanel().
//
// The screen owns the heads-up display: the money button, the skill buttons
// (double coins, auto-merge) and their countdowns, the store and settings
// buttons. Each skill runs as a repeating named call that stores the seconds
// left every second and announces "true" (running) or "false" (ended) to the
// board on the bus.
//
// Time away is captured once, at inited, before anything can refresh the
// last-seen stamp: m_startStamp (now) and m_awaySeconds (now - stamp, 0 when
// there is no stamp or the clock was set back). The double-coin seconds lose
// exactly that time, and the offline reward dialog, which may wait in the
// dialog queue while the board keeps stamping "levelDate", reads the same
// value through offlineAwaySeconds() instead of the stamp. A clock set back
// never grows a balance: negative time away counts as 0, and a stamp ahead of
// now is kept rather than moved back.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "engine/gui/basic.h"
#include "engine/gui/controls.h"
#include "engine/math.h"
#include "framework/node/glayout.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace catmerge {

class GameModule;
struct RewardWayData;
struct ValueChange;

class MainScene : public GScene {
public:
    static constexpr int kOfflineMinSeconds = 600;
    static constexpr float kOfflineDialogDelay = 0.2f;

    MainScene();
    void inited() override;
    void onEnd() override;

    void InitBtnClickCallback();
    // startForType: 0 double coins, 1 auto-merge, -1 both. isNeedDuration: the
    // double-coin seconds lose the time away captured at inited.
    void StartCounter(bool isNeedDuration, int startForType);
    void OpenOfflineDialog();
    void updateMoney(const ValueChange* valueChange);
    void CounterForDoubleSkill();
    void CounterForAutoConbineSkill();
    void showFlyEff(int type, float amount, engine::Vec3 startPos, float multiply, const std::string& specialTag,
                    bool isGetitem, engine::gui::GObject* itemObj);
    void OpenCardReward(bool firstPresent);
    // Queues the achievement pop-up for a reward item, its flight aimed at the
    // counter of the item's type.
    void OpenAchievementDialog(const RewardWayData& way);

    // Where a reward of an item type flies on this screen: the origin of the
    // child "iconPivot" of the gold button (gold) or of the money button (any
    // other type), and that child's object; none when the button is missing.
    struct FlightTarget {
        engine::Vec2 pos{};
        engine::Ref<engine::GameObject> transform;
    };
    FlightTarget flightTarget(int itemType) const;
    void playEffect(engine::gui::GGraph* graph, const std::string& effectPath);
    engine::gui::GGraph* GetGuideClickMask() const { return m_guide_click_mask.get(); }
    void setGuideClickMask(bool isClick);

    // The board's part of the panel (child "n0"); null before inited.
    engine::gui::GComponent* boardPanel() const;
    // World point to a screen point (the stage camera: y flipped at screen height).
    engine::Vec2 worldToScreenPoint(engine::Vec3 world) const;

    // ---- what the offline dialog reads ----
    // Seconds away captured at inited (>= 0), and whether an offer was made.
    std::int64_t awaySeconds() const { return m_awaySeconds; }
    std::int64_t startStamp() const { return m_startStamp; }
    bool offlineOffered() const { return m_offlineOffered; }
    // Time away of the live main screen (the app root's current scene); -1 when
    // no main screen has started.
    static std::int64_t offlineAwaySeconds();
    // The live main screen (the app root's current scene), null when none.
    static MainScene* current();

    // ---- fields ----
    engine::Ref<GameModule> _gameModule;
    // Screen height of the stage camera, taken at inited.
    float _mainCamera = 1920;
    engine::Ref<engine::gui::GButton> m_btnGold;
    engine::Ref<engine::gui::GButton> m_btnMoney;
    engine::Ref<engine::GameObject> progressEff;
    engine::Ref<engine::gui::GComponent> m_effLayer;
    engine::Ref<engine::gui::GButton> v_double_coin_skill;
    engine::Ref<engine::gui::GButton> v_auto_conbine_skill;
    engine::Ref<engine::gui::GButton> v_setting_btn;
    engine::Ref<engine::gui::GButton> v_store_enter;
    engine::Ref<engine::gui::GGraph> m_guide_click_mask;
    bool isPopDialog = false;

private:
    void onAutoConbineClick();
    void onDoubleCoinClick();
    void onStoreClick();
    void onSettingClick();
    void onMoneyClick();
    void onRewardFlyEff(const std::any& param);
    void onGiftEgg(const std::any& param);
    void onReward(const std::any& param);
    void endSkill(engine::gui::GButton* button, const char* method, int kind);
    // Close callback of a skill's booster dialog: a grant locks the skill's
    // button and starts its countdown (startForType as for StartCounter).
    CallBack2 skillGranted(engine::Ref<engine::gui::GButton> MainScene::*button, int startForType);

    std::int64_t m_startStamp = 0;
    std::int64_t m_awaySeconds = 0;
    bool m_offlineOffered = false;
};

// Builds the scene "Main": the scene object "MainScene" with its UI panel,
// MainScene, GameModule and the other components the screen is made of.
void buildMainScene(engine::Engine& engine, engine::Scene& scene);

}  // namespace catmerge
