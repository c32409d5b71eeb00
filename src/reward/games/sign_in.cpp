// SPDX-License-Identifier: MIT
#include "reward/games/sign_in.h"

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "framework/ui/screen_fit.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/double_extensions.h"
#include "reward/core/languages_tool.h"
#include "reward/core/number_text.h"
#include "reward/core/zoziv.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace {

// Zero-based index of the seventh slot. `currentDay` counts from 0 too, so a value of 7 means that
// no slot is left to sign.
constexpr int kLastDay = 6;
constexpr float kToastSeconds = 2;

// Gives an empty Ref both when the path is missing and when the object lacks the component, so
// callers test the result before using it.
template <class T>
engine::Ref<T> componentAt(engine::Transform& root, std::string_view path) {
    engine::Transform* t = root.find(path);
    return engine::Ref<T>(t ? t->gameObject().GetComponent<T>() : nullptr);
}

engine::Ref<engine::GameObject> objectAt(engine::Transform& root, std::string_view path) {
    engine::Transform* t = root.find(path);
    return engine::Ref<engine::GameObject>(t ? &t->gameObject() : nullptr);
}

void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

// The search goes on behind the inserted text, because the replacement may contain `what` itself:
// the title swaps "7" for a coloured "7", and searching again from `at` would find that digit
// forever. `what` must not be empty, since an empty text matches at every position.
std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// ---- model ----

void SignInModel::Show(ViewListener newListener) { Show(true, std::move(newListener)); }

void SignInModel::AutoShow(ViewListener newListener) { Show(true, std::move(newListener)); }

// A refused call returns before it changes anything, so the listener of a view that is already up
// stays in place. `isAutoShow` has to be set before ReqStar, which reads it for the loading
// overlay and again when the reply arrives.
void SignInModel::Show(bool isLimitShow, ViewListener newListener) {
    if (ViewIsShow(sceneType) || !ZOZIV::SceneEntrance(SceneType::SignIn)) return;
    isAutoShow = isLimitShow;
    listener = std::move(newListener);
    sceneType = SceneType::SignIn;
    ReqStar({}, {});
}

// With `currentDay` 6 and today unsigned the last slot can still be claimed; with 7 the cycle is
// over whatever `checkedToday` says.
bool SignInModel::IsUpLimit() const { return config.checkedToday == 1 || config.currentDay > kLastDay; }

std::optional<std::string> SignInModel::GetSignCheckDay() const { return number_text::integer(config.currentDay); }

void SignInModel::ReqStar(Action success, Action fail) {
    GameRequest request;
    request.showLoading = !isAutoShow;
    // The request must not open the view by itself: `then` first has to see the new config to
    // decide whether there is anything to claim.
    request.showView = false;
    request.read = [this](const Json& data) -> engine::Status {
        auto record = KeepReply<KDData_Sign>(data, "the sign-in's data");
        if (!record) return engine::Error{record.error()};
        // The config is replaced as a whole, so the day, the signed flag and the awards come from
        // one reply.
        config = std::move(record.value().config);
        return {};
    };
    request.then = [this] {
        if (isAutoShow && IsUpLimit()) {
            engine::Log::info("the sign-in is done for today (or the cycle is complete); nothing to show");
            return;
        }
        ShowView();
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

void SignInModel::ReqFinished(Action success, Action fail) {
    GameRequest request = FinishedRequest();
    request.read = [this](const Json& data) -> engine::Status {
        auto record = KeepReply<KDData_Sign>(data, "the claim's data");
        if (!record) return engine::Error{record.error()};
        // Only the flag changes; `currentDay` stays on the slot just signed. Raising it as well
        // would make UpdateView tick the following slot too, because that one would then count as
        // today and signed.
        config.checkedToday = 1;
        return {};
    };
    request.then = [this] {
        ShowSettlement();
        SyncCoin();
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

// ---- view ----

void QZSignInView::Awake() {
    engine::Transform& root = transform();
    const LanguagesTool& texts = LanguagesTool::Ins();
    for (int i = 0; i < kDays; ++i) {
        SignItem& item = items[static_cast<std::size_t>(i)];
        // The slot objects are numbered from 1, the array from 0.
        engine::Transform* slot = root.find("Root/ItemLayout/item" + std::to_string(i + 1));
        if (!slot) {
            engine::Log::error("the sign-in view has no slot item" + std::to_string(i + 1));
            // A missing slot keeps its place in `items` with empty references, so the later slots
            // still match their awards.
            continue;
        }
        item.transform = engine::Ref<engine::GameObject>(&slot->gameObject());
        item.coinIcon = componentAt<engine::ugui::Image>(*slot, "coinIcon");
        item.amoutText = componentAt<engine::ugui::Text>(*slot, "amountText");
        item.mask = objectAt(*slot, "mask");
        item.signedIcon = objectAt(*slot, "signed");
        item.signEffect = objectAt(*slot, "signFrame");
        item.dayText = componentAt<engine::ugui::Text>(*slot, "day/Text");
        if (auto* day = item.dayText.get()) {
            day->alignment = engine::ugui::TextAnchor::MiddleCenter;
            day->setText(LanguagesTool::Format(texts.GetTextByKey("Dayx"), {std::to_string(i + 1)}));
        }
        setShown(objectAt(*slot, "day/Image"), false);
    }
    if (auto title = componentAt<engine::ugui::Text>(root, "Root/titleImage/Text"))
        title->setText(replaceAll(texts.GetTextByKey("Checkin7days"), "7", "<color=#FDE034>7</color>"));
    if (auto claim = componentAt<engine::ugui::Text>(root, "Root/cliamBtn_click/claim"))
        claim->setText(texts.GetTextByKey("Claim"));
}

void QZSignInView::Start() {
    BindClick(closeBtn.get(), this, &QZSignInView::CloseView);
    BindClick(getBtn.get(), this, &QZSignInView::GetReward);
    if (ButtonCustom* b = getBtn.get()) b->isOpenClickScale = true;
    UpdateView();
}

void QZSignInView::UpdateView() {
    const SignInModel& model = SignInModel::Instance();
    // The claim button goes once nothing can be claimed. Its parent is laid out again at once, so
    // that the remaining children take their places without waiting for a later layout pass.
    if (ButtonCustom* b = getBtn.get()) {
        b->gameObject().SetActive(!model.IsUpLimit());
        if (engine::GameObject* parent = b->gameObject().parent())
            if (auto* rect = parent->GetComponent<engine::ugui::RectTransform>())
                engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
    const int d = model.config.currentDay;
    const bool c = model.config.checkedToday == 1;
    // Bounds the loop by both lists: surplus awards are ignored, and slots without an award keep
    // the look they had.
    const std::size_t days = std::min<std::size_t>(model.config.awards.size(), kDays);
    for (std::size_t k = 0; k < days; ++k) {
        const KDAward& award = model.config.awards[k];
        SignItem& item = items[k];
        SDKTool::SetCurrencyIcon(item.coinIcon.get(), award.sysCode, award.sysIcon);
        if (auto* t = item.amoutText.get()) t->setText(DoubleExtensions::ToCurrencyString(award.amount, true));
        const int i = static_cast<int>(k);
        // With d = 2 and today unsigned, slots 0 and 1 are masked and ticked, slot 2 has the frame
        // and slots 3 to 6 stay plain. After the claim slot 2 is masked and ticked as well and
        // loses its frame. With d = 7 every slot is earlier and none is framed.
        const bool earlier = i < d;
        const bool today = i == d;
        setShown(item.mask, earlier || (today && c));
        setShown(item.signedIcon, earlier || (today && c));
        setShown(item.signEffect, today && !c);
    }
}

void QZSignInView::CloseView() { QuitView(); }

void QZSignInView::GetReward() {
    AudioManager::Play(SoundName::GameEnsure, 1);
    // Drops taps while a claim is under way, so one slot is not requested twice; both reply
    // handlers release the lock.
    if (isLockView) return;
    SignInModel& model = SignInModel::Instance();
    model.ReportEvent_spinClick();
    // This exit comes before the lock is taken, as no reply would follow to release it. The click
    // has been reported by then, so refused taps count in the report too.
    if (model.config.checkedToday == 1) {
        QZToastView::Show(kSignedToast, false, kToastSeconds);
        return;
    }
    isLockView = true;
    // The reply may come after the view is gone, so the callbacks hold a Ref and test it instead
    // of capturing `this`.
    engine::Ref<QZSignInView> self(this);
    model.ReqFinished(
        [self] {
            if (QZSignInView* v = self.get()) v->reqFinishSuccess();
        },
        [self] {
            if (QZSignInView* v = self.get()) v->reqFinishFail();
        });
}

void QZSignInView::reqFinishSuccess() {
    isLockView = false;
    // Redraws from the flag that the model's ReqFinished has set, which hides the button and ticks
    // today's slot.
    UpdateView();
}

// A failed claim leaves the slots as drawn; releasing the lock is what lets the player try again.
void QZSignInView::reqFinishFail() { isLockView = false; }

}  // namespace catmerge
