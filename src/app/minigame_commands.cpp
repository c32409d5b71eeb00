// SPDX-License-Identifier: MIT
#include "app/minigame_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/ui_commands.h"
#include "app/view_probe.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "framework/ui/screen_fit.h"
#include "reward/core/zoziv.h"
#include "reward/games/erase_mask.h"
#include "reward/games/scratch_card.h"
#include "reward/games/sign_in.h"
#include "reward/games/slot.h"
#include "reward/games/turntable.h"
#include "reward/view/qz_entrance.h"
#include "shell/shell.h"

namespace app {

namespace {

using catmerge::SceneType;

// Taps a button of the key's live view as a finger would.
template <class View, class Button>
Json tapOn(App& app, SceneType key, engine::Ref<Button> View::*button, const char* game, const char* name) {
    // The button is given as a pointer to a member of View, so it is read only once the view is
    // known to exist. The key and the view type come separately and must belong together, or the
    // lookup cannot yield the right view.
    View* view = liveView<View>(key);
    if (!view) throw CommandError(std::string("the ") + game + " is not on screen");
    return tapUguiObject(app, objectOf(view->*button), std::string("the ") + game + "'s " + name);
}

// An empty reference counts as not shown, and so does an active object below an inactive parent.
bool shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

// The same test for a reference to a component: it looks at the object that carries the component,
// not at whether the component is enabled.
template <class C>
bool shownComponent(const engine::Ref<C>& component) {
    return component && component->gameObject().activeInHierarchy();
}

// A missing text gives null here, so a script can tell it from a text that is present but empty.
Json textOf(const engine::Ref<engine::ugui::Text>& text) { return text ? Json(text->text()) : Json(); }

Json awardJson(const catmerge::MiniGameModel& model) {
    // The order matters: commonData must be known to exist before its award is looked at. Both
    // gaps give null, so a game without data and a game without an award look alike in the report.
    if (!model.commonData || !model.commonData->award) return nullptr;
    const auto& award = *model.commonData->award;
    return Json{{"id", award.id}, {"amount", award.amount}, {"sysCode", award.sysCode}, {"doubles", award.doubles}};
}

// What every game's state starts with.
Json gameBase(const catmerge::MiniGameModel* model, SceneType key, const catmerge::QZView* view) {
    // These keys are present whether or not the game is open, so scripts can read them without a
    // test. A missing view makes lock null; a missing model makes award and ads null.
    Json out = Json::object();
    out["switch"] = catmerge::ZOZIV::SceneEntrance(key);
    out["onScreen"] = catmerge::SDKUIManager::Instance().IsShow(key);
    out["lock"] = view ? Json(view->isLockView) : Json();
    out["award"] = model ? awardJson(*model) : Json();
    out["ads"] =
        model && model->commonData && model->commonData->ads ? catmerge::toJson(*model->commonData->ads) : Json();
    return out;
}

// The back end's record of this device, when it runs in this process.
Json serverState(App& app) {
    const auto& platform = app.config().platform;
    backend::Backend* server = platform ? platform->backend() : nullptr;
    // The shell is asked for the device id only after onDevice() has said yes. Without a back end
    // in this process, or off the device, the result is null and the callers report their server
    // key as null too.
    if (!server || !app.onDevice()) return nullptr;
    return server->gameState(app.shell().deviceId());
}

// ---- slot ----

Json reelJson(const catmerge::ScrollMachine& reel) {
    Json out = Json::object();
    out["scrolling"] = reel.scrolling();
    out["stopId"] = reel.stopId;
    out["runDis"] = rounded(reel.runDis);
    // Both start as null and keep that value when no cell qualifies, for instance while the reel
    // is between two cells or when no cell carries the target id.
    Json center = nullptr;
    Json from = nullptr;
    Json cells = Json::array();
    for (const auto& ref : reel.machineItemList) {
        const catmerge::MachineItem* item = ref.get();
        if (!item) continue;
        const float y = item->transform().localPosition().y;
        // A cell counts as centred when it lies less than half a unit from 0: -0.4 passes, 0.5
        // does not. An exact comparison could miss a stopped cell because of float rounding.
        if (std::fabs(y) < 0.5f) center = item->data.id;
        // The cell ids are strings and stopId is a number, so the number is turned into text for
        // the comparison. The null test keeps the first match when the same id occurs again
        // further down the reel.
        if (from.is_null() && item->data.id == std::to_string(reel.stopId)) from = rounded(item->startPos.y);
        cells.push_back(Json{{"id", item->data.id}, {"y", rounded(y)}});
    }
    // Where the target cell was when the last spin started.
    out["targetFrom"] = std::move(from);
    out["center"] = std::move(center);
    out["cells"] = std::move(cells);
    return out;
}

Json slotState() {
    auto* view = liveView<catmerge::QZSlotView>(SceneType::Slot);
    // Peek() may give null, which gameBase accepts, so the state can be asked for before the game
    // has been opened.
    Json out = gameBase(catmerge::SlotModel::Peek(), SceneType::Slot, view);
    // A closed game ends the report here with the common keys only; the keys below exist only
    // while the view is up.
    if (!view) return out;
    out["playTimes"] = view->playTimes;
    out["levelMaxPerRound"] = view->levelMaxPerRound;
    out["times"] = textOf(view->currentText);
    out["video"] = shown(view->videoObj);
    Json reels = Json::array();
    // A missing reel still takes its place as null, so index 1 means match2 even when match1 is
    // absent.
    for (const auto* reel : {&view->match1, &view->match2, &view->match3})
        reels.push_back(reel->get() ? reelJson(**reel) : Json());
    out["reels"] = std::move(reels);
    return out;
}

// ---- scratch card ----

Json coverJson(const catmerge::EraseMask& mask) {
    Json out = Json::object();
    out["shown"] = mask.gameObject().activeInHierarchy();
    out["size"] = Json::array({mask.mWidth, mask.mHeight});
    out["cleared"] = mask.colorA;
    out["total"] = mask.maxColorA;
    // Scaling by 10000, rounding and dividing by 100 keeps two decimals of a percentage: a share
    // of 0.33333 becomes 3333 and then 33.33. The test guards the division while the total is
    // still 0.
    out["percent"] = mask.maxColorA > 0 ? std::round(mask.colorA / mask.maxColorA * 10000) / 100 : 0.0;
    out["curFate"] = mask.curFate;
    out["started"] = mask.isStartEraser;
    out["ended"] = mask.isEndEraser;
    out["locked"] = mask.isLock;
    out["lastCurvePoints"] = mask.lastCurvePoints;
    return out;
}

Json cardJson(const catmerge::ScratcherCard& card) {
    Json out = Json::object();
    out["cardId"] = card.cardId;
    out["cover"] = card.scratchers ? coverJson(*card.scratchers) : Json();
    Json cells = Json::array();
    int winners = 0;
    // Without a layout the awardId key is absent, winners is 0 and cells is empty, so 0 winners
    // alone does not mean a losing card.
    if (const catmerge::CardLayout* layout = card.cardLayout.get()) {
        out["awardId"] = layout->awardId;
        for (const auto& ref : layout->items) {
            const catmerge::CardItem* item = ref.get();
            if (!item) continue;
            const auto* icon = item->cardIcon.get();
            auto* animation = item->gameObject().GetComponentInChildren<engine::ugui::Animation>(true);
            // The icon counts as grey when it has a material set; which material it is does not
            // matter. A cell without an icon is not grey.
            const bool grey = icon && !icon->material().empty();
            // A winner is a cell whose symbol equals the card's award id: with award 3 and symbols
            // 3, 1, 3, 2, 3 the count is 3.
            if (item->cardId == layout->awardId) ++winners;
            cells.push_back(
                Json{{"symbol", item->cardId}, {"grey", grey}, {"playing", animation && animation->isPlaying()}});
        }
    }
    out["winners"] = winners;
    out["cells"] = std::move(cells);
    return out;
}

Json scratchState() {
    auto* view = liveView<catmerge::QZScratcherView>(SceneType::ScratchCard);
    Json out = gameBase(catmerge::ScratchCardModel::Peek(), SceneType::ScratchCard, view);
    // Read from the stored preferences before the view is tested, so it is reported even when the
    // card is closed.
    out["guideStored"] = engine::Prefs::current().HasKey(catmerge::QZScratcherView::kGuideKey);
    if (!view) return out;
    out["playTimes"] = view->playTimes;
    out["levelMaxPerRound"] = view->levelMaxPerRound;
    out["curCardIndex"] = view->curCardIndex;
    out["nextCardIndex"] = view->nextCardIndex;
    out["totalCardNum"] = view->totalCardNum;
    out["cardsLeft"] = textOf(view->cardsLeftText);
    out["lockView"] = shown(view->lockView);
    out["videoBtn"] = shownComponent(view->videoBtn);
    out["tips"] = textOf(view->tipsText);
    out["closeBtn"] = shownComponent(view->closeBtn);
    out["guide"] = Json{{"shown", shown(view->guideView)},
                        {"hand", shown(view->handObj)},
                        {"moving", view->handObj && engine::tween::isTweening(&view->handObj->transform())}};
    out["current"] = view->currentCard ? cardJson(*view->currentCard) : Json();
    out["next"] = view->nextCard ? cardJson(*view->nextCard) : Json();
    return out;
}

engine::Vec2 parsePoint(const Args& a, std::size_t i) {
    const std::string& text = a.text(i, "X,Y");
    const auto comma = text.find(',');
    try {
        // Each kind of bad input leaves through an exception to the one handler below, so they
        // share a single message that quotes the whole argument.
        if (comma == std::string::npos) throw std::invalid_argument(text);
        std::size_t used = 0;
        const float x = std::stof(text.substr(0, comma), &used);
        // std::stof stops at the first character it cannot use and does not complain. For 12a,5 it
        // reads 12 and reports 2 characters used while the comma is at 3, so the mismatch shows
        // the stray letter.
        if (used != comma) throw std::invalid_argument(text);
        const std::string rest = text.substr(comma + 1);
        const float y = std::stof(rest, &used);
        // The second number must use up the rest, which also refuses a third one, as in 1,2,3. The
        // finite test is needed because std::stof accepts words such as nan and inf.
        if (used != rest.size() || !std::isfinite(x) || !std::isfinite(y)) throw std::invalid_argument(text);
        return {x, y};
    } catch (const std::exception&) {
        // Also reached when std::stof reports a number out of range, as with 1e99,0. fail() does
        // not return, so no value is needed after it.
        a.fail("a point must be X,Y (two numbers), got '" + text + "'");
    }
}

Json rub(App& app, const Args& a) {
    if (a.empty()) a.fail("rub needs at least one point X,Y");
    auto* view = liveView<catmerge::QZScratcherView>(SceneType::ScratchCard);
    // Walks from the view to its current card and on to the cover, passing null along, so that one
    // test below covers a closed game, a missing card and a missing cover.
    catmerge::ScratcherCard* card = view ? view->currentCard.get() : nullptr;
    catmerge::EraseMask* mask = card ? card->scratchers.get() : nullptr;
    if (!mask) throw CommandError("the scratch card is not on screen");
    auto* rect = mask->GetComponent<engine::ugui::RectTransform>();
    // The canvas is needed to turn world positions into the screen positions that the stroke
    // takes, so a cover outside a canvas cannot be rubbed.
    engine::ugui::Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    if (!canvas) throw CommandError("the cover is on no canvas");
    std::vector<engine::Vec2> points;
    // All points are converted before the finger goes down, so a malformed last point fails the
    // command without having rubbed part of the card.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const engine::Vec2 local = parsePoint(a, i);
        rect->sync();
        // The script's numbers are in the cover's own space, with 0,0 at its origin. They go to
        // world space through the cover's transform and then to the screen, so the same numbers
        // hit the same spot wherever the card lies and however it is scaled.
        points.push_back(canvas->worldToScreen(mask->transform().transformPoint(engine::Vec3{local.x, local.y, 0})));
    }
    Json out = strokeUgui(app, points);
    // Read after the stroke. The figures are the cover's totals, so the effect of one rub is the
    // difference from the report before it.
    out["cover"] = coverJson(*mask);
    return out;
}

// ---- lucky wheel ----

Json wheelState(App& app) {
    auto* view = liveView<catmerge::QZTurntableView>(SceneType::Turntable);
    const catmerge::TurntableModel* model = catmerge::TurntableModel::Peek();
    Json out = gameBase(model, SceneType::Turntable, view);
    // This list comes from the model's configuration and goes out under config, not under sectors;
    // it can be filled while the wheel itself is closed. With no model it is an empty array.
    Json sectors = Json::array();
    if (model)
        for (const auto& award : model->config.awards)
            sectors.push_back(Json{{"id", award.id}, {"amount", award.amount}});
    out["config"] = std::move(sectors);
    if (view) {
        out["playTimes"] = view->playTimes;
        out["levelMaxPerRound"] = view->levelMaxPerRound;
        out["times"] = textOf(view->currentText);
        out["video"] = shown(view->videoObj);
        out["spinIndex"] = view->spinIndex;
        engine::GameObject* wheel = view->itemParent.get();
        out["angle"] = wheel ? Json(rounded(wheel->transform().localEulerAngles().z)) : Json();
        // Asks for a running tween on the wheel's transform, so it is false both for a wheel at
        // rest and for a missing wheel object.
        out["spinning"] = wheel && engine::tween::isTweening(&wheel->transform());
        Json items = Json::array();
        for (const auto& ref : view->items) {
            const catmerge::QZTurntableItem* item = ref.get();
            if (!item) continue;
            Json row = Json::object();
            row["id"] = item->data.id;
            row["text"] = textOf(item->awardText);
            // Only the horizontal scale is reported, and null stands for an item without an icon.
            row["scale"] = item->iconImage ? Json(rounded(item->iconImage->transform().localScale().x)) : Json();
            row["rotation"] = rounded(item->transform().localEulerAngles().z);
            items.push_back(std::move(row));
        }
        // These are the items the view really holds, so comparing them with config shows whether
        // the wheel was built from the model's awards. Empty references were skipped, so the index
        // may differ from the one in the view's list.
        out["sectors"] = std::move(items);
        // The key is left out when the view has no pointer component, so a missing pointerTicks
        // differs from a count of 0.
        if (auto* pointer = view->gameObject().GetComponentInChildren<catmerge::QZTurntablePointer>(true))
            out["pointerTicks"] = pointer->ticks;
    }
    Json server = serverState(app);
    // Only the fields that concern the wheel are copied from the record. Anything but an object,
    // such as the null from serverState, gives null.
    out["server"] = server.is_object() ? Json{{"day", server["day"]}, {"plays", server["plays"]}} : Json();
    return out;
}

// ---- sign-in ----

Json signState(App& app) {
    auto* view = liveView<catmerge::QZSignInView>(SceneType::SignIn);
    const catmerge::SignInModel* model = catmerge::SignInModel::Peek();
    Json out = gameBase(model, SceneType::SignIn, view);
    // The configuration depends on the model and the slots below on the view, so either part can
    // be present without the other.
    if (model)
        out["config"] = Json{{"currentDay", model->config.currentDay},
                             {"checkedToday", model->config.checkedToday},
                             {"days", model->config.awards.size()},
                             {"isAutoShow", model->isAutoShow}};
    if (view) {
        out["claimShown"] = shownComponent(view->getBtn);
        Json slots = Json::array();
        // The slots keep the order of the view's list. Texts that are missing become null and
        // marks that are missing become false, so an incomplete slot still has all its keys.
        for (const auto& item : view->items)
            slots.push_back(Json{{"day", textOf(item.dayText)},
                                 {"amount", textOf(item.amoutText)},
                                 {"mask", shown(item.mask)},
                                 {"signed", shown(item.signedIcon)},
                                 {"frame", shown(item.signEffect)}});
        out["slots"] = std::move(slots);
    }
    Json server = serverState(app);
    out["server"] = server.is_object() ? Json{{"day", server["day"]}, {"checkin", server["checkin"]}} : Json();
    return out;
}

// ---- entrances ----

void collectEntrances(engine::GameObject& object, Json& out) {
    // Leaves out the whole branch, not just this object, since the children of an object being
    // destroyed go with it.
    if (object.isDestroying()) return;
    if (auto* entrance = object.GetComponent<catmerge::QZEntrance>()) {
        Json row = Json::object();
        row["key"] = std::string(catmerge::toString(entrance->sceneType));
        // Hidden entrances are listed as well, with shown false. Beside the switch this tells an
        // icon that is turned off from one that is on but hidden.
        row["shown"] = object.activeInHierarchy();
        row["switch"] = catmerge::ZOZIV::SceneEntrance(entrance->sceneType);
        row["position"] = xy(object.transform().localPosition());
        out.push_back(std::move(row));
    }
    // The walk goes on below an entrance too, and lists a parent before its children. It visits
    // inactive objects, so the depth of the scene sets the depth of the recursion.
    for (const auto& child : object.children()) collectEntrances(*child, out);
}

}  // namespace

// The handlers hold the session by reference, so it must outlive the driver's use of them. The
// opening commands go through a game's model, while the playing ones tap a button of the live view
// and fail when that view is not up.
void addMinigameCommands(Driver& driver, Session& session) {
    driver.add("slot open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // The result is not used, but the session is asked for the app before the model
                   // is touched, as in the other commands.
                   session.app();
                   catmerge::SlotModel::Instance().Show(nullptr);
                   // The state is taken straight after Show, with no frame run in between. What
                   // the view does in later frames appears only in a later state command.
                   return slotState();
               },
               {CommandGroup::Dialogs, "open the slot machine through its model, as its icon does", "slot open"});
    driver.add("slot spin", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // The member pointer fixes the view type, but the key beside it is a plain
                   // argument: the compiler does not notice when the two name different games.
                   return tapOn(session.app(), SceneType::Slot, &catmerge::QZSlotView::playBtn, "slot machine",
                                "spin button");
               },
               {CommandGroup::Play, "press the slot machine's spin button as a finger would", "slot spin"});
    driver.add("slot state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return slotState();
               },
               {CommandGroup::Inspect, "the slot machine: switch, gate, award and each reel's travel", "slot state"});

    driver.add("scratch open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   catmerge::ScratchCardModel::Instance().Show(nullptr);
                   return scratchState();
               },
               {CommandGroup::Dialogs, "open the scratch card through its model, as its icon does", "scratch open"});
    driver.add("scratch unlock", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // The same button is reported as videoBtn in the scratch card's state, so a
                   // script can see whether it is shown before it taps.
                   return tapOn(session.app(), SceneType::ScratchCard, &catmerge::QZScratcherView::videoBtn,
                                "scratch card", "unlock button");
               },
               {CommandGroup::Play, "press the scratch card's unlock button (a rewarded ad) as a finger would",
                "scratch unlock"});
    driver.add("scratch rub", "X,Y [X,Y...] (texels of the cover from its centre)",
               [&session](const Args& a) { return rub(session.app(), a); },
               {CommandGroup::Play, "rub the scratch card's cover with a finger through points",
                "scratch rub -150,-150 150,-150"});
    driver.add(
        "scratch state", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            return scratchState();
        },
        {CommandGroup::Inspect, "the scratch card: cleared share, cells, locks and the finger guide", "scratch state"});

    driver.add("wheel open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   catmerge::TurntableModel::Instance().Show(nullptr);
                   // No frame has run since Show, so the angle and the spinning flag describe the
                   // wheel as it stands at its opening.
                   return wheelState(app);
               },
               {CommandGroup::Dialogs, "open the lucky wheel through its model, as its icon does", "wheel open"});
    driver.add("wheel spin", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return tapOn(session.app(), SceneType::Turntable, &catmerge::QZTurntableView::playBtn, "lucky wheel",
                                "spin button");
               },
               {CommandGroup::Play, "press the lucky wheel's spin button as a finger would", "wheel spin"});
    driver.add("wheel state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return wheelState(session.app());
               },
               {CommandGroup::Inspect, "the lucky wheel: sectors, gate, award, angle and pointer", "wheel state"});
    driver.add("wheel close", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return tapOn(session.app(), SceneType::Turntable, &catmerge::QZTurntableView::backBtn, "lucky wheel",
                                "back button");
               },
               {CommandGroup::Play, "press the lucky wheel's back button as a finger would", "wheel close"});

    driver.add("signin open", "[quiet]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   App& app = session.app();
                   // Below, the mere presence of an argument means quiet, so another word must be
                   // refused here; otherwise signin open loud would open quietly.
                   if (a.size() == 1 && a.text(0, "quiet") != "quiet") a.fail("the only option is quiet");
                   // Quiet: as the login's automatic opening (nothing when there is nothing to claim).
                   catmerge::SignInModel::Instance().Show(a.size() == 1, nullptr);
                   // After a quiet opening with nothing to claim, onScreen in this report is how a
                   // script learns whether the page came up.
                   return signState(app);
               },
               {CommandGroup::Dialogs, "open the seven-day sign-in; quiet only when today can be claimed",
                "signin open quiet"});
    driver.add("signin claim", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return tapOn(session.app(), SceneType::SignIn, &catmerge::QZSignInView::getBtn, "sign-in",
                                "claim button");
               },
               {CommandGroup::Play, "press the sign-in's claim button as a finger would", "signin claim"});
    driver.add(
        "signin state", "",
        [&session](const Args& a) {
            a.expectCount(0);
            return signState(session.app());
        },
        {CommandGroup::Inspect, "the seven-day sign-in: progress, slots and the back end's record", "signin state"});
    driver.add("signin close", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return tapOn(session.app(), SceneType::SignIn, &catmerge::QZSignInView::closeBtn, "sign-in",
                                "close button");
               },
               {CommandGroup::Play, "press the sign-in's close button as a finger would", "signin close"});

    driver.add("entrances", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   Json list = Json::array();
                   // With no active scene the list stays empty and the command still succeeds.
                   // Otherwise each root object is searched in turn and the results go into one
                   // flat array.
                   if (engine::Scene* scene = app.engine().activeScene())
                       for (const auto& root : scene->rootObjects()) collectEntrances(*root, list);
                   return Json{{"entrances", std::move(list)}};
               },
               {CommandGroup::Inspect, "the mini-games' entrance icons on the main screen", "entrances"});
}

}  // namespace app
