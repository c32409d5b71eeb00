// SPDX-License-Identifier: MIT
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_view.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "framework/node/utils.h"
#include "platform/bridge/platform_util.h"
#include "platform/net/load_utils.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/ad_model.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/form_parts.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_model.h"
#include "reward_ext/lucky_draw/rotary_table_panel.h"

namespace catmerge {

namespace {

using form_parts::bindButton;
using form_parts::setActive;
using form_parts::shown;
using lucky_draw::LocalDate;

QZLuckyDrawPhoneModel& model() { return QZLuckyDrawPhoneModel::Instance(); }

std::string text(const char* key) { return LanguagesTool::Ins().GetTextByKey(key); }

// Fills "{0}", "{1}", ... with the arguments; other braces stay as written.
std::string formatText(std::string pattern, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = pattern.find(mark); at != std::string::npos; at = pattern.find(mark, at + args[i].size()))
            pattern.replace(at, mark.size(), args[i]);
    }
    return pattern;
}

engine::Color htmlColor(std::string_view hex) {
    auto channel = [&](std::size_t at) {
        return static_cast<float>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)) / 255.0f;
    };
    return engine::Color{channel(1), channel(3), channel(5), 1};
}

engine::GameObject* childOf(engine::Component* component, std::string_view name) {
    if (!component) return nullptr;
    engine::Transform* found = component->transform().find(name);
    return found ? &found->gameObject() : nullptr;
}

void setCover(const engine::Ref<engine::ugui::Button>& button, bool shownCover) {
    if (engine::GameObject* cover = childOf(button.get(), "NoClick")) cover->SetActive(shownCover);
}

// A progress bar: the template cannot name the image kind (its "type" is the component's).
void setFill(const engine::Ref<engine::ugui::Image>& ref, float value) {
    engine::ugui::Image* image = ref.get();
    if (!image) return;
    image->type = engine::ugui::ImageType::Filled;
    image->setFillAmount(std::clamp(value, 0.0f, 1.0f));
}

void setImage(const engine::Ref<engine::ugui::Image>& ref, const std::string& url) {
    if (engine::ugui::Image* image = ref.get(); image && !url.empty()) LoadUtils::SetImage(url, image, "", {});
}

std::string randomNumber() { return std::to_string(Utils::RandomRange(0, 9999)); }

std::string stars(int count) { return std::string(static_cast<std::size_t>(std::max(0, count)), '*'); }

}  // namespace

// ---- the task row ----

void LuckyDrawTaskItem::Init(const LuckyDrawTask& task, std::function<void()> action) {
    Refresh(task);
    if (engine::ugui::Button* button = redeemButton.get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(action));
    }
}

void LuckyDrawTaskItem::Refresh(const LuckyDrawTask& task) {
    setText(nameTxt, task.TaskName);
    const bool done = task.TaskProgress >= task.TaskTarget;
    setText(taskCountTxt,
            std::to_string(std::min(task.TaskProgress, task.TaskTarget)) + "/" + std::to_string(task.TaskTarget));
    if (engine::ugui::Text* count = taskCountTxt.get()) count->setColor(htmlColor(done ? kDoneColor : kPendingColor));
    setText(rewardCountTxt, "x" + std::to_string(task.RewardCount));
    if (engine::ugui::Button* button = redeemButton.get()) button->gameObject().SetActive(!done);
}

// ---- the page ----

QZLuckyDrawPhoneView* QZLuckyDrawPhoneView::Instance() {
    engine::GameObject* page = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::LuckyDrawPhone);
    return page ? page->GetComponent<QZLuckyDrawPhoneView>() : nullptr;
}

void QZLuckyDrawPhoneView::Start() {
    SDKExtendsReport::Report(SDKExtendsReportEvent::lucky_draw_page_show);
    const LuckyDrawData* data = model().Data();
    auto campaign = data ? readLuckyDrawPhone(data->config) : engine::Result<LuckyDrawPhone>(engine::Error{"no data"});
    if (!campaign) {
        // The model opens the page only on a readable campaign; anything else closes it untouched.
        engine::Log::error("QZLuckyDrawPhoneView: " + campaign.error());
        Destroy();
        return;
    }
    luckyDrawPhone = std::move(campaign).value();
    lazadaBean = data->lazadaBean;
    m_keyImg = engine::Ref<engine::GameObject>(childOf(drawBtn.get(), "keyImg"));
    m_adsImg = engine::Ref<engine::GameObject>(childOf(drawBtn.get(), "adsImg"));
    if (engine::GameObject* tips = TipsView.get())
        if (engine::Transform* ray = tips->transform().find("guang"))
            guang = engine::Ref<engine::GameObject>(&ray->gameObject());

    model().StartRunIfNew(luckyDrawPhone.title, lucky_draw::today());
    SignUpdate();

    bindButton(close, this, &QZLuckyDrawPhoneView::CloseView);
    bindButton(TipsOk, this, &QZLuckyDrawPhoneView::TipsOkEvent);
    bindButton(peraturanBtn, this, &QZLuckyDrawPhoneView::PeraturanBtnClick);
    bindButton(drawBtn, this, &QZLuckyDrawPhoneView::DrawBtnClick);
    if (engine::ugui::Button* bubble = guideButton.get()) {
        engine::Ref<QZLuckyDrawPhoneView> self(this);
        bubble->onClick.AddListener([self] {
            if (QZLuckyDrawPhoneView* v = self.get()) v->OnNextGuide(v->guideButton.get());
        });
    }

    if (engine::Prefs::current().GetInt(QZLuckyDrawPhoneModel::kGuideKey, 0) == 0) {
        engine::Prefs::current().SetInt(QZLuckyDrawPhoneModel::kGuideKey, 1);
        StartGuide();
    }

    BuildTasks();
    if (RotaryTablePanel* panel = tablePanel.get()) {
        engine::Ref<QZLuckyDrawPhoneView> self(this);
        auto action = [self](bool playing) {
            if (QZLuckyDrawPhoneView* v = self.get()) v->DrawBtnPlayAction(playing);
        };
        panel->SetPlayingAction(action, action);
    }
    FillPage();

    if (engine::GameObject* ray = guang.get())
        engine::tween::localRotate(ray->transform(), engine::Vec3{0, 0, kRayDegrees}, kRaySeconds)
            .setEase(engine::tween::Ease::Linear)
            .setLoops(engine::tween::kEndless, engine::tween::LoopType::Restart);
}

void QZLuckyDrawPhoneView::OnDestroy() {
    if (m_marquee.isActive()) m_marquee.kill();
}

void QZLuckyDrawPhoneView::BuildTasks() {
    luckyDrawTasks.clear();
    QZLuckyDrawPhoneModel& m = model();
    if (lazadaBean.show || m.lazadaCount() == 1) {
        luckyDrawTasks.push_back(LuckyDrawTask{
            text("PhoneTask0"), static_cast<std::int32_t>(LuckyDrawTaskType::Partner), 1, m.lazadaCount(), 1});
    }
    luckyDrawTasks.push_back(
        LuckyDrawTask{text("PhoneTask1"), static_cast<std::int32_t>(LuckyDrawTaskType::SignIn), 1, m.signCount(), 1});
}

void QZLuckyDrawPhoneView::FillPage() {
    QZLuckyDrawPhoneModel& m = model();
    setText(title, luckyDrawPhone.title);
    setImage(phoneIcon, luckyDrawPhone.phoneIcon);
    setImage(lazadaIcon, luckyDrawPhone.lazadaIcon);
    m.title1 = luckyDrawPhone.phoneTitle;
    m.title2 = luckyDrawPhone.lazadaTitle;
    TweenInit();
    RefreshKeys();
    if (RotaryTablePanel* panel = tablePanel.get()) {
        engine::GameObject* cells = panel->rewardImgTran.get();
        const auto& list = luckyDrawPhone.lotteryProbabilities;
        for (std::size_t i = 0;
             cells && i < list.size() && i < static_cast<std::size_t>(cells->transform().childCount()); ++i) {
            engine::Transform* cell = cells->transform().getChild(static_cast<int>(i));
            if (!list[i].Icon.empty())
                if (engine::Transform* icon = cell->find("icon"))
                    if (auto* image = icon->gameObject().GetComponent<engine::ugui::Image>())
                        LoadUtils::SetImage(list[i].Icon, image, "", {});
            if (engine::Transform* des = cell->find("Text"))
                if (auto* label = des->gameObject().GetComponent<engine::ugui::Text>()) label->setText(list[i].Des);
        }
    }
    RefreshPhone();
    RefreshLazada();
    for (std::size_t i = 0; i < luckyDrawTaskItems.size(); ++i) {
        LuckyDrawTaskItem* row = luckyDrawTaskItems[i].get();
        if (!row) continue;
        if (i >= luckyDrawTasks.size()) {
            // The first row without a task goes; the rest are left as placed.
            row->gameObject().SetActive(false);
            break;
        }
        engine::Ref<QZLuckyDrawPhoneView> self(this);
        row->Init(luckyDrawTasks[i], [self, i] {
            if (QZLuckyDrawPhoneView* v = self.get()) v->ClaimTask(i);
        });
    }
}

void QZLuckyDrawPhoneView::RefreshKeys() {
    const int keys = model().keyCount();
    setText(keyTxt, std::to_string(keys));
    setActive(m_keyImg, keys > 0);
    setActive(m_adsImg, keys <= 0);
}

void QZLuckyDrawPhoneView::RefreshPhone() {
    const int keys = model().phonekey();
    setText(phoneInfoTxt, luckyDrawPhone.phoneTitle);
    setText(phoneInfoCountTxt, std::to_string(keys) + "/" + std::to_string(lucky_draw::kPhoneGoal));
    setFill(phonePrecent, static_cast<float>(keys) / lucky_draw::kPhoneGoal);
    setCover(phoneRedeemBtn, keys < lucky_draw::kPhoneGoal);
}

void QZLuckyDrawPhoneView::RefreshLazada() {
    const int keys = model().lazadakey();
    setText(lazadaInfoTxt, luckyDrawPhone.lazadaTitle);
    setText(lazadaCountTxt, std::to_string(keys) + "/" + std::to_string(lucky_draw::kPartnerGoal));
    setFill(lazadaPrecent, static_cast<float>(keys) / lucky_draw::kPartnerGoal);
    setCover(lazadaRedeemBtn, keys < lucky_draw::kPartnerGoal);
}

// ---- the rules ----

void QZLuckyDrawPhoneView::SignUpdate() { model().RollDay(lucky_draw::today()); }

void QZLuckyDrawPhoneView::SaveSignTime(bool flag) { model().SaveSignTime(flag, lucky_draw::today()); }

void QZLuckyDrawPhoneView::AddKey(int count) {
    model().keyCount(model().keyCount() + count);
    RefreshKeys();
}

void QZLuckyDrawPhoneView::AddPhonekey(int count) {
    model().phonekey(model().phonekey() + count);
    RefreshPhone();
}

void QZLuckyDrawPhoneView::AddLazadakey(int count) {
    model().lazadakey(model().lazadakey() + count);
    RefreshLazada();
}

void QZLuckyDrawPhoneView::AddSign(int count) { model().signCount(model().signCount() + count); }

void QZLuckyDrawPhoneView::AddLazada(int count) {
    model().lazadaCount(model().lazadaCount() + count);
    for (std::size_t i = 0; i < luckyDrawTasks.size(); ++i) {
        if (luckyDrawTasks[i].TaskType != static_cast<std::int32_t>(LuckyDrawTaskType::Partner)) continue;
        luckyDrawTasks[i].TaskProgress = model().lazadaCount();
        RefreshTaskRow(i);
    }
    AddKey(1);
}

int QZLuckyDrawPhoneView::PickFor(std::int64_t r) const {
    const auto& cells = luckyDrawPhone.lotteryProbabilities;
    return lucky_draw::pick(cells, lucky_draw::candidates(cells, model().phonekey(), model().lazadakey()), r);
}

std::int64_t QZLuckyDrawPhoneView::PickTotal() const {
    const auto& cells = luckyDrawPhone.lotteryProbabilities;
    return lucky_draw::weightTotal(cells, lucky_draw::candidates(cells, model().phonekey(), model().lazadakey()));
}

bool QZLuckyDrawPhoneView::DrawEvent() {
    const std::int64_t total = PickTotal();
    const std::int64_t r =
        total > 0 ? Utils::RandomRange(0, static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)) - 1) : 0;
    const int index = PickFor(r);
    if (index < 0) {
        engine::Log::warning("QZLuckyDrawPhoneView: no cell can be drawn; the spin is refused");
        return false;
    }
    model().EveryDayDrawCount(model().EveryDayDrawCount() - 1);
    drawIndex = index;
    if (RotaryTablePanel* panel = tablePanel.get()) panel->OnClickDrawFun(drawIndex + 1);
    return true;
}

// ---- the buttons ----

bool QZLuckyDrawPhoneView::PassGuide(engine::ugui::Button* button) {
    if (!isGuideing) return true;
    if (button == nullptr || guideTaget.get() != button) return false;
    OnNextGuide(button);
    return true;
}

void QZLuckyDrawPhoneView::CloseView() {
    if (!PassGuide(close.get())) return;
    if (lockView || isLockView) return;
    ReportEvent_pageQuitClick();
    Destroy();
}

void QZLuckyDrawPhoneView::PeraturanBtnClick() {
    if (!PassGuide(peraturanBtn.get())) return;
    QZLuckyDrawPhoneRuleModel::Instance().Show(nullptr);
}

void QZLuckyDrawPhoneView::TipsOkEvent() {
    if (!PassGuide(TipsOk.get())) return;
    setActive(TipsView, false);
}

void QZLuckyDrawPhoneView::DrawBtnClick() {
    if (lockView) return;
    QZLuckyDrawPhoneModel& m = model();
    const bool dayLeft = m.EveryDayDrawCount() > 0;
    if (!dayLeft) ShowToast(text("PhoneToast"));
    if (isGuideing) {
        if (guideTaget.get() != drawBtn.get()) return;
        if (m.keyCount() >= 1) {
            const int cell = lucky_draw::guideCell(luckyDrawPhone.lotteryProbabilities.size());
            if (cell < 0) return;
            AddKey(-1);
            m.EveryDayDrawCount(std::max(0, m.EveryDayDrawCount() - 1));
            setActive(hand, false);
            setActive(mask, false);
            setActive(TextBg, false);
            drawIndex = cell;
            if (RotaryTablePanel* panel = tablePanel.get()) panel->OnClickDrawFun(drawIndex + 1);
            return;
        }
    }
    SDKExtendsReport::Report(SDKExtendsReportEvent::lucky_draw_click);
    // A spent day, or a table with nothing left to draw, spends nothing.
    if (!dayLeft || PickFor(0) < 0) {
        if (dayLeft) engine::Log::warning("QZLuckyDrawPhoneView: no cell can be drawn; the spin is refused");
        return;
    }
    if (m.keyCount() >= 1) {
        AddKey(-1);
        DrawEvent();
        return;
    }
    PlayAd();
}

void QZLuckyDrawPhoneView::PlayAd() {
    isLockView = true;
    engine::Ref<QZLuckyDrawPhoneView> self(this);
    auto watched = std::make_shared<bool>(false);
    auto unlock = [self] {
        if (QZLuckyDrawPhoneView* v = self.get()) v->isLockView = false;
    };
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadShow] = [] {};
    (*callbacks)[adCallbackType::loadFail] = unlock;
    (*callbacks)[adCallbackType::willShowFail] = unlock;
    (*callbacks)[adCallbackType::playFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::rewardFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::close] = [self, watched] {
        QZLuckyDrawPhoneView* v = self.get();
        if (!v) return;
        v->isLockView = false;
        if (*watched) v->DrawEvent();
    };
    AdModel::Play(std::string(toString(ExtendsSceneType::LuckyDrawPhone)), AdType::reward, BannerType::size_smart,
                  callbacks, true);
}

void QZLuckyDrawPhoneView::DrawBtnPlayAction(bool playing) {
    lockView = playing;
    if (playing) return;
    const auto& cells = luckyDrawPhone.lotteryProbabilities;
    if (drawIndex < 0 || drawIndex >= static_cast<int>(cells.size())) return;
    const LotteryProbability& cell = cells[static_cast<std::size_t>(drawIndex)];
    // The guide waits for the popup's button, so during the guide it shows for every cell.
    const bool guideWaits = isGuideing && guideTaget.get() == drawBtn.get();
    if (static_cast<LuckyDrawRewardType>(cell.RewardType) != LuckyDrawRewardType::Nothing || guideWaits) {
        setActive(TipsView, true);
        setImage(TipsIcon, cell.Icon);
    }
    if (guideWaits) NextGuide();
    switch (static_cast<LuckyDrawRewardType>(cell.RewardType)) {
    case LuckyDrawRewardType::DrawKeys: AddKey(cell.RewardCount); break;
    case LuckyDrawRewardType::PhoneKeys: AddPhonekey(cell.RewardCount); break;
    case LuckyDrawRewardType::PartnerKeys: AddLazadakey(cell.RewardCount); break;
    default: break;
    }
}

// ---- the tasks ----

void QZLuckyDrawPhoneView::ClaimTask(std::size_t index) {
    if (index >= luckyDrawTasks.size() || index >= luckyDrawTaskItems.size()) return;
    LuckyDrawTaskItem* row = luckyDrawTaskItems[index].get();
    if (!PassGuide(row ? row->redeemButton.get() : nullptr)) return;
    LuckyDrawTask& task = luckyDrawTasks[index];
    if (task.TaskType == static_cast<std::int32_t>(LuckyDrawTaskType::SignIn)) {
        AddSign(1);
        task.TaskProgress = model().signCount();
        AddKey(1);
    } else {
        isClickLazada = true;
        SDKTool::PingUrl(lazadaBean.clickTrackingUrl);
        PlatformUtil::GetInstance().OpenLazada(lazadaBean.deeplink, lazadaBean.clickUrl);
    }
    SDKExtendsReport::Report(SDKExtendsReportEvent::lucky_draw_task_claim,
                             TrackValues{{"task_id", std::to_string(task.TaskType)}});
    RefreshTaskRow(index);
}

void QZLuckyDrawPhoneView::RefreshTaskRow(std::size_t index) {
    if (index >= luckyDrawTasks.size() || index >= luckyDrawTaskItems.size()) return;
    if (LuckyDrawTaskItem* row = luckyDrawTaskItems[index].get()) row->Refresh(luckyDrawTasks[index]);
}

void QZLuckyDrawPhoneView::OnApplicationFocus(bool focus) {
    if (!focus || !isClickLazada || !lazadaBean.show || model().lazadaCount() != 0) return;
    PartnerCheck();
}

void QZLuckyDrawPhoneView::PartnerCheck() {
    engine::Ref<QZLuckyDrawPhoneView> self(this);
    model().QueryLazada([self] {
        // Two checks in flight complete the task once.
        QZLuckyDrawPhoneView* v = self.get();
        if (v && QZLuckyDrawPhoneModel::Instance().lazadaCount() == 0) v->AddLazada(1);
    });
}

// ---- the toast and the marquee ----

void QZLuckyDrawPhoneView::ShowToast(const std::string& value) {
    setText(toastTxt, value);
    setActive(toast, true);
    // A new toast gets its full 5 s.
    StopCoroutine(m_toastTimer);
    m_toastTimer = StartCoroutine(HideToastLater());
}

engine::Routine QZLuckyDrawPhoneView::HideToastLater() {
    co_await engine::WaitForSeconds(kToastSeconds);
    setActive(toast, false);
}

bool QZLuckyDrawPhoneView::ToastShown() const { return shown(toast); }

std::string QZLuckyDrawPhoneView::ToastText() const {
    engine::ugui::Text* t = toastTxt.get();
    return t ? t->text() : std::string();
}

bool QZLuckyDrawPhoneView::TipsShown() const { return shown(TipsView); }

std::string QZLuckyDrawPhoneView::MaskedId(const std::string& currency) const {
    if (currency == "IDR") return "62 08" + stars(Utils::RandomRange(9, 14) - 4) + randomNumber();
    if (currency == "RUB") return randomNumber() + stars(Utils::RandomRange(11, 19) - 4) + randomNumber();
    if (currency == "NGN") return "234" + stars(9) + randomNumber();
    if (currency == "THB") return "0" + stars(6) + randomNumber();
    std::string id;
    for (int i = 0; i < 4; ++i) id += names[static_cast<std::size_t>(Utils::RandomRange(0, 25))];
    return id + stars(Utils::RandomRange(5, 7)) + "@gmail.com";
}

std::string QZLuckyDrawPhoneView::MarqueeText() const {
    engine::ugui::Text* t = tweenTxt.get();
    return t ? t->text() : std::string();
}

void QZLuckyDrawPhoneView::TweenInit() {
    std::string currency = FrameConst::loginInfo ? FrameConst::loginInfo->accountDto.currency : std::string();
    for (char& c : currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const QZLuckyDrawPhoneModel& m = model();
    const std::string prize = Utils::RandomRange(0, 1) == 0 ? m.title2 : m.title1;
    StartCoroutine(MarqueeAfterDelay(MaskedId(currency) + " " + text("obtain") + " " + prize));
}

engine::Routine QZLuckyDrawPhoneView::MarqueeAfterDelay(std::string line) {
    setText(tweenTxt, line);
    co_await engine::WaitForSeconds(kMarqueeDelay);
    engine::ugui::Text* t = tweenTxt.get();
    if (!t) co_return;
    const float half = t->preferredWidth() * 0.5f;
    engine::Transform& tr = t->transform();
    tr.setLocalPosition(engine::Vec3{half + kMarqueeMargin, 0, 0});
    engine::Ref<QZLuckyDrawPhoneView> self(this);
    m_marquee = engine::tween::localMove(tr, engine::Vec3{-(half + kMarqueeMargin + 20), 0, 0}, kMarqueeSeconds)
                    .setEase(engine::tween::Ease::Linear)
                    .onComplete([self] {
                        if (QZLuckyDrawPhoneView* v = self.get()) v->TweenInit();
                    });
}

// ---- the guide ----

engine::ugui::Canvas* QZLuckyDrawPhoneView::GuideCanvas(int index) const {
    switch (index) {
    case 0: return guideCanvas0.get();
    case 1: return guideCanvas1.get();
    case 2: return guideCanvas2.get();
    case 3: return guideCanvas3.get();
    case 4: return guideCanvas4.get();
    case 5: return guideCanvas5.get();
    default: return nullptr;
    }
}

void QZLuckyDrawPhoneView::SetLayer(int index, bool up) {
    if (engine::ugui::Canvas* canvas = GuideCanvas(index)) canvas->setOverrideSorting(up);
}

void QZLuckyDrawPhoneView::SetBubble(const std::string& value, int position) {
    setText(guideText, value);
    if (engine::GameObject* bubble = TextBg.get()) {
        const float height = static_cast<float>(engine().screen().height);
        const float y = position == 0 ? 0.25f * height : position == 1 ? 0.0f : -0.25f * height;
        bubble->transform().setLocalPosition(engine::Vec3{0, y, 0});
        if (auto* rect = bubble->GetComponent<engine::ugui::RectTransform>())
            engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
}

void QZLuckyDrawPhoneView::PointHand() {
    setActive(hand, true);
    engine::GameObject* h = hand.get();
    engine::ugui::Button* target = guideTaget.get();
    if (h && target) h->transform().setPosition(target->transform().position());
}

void QZLuckyDrawPhoneView::StartGuide() {
    isGuideing = true;
    if (engine::ugui::ScrollRect* scroll = viewScrollRect.get()) scroll->vertical = false;
    setActive(guidemask, true);
    SetLayer(0, true);
    setActive(TextBg, true);
    SetBubble(formatText(text("PhoneGuide0"), {std::to_string(lucky_draw::kDailySpins)}), 0);
    setActive(hand, false);
    guideTaget = guideButton;
    guideIndex = 0;
    if (engine::ugui::ScrollRect* scroll = viewScrollRect.get()) scroll->setVerticalNormalizedPosition(0);
    setActive(mask, true);
}

void QZLuckyDrawPhoneView::OnNextGuide(engine::ugui::Button* button) {
    if (!isGuideing || button == nullptr || guideTaget.get() != button) return;
    NextGuide();
}

void QZLuckyDrawPhoneView::NextGuide() {
    setActive(mask, true);
    switch (guideIndex) {
    case 0:
        SetLayer(0, false);
        SetLayer(1, true);
        setActive(TextBg, false);
        guideTaget = drawBtn;
        PointHand();
        break;
    case 1:
        SetLayer(1, false);
        SetLayer(2, true);
        setActive(TextBg, false);
        guideTaget = TipsOk;
        PointHand();
        break;
    case 2:
        SetLayer(2, false);
        SetLayer(3, true);
        setActive(TextBg, true);
        if (engine::ugui::ScrollRect* scroll = viewScrollRect.get()) scroll->setVerticalNormalizedPosition(1);
        SetBubble(formatText(text("PhoneGuide1"), {model().title1}), 1);
        setActive(hand, false);
        guideTaget = guideButton;
        break;
    case 3:
        SetLayer(3, false);
        SetLayer(4, true);
        setActive(TextBg, true);
        SetBubble(text("PhoneGuide2"), 0);
        setActive(hand, false);
        guideTaget = guideButton;
        break;
    case 4:
        SetLayer(4, false);
        SetLayer(5, true);
        setActive(TextBg, false);
        guideTaget = peraturanBtn;
        PointHand();
        break;
    default: CloseGuide(); return;
    }
    ++guideIndex;
}

void QZLuckyDrawPhoneView::CloseGuide() {
    if (engine::ugui::ScrollRect* scroll = viewScrollRect.get()) scroll->vertical = true;
    setActive(guidemask, false);
    setActive(mask, false);
    setActive(hand, false);
    setActive(TextBg, false);
    SetLayer(5, false);
    guideTaget = {};
    isGuideing = false;
}

// ---- the rule page ----

std::string QZLuckyDrawRuleView::PeriodText() {
    const QZLuckyDrawPhoneModel& m = QZLuckyDrawPhoneModel::Instance();
    const LocalDate start = m.ActivityStart();
    const LocalDate over = m.ActivityOver();
    // No run yet: there are no dates to show.
    if (!start.isSet() || !over.isSet()) return {};
    return lucky_draw::dotted(start) + "-" + lucky_draw::dotted(lucky_draw::addDays(over, -1));
}

void QZLuckyDrawRuleView::Start() {
    setText(data, PeriodText());
    if (engine::ugui::Button* button = close.get()) {
        engine::Ref<QZLuckyDrawRuleView> self(this);
        button->onClick.AddListener([self] {
            QZLuckyDrawRuleView* v = self.get();
            if (v && !v->isLockView) v->Destroy();
        });
    }
    const QZLuckyDrawPhoneModel& m = QZLuckyDrawPhoneModel::Instance();
    setText(rule1, formatText(text("PhoneRule2"), {m.title1}));
    setText(rule2, formatText(text("PhoneRule3"), {m.title2}));
    setText(rule3, formatText(text("PhoneRule4"), {m.title1, m.title2}));
}

}  // namespace catmerge
