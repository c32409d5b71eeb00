// SPDX-License-Identifier: MIT
// SigninDialog: the seven-day sign-in panel. Days 1 to 7 pay 500, 200, 200,
// 500, 200, 500 and 1999 gold.
//
//   openDialog<SigninDialog>(std::any{}, false, false, "default");
//
// Sign-in state lives in the state store: "curSignDay" (the day of the cycle,
// 1 to 7), "toNextSignDay" (set by a sign-in, until the cycle day moves on),
// "signedDay" (sign-ins in all) and "signedDate" (local midnight of the last
// sign-in day).
//
// Opening moves the cycle on first (AdjustCurSignDay): once a calendar day has
// passed since a sign-in, the cycle day advances by one, and day 7 wraps to
// day 1. The claim button then signs in once per cycle day, so once per
// calendar day: the state store's SignIn, the report "homepage_sign" status 3
// with the day, and the day's gold flies to the main screen's gold counter and
// is credited when it lands. Until the next day the button takes no taps.
// The cells show which days are signed and which one is today's.
//
// Closing (the close button, or closeDialog) plays the opening transition
// backwards at 1.5 times its speed and then closes.
#pragma once

#include <any>
#include <array>
#include <vector>

#include "engine/gui/controls.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class SigninDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "signin/img/signin";
    static constexpr int kDays = 7;
    static constexpr float kCloseTimeScale = 1.5f;

    void closeDialog() override;
    void doInit(const std::any& param) override;

    // Moves the cycle on once a calendar day has passed since the last sign-in.
    void AdjustCurSignDay();
    // Shows each day's state and whether the claim button takes a tap.
    void UpdatePanel();
    // The claim button's action.
    void onClaim();

    // The cycle day, 1 to 7 (a stored day outside that counts as 1).
    int currentDay() const;
    // The current day has been signed: the claim waits for the next day.
    bool signedToday() const;
    float amountOf(int day) const { return signinRewardAmounts[static_cast<std::size_t>(day - 1)]; }

    std::vector<engine::Ref<engine::gui::GComponent>> commonDays;
    engine::Ref<engine::gui::GComponent> lastDay;
    std::array<float, kDays> signinRewardAmounts{500, 200, 200, 500, 200, 500, 1999};
    engine::Ref<engine::gui::GButton> btnClaim;

private:
    engine::gui::GComponent* cellOf(int day) const;
    bool m_closing = false;
};

}  // namespace catmerge
