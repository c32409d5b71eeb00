// SPDX-License-Identifier: MIT
// Pacing rules: whether an offered interstitial chance really shows an ad.
//
// The ad presenter drives a rule through one chance: AddInterAdTimes (the
// chance is counted before it is decided, so a refused chance counts too),
// CanPlayInterAd, and when the ad loads SetCurInterAdTime and
// ResetInterAdTimes, and SetCurInterAdTime again when it completes.
//
// ABCommonInterCtl always works on the COMMON_INTER scene with the common time
// gap. ABSpecialCtl works on its own scene with its section of the
// configuration: free chances over the player's life, every n-th chance,
// and a time gap (the common one when the section's commonInterCtl is 1).
// With isUserSameFreeInterAdEnter set, scenes share the COMMON counter.
//
// A rule holds its store weakly: once the store is gone every chance is
// refused and nothing is counted.
#pragma once

#include <memory>
#include <optional>

#include "engine/object.h"
#include "platform/ads/ab_config.h"
#include "platform/ads/ab_type.h"

namespace catmerge {

class ABPresenter;

class ABCtl {
public:
    explicit ABCtl(ABType type = ABType::COMMON) : abType(type) {}
    virtual ~ABCtl() = default;

    virtual bool CanPlayInterAd() { return true; }
    virtual void SetCurInterAdTime() {}
    virtual void AddInterAdTimes() {}
    virtual void ResetInterAdTimes() {}
    virtual bool FirstNoRewardAd() { return false; }
    virtual std::int32_t NoRewardAdTimes() { return 0; }

    ABType GetAbType() const { return abType; }
    // Only the item-fragment scene reports its decisions ("homepage_card").
    void ReportCanPlayInter(bool play);

    ABType abType;
};

class ABCommonInterCtl : public ABCtl {
public:
    ABCommonInterCtl(ABPresenter* presenter, ABType type);

    bool CanPlayInterAd() override;
    void SetCurInterAdTime() override;
    void AddInterAdTimes() override;
    void ResetInterAdTimes() override;

    engine::Ref<ABPresenter> abPresenter;
    CommonAdCtg commonInterAdCtg;

protected:
    bool commonTimePassed(ABPresenter& store) const;
};

class ABSpecialCtl : public ABCommonInterCtl {
public:
    // Without a section: commonInterCtl 1 and every count 0.
    ABSpecialCtl(ABPresenter* presenter, std::optional<SpecialAdCtg> section, ABType type);

    bool CanPlayInterAd() override;
    void SetCurInterAdTime() override;
    void AddInterAdTimes() override;
    void ResetInterAdTimes() override;
    bool FirstNoRewardAd() override;
    std::int32_t NoRewardAdTimes() override;

    SpecialAdCtg specialAdCtg;

private:
    bool shared() const { return commonInterAdCtg.isUserSameFreeInterAdEnter != 0; }
};

// Allows every chance and changes nothing.
class ABStartupCtl : public ABCommonInterCtl {
public:
    ABStartupCtl(ABPresenter* presenter, std::optional<StartupCtg> startup, ABType type);

    bool CanPlayInterAd() override { return true; }
    void SetCurInterAdTime() override {}
    void AddInterAdTimes() override {}
    void ResetInterAdTimes() override {}

    StartupCtg startupCtg;
};

}  // namespace catmerge
