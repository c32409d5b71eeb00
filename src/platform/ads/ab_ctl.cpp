// SPDX-License-Identifier: MIT
#include "platform/ads/ab_ctl.h"

#include "framework/node/utils.h"
#include "platform/ads/ab_presenter.h"
#include "platform/analytics/report.h"

namespace catmerge {

// Paces interstitial ads by comparing counters and times held in an ABPresenter with limits copied
// into each rule. A rule stores no progress itself, so two rules for one scene see the same
// counts. AddInterAdTimes has to run before CanPlayInterAd, since the decision tests the value
// after the increment. Once an ad is shown, the time and reset methods write back to the
// presenter, and that is what makes the next chance wait again.
void ABCtl::ReportCanPlayInter(bool play) {
    if (abType != ABType::ITEM_FRAGMENT) return;
    Report::GameCard(play ? 7 : 8);
}

// The common section is copied here, so a configuration set on the presenter later does not reach
// a rule that already exists.
ABCommonInterCtl::ABCommonInterCtl(ABPresenter* presenter, ABType type) : ABCtl(type), abPresenter(presenter) {
    if (presenter) commonInterAdCtg = presenter->commonAdCtg;
}

// Both times are widened to 64 bits so the subtraction cannot overflow. A scene without a stored
// time reads as 0, which makes the gap the whole current timestamp. With a gap of 60 and a last ad
// at 1000, 1059 is refused and 1060 passes.
bool ABCommonInterCtl::commonTimePassed(ABPresenter& store) const {
    const std::int64_t gap =
        std::int64_t(Utils::CurrentTimestamp()) - std::int64_t(store.GetInterAdTime(ABType::COMMON_INTER));
    return gap >= commonInterAdCtg.timeGapAd;
}

bool ABCommonInterCtl::CanPlayInterAd() {
    ABPresenter* store = abPresenter.get();
    return store != nullptr && commonTimePassed(*store);
}

void ABCommonInterCtl::SetCurInterAdTime() {
    if (ABPresenter* store = abPresenter.get()) store->SetCurInterAdTime(ABType::COMMON_INTER);
}

void ABCommonInterCtl::AddInterAdTimes() {
    if (ABPresenter* store = abPresenter.get()) store->AddInterAdTimes(ABType::COMMON_INTER, 1);
}

void ABCommonInterCtl::ResetInterAdTimes() {
    if (ABPresenter* store = abPresenter.get()) store->ResetInterAdTimes(ABType::COMMON_INTER);
}

ABSpecialCtl::ABSpecialCtl(ABPresenter* presenter, std::optional<SpecialAdCtg> section, ABType type)
    : ABCommonInterCtl(presenter, type), specialAdCtg(section.value_or(SpecialAdCtg{})) {}

void ABSpecialCtl::AddInterAdTimes() {
    ABPresenter* store = abPresenter.get();
    if (store == nullptr) return;
    const std::int32_t n = store->GetInterAdTimes(abType);
    // The mark is needed beside n because ResetInterAdTimes can put the scene's counter back to 0,
    // which would otherwise reopen the free branch.
    if (n >= specialAdCtg.firstFreeInterAdTimes || store->IsUserFirstFreeInterAdDone(abType)) {
        store->AddAbType(abType);
        store->AddInterAdTimes(shared() ? ABType::COMMON : abType, 1);
        return;
    }
    store->AddInterAdTimes(abType, 1);
    // Holds the shared counter at its threshold while free chances last. With a threshold of 3,
    // the first chance after them makes it 4, and the test 4 > 3 in CanPlayInterAd passes.
    if (commonInterAdCtg.isUserSameFreeInterAdEnter == 1)
        store->SetInterAdTimes(ABType::COMMON, commonInterAdCtg.commonFreeInterAdCount);
}

bool ABSpecialCtl::CanPlayInterAd() {
    ABPresenter* store = abPresenter.get();
    if (store == nullptr) return false;
    // Uses the persisted total, not this run's counter, so free chances used in earlier runs still
    // count.
    const bool totalReached =
        store->GetInterAdTotalTimes(abType) >= static_cast<float>(specialAdCtg.firstFreeInterAdTimes);
    const bool countPassed =
        shared() ? store->GetInterAdTimes(ABType::COMMON) > commonInterAdCtg.commonFreeInterAdCount && totalReached
                 : store->GetInterAdTimes(abType) >= specialAdCtg.triggerInterAdTimes && totalReached;
    if (!countPassed) return false;
    if (specialAdCtg.commonInterCtl == 1) return commonTimePassed(*store);
    const std::int64_t last = store->GetInterAdTime(shared() ? ABType::COMMON : abType);
    return std::int64_t(Utils::CurrentTimestamp()) - last >= specialAdCtg.timeGapAd;
}

void ABSpecialCtl::SetCurInterAdTime() {
    ABPresenter* store = abPresenter.get();
    if (store == nullptr) return;
    // With commonInterCtl at 1 the stamp goes to the time that commonTimePassed reads, so an ad in
    // this scene also delays the others on the common gap.
    store->SetCurInterAdTime(specialAdCtg.commonInterCtl == 1 ? ABType::COMMON_INTER : abType);
}

void ABSpecialCtl::ResetInterAdTimes() {
    if (ABPresenter* store = abPresenter.get()) store->ResetInterAdTimes(shared() ? ABType::COMMON : abType);
}

bool ABSpecialCtl::FirstNoRewardAd() { return specialAdCtg.firstNoRewardAd > 0; }

std::int32_t ABSpecialCtl::NoRewardAdTimes() { return specialAdCtg.firstNoRewardAd; }

ABStartupCtl::ABStartupCtl(ABPresenter* presenter, std::optional<StartupCtg> startup, ABType type)
    : ABCommonInterCtl(presenter, type), startupCtg(startup.value_or(StartupCtg{})) {}

}  // namespace catmerge
