// SPDX-License-Identifier: MIT
// The lucky draw's page, its task rows and its rule page.
//
// When it starts, the page applies the campaign's run and day rules
// (QZLuckyDrawPhoneModel), builds its tasks (the partner visit when the partner
// has a campaign for this player or it was done today, then the daily sign-in)
// and fills its prize blocks, turntable cells and marquee. The first visit runs
// a guide in six steps that lifts one page area at a time above its cover; it
// spins once (always to cell 6, or the last of fewer cells) and ends on the
// rule button.
//
// A spin costs a draw key, or a rewarded ad without one; at most 15 spins count
// a day. A spin is refused before anything is spent when the day's spins are
// used up (the toast "PhoneToast" says so) or no cell can be drawn. While the
// turntable runs, the draw button and closing do nothing; when it stops, the
// prize popup shows (not for an empty cell) and the prize is applied.
//
// The partner task opens the partner's app; each return to the foreground
// after that asks the server whether the task was done, until it is.
//
// The element names are those the template binds
// (resources/ui/campaign/LuckyDrawPhone.json). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/lucky_draw/lucky_draw_records.h"

namespace engine::ugui {
class Button;
class Canvas;
class Image;
class ScrollRect;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class RotaryTablePanel;

class LuckyDrawTaskItem : public engine::Component {
public:
    static constexpr const char* kPendingColor = "#797979";
    static constexpr const char* kDoneColor = "#27BE25";

    engine::Ref<engine::ugui::Text> nameTxt;
    engine::Ref<engine::ugui::Text> taskCountTxt;
    engine::Ref<engine::ugui::Text> rewardCountTxt;
    engine::Ref<engine::ugui::Button> redeemButton;
    engine::Ref<engine::GameObject> redeemButton_NoClick;

    void Init(const LuckyDrawTask& task, std::function<void()> action);
    void Refresh(const LuckyDrawTask& task);
};

class QZLuckyDrawPhoneView : public QZExtendsView {
public:
    static constexpr float kToastSeconds = 5.0f;
    static constexpr float kMarqueeDelay = 0.2f;
    static constexpr float kMarqueeSeconds = 10.0f;
    static constexpr float kMarqueeMargin = 195.0f;
    static constexpr float kRaySeconds = 3.0f;
    static constexpr float kRayDegrees = 40.0f;
    static constexpr int kGuideSteps = 6;

    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Button> peraturanBtn;
    engine::Ref<engine::ugui::Button> drawBtn;
    engine::Ref<engine::ugui::Button> phoneRedeemBtn;
    engine::Ref<engine::ugui::Button> lazadaRedeemBtn;
    engine::Ref<engine::ugui::Text> title;
    engine::Ref<engine::ugui::Text> tweenTxt;
    engine::Ref<engine::ugui::Text> keyTxt;
    engine::Ref<engine::ugui::Text> phoneInfoTxt;
    engine::Ref<engine::ugui::Text> phoneInfoCountTxt;
    engine::Ref<engine::ugui::Image> phoneIcon;
    engine::Ref<engine::ugui::Image> phonePrecent;
    engine::Ref<engine::ugui::Text> lazadaInfoTxt;
    engine::Ref<engine::ugui::Text> lazadaCountTxt;
    engine::Ref<engine::ugui::Image> lazadaIcon;
    engine::Ref<engine::ugui::Image> lazadaPrecent;
    engine::Ref<engine::ugui::ScrollRect> viewScrollRect;
    engine::Ref<RotaryTablePanel> tablePanel;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::ugui::Text> toastTxt;
    engine::Ref<engine::GameObject> TipsView;
    engine::Ref<engine::ugui::Image> TipsIcon;
    engine::Ref<engine::ugui::Button> TipsOk;
    std::vector<engine::Ref<LuckyDrawTaskItem>> luckyDrawTaskItems;
    engine::Ref<engine::GameObject> guidemask;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::GameObject> TextBg;
    engine::Ref<engine::ugui::Button> guideButton;
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::ugui::Text> guideText;
    engine::Ref<engine::ugui::Canvas> guideCanvas0;
    engine::Ref<engine::ugui::Canvas> guideCanvas1;
    engine::Ref<engine::ugui::Canvas> guideCanvas2;
    engine::Ref<engine::ugui::Canvas> guideCanvas3;
    engine::Ref<engine::ugui::Canvas> guideCanvas4;
    engine::Ref<engine::ugui::Canvas> guideCanvas5;

    std::vector<LuckyDrawTask> luckyDrawTasks;
    LuckyDrawPhone luckyDrawPhone;
    LazadaBean lazadaBean;
    bool isClickLazada = false;
    bool isGuideing = false;
    // The button the guide waits for.
    engine::Ref<engine::ugui::Button> guideTaget;
    int guideIndex = 0;
    bool lockView = false;
    int drawIndex = -1;
    engine::Ref<engine::GameObject> guang;
    std::array<const char*, 26> names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

    // The live page; null while none is shown.
    static QZLuckyDrawPhoneView* Instance();

    void Start() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;

    void CloseView();
    void PeraturanBtnClick();
    void DrawBtnClick();
    void TipsOkEvent();
    void OnNextGuide(engine::ugui::Button* button);
    void DrawBtnPlayAction(bool playing);

    void SignUpdate();
    void SaveSignTime(bool flag);
    // The pick and the spin to the picked cell; false (nothing spent) when no
    // cell can be drawn.
    bool DrawEvent();
    void AddKey(int count);
    void AddPhonekey(int count);
    void AddLazadakey(int count);
    void AddSign(int count);
    void AddLazada(int count);

    void ShowToast(const std::string& text);
    // The cell index a pick with r chooses now; -1 when none can be drawn.
    int PickFor(std::int64_t r) const;
    // The candidates' weight total now.
    std::int64_t PickTotal() const;
    // The marquee's current line.
    std::string MarqueeText() const;
    // A masked winner id for the currency (upper case).
    std::string MaskedId(const std::string& currency) const;
    bool ToastShown() const;
    std::string ToastText() const;
    bool TipsShown() const;

private:
    engine::Ref<engine::GameObject> m_keyImg;
    engine::Ref<engine::GameObject> m_adsImg;
    engine::RoutineHandle m_toastTimer;
    engine::tween::Tween m_marquee;

    void ClaimTask(std::size_t index);
    void RefreshTaskRow(std::size_t index);
    void BuildTasks();
    void FillPage();
    void RefreshKeys();
    void RefreshPhone();
    void RefreshLazada();
    void PlayAd();
    void PartnerCheck();
    // Guide gate: true when the handler of `button` may go on (the guide, if
    // running, stepped on first).
    bool PassGuide(engine::ugui::Button* button);
    void StartGuide();
    void NextGuide();
    void CloseGuide();
    void SetLayer(int index, bool up);
    void SetBubble(const std::string& text, int position);
    void PointHand();
    void TweenInit();
    engine::Routine MarqueeAfterDelay(std::string line);
    engine::Routine HideToastLater();
    engine::ugui::Canvas* GuideCanvas(int index) const;
};

class QZLuckyDrawRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Text> data;
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Text> rule1;
    engine::Ref<engine::ugui::Text> rule2;
    engine::Ref<engine::ugui::Text> rule3;

    // "2026.12.27-2027.1.2", or "" while no run has started.
    static std::string PeriodText();

    void Start() override;
};

}  // namespace catmerge
