// SPDX-License-Identifier: MIT
// The seven-day sign-in: seven slots, one per day, each with its award.
//
// The back end keeps the progress ("Checkin"): the start request answers
// today's slot (`currentDay`, the days signed before today), whether today is
// signed and the seven awards; the claim (the finished request) signs today
// and answers the award, which the result view shows. The server refuses a
// second claim on one server day; the view does not even ask then and toasts
// "Today is Already sign".
//
// Show(listener) and AutoShow (the login's automatic opening) use the quiet
// mode: no loading overlay, and no view when nothing can be claimed (today
// signed, or the cycle done). Show(false, listener) shows the view in any
// case. The `Checkin` switch admits the sign-in.
#pragma once

#include <array>
#include <string>

#include "engine/object.h"
#include "reward/games/game_records.h"
#include "reward/view/qz_view.h"
#include "reward/view/view_model.h"

namespace engine::ugui {
class Image;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

class SignInModel : public ZOZIV::ViewModel<SignInModel> {
public:
    static constexpr const char* kModelName = "SignInModel";

    KDSignConfig config;
    bool isAutoShow = false;

    void Show(ViewListener listener) override;
    void AutoShow(ViewListener listener);
    void Show(bool isLimitShow, ViewListener listener);
    void ReqStar(Action success, Action fail) override;
    void ReqFinished(Action success, Action fail) override;
    // Today is signed, or all seven slots are.
    bool IsUpLimit() const override;
    std::optional<std::string> GetSignCheckDay() const override;
};

// One day's slot of the view.
struct SignItem {
    engine::Ref<engine::GameObject> transform;
    engine::Ref<engine::ugui::Image> coinIcon;
    engine::Ref<engine::ugui::Text> amoutText;
    engine::Ref<engine::ugui::Text> dayText;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::GameObject> signedIcon;
    engine::Ref<engine::GameObject> signEffect;
};

class QZSignInView : public QZView {
public:
    static constexpr int kDays = 7;
    static constexpr const char* kSignedToast = "Today is Already sign";

    std::array<SignItem, kDays> items;
    engine::Ref<ButtonCustom> closeBtn;
    engine::Ref<ButtonCustom> getBtn;

    void UpdateView();
    void CloseView();
    void GetReward();
    void reqFinishSuccess();
    void reqFinishFail();

    void Awake() override;
    void Start() override;
};

}  // namespace catmerge
