// SPDX-License-Identifier: MIT
// The offer wall's pages: the wall (QZIntegralWallView) with its offer rows
// (QZIntegralWallItem) and partner tiles, the home popup
// (QZIntegralWallHomeView) and the rule page (QZIntegralWallRuleView).
//
// The wall's list is GameItemContent: child 0 is a fixed element, entry k of
// the model's list is child k + 1. A reload reuses the rows in place (an offer
// row for an offer, a tile row for a tile) and rebuilds everything from the
// first row of the other kind. Rows left over after a shorter reload are
// removed, so the list always shows the server's state.
//
// A claim of a task with `video` 1 plays the rewarded ad "OfferWall" first;
// an ad that ends without being watched (closed early, not loaded, not shown)
// ends the claim with no request and clears watchAd, so the next return to the
// app reloads the wall. Coming back to the app while a claim's ad runs does
// not reload. A claim the server refuses, or whose reply does not parse,
// reloads the wall. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/wall/integral_wall_records.h"

namespace catmerge {

class QZIntegralWallView;

// The animated-picture view ("banner_gif" of the tiles and the banner): loads
// the picture at an address and shows it, transparent until it arrived.
class QZGifImage : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> image;
    // The address shown; "" before the first load.
    std::string url;

    void Load(const std::string& address);
    void Awake() override;
};

class QZIntegralWallItem : public engine::Component {
public:
    engine::Ref<engine::GameObject> task_content;
    engine::Ref<engine::GameObject> taskItem;
    engine::Color installColor;
    engine::Color claimColor;
    engine::Color goColor;
    engine::Color receivedColor;
    std::shared_ptr<engine::ugui::Sprite> installBg;
    std::shared_ptr<engine::ugui::Sprite> claimBg;
    std::shared_ptr<engine::ugui::Sprite> goBg;
    std::shared_ptr<engine::ugui::Sprite> receivedBg;
    std::shared_ptr<engine::ugui::Sprite> coinIcon;
    std::shared_ptr<engine::ugui::Sprite> moneyIcon;

    std::shared_ptr<QZIntegralItem> integralItem;
    engine::Ref<QZIntegralWallView> _wallView;
    int takedNumber = 0;
    bool isWithdraw = false;

    // The fixed children of task_content before the task lines.
    static constexpr int kFixedChildren = 3;

    void ShowContent(QZIntegralWallView* wallView, std::shared_ptr<QZIntegralItem> item);
    void OpenGame(const std::string& entrance, int id);
    // Starts the claim of task `taskId` (the tap on "Claim"): its ad first when it has one.
    void Claim(int taskId);
    void OnClaim(const std::string& prdid, int taskId, engine::ugui::Button* btn, engine::ugui::Text* progress,
                 int taskCount);
    void OnCoinTake(const std::string& prdid, int taskId, std::function<void()> success, std::function<void()> fail);
    void OnPointTake(const std::string& prdid, int taskId, std::function<void()> success, std::function<void()> fail);

    // The task line of `taskId`; null when it has none.
    engine::GameObject* LineOf(int taskId) const;

private:
    void setLineState(engine::GameObject& line, const std::string& progress, engine::Color progressColor,
                      const std::shared_ptr<engine::ugui::Sprite>& sprite, engine::Color outline, const char* labelKey);
    void countTaken();
};

class QZIntegralWallView : public QZExtendsView {
public:
    static constexpr const char* kColor1 = "#EC6F2B";
    static constexpr const char* kColor2 = "#616161";
    static constexpr float kRefreshDelay = 0.15f;
    static constexpr float kSnapSeconds = 0.5f;
    static constexpr float kFlySeconds = 1.0f;

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::ugui::Button> helpBtn;
    engine::Ref<engine::ugui::Button> withdrawBtn;
    engine::Ref<engine::GameObject> GameItem;
    engine::Ref<engine::GameObject> OKSpinItem;
    engine::Ref<engine::ugui::RectTransform> GameItemContent;
    engine::Ref<engine::ugui::ScrollRect> ScrollRect;
    engine::Ref<engine::GameObject> WithdrawObj;
    engine::Ref<engine::ugui::Text> CanWithdrawTxt;
    engine::Ref<engine::ugui::Text> TotalWithdrawTxt;
    engine::Ref<engine::ugui::Text> takeText;

    engine::Vec2 normalizedPosition{0, 1};
    engine::Ref<engine::ugui::RectTransform> targetItem;
    engine::Color color1;
    engine::Color color2;
    bool isLeave = false;
    bool watchAd = false;

    // The page on screen; null when none.
    static QZIntegralWallView* Instance();

    void UpdateGames(bool isUpdate);
    void RefreshTaskItemContent();
    void SnapTo(engine::ugui::RectTransform& target);
    void UpdateWithdrawInfo();
    void CheckWithdrawBtn();
    void UpdateWithdrawText(double addCoin, double allCoin);
    void OnWithdraw();
    void OnHelpClick();
    void CloseView();
    // Loads the wall again and rebuilds the list in place.
    void Reload();

    // The row of an offer; null when the list has none.
    QZIntegralWallItem* RowOf(const std::string& prdId) const;

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool focus) override;

private:
    void showTile(engine::GameObject& row, const std::shared_ptr<QZOtherItem>& tile);
    static void reportTile(const char* event, const QZOtherItem& tile, const std::string* aId);
};

class QZIntegralWallHomeView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Button> open;
    engine::Ref<engine::ugui::Image> img;
    engine::Ref<engine::ugui::Image> title_text;
    std::shared_ptr<engine::ugui::Sprite> title_en;
    std::shared_ptr<engine::ugui::Sprite> title_id;
    std::shared_ptr<engine::ugui::Sprite> title_br;
    std::shared_ptr<engine::ugui::Sprite> title_ru;

    void OnOpen();
    void OnClose();
    void Start() override;
};

class QZIntegralWallRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Text> des0;
    engine::Ref<engine::ugui::Text> des1;
    engine::Ref<engine::ugui::Button> close;

    void Start() override;
};

// The outline colours of every outline of a label (the engine's Outline).
void setOutlineColor(engine::GameObject& label, engine::Color color);

}  // namespace catmerge
