// SPDX-License-Identifier: MIT
#include "reward_ext/wall/qz_banner_item.h"

#include "common/process_state.h"
#include "engine/browser.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/config_manager.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/wall/integral_wall_records.h"

namespace catmerge {

// Puts a partner picture on a slide ("banner" or "banner_gif"); defined with the wall's tiles.
void showPartnerPicture(engine::GameObject& slide, const std::string& url);

namespace {

using E = SDKExtendsReportEvent;

// The reference is built on first use, so it does not depend on the order in which static objects
// are initialised.
engine::Ref<QZBannerItem>& instanceRef() {
    static engine::Ref<QZBannerItem> instance;
    return instance;
}

CATMERGE_PROCESS_STATE(QZBannerItem, StateLayer::RewardExt, [] { instanceRef().reset(); });

// Runs during static initialisation. The handler only re-activates a banner that exists and is
// switched off; activation leads to OnEnable and checkReady, which may switch it off again.
[[maybe_unused]] const bool kSwitchRegistered = [] {
    ConfigManager::SetBannerSwitch([] {
        QZBannerItem* banner = QZBannerItem::Instance();
        if (banner && !banner->gameObject().activeSelf()) banner->gameObject().SetActive(true);
    });
    return true;
}();

// The home placement of an OkSpin source; the banner record is the
// configuration's OKSpin block, whose home placement ConfigManager keeps.
const OKSpinPlacement* homePlacementOf(const std::shared_ptr<BannerItem>& item) {
    if (!item || item->type != QZOtherItemType::OkSpin) return nullptr;
    const auto& home = ConfigManager::Instance().homeItem;
    return home ? &*home : nullptr;
}

// The link of a Velinth source (the configuration's Velinth block).
std::string velinthUrlOf(const std::shared_ptr<BannerItem>& item) {
    if (!item || item->type != QZOtherItemType::Velinth) return {};
    const auto& model = ConfigManager::Instance().configModel;
    return model && model->Velinth ? model->Velinth->url : std::string();
}

}  // namespace

QZBannerItem* QZBannerItem::Instance() { return instanceRef().get(); }

// Play is exposed under its name because the timer starts and cancels it by that string. The
// button's listeners are cleared, so a tap does nothing until UpdateItem adds its own.
void QZBannerItem::Awake() {
    instanceRef() = engine::Ref<QZBannerItem>(this);
    exposeMethod("Play", [this] { Play(); });
    if (auto* button = gameObject().GetComponent<engine::ugui::Button>()) button->onClick.RemoveAllListeners();
}

void QZBannerItem::OnEnable() { checkReady(); }

void QZBannerItem::OnDisable() { CancelInvoke("Play"); }

void QZBannerItem::OnDestroy() {
    // A later banner's Awake may already have replaced the reference, so only the current holder
    // clears it.
    if (instanceRef().get() == this) instanceRef().reset();
}

// A Velinth record is shown at once, while an OkSpin record also needs a home placement that
// reports ready. Anything else, a null record included, deactivates the object.
void QZBannerItem::checkReady() {
    std::shared_ptr<BannerItem> item = ConfigManager::Instance().bannerItem;
    if (item && item->type == QZOtherItemType::Velinth) return UpdateItem(item);
    if (const OKSpinPlacement* home = homePlacementOf(item);
        home && PlatformUtil::GetInstance().IsOKSpinReady(home->Placement))
        return UpdateItem(item);
    gameObject().SetActive(false);
}

int QZBannerItem::ShowIndex() const {
    const int n = bannerItem ? static_cast<int>(bannerItem->images.size()) : 0;
    // Counts from 1: with 3 images and showCount 4, 4 % 3 + 1 gives 2. 0 means there are no
    // images.
    return n == 0 ? 0 : showCount % n + 1;
}

void QZBannerItem::moveSlide(int slide, float x) {
    if (slide < 0 || slide >= static_cast<int>(items.size())) return;
    if (auto* rect = items[slide].get()) {
        engine::Vec3 p = rect->transform().localPosition();
        rect->transform().setLocalPosition({x, p.y, p.z});
    }
}

// The record must not be null, as it is dereferenced straight away.
void QZBannerItem::UpdateItem(std::shared_ptr<BannerItem> item) {
    bannerItem = std::move(item);
    const auto& images = bannerItem->images;
    const int n = static_cast<int>(images.size());
    // Cancelled before the timer is set again, so repeated calls never leave two running; a record
    // with one image or none stays without a timer.
    CancelInvoke("Play");
    if (n == 0) return;
    if (n == 1) {
        SetImage(items.empty() ? nullptr : items[0].get(), images[0]);
        moveSlide(0, 0);
        moveSlide(1, kSlideWidth);
    } else {
        // Once a slide has completed, Play's callback keeps both pictures current, so switching
        // the banner off and on resumes where it was.
        if (showCount == 0) {
            SetImage(items.empty() ? nullptr : items[0].get(), images[0]);
            SetImage(items.size() < 2 ? nullptr : items[1].get(), images[1]);
        }
        if (bannerItem->time > 0)
            InvokeRepeating("Play", static_cast<float>(bannerItem->time), static_cast<float>(bannerItem->time));
    }
    report(E::Integral_Wall_Other_show, nullptr);
    if (auto* button = gameObject().GetComponent<engine::ugui::Button>()) {
        // Clearing first keeps one listener however often the record is updated, so one tap opens
        // the target once.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { OnTap(); });
    }
}

// Two slides take turns: slide showCount % 2 is on screen and the other holds the next picture.
// With 3 images and showCount 3, slide 1 leaves and slide 0 enters; showCount becomes 4 and slide
// 1 is loaded with image (4 + 1) % 3 = 2.
void QZBannerItem::Play() {
    if (!bannerItem || items.size() < 2) return;
    const int a = showCount % 2;
    const int b = (showCount + 1) % 2;
    engine::ugui::RectTransform* leaving = items[a].get();
    engine::ugui::RectTransform* coming = items[b].get();
    if (!leaving || !coming) return;
    // Both moves get a copy of the callback, so the count is shared between them and only the
    // second arrival finishes the step.
    auto arrived = std::make_shared<int>(0);
    auto done = [self = engine::Ref<QZBannerItem>(this), a, arrived] {
        if (++*arrived < 2) return;
        // The banner may be gone when the moves end, hence the check through the reference.
        QZBannerItem* banner = self.get();
        if (!banner || !banner->bannerItem) return;
        // The slide that left on the left side is parked on the right, ready to enter from there.
        banner->moveSlide(a, kSlideWidth);
        // Raised before the picture is chosen and the show is reported, since both depend on the
        // new value.
        ++banner->showCount;
        const auto& images = banner->bannerItem->images;
        if (!images.empty()) banner->SetImage(banner->items[a].get(), images[(banner->showCount + 1) % images.size()]);
        banner->report(E::Integral_Wall_Other_show, nullptr);
    };
    const engine::Vec3 l = leaving->transform().localPosition();
    const engine::Vec3 c = coming->transform().localPosition();
    engine::tween::localMove(leaving->transform(), {-kSlideWidth, l.y, l.z}, kSlideSeconds).onComplete(done);
    engine::tween::localMove(coming->transform(), {0, c.y, c.z}, kSlideSeconds).onComplete(done);
}

void QZBannerItem::SetImage(engine::ugui::RectTransform* item, const std::string& url) {
    if (item) showPartnerPicture(item->gameObject(), url);
}

void QZBannerItem::report(const char* event, const std::string* aId) const {
    if (!bannerItem) return;
    TrackValues values{{"bannerType", std::string(toString(bannerItem->type))},
                       {"showIndex", std::to_string(ShowIndex())},
                       {"showPos", "home"}};
    if (aId) values["a_id"] = *aId;
    SDKExtendsReport::Report(event, values);
}

void QZBannerItem::OnTap() {
    if (!bannerItem) return;
    std::optional<std::string> aId;
    if (const OKSpinPlacement* home = homePlacementOf(bannerItem)) {
        PlatformUtil::GetInstance().OpenOKSpin(home->Placement);
    } else if (bannerItem->type == QZOtherItemType::Velinth) {
        const std::string url = velinthUrlOf(bannerItem);
        aId = linkAId(url);
        if (isWebLink(url))
            engine::Browser::open(url);
        else
            engine::Log::warning("the banner's link is not a web address; not opened");
    }
    // The click is reported even when the link was refused; a_id is sent only if the link yielded
    // one.
    report(E::Integral_Wall_Other_click, aId ? &*aId : nullptr);
}

}  // namespace catmerge
