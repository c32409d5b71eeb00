// SPDX-License-Identifier: MIT
// The booster fixture plus what the game's reward pop-ups need: their UI
// packages, templates and sounds, and an item table whose money record
// ("s1", a pop-up item) always rolls the multiplier 2.5.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/state/items.h"
#include "game/dialogs/booster_fixture.h"

namespace dialogstest {

inline constexpr const char* kPopupItems =
    R"({"s1": {"id": "s1", "type": 2, "popDlg": 1, "name": "Money", "model": "", "icon": "icon_meijin", "rate": "r1"},)"
    R"( "s2": {"id": "s2", "type": 1, "popDlg": 0, "name": "Gold", "model": "", "icon": "icon_jinbi"}})";
inline constexpr const char* kPopupRates =
    R"({"r1": {"id": "r1", "max": 1000, "rate": [{"mul": 2.5, "damping": [[0, 10], [100, 10]]}]}})";

class PopupTest : public BoosterTest {
protected:
    PopupTest() : BoosterTest({{"config/item.json", kPopupItems}, {"config/rate.json", kPopupRates}}) {
        for (const char* file : {"achievement/img/achievement.json", "signin/img/signin.json", "Prefabs/Effect.json",
                                 "effect/banner/Prefabs/TitleTime.json",
                                 "effect/effect/Prefabs/Environment/Confetti/Blast/ConfettiBlastRainbow.json",
                                 "main/effect/MoneyFlyEff_3.json", "main/effect/MoneyFlyEff_4.json"})
            copyResource(file);
    }

    // A close callback that counts its calls and keeps the score it was handed.
    catmerge::CallBack2 scoreRecorder() {
        return [this](const std::any& score) {
            ++closes;
            if (const auto* n = std::any_cast<catmerge::NumberParam>(&score)) lastScore = n->_i;
        };
    }

    // Lets a queued dialog open and its opening play.
    template <class T>
    T* openQueued(const std::any& param) {
        catmerge::GNode::openDialog<T>(param, false, false, "default");
        step(0.6);
        return find<T>();
    }

    int closes = 0;
    int lastScore = -1;
};

}  // namespace dialogstest
