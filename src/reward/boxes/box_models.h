// SPDX-License-Identifier: MIT
// The models of the four reward boxes: floating, bubble, popup and offline.
//
// The game asks the first three to show after every merge and the offline box
// when the main screen's reward module starts (and, through AutoShow, at login).
// Each box decides by itself, locally, from the built-in activity data of
// Configs::AdGameCodeConfigs:
//   gate G     its view is not on screen and its server switch is on;
//   box gate   the first `firstTimes` asks of a process are refused, and so is
//              any ask within `lockInterval` seconds of the box's last show;
//   offline    the offline box shows only after an absence of at least the
//              lock interval (and, except through AutoShow, the configured
//              automatic seconds), and only while `countdown` is 0.
// A box that is held back tells no one. A box pays through the reward popup's
// reward-by-ad (qz_reward_view.h); the settle, not the box, stamps the
// floating, bubble and popup boxes' last show time when it paid.
//
// ReqFinished is the activity's finished request ("/api/game/finished"); the
// box flows above do not use it, but the floating and bubble boxes show its
// award in the result view.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/result.h"
#include "reward/view/kd_records.h"
#include "reward/view/view_model.h"

namespace catmerge {

struct KDData_Box : KDDataCommon {
    std::optional<KDBoxConfig> config;
};

void fromJson(const Json& json, KDData_Box& out);
// The built-in data of a box key; an error for a key without any.
engine::Result<KDData_Box> builtInBoxData(SceneType type);

// What the four models share: gate G and the two requests.
class BoxModelBase : public MiniGameModel {
public:
    void ReqStar(Action success, Action fail) override;
    void ReqFinished(Action success, Action fail) override;

protected:
    // The box's own key, switch included.
    virtual SceneType BoxKey() const = 0;
    // Gate G: not on screen and switched on.
    bool GateOpen() const;
    // What the finished request's success adds (the result view for some boxes).
    virtual void AfterFinished() {}
    // The body of the finished request.
    virtual std::string FinishedBody() const { return GetReqParam(); }
    // The offline box waits for its absence and its countdown.
    virtual bool MayShowNow(const KDAds&) const { return true; }
    // The boxes are held back at their play limit.
    bool ShowAtLimit() override { return false; }

    void Begin(ViewListener listener);
};

class FloatModel : public ZOZIV::ViewModel<FloatModel, BoxModelBase> {
public:
    static constexpr const char* kModelName = "FloatModel";

    // The flight path to use instead of the view's own; nothing: the view's.
    std::optional<std::vector<engine::Vec3>> paths;

    void Show(ViewListener listener) override;
    void Show(std::optional<std::vector<engine::Vec3>> flightPath, ViewListener listener);
    void Remove();

protected:
    SceneType BoxKey() const override { return SceneType::FloatBox; }
    void AfterFinished() override;
};

class BubbleModel : public ZOZIV::ViewModel<BubbleModel, BoxModelBase> {
public:
    static constexpr const char* kModelName = "BubbleModel";

    // Local position of the bubble view's root.
    engine::Vec3 showPos{};

    void Show(ViewListener listener) override;
    void Show(engine::Vec3 pos, ViewListener listener);
    void Remove();

protected:
    SceneType BoxKey() const override { return SceneType::BubbleBox; }
    void AfterFinished() override;
};

class PopupBoxModel : public ZOZIV::ViewModel<PopupBoxModel, BoxModelBase> {
public:
    static constexpr const char* kModelName = "PopupBoxModel";

    // Whether the limit toast shows when the box is held back at its play limit.
    bool isLoading = true;
    // The key whose name is the ad placement and whose activity code is settled.
    SceneType source = SceneType::PopupBox;

    void Show(ViewListener listener) override;
    void ShowWithLoading(ViewListener listener);
    void ShowWithoutLoading(ViewListener listener);
    // Opens the popup for another activity's payout, without the gates.
    void BoxToShow(SceneType type, std::optional<KDDataCommon> data, ViewListener listener);
    // The award sound, then the result view for `source`.
    void ShowSettlement();

protected:
    SceneType BoxKey() const override { return SceneType::PopupBox; }
    bool ShowAtLimit() override;
    std::string FinishedBody() const override;
};

class OfflineBoxModel : public ZOZIV::ViewModel<OfflineBoxModel, BoxModelBase> {
public:
    static constexpr const char* kModelName = "OfflineBoxModel";

    // Gate G and the configured automatic seconds.
    void Show(ViewListener listener) override;
    // No gate: the login's automatic offline box, which checks the switch itself.
    void AutoShow(ViewListener listener);

protected:
    SceneType BoxKey() const override { return SceneType::OfflineBox; }
    bool MayShowNow(const KDAds& ads) const override;
};

}  // namespace catmerge
