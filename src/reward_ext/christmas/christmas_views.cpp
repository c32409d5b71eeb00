// SPDX-License-Identifier: MIT
#include "reward_ext/christmas/christmas_views.h"

#include <algorithm>
#include <memory>
#include <random>

#include "engine/log.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/christmas/christmas_task_model.h"
#include "reward_ext/frame/campaign_text.h"
#include "reward_ext/frame/page_controls.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace catmerge {

namespace tween = engine::tween;
using Ev = SDKExtendsReportEvent;

namespace {

// Runs the entrance icon, the tree page and the gift box of the christmas task. The icon lights up
// while shakes are available and opens the tree page. There a shake spends one available shake,
// adds one to the shakes used, may open the next tree, and ends by opening the gift box. The
// counters and the configuration live in QZChristmasTaskModel, and the views read them again
// whenever they redraw. Two indexes steer the tree page: currentIndex is the tree in view and
// unlockIndex the one that can be shaken. isLockView blocks clicks while an animation runs.
void setShown(engine::ugui::Button* button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

std::string text(const char* key) { return LanguagesTool::Ins().GetTextByKey(key); }

// Before login there is no account, so amounts appear without a symbol.
std::string symbol() {
    const auto& login = FrameConst::loginInfo;
    return login ? login->accountDto.symbol : std::string();
}

// Accepts a null parent and a missing path and gives null for both, so callers test just the
// result. A path may go several levels down, as in "Tips/Text".
engine::GameObject* childAt(engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

// Tints for locked and open trees: white leaves the art as drawn, grey darkens it.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kWhite{1, 1, 1, 1};

}  // namespace

// ---- icon ----

void QZChristmasTaskEntrance::Start() {
    if (auto* b = GetComponent<engine::ugui::Button>()) {
        engine::Ref<QZChristmasTaskEntrance> self(this);
        b->onClick.AddListener([self] {
            if (auto* e = self.get()) e->onClick();
        });
    }
    // The glow is lit by available shakes only.
    if (auto* l = light.get()) l->setEnabled(false);
    // Comes after the glow is switched off, because this call may light it again when shakes are
    // waiting.
    FlushUI();
}

// Instance creates the model if needed, so the icon hears of new shakes even when the task page
// was never opened. The returned token is kept for OnDisable.
void QZChristmasTaskEntrance::OnEnable() {
    engine::Ref<QZChristmasTaskEntrance> self(this);
    m_listening = QZChristmasTaskModel::Instance().ShakeTimeUpdate.add([self](int) {
        if (auto* e = self.get()) {
            // A new shake turns the hint on again after a click had dismissed it; hintStep then
            // lights the glow and the tips.
            e->showTips = true;
            e->hintStep();
        }
    });
}

void QZChristmasTaskEntrance::OnDisable() {
    // Peek avoids creating a model just to leave its listener list.
    if (QZChristmasTaskModel* m = QZChristmasTaskModel::Peek()) m->ShakeTimeUpdate.remove(m_listening);
    m_listening = 0;
}

// Shows or hides the whole icon by the scene gate; a hidden icon neither reports a view nor lights
// its hint.
void QZChristmasTaskEntrance::FlushUI() {
    const bool shown = ZOZIVExtends::SceneEntrance(ExtendsSceneType::ChristmasTask);
    gameObject().SetActive(shown);
    if (!shown) return;
    SDKExtendsReport::Report(Ev::tree_icon_show);
    hintStep();
}

// Only lights the hint, never puts it out. With no shakes left showTips turns false and stays so
// until ShakeTimeUpdate sets it, so later calls return at once.
void QZChristmasTaskEntrance::hintStep() {
    if (!showTips) return;
    showTips = QZChristmasTaskModel::CanShakeTimes() > 0;
    if (!showTips) return;
    if (auto* l = light.get()) l->setEnabled(true);
    if (engine::GameObject* t = tips.get()) t->SetActive(true);
}

bool QZChristmasTaskEntrance::GlowOn() const {
    const auto* l = light.get();
    return l != nullptr && l->enabled();
}

void QZChristmasTaskEntrance::onClick() {
    SDKExtendsReport::Report(Ev::tree_icon_click);
    // The page is requested first; the hint is then dismissed whether or not the page manages to
    // open.
    QZChristmasTaskModel::Instance().Show(nullptr);
    if (!showTips) return;
    showTips = false;
    if (auto* l = light.get()) l->setEnabled(false);
    if (engine::GameObject* t = tips.get()) t->SetActive(false);
}

// ---- tree page ----

std::array<double, 3> QZChristmasTaskView::AmountsFor(const std::string& currency) {
    // Rewards of the three trees, smallest first, in the account's currency. Currencies not listed
    // use the last line.
    if (currency == "IDR") return {300000, 750000, 1500000};
    if (currency == "BRL") return {10, 25, 50};
    if (currency == "THB") return {60, 150, 300};
    if (currency == "RUB") return {200, 500, 1000};
    if (currency == "NGN") return {800, 2000, 4000};
    return {20, 50, 100};
}

// The number of usable trees is the smallest of what the server sent, what the template holds and
// the amounts known. Five sent trees with three tree objects give 3; without a configuration the
// count is 0. Code that indexes Trees, TreesObj or _amounts below this count stays in range.
int QZChristmasTaskView::TreeCount() const {
    const auto& config = QZChristmasTaskModel::Instance().Config;
    const std::size_t sent = config ? config->Trees.size() : 0;
    return static_cast<int>(std::min({sent, TreesObj.size(), _amounts.size()}));
}

void QZChristmasTaskView::Start() {
    SDKExtendsReport::Report(Ev::tree_icon_pageshow);
    // Set before TreeCount and refresh, which both rely on the amounts.
    _amounts = AmountsFor(QZWithdrawView::AccountCurrency());
    // The headline shows the largest of the three rewards.
    if (auto* t = rewardText.get()) t->setText(symbol() + groupedInteger(_amounts[2]));
    BindClick(closeBtn.get(), this, &QZChristmasTaskView::CloseView);
    BindClick(nextBtn.get(), this, &QZChristmasTaskView::OnNextClick);
    BindClick(lastBtn.get(), this, &QZChristmasTaskView::OnLastClick);
    BindClick(shakeBtn.get(), this, &QZChristmasTaskView::OnShakeClick);
    BindClick(videoBtn.get(), this, &QZChristmasTaskView::OnVideoClick);
    const int count = TreeCount();
    // Tree objects beyond the usable count are hidden.
    for (std::size_t i = 0; i < TreesObj.size(); ++i)
        if (engine::GameObject* tree = TreesObj[i].get()) tree->SetActive(static_cast<int>(i) < count);
    const auto& config = QZChristmasTaskModel::Instance().Config;
    const int has = QZChristmasTaskModel::HasShakeTimes();
    currentIndex = unlockIndex = 0;
    // The last tree whose threshold is reached becomes both the shown and the open one. With 6
    // shakes used and thresholds 0, 5 and 12, that is index 1. If none is reached, index 0 stays,
    // so the first tree is open regardless. Without a configuration the count is 0 and config is
    // not touched.
    for (int i = 0; i < count; ++i)
        if (has >= config->Trees[static_cast<std::size_t>(i)].unlockLevel) currentIndex = unlockIndex = i;
    placeStrip(false, 0);
    buttonStep();
    refresh();
    if (engine::GameObject* t = toast.get()) {
        // The resting height is measured before the toast is hidden and before any animation has
        // moved it.
        yPos = t->transform().localPosition().y;
        t->SetActive(false);
    }
}

// Stops the strip, toast and tree tweens, which would otherwise go on driving transforms of a page
// being torn down.
void QZChristmasTaskView::OnDestroy() {
    if (engine::GameObject* c = treeContent.get()) tween::killTweensOf(&c->transform());
    if (engine::GameObject* t = toast.get()) tween::killTweensOf(&t->transform());
    for (auto& tree : TreesObj)
        if (engine::GameObject* o = tree.get())
            if (engine::GameObject* art = childAt(o, "Tree")) tween::killTweensOf(&art->transform());
}

// Moves the strip so that currentIndex is in view, at once or by a slide from the given x. The
// rest position is one stride for index 0, zero for index 1 and minus one stride for index 2.
void QZChristmasTaskView::placeStrip(bool slide, float from) {
    engine::GameObject* strip = treeContent.get();
    if (!strip) return;
    const engine::Vec3 rest{kTreeStride - kTreeStride * static_cast<float>(currentIndex), kStripY, 0};
    engine::Transform& t = strip->transform();
    // A quick second click would otherwise leave two tweens pulling on the same strip.
    tween::killTweensOf(&t);
    if (!slide) {
        t.setLocalPosition(rest);
        return;
    }
    // Starts from the previous tree's exact rest position, even if an interrupted slide had left
    // the strip somewhere between two trees.
    t.setLocalPosition(engine::Vec3{from, kStripY, 0});
    engine::Ref<engine::GameObject> held(strip);
    // The slide covers one stride towards the rest position, left for the next tree and right for
    // the previous. The completion step then sets the exact rest value, so rounding does not build
    // up.
    tween::localMove(t, engine::Vec3{from + (rest.x > from ? kTreeStride : -kTreeStride), kStripY, 0}, 0.2f)
        .setTarget(&t, *strip)
        .onComplete([held, rest] {
            if (engine::GameObject* s = held.get()) s->transform().setLocalPosition(rest);
        });
}

// The arrows vanish at the ends; with no usable trees both are hidden.
void QZChristmasTaskView::buttonStep() {
    setShown(nextBtn.get(), currentIndex < TreeCount() - 1);
    setShown(lastBtn.get(), currentIndex > 0);
}

// Redraws everything that depends on the counters or on the shown tree. It changes no state, so it
// can be called after any change of either.
void QZChristmasTaskView::refresh() {
    const auto& config = QZChristmasTaskModel::Instance().Config;
    const int count = TreeCount();
    if (!config || currentIndex >= count) return;
    const QZChristmasTree& tree = config->Trees[static_cast<std::size_t>(currentIndex)];
    const int has = QZChristmasTaskModel::HasShakeTimes();
    const int can = QZChristmasTaskModel::CanShakeTimes();
    if (auto* t = shakeText.get()) t->setText(fillPlaces(text("times"), {std::to_string(can)}));
    // True while the shown tree still needs more used shakes; it decides the progress tip and the
    // ad button.
    const bool below = has < tree.unlockLevel;
    if (auto* t = tipsText.get()) {
        // The tip's parent is switched, not just the text, so its background goes with it.
        if (engine::GameObject* holder = t->gameObject().parent()) holder->SetActive(below);
        if (below)
            t->setText(
                fillPlaces(text("shake_time"), {fillPlaces("<color=\"#4AFB4A\">{0}/{1}</color>",
                                                           {std::to_string(has), std::to_string(tree.unlockLevel)})}));
    }
    // The ad is offered only for a tree that is still locked and whose configuration allows it.
    setShown(videoBtn.get(), below && tree.video == 1);
    // Only the most recently opened tree can be shaken; on the others the player can just look.
    setShown(shakeBtn.get(), currentIndex == unlockIndex);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* obj = TreesObj[static_cast<std::size_t>(i)].get();
        if (!obj) continue;
        if (engine::GameObject* label = childAt(obj, "Tips/Text"))
            if (auto* t = label->GetComponent<engine::ugui::Text>())
                t->setText(
                    fillPlaces(text("up_to"), {"<color=#FFED36>" + symbol() +
                                               groupedInteger(_amounts[static_cast<std::size_t>(i)]) + "!</color>"}));
        // The first tree is open from the start, so its lock and tint are left alone.
        if (i == 0) continue;
        const bool locked = has < config->Trees[static_cast<std::size_t>(i)].unlockLevel;
        if (engine::GameObject* lock = childAt(obj, "lock")) lock->SetActive(locked);
        // The base and the tree are separate images and are tinted together.
        for (const char* part : {"Bottom", "Tree"})
            if (engine::GameObject* art = childAt(obj, part))
                if (auto* img = art->GetComponent<engine::ugui::Image>()) img->setColor(locked ? kGrey : kWhite);
    }
}

void QZChristmasTaskView::OnNextClick() {
    // Checked here as well as by the hidden arrow, because afterShake also calls this method
    // directly.
    if (isLockView || currentIndex >= TreeCount() - 1) return;
    // Taken before the index changes: this is where the strip rests now and where the slide
    // begins.
    const float from = kTreeStride - kTreeStride * static_cast<float>(currentIndex);
    currentIndex += 1;
    buttonStep();
    refresh();
    // Reports count trees from 1, so moving from the first tree to the second sends "2".
    SDKExtendsReport::Report(Ev::tree_morereward_click, TrackValues{{"level", std::to_string(currentIndex + 1)}});
    placeStrip(true, from);
}

void QZChristmasTaskView::OnLastClick() {
    if (isLockView || currentIndex <= 0) return;
    const float from = kTreeStride - kTreeStride * static_cast<float>(currentIndex);
    currentIndex -= 1;
    buttonStep();
    refresh();
    placeStrip(true, from);
}

void QZChristmasTaskView::OnShakeClick() {
    if (isLockView) return;
    QZChristmasTaskModel& model = QZChristmasTaskModel::Instance();
    const int level = currentIndex + 1;
    // With no shake left, the toast tells how many more levels earn one. At 5 levels per shake
    // with 3 already counted, that is 2.
    if (QZChristmasTaskModel::CanShakeTimes() <= 0) {
        const std::string title = model.Config ? model.Config->title : std::string();
        const int needed = QZChristmasTaskModel::level() - QZChristmasTaskModel::currentLevel();
        ShowToast(fillPlaces(title, {fillPlaces("<color=\"#FFED36\">{0}</color>", {std::to_string(needed)})}), false,
                  2.0f);
        SDKExtendsReport::Report(Ev::tree_shake_click,
                                 TrackValues{{"level", std::to_string(level)}, {"canShake", "0"}});
        return;
    }
    // Held until afterShake, so neither a second shake, a change of tree nor closing the page can
    // cut into the animation.
    isLockView = true;
    // Both counters are written before the animation starts, so the shake is spent and counted
    // even if the page goes away midway.
    QZChristmasTaskModel::SetCanShakeTimes(QZChristmasTaskModel::CanShakeTimes() - 1);
    QZChristmasTaskModel::SetHasShakeTimes(QZChristmasTaskModel::HasShakeTimes() + 1);
    SDKExtendsReport::Report(Ev::tree_shake_click, TrackValues{{"level", std::to_string(level)}, {"canShake", "1"}});
    engine::GameObject* obj = currentIndex < static_cast<int>(TreesObj.size())
                                  ? TreesObj[static_cast<std::size_t>(currentIndex)].get()
                                  : nullptr;
    engine::GameObject* art = obj ? childAt(obj, "Tree") : nullptr;
    engine::Ref<QZChristmasTaskView> self(this);
    // Shared by the animated and the immediate path; the Ref covers a page destroyed during the
    // swing.
    auto done = [self] {
        if (auto* v = self.get()) v->afterShake();
    };
    // Without the art there is nothing to swing, so the result follows at once and the lock is
    // still released.
    if (!art) {
        done();
        return;
    }
    engine::Transform& t = art->transform();
    // The swing is relative to the art's own angle: 15 degrees one way in 0.2 s, 30 degrees back
    // in 0.4 s, then home in 0.2 s, 0.8 s in total.
    const engine::Vec3 rest = t.localEulerAngles();
    tween::sequence()
        .append(tween::localRotate(t, rest + engine::Vec3{0, 0, 15}, 0.2f))
        .append(tween::localRotate(t, rest + engine::Vec3{0, 0, -15}, 0.4f))
        .append(tween::localRotate(t, rest, 0.2f))
        .setTarget(&t, *art)
        .onComplete(done);
}

// Finishes a shake: releases the page, opens the next tree if its threshold is now met, and then
// shows the gift box in either case.
void QZChristmasTaskView::afterShake() {
    for (auto& tree : TreesObj)
        if (engine::GameObject* o = tree.get())
            if (engine::GameObject* art = childAt(o, "Tree")) tween::killTweensOf(&art->transform());
    // Must come before OnNextClick below, which returns at once while the page is locked.
    isLockView = false;
    const auto& config = QZChristmasTaskModel::Instance().Config;
    const int next = unlockIndex + 1;
    // Looks just one tree ahead, so a single shake opens at most one. With a threshold of 5, the
    // shake that brings the used count from 4 to 5 opens it.
    if (config && next < TreeCount() &&
        QZChristmasTaskModel::HasShakeTimes() >= config->Trees[static_cast<std::size_t>(next)].unlockLevel) {
        unlockIndex = next;
        // Steps back to the tree before the new one so that OnNextClick moves forward by one, with
        // the slide, redraw and report of an ordinary click.
        currentIndex = next - 1;
        OnNextClick();
    } else {
        refresh();
    }
    QZChristmasBoxModel::Instance().Show(nullptr);
}

void QZChristmasTaskView::OnVideoClick() {
    SDKExtendsReport::Report(Ev::tree_unlock_click);
    engine::Ref<QZChristmasTaskView> self(this);
    auto unlock = [self] {
        if (auto* v = self.get()) v->isLockView = false;
    };
    playPageAd("tree_unlock", unlock, [self](bool watched) {
        QZChristmasTaskView* v = self.get();
        if (!v) return;
        v->isLockView = false;
        // An ad that was not watched to its end releases the page but opens nothing.
        if (!watched) return;
        const auto& config = QZChristmasTaskModel::Instance().Config;
        // The configuration and index are checked again because the ad ran in between.
        if (!config || v->currentIndex >= v->TreeCount()) return;
        // Raises the shakes used to the tree's threshold, for example from 3 to 10, so the usual
        // comparison in refresh and Start finds it open, also in later runs. The available shakes
        // stay as they are.
        QZChristmasTaskModel::SetHasShakeTimes(config->Trees[static_cast<std::size_t>(v->currentIndex)].unlockLevel);
        // Moves the shake button to this tree; refresh below shows it.
        v->unlockIndex = v->currentIndex;
        v->refresh();
    });
}

// Shows a message that fades in while rising 30 units, waits and leaves upwards. A call during a
// running toast replaces the text but neither restarts the motion nor extends the time.
void QZChristmasTaskView::ShowToast(const std::string& message, bool flip, float duration) {
    engine::GameObject* holder = toast.get();
    if (!holder) return;
    // Covers a toast that Start has not measured yet. The comparison has a tolerance because both
    // values are floats.
    if (std::abs(yPos - kUnmeasured) < 0.001f) yPos = holder->transform().localPosition().y;
    if (auto* t = contentText.get()) t->setText(message);
    StartCoroutine(relayoutText());
    // The text is already replaced at this point; only the animation is skipped.
    if (running) return;
    running = true;
    const float rest = flip ? -yPos : yPos;
    holder->SetActive(true);
    engine::Transform& t = holder->transform();
    const engine::Vec3 at = t.localPosition();
    t.setLocalPosition(engine::Vec3{at.x, rest - 30, at.z});
    // The fade is optional: without a canvas group the toast still moves.
    if (auto* g = canvasGroup.get()) {
        g->setAlpha(0);
        engine::ugui::CanvasGroup* group = g;
        tween::to([group] { return group->alpha(); }, [group](float a) { group->setAlpha(a); }, 1.0f, 0.3f)
            .setTarget(&t, *holder);
    }
    tween::localMove(t, engine::Vec3{at.x, rest, at.z}, 0.3f).setTarget(&t, *holder);
    StartCoroutine(hideToastLater(duration, rest));
}

// Sets the layout's spacing to 0 and, a frame later, to 1; the change makes the group lay itself
// out again around the new text.
engine::Routine QZChristmasTaskView::relayoutText() {
    auto* layout =
        contentText ? contentText->gameObject().GetComponentInParent<engine::ugui::VerticalLayoutGroup>() : nullptr;
    if (layout) layout->spacing = 0;
    co_await engine::NextFrame{};
    // The text is tested again because it may have gone during the frame.
    if (layout && contentText) layout->spacing = 1;
}

engine::Routine QZChristmasTaskView::hideToastLater(float duration, float restY) {
    // The 0.3 s of the entrance is added, so a duration of 2 keeps the toast at rest for 2 s and
    // the exit begins at 2.3 s.
    co_await engine::WaitForSeconds(0.3f + duration);
    // Looked up again after the wait instead of being carried across it.
    engine::GameObject* holder = toast.get();
    if (!holder) co_return;
    engine::Transform& t = holder->transform();
    const engine::Vec3 at = t.localPosition();
    if (auto* g = canvasGroup.get()) {
        engine::ugui::CanvasGroup* group = g;
        tween::to([group] { return group->alpha(); }, [group](float a) { group->setAlpha(a); }, 0.0f, 0.3f)
            .setTarget(&t, *holder);
    }
    engine::Ref<QZChristmasTaskView> self(this);
    tween::localMove(t, engine::Vec3{at.x, restY + 30, at.z}, 0.3f).setTarget(&t, *holder).onComplete([self] {
        // Cleared only when the exit has ended; until then a new message counts as a change to the
        // current toast.
        if (auto* v = self.get()) v->running = false;
    });
}

void QZChristmasTaskView::CloseView() {
    // During a shake the close click is ignored, so afterShake can still open the gift box.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

// ---- gift box ----

void QZChristmasBoxView::Start() {
    BindClick(boxBtn.get(), this, &QZChristmasBoxView::OpenBox);
    if (auto* b = noThanksBtn.get()) {
        engine::Ref<QZChristmasBoxView> self(this);
        b->onClick.AddListener([self] {
            // Passes true, so this way out is reported as a cancel; closing after the reward
            // passes false.
            if (auto* v = self.get()) v->CloseView(true);
        });
        // The refusal button begins at size zero and grows only after the box has appeared.
        b->transform().setLocalScale(engine::Vec3{0, 0, 0});
    }
    if (auto* m = mask.get()) m->setColor(engine::Color{0, 0, 0, 0});
    if (auto* box = boxBtn.get()) {
        engine::Transform& t = box->transform();
        t.setLocalScale(engine::Vec3{0, 0, 0});
        engine::Ref<QZChristmasBoxView> self(this);
        // The box grows in 0.5 s. Then the mask darkens, and the refusal button waits another 3 s
        // and grows in 0.2 s, so it is at full size about 3.7 s after the page opens.
        tween::scale(t, 1.0f, 0.5f).setTarget(&t, box->gameObject()).onComplete([self] {
            QZChristmasBoxView* v = self.get();
            if (!v) return;
            if (auto* n = v->noThanksBtn.get())
                tween::scale(n->transform(), 1.0f, 0.2f).setDelay(3.0f).setTarget(&n->transform(), n->gameObject());
            if (auto* m = v->mask.get()) m->setColor(engine::Color{0, 0, 0, 0.6f});
        });
    }
    if (auto* img = image.get(); img && !Sprites.empty()) {
        // Static, so the generator is seeded once per run and not at each opening.
        static std::mt19937 random{std::random_device{}()};
        // The distribution includes its upper bound, hence size minus one; the check for an empty
        // list above keeps that from wrapping around.
        img->setSprite(Sprites[std::uniform_int_distribution<std::size_t>(0, Sprites.size() - 1)(random)]);
        // The sprites may differ in size, so the image takes on that of the chosen one.
        img->SetNativeSize();
    }
    SDKExtendsReport::Report(Ev::tree_reward_pageshow);
}

void QZChristmasBoxView::stopBox() {
    if (auto* b = boxBtn.get()) tween::killTweensOf(&b->transform());
}

// Locks the page, plays the opening sequence and then hands over to the reward page. This page
// stays beneath it until the reward page calls back.
void QZChristmasBoxView::OpenBox() {
    if (isLockView) return;
    isLockView = true;
    // The idle animation is stopped before the opening sequence starts to drive the same box.
    if (auto* a = boxAni.get()) a->Stop("popupBoxIdle");
    SDKExtendsReport::Report(Ev::tree_reward_click);
    engine::Ref<QZChristmasBoxView> self(this);
    auto opened = [self] {
        QZChristmasBoxView* v = self.get();
        if (!v) return;
        QZRewardView::ShowChristmasReward([self] {
            if (auto* box = self.get()) box->CloseView(false);
        });
        v->stopBox();
        // Released here so that the reward page's callback can close this page; CloseView does
        // nothing while the lock is held.
        v->isLockView = false;
    };
    engine::ugui::Button* box = boxBtn.get();
    // Without a box there is no sequence to wait for, so the reward opens directly.
    if (!box) {
        opened();
        return;
    }
    engine::Transform& t = box->transform();
    boxOpenSequence(t).setTarget(&t, box->gameObject()).onComplete(opened);
}

void QZChristmasBoxView::CloseView(bool isClickQuit) {
    if (isLockView) return;
    // The box tweens are ended before the page is destroyed, as they target its transform.
    stopBox();
    Destroy();
    if (isClickQuit) ReportEvent_buttomClickCancel();
}

// Ties the component and field names used by the page templates to the C++ members. The strings
// must match the templates, or the references stay unset; most uses above tolerate that by testing
// for null.
void registerChristmasPageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<QZChristmasTaskEntrance>("QZChristmasTaskEntrance", field("light", &QZChristmasTaskEntrance::light),
                                          field("tips", &QZChristmasTaskEntrance::tips));
    // The extends call names the base component, so fields registered there belong to this page as
    // well.
    registry
        .add<QZChristmasTaskView>(
            "QZChristmasTaskView", field("closeBtn", &QZChristmasTaskView::closeBtn),
            field("nextBtn", &QZChristmasTaskView::nextBtn), field("lastBtn", &QZChristmasTaskView::lastBtn),
            field("shakeBtn", &QZChristmasTaskView::shakeBtn), field("videoBtn", &QZChristmasTaskView::videoBtn),
            field("tipsText", &QZChristmasTaskView::tipsText), field("shakeText", &QZChristmasTaskView::shakeText),
            field("rewardText", &QZChristmasTaskView::rewardText),
            field("treeContent", &QZChristmasTaskView::treeContent), field("TreesObj", &QZChristmasTaskView::TreesObj),
            field("toast", &QZChristmasTaskView::toast), field("contentText", &QZChristmasTaskView::contentText),
            field("canvasGroup", &QZChristmasTaskView::canvasGroup))
        .extends("QZExtendsView");
    registry
        .add<QZChristmasBoxView>("QZChristmasBoxView", field("boxBtn", &QZChristmasBoxView::boxBtn),
                                 field("noThanksBtn", &QZChristmasBoxView::noThanksBtn),
                                 field("boxAni", &QZChristmasBoxView::boxAni),
                                 field("Sprites", &QZChristmasBoxView::Sprites),
                                 field("image", &QZChristmasBoxView::image), field("mask", &QZChristmasBoxView::mask))
        .extends("QZExtendsView");
}

}  // namespace catmerge
