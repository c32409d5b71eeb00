// SPDX-License-Identifier: MIT
#include "reward/view/qz_entrance.h"

#include "engine/ugui/selectable.h"
#include "reward/core/zoziv.h"
#include "reward/games/scratch_card.h"
#include "reward/games/slot.h"
#include "reward/games/turntable.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

// Wires a mini-game icon's tap to its game model and sets the icon's visibility from the scene's
// entrance switch.
void QZEntrance::Start() {
    BindClick(GetComponent<engine::ugui::Button>(), this, &QZEntrance::OpenView);
    FlushUI();
}

// Acts on the icon's own object, so once hidden it needs an outside call to FlushUI to come back.
void QZEntrance::FlushUI() { gameObject().SetActive(ZOZIV::SceneEntrance(sceneType)); }

void QZEntrance::OpenView() {
    switch (sceneType) {
    case SceneType::Slot: SlotModel::Instance().Show(nullptr); break;
    case SceneType::Turntable: TurntableModel::Instance().Show(nullptr); break;
    case SceneType::ScratchCard: ScratchCardModel::Instance().Show(nullptr); break;
    default: break;
    }
}

}  // namespace catmerge
