// SPDX-License-Identifier: MIT
// The cat generator above the board: the free source of new cats and gift
// boxes.
//
// It holds one next item (a level-1 cat or a gift box) and counts a cooldown
// down; when the cooldown runs out the item is offered to the board through
// EV_BATTLE_EXEC_REPLNEISH, which answers synchronously with whether it was
// placed and a freshly rolled next item. With no empty seat the generator turns
// full and waits: every EV_BATTLE_BILLBOARD_CHANGE (a merge, a bin drop, a box
// opening, a granted seat) retries the waiting item. A tap on "toucher" takes
// one second off the cooldown.
//
// The record is the board's to load (GameModule::loadAll) and to save (every
// second, with the seats), so that the generator itself writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/gui/controller.h"
#include "engine/gui/controls.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "framework/node/gnode.h"

namespace catmerge {

struct CatGeneratorData {
    // 1 a level-1 cat, -2 a gift box; 0 none yet (a fresh roll replaces it on load).
    std::int32_t catId = 0;
    // Seconds to the next placement; 0 or less: full, the item waits for a seat.
    double RemainedCd = 0;

    std::string toJson() const;
    // Empty text: no record. Bad JSON or a member of the wrong type: an error in
    // the log and no record.
    static bool fromJson(const std::string& text, CatGeneratorData& out);
    bool operator==(const CatGeneratorData&) const = default;
};

class CatGenerator : public GNode {
public:
    static constexpr double kFirstCd = 3.0;
    static constexpr double kCd = 10.0;
    static constexpr double kTapCut = 1.0;
    static constexpr double kBarMax = 10.0;

    struct StateStruct {
        bool isFull = false;
        // When full and func() holds: no longer full, true. Otherwise false
        // (func is not called when not full).
        bool ExecFullReplenshCat(const std::function<bool()>& func);
    };

    void lifeBegin() override;
    void inited() override;
    void Update() override;

    void SetData(const CatGeneratorData& data);
    // Offers the waiting item to the board; true when it was placed.
    bool CheckReplenish();
    // The tap on "toucher".
    void OnTap();
    // One frame of the countdown (nothing while full).
    void step(float dt);

    bool isFull() const { return mState.isFull; }
    // The generator's touch area (the tutorial's target); null before lifeBegin.
    engine::gui::GObject* toucher() const;
    // Whole seconds left, as "cdTxt" shows them.
    std::string cdText() const;
    // The page of the bar's "type" controller ("cat" or "box"), "" without UI.
    std::string barPage() const;

    engine::Ref<engine::gui::GComponent> UIObj;
    engine::Ref<engine::gui::GLoader> mDisplayer;
    engine::Ref<engine::gui::GProgressBar> mProgress;
    engine::Ref<engine::gui::GTextField> mCdTxt;
    StateStruct mState;
    CatGeneratorData Data;

private:
    engine::gui::Controller* uiState() const;
    void showFull(bool full);
};

}  // namespace catmerge
