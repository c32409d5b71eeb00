// SPDX-License-Identifier: MIT
// The reward-result view (SceneType::Settlement) and its model.
//
// After a mini-game or box pays out, SettlementModel::Show keeps the payout
// (award, balance, ad flags), its view key and activity code, opens the
// result view and syncs the balance. The view shows the award and the new
// balance and, when the award may be doubled, offers it for a rewarded ad:
// the doubling request ("/api/game/doubles") names the activity code, and the
// server, which keeps the award, decides whether it may still be doubled (a
// second doubling is refused with "202104", which turns the offer off).
//
// A payout whose key has no activity code offers no doubling: nothing could
// name the award to the server. A Show while a result view is open lays the
// live view out again with the new payout. A payout without a balance (the
// reply had none) syncs nothing.
//
// closeCallback runs when the result view closes; other views add and remove
// handlers (the ids of Multicast). The state is process-wide, reset with the
// process. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"
#include "reward/core/multicast.h"
#include "reward/core/scene_type.h"
#include "reward/view/kd_records.h"
#include "reward/view/qz_view.h"
#include "reward/view/sdk_view_life_listener.h"

namespace engine::ugui {
class Button;
class Image;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

// A payout record of the same family; no flow fills it. Its `award` is an
// amount and hides the common record's award.
struct SDKSettlementData : KDDataCommon {
    std::string sysCode;
    double award = 0;
    std::int32_t video = 0;
};

class SettlementModel {
public:
    static constexpr const char* kDoublesPath = "/api/game/doubles";
    // The failure text of an award the server no longer doubles.
    static constexpr const char* kAlreadyDoubled = "202104";

    // The payout shown; nothing before the first Show.
    static const std::optional<KDDataCommon>& Data();
    static SceneType sceneType();
    static GameCode gameCode();
    static bool isGetDoubleAward();
    static Multicast<>& closeCallback();

    static void Show(const std::optional<KDDataCommon>& postData, SceneType scene, ViewListener listener);
    // Doubles the held award through the server; see the header comment.
    static void ReqDouble(std::function<void()> success, std::function<void(const std::string&)> fail);
    // Whether the held payout may be offered for doubling.
    static bool CanDouble();
    // The award counts as doubled (the server refused a doubling with kAlreadyDoubled).
    static void TurnOffDoubling();

    static void ReportEvent_rewardReceive(bool isDouble);
    static void ReportEvent_rewardButtomClick(bool isNoThank);

    // The reply handling of ReqDouble.
    static void OnDoubleReply(const std::string& text, const std::function<void()>& success,
                              const std::function<void(const std::string&)>& fail);
    static void ResetForTests();
};

class QZSettlementView : public QZView {
public:
    engine::Ref<engine::GameObject> root;
    engine::Ref<ButtonCustom> getBtn;
    engine::Ref<engine::GameObject> getLayout;
    engine::Ref<engine::GameObject> playIcon;
    engine::Ref<engine::GameObject> doubleIcon;
    engine::Ref<engine::GameObject> awardLayout;
    engine::Ref<engine::ugui::Image> awardIcon;
    engine::Ref<engine::ugui::Text> awardTxt;
    engine::Ref<engine::GameObject> balanceLayout;
    engine::Ref<engine::ugui::Image> balanceIcon;
    engine::Ref<engine::ugui::Text> balanceTxt;
    engine::Ref<engine::ugui::Button> closeBtn;

    // The live result view; null when none is open.
    static QZSettlementView* Live();

    void Layout(bool success);
    void GetAward();
    void CloseView();
    void DestroySelf();

    void Start() override;

private:
    bool m_closed = false;
};

}  // namespace catmerge
