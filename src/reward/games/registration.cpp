// SPDX-License-Identifier: MIT
#include "reward/games/registration.h"

#include "engine/ugui/template_values.h"
#include "framework/ui/screen_fit.h"
#include "reward/games/erase_mask.h"
#include "reward/games/scratch_card.h"
#include "reward/games/sign_in.h"
#include "reward/games/slot.h"
#include "reward/games/turntable.h"

namespace catmerge {

// Registers the components of the wheel, the slot machine, the scratch card and the sign-in, so
// that templates can name them and fill their fields. Each add call ties a class to its template
// name, and each field call ties a member's name to a pointer to that member. The four view
// classes also extend QZView, while the parts they are built from stand alone. The names are plain
// strings that the compiler does not compare with the members, so a renamed member needs its
// string and the templates checked by hand.
void registerRewardGameComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    registry
        .add<QZTurntableView>(
            "QZTurntableView", field("backBtn", &QZTurntableView::backBtn),
            field("currentText", &QZTurntableView::currentText), field("playBtn", &QZTurntableView::playBtn),
            field("videoObj", &QZTurntableView::videoObj), field("itemOri", &QZTurntableView::itemOri),
            field("itemParent", &QZTurntableView::itemParent), field("textParent", &QZTurntableView::textParent),
            field("light", &QZTurntableView::light))
        .extends("QZView");
    registry.add<QZTurntableItem>(
        "QZTurntableItem", field("bgImage", &QZTurntableItem::bgImage),
        field("containerTrans", &QZTurntableItem::containerTrans), field("iconImage", &QZTurntableItem::iconImage),
        field("awardText", &QZTurntableItem::awardText), field("index", &QZTurntableItem::index),
        field("rewardColor", &QZTurntableItem::rewardColor), field("xColor", &QZTurntableItem::xColor),
        field("xTextColor", &QZTurntableItem::xTextColor), field("yColor", &QZTurntableItem::yColor),
        field("yTextColor", &QZTurntableItem::yTextColor));
    registry.add<QZTurntablePointer>("QZTurntablePointer",
                                     field("pointerParticle", &QZTurntablePointer::pointerParticle));

    registry
        .add<QZSlotView>("QZSlotView", field("backBtn", &QZSlotView::backBtn),
                         field("currentText", &QZSlotView::currentText), field("playBtn", &QZSlotView::playBtn),
                         field("videoObj", &QZSlotView::videoObj), field("match1", &QZSlotView::match1),
                         field("match2", &QZSlotView::match2), field("match3", &QZSlotView::match3),
                         field("debugBtn", &QZSlotView::debugBtn))
        .extends("QZView");
    registry.add<ScrollMachine>("ScrollMachine", field("matchineItem", &ScrollMachine::matchineItem),
                                field("randomSprites", &ScrollMachine::randomSprites),
                                field("itemSize", &ScrollMachine::itemSize),
                                field("interval", &ScrollMachine::interval), field("curve", &ScrollMachine::curve),
                                field("turns", &ScrollMachine::turns), field("scrollTime", &ScrollMachine::scrollTime));
    // Registered without fields, so that a template can still attach the component by name.
    registry.add<MachineItem>("MachineItem");

    registry
        .add<QZScratcherView>(
            "QZScratcherView", field("closeBtn", &QZScratcherView::closeBtn),
            field("currentCard", &QZScratcherView::currentCard), field("nextCard", &QZScratcherView::nextCard),
            field("cardsLeftText", &QZScratcherView::cardsLeftText), field("lockView", &QZScratcherView::lockView),
            field("videoBtn", &QZScratcherView::videoBtn), field("tipsText", &QZScratcherView::tipsText),
            field("guideView", &QZScratcherView::guideView), field("handObj", &QZScratcherView::handObj),
            field("path", &QZScratcherView::path))
        .extends("QZView");
    // The field scratchers is the card's single EraseMask, and cards holds the cover pictures,
    // which ScratcherCard picks by card number.
    registry.add<ScratcherCard>("ScratcherCard", field("cardLayout", &ScratcherCard::cardLayout),
                                field("scratchers", &ScratcherCard::scratchers),
                                field("winLayout", &ScratcherCard::winLayout), field("cards", &ScratcherCard::cards));
    // The order of randomImages matters: a picture's position in the list is the symbol number
    // that the layout deals and compares.
    registry.add<CardLayout>("CardLayout", field("randomImages", &CardLayout::randomImages),
                             field("items", &CardLayout::items), field("grayMat", &CardLayout::grayMat));
    // A template may leave cardIcon empty; CardItem::Awake then looks for a child of that name.
    registry.add<CardItem>("CardItem", field("cardIcon", &CardItem::cardIcon));
    // Only the settings and the picture's target are listed. The writable texture, the counts and
    // the start, end and lock flags are run-time state and stay out of the template.
    registry.add<EraseMask>("EraseMask", field("uiTex", &EraseMask::uiTex), field("brushSize", &EraseMask::brushSize),
                            field("rate", &EraseMask::rate), field("radius", &EraseMask::radius),
                            field("distance", &EraseMask::distance));

    registry
        .add<QZSignInView>("QZSignInView", field("closeBtn", &QZSignInView::closeBtn),
                           field("getBtn", &QZSignInView::getBtn))
        .extends("QZView");
}

}  // namespace catmerge
