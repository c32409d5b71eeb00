// SPDX-License-Identifier: MIT
#include "app/wall_commands.h"

#include <chrono>
#include <string>

#include "app/platform.h"
#include "app/ui_commands.h"
#include "backend/backend.h"
#include "engine/browser.h"
#include "engine/engine.h"
#include "engine/ugui/outline.h"
#include "engine/web.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/wall/integral_wall_model.h"
#include "reward_ext/wall/integral_wall_view.h"
#include "reward_ext/wall/qz_banner_item.h"
#include "reward_ext/wall/qz_guide_view_integral_wall.h"
#include "shell/shell.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;
using catmerge::QZIntegralWallView;

// Turns the `wall`, `banner` and `backend wall` commands into finger taps on the offer wall and
// JSON reads of it. The row commands look up a row, scroll it into view and tap it through
// tapUguiObject; most taps are followed by settle, which ticks frames until requests and the
// loading overlay are done. Results are read from the live view objects, with the models filling
// in what the screen does not tell. wallView looks the wall up afresh, because frames run in
// between may close it, and what cannot be done leaves as a CommandError.
constexpr double kWaitSeconds = 10;
// Idle frames in a row that count as settled. A busy frame starts the count again, so work that
// begins a frame or two after other work ends is still waited for.
constexpr int kSettledFrames = 3;

// Runs frames until no transfer is in flight and no loading overlay shows for
// a few frames in a row (a claim's request, a reload), at most 10 s.
int settle(App& app) {
    auto& web = app.web();
    // The limit is real time on a monotonic clock, so a change of the system time does not affect
    // it. It is tested between frames, so a call can overrun it by one wait and one tick.
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    int idle = 0;
    // With nothing going on the loop runs 3 frames and returns 3. If the first two frames are busy
    // and the rest idle, idle goes 0, 0, 1, 2, 3 and it returns 5.
    while (idle < kSettledFrames &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kWaitSeconds) {
        // Waits on the network only while a transfer is open; otherwise the loop goes straight on
        // to the tick.
        if (web.inFlight() > 0) web.waitForActivity(5);
        // A fixed step of 1/60 s whatever real time has passed, so engine time and the wait limit
        // run independently.
        app.engine().tick(1.0f / 60);
        ++frames;
        // Tested after the tick, so that a request or overlay started by this very frame already
        // counts as busy.
        const bool busy = web.inFlight() > 0 || app.shell().pendingAnswers() > 0 ||
                          catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
        idle = busy ? 0 : idle + 1;
    }
    // Reaching the time limit is no error: the frames run so far are returned and the caller reads
    // the state as it then is.
    return frames;
}

// Turns a closed wall into a CommandError, so callers can use the result without a null test. The
// reference is to the live view; take it again after frames that could close the wall.
QZIntegralWallView& wallView() {
    QZIntegralWallView* view = QZIntegralWallView::Instance();
    if (!view) throw CommandError("the offer wall is not open (campaign open IntegralWall)");
    return *view;
}

// A missing path, an object without a Text and a blank text all give the empty string, so a caller
// cannot tell them apart from the result.
std::string textOf(engine::GameObject& parent, std::string_view path) {
    engine::Transform* t = parent.transform().find(path);
    auto* text = t ? t->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
    return text ? text->text() : std::string();
}

// Formats a colour as #RRGGBB and drops its alpha. Channels are expected from 0 to 1.
std::string hex(engine::Color c) {
    // Seven characters, the # and six digits, plus the terminating zero.
    char out[8];
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, printed
    // as 80, and 1.0 gives 255.5, cut to 255 and printed as FF.
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return out;
}

// Joins two sources: id and gameCode come from the task's data, the rest from the line object the
// row shows for it. A mismatch between data and screen is therefore visible in the result.
Json lineJson(catmerge::QZIntegralWallItem& row, const catmerge::QZIntegralItemTask& task) {
    Json line = Json::object();
    line["id"] = task.id;
    line["gameCode"] = task.gameCode;
    engine::GameObject* object = row.LineOf(task.id);
    // A task can be in the data without a line on screen; it is still reported, with `line` false
    // and none of the text fields.
    if (!object) {
        line["line"] = false;
        return line;
    }
    line["line"] = true;
    line["reward"] = textOf(*object, "Text");
    line["title"] = textOf(*object, "des");
    line["progress"] = textOf(*object, "progress");
    line["label"] = textOf(*object, "btn/Text");
    // The `outline` key is present only when the label carries an Outline component, so a reader
    // must allow for its absence.
    if (engine::Transform* label = object->transform().find("btn/Text"))
        if (auto* outline = label->gameObject().GetComponent<engine::ugui::Outline>())
            line["outline"] = hex(outline->effectColor);
    auto* btn = object->transform().find("btn");
    auto* button = btn ? btn->gameObject().GetComponent<engine::ugui::Button>() : nullptr;
    // Judged by whether a click listener is attached. The button's interactable flag and its
    // visibility are not part of this answer.
    line["tappable"] = button != nullptr && button->onClick.GetListenerCount() > 0;
    return line;
}

// The result of `wall`: rows, cash box and guide. Parts that are not bound or not up come out as
// null, empty or left-out values; only a closed wall is an error.
Json wallResult(App& app) {
    // Has to come before the view is looked up: the frames it runs can open, close or refill the
    // wall, and a reference taken earlier might no longer be valid.
    settle(app);
    QZIntegralWallView& view = wallView();
    const auto& model = catmerge::QZIntegralWallModel::Instance();
    const auto& list = model.List();
    Json rows = Json::array();
    engine::ugui::RectTransform* content = view.GameItemContent.get();
    // Content without a transform counts as zero children and gives an empty list of rows.
    const int count = content ? content->transform().childCount() : 0;
    // Child 0 is passed over and is no row, so a row's position is its child index less one: four
    // children give positions 0, 1 and 2.
    for (int i = 1; i < count; ++i) {
        engine::GameObject& child = content->transform().getChild(i)->gameObject();
        // A row being destroyed is left out, yet the later ones keep their positions. The numbers
        // may then have a gap, but they still fit `wall tap N`, which counts children in the same
        // way.
        if (child.isDestroying()) continue;
        Json row = Json::object();
        row["position"] = i - 1;
        row["shown"] = child.activeSelf();
        // The component decides the kind: a child with a QZIntegralWallItem is an offer, and
        // whatever else stands in the list is reported as a tile.
        if (auto* item = child.GetComponent<catmerge::QZIntegralWallItem>()) {
            row["kind"] = "offer";
            // An offer row that has no data bound yet reports just its position, shown flag and
            // kind.
            if (item->integralItem) {
                row["prdId"] = item->integralItem->prdId;
                row["index"] = item->integralItem->index;
                Json tasks = Json::array();
                for (const auto& task : item->integralItem->tasks) tasks.push_back(lineJson(*item, task));
                row["tasks"] = std::move(tasks);
            }
        } else {
            row["kind"] = "tile";
            const std::size_t entry = static_cast<std::size_t>(i - 1);
            // A tile's details come from the model entry at the same position, child 3 being entry
            // 2. The bounds test covers children beyond the list, and the kind test must precede
            // the static_cast, which checks nothing itself.
            if (entry < list.size() && list[entry]->kind() == catmerge::QZIntegralItemInt::Kind::Tile) {
                const auto& tile = static_cast<const catmerge::QZOtherItem&>(*list[entry]);
                row["type"] = tile.type;
                row["index"] = tile.index;
            }
        }
        rows.push_back(std::move(row));
    }
    Json cash = Json::object();
    engine::GameObject* box = view.WithdrawObj.get();
    // The box's own active flag; a hidden ancestor does not change it.
    cash["shown"] = box != nullptr && box->activeSelf();
    cash["can"] = view.CanWithdrawTxt ? view.CanWithdrawTxt->text() : std::string();
    cash["total"] = view.TotalWithdrawTxt ? view.TotalWithdrawTxt->text() : std::string();
    cash["enabled"] = view.withdrawBtn && view.withdrawBtn->interactable();
    // The amounts are missing from the result until the wall's config is there, which keeps "not
    // loaded" apart from an amount of 0.
    if (const auto& config = model.integralWallConfig) {
        cash["amount"] = config->amount;
        cash["totalAmount"] = config->totalAmount;
        cash["minAmount"] = config->minAmount;
    }
    Json out = Json::object();
    // The count has to be read before the next line moves the rows away.
    out["count"] = rows.size();
    out["rows"] = std::move(rows);
    out["cash"] = std::move(cash);
    Json guide = nullptr;
    engine::GameObject* guideObject =
        catmerge::SDKUIManager::Instance().GetCommonView(catmerge::SceneCommonType::GuideView_IntegralWall);
    // `guide` stays null when there is no guide object or it lacks the expected component.
    if (auto* g = guideObject ? guideObject->GetComponent<catmerge::QZGuideView_IntegralWall>() : nullptr) {
        guide = Json::object();
        engine::GameObject* hand = g->guideHand.get();
        guide["hand"] = hand != nullptr && hand->activeInHierarchy();
        engine::GameObject* target = g->TargetButton();
        // Names the button by the two objects above it and leaves out its own name: a button under
        // B, itself under A, gives "A/B". Null when there is no target.
        guide["target"] = target && target->transform().parent()
                              ? Json(target->transform().parent()->parent()->gameObject().name() + "/" +
                                     target->transform().parent()->gameObject().name())
                              : Json();
    }
    out["guide"] = std::move(guide);
    out["watchAd"] = view.watchAd;
    out["targetPrdid"] = model.targetPrdid;
    return out;
}

// Finds the offer's row by its PRD, the command's first argument. The reference is to a live row
// of the open wall, so an unknown offer and a closed wall both end in a CommandError.
catmerge::QZIntegralWallItem& rowOf(const Args& a) {
    const std::string& prd = a.text(0, "PRD");
    catmerge::QZIntegralWallItem* row = wallView().RowOf(prd);
    if (!row) throw CommandError("the wall has no row of the offer '" + prd + "'");
    return *row;
}

// Null when the line has no `btn` child; callers hand the result on to tapUguiObject as it is.
engine::GameObject* buttonOf(engine::GameObject& line) {
    engine::Transform* btn = line.transform().find("btn");
    return btn ? &btn->gameObject() : nullptr;
}

// As a player scrolls a row into view before tapping in it.
void scrollTo(App& app, engine::GameObject* row) {
    // A row that is null or has no RectTransform is not scrolled to; the caller's tap then goes
    // ahead with the wall where it stands.
    auto* rect = row ? row->GetComponent<engine::ugui::RectTransform>() : nullptr;
    if (!rect) return;
    wallView().SnapTo(*rect);
    // Lets the snap's time pass with 0.1 s to spare. The tap aims at the object's centre, so the
    // row should be at rest before that point is worked out.
    app.engine().advance(QZIntegralWallView::kSnapSeconds + 0.1);
}

// A tap plus the wait for what it set off. A tap that fails throws before settle is reached.
// `settleFrames` counts the frames after the tap, not those the tap itself needed.
Json tapThen(App& app, engine::GameObject* object, const std::string& what) {
    Json out = tapUguiObject(app, object, what);
    out["settleFrames"] = settle(app);
    return out;
}

Json tapRow(App& app, const Args& a) {
    const auto position = a.integer(0, "N");
    engine::ugui::RectTransform* content = wallView().GameItemContent.get();
    // Undoes the offset of wallResult: row 0 is child 1.
    const int child = static_cast<int>(position) + 1;
    // With four children N may be 0 to 2; N = 3 would be child 4, which does not exist.
    if (!content || position < 0 || child >= content->transform().childCount())
        throw CommandError("the wall has no row " + std::to_string(position));
    engine::GameObject* row = &content->transform().getChild(child)->gameObject();
    scrollTo(app, row);
    Json out = tapThen(app, row, "row " + std::to_string(position));
    // Read after the settling frames, so that an opening which depends on a reply has had its
    // chance to happen.
    out["opened"] = engine::Browser::opened();
    return out;
}

// Taps the first task, in the offer's own order, that still has something to open, then reports
// the launches. The loop's `continue` lines are the reasons to pass a task over; at most one task
// is tapped.
Json openOffer(App& app, const Args& a) {
    catmerge::QZIntegralWallItem& row = rowOf(a);
    for (const auto& task : row.integralItem->tasks) {
        // A task with taked 1 is finished and has nothing to open.
        if (task.taked == 1) continue;
        engine::GameObject* line = row.LineOf(task.id);
        if (!line) continue;
        // Kept from before the tap, since the frames that follow may change the button's text.
        const std::string label = textOf(*line, "btn/Text");
        // A task at its full level, such as currentLevel 1 of levels 1, is passed over. The
        // exception is the `install` task of an offer with invitedType 0, which is tapped even
        // then. A task at 0 of 1 is tapped in either case.
        if (task.currentLevel >= task.levels && !(task.gameCode == "install" && row.integralItem->invitedType == 0))
            continue;
        scrollTo(app, &row.gameObject());
        // Taken before the tap, because the tap runs frames of its own and the launch could
        // already happen in them.
        const std::size_t before = app.shell().launchedApps().size();
        Json out =
            tapUguiObject(app, buttonOf(*line), "the task " + std::to_string(task.id) + " of " + a.text(0, "PRD"));
        // Until the shell answered the opening; the player is then away in the
        // partner app, and the next command that waits brings them back.
        auto& web = app.web();
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        // Ends when the number of launches changes or the time limit is reached. It also ends once
        // at least 3 frames have run with no transfer or shell answer outstanding, so a tap that
        // launches nothing costs 3 frames, not 10 s.
        while (app.shell().launchedApps().size() == before &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kWaitSeconds &&
               (frames < kSettledFrames || web.inFlight() > 0 || app.shell().pendingAnswers() > 0)) {
            if (web.inFlight() > 0) web.waitForActivity(5);
            app.engine().tick(1.0f / 60);
            ++frames;
        }
        // One more frame after the wait, so that the engine has run past the launch before the
        // result is put together.
        app.engine().runFrames(1);
        out["label"] = label;
        Json launched = Json::array();
        // The shell's whole list, so launches from earlier commands appear beside the one made
        // here.
        for (const auto& l : app.shell().launchedApps())
            launched.push_back({{"pkgName", l.pkgName}, {"link", l.link}, {"installed", l.installed}});
        out["launched"] = std::move(launched);
        return out;
    }
    // Reached when the offer has no tasks or each of them was passed over above.
    throw CommandError("the offer '" + a.text(0, "PRD") + "' has no task to open");
}

// Taps the button of the named task's line whatever its label says; it is the caller who picks a
// task that is ready to claim. The wait afterwards is settle's, so its time limit applies to the
// ad and the reply too.
Json claimTask(App& app, const Args& a) {
    catmerge::QZIntegralWallItem& row = rowOf(a);
    const auto id = a.integer(1, "TASK");
    engine::GameObject* line = row.LineOf(static_cast<int>(id));
    if (!line) throw CommandError("the offer has no line of the task " + std::to_string(id));
    scrollTo(app, &row.gameObject());
    return tapThen(app, buttonOf(*line), "the claim of task " + std::to_string(id));
}

// Serves two uses, told apart by the number of arguments: with none it reports the popup, with one
// it taps a button of it.
Json homeResult(App& app, const Args& a) {
    // Frames first, so that a popup still waiting for its data has the chance to appear before it
    // is looked for.
    settle(app);
    auto& views = catmerge::SDKUIManager::Instance();
    engine::GameObject* page = views.GetExtendsView(ExtendsSceneType::IntegralWallHome);
    auto* home = page ? page->GetComponent<catmerge::QZIntegralWallHomeView>() : nullptr;
    if (a.size() == 1) {
        const std::string& what = a.text(0, "open|close");
        // Without the popup a tap is an error, whereas the plain report below just says `shown`
        // false.
        if (!home) throw CommandError("the offer wall's home popup is not shown");
        engine::GameObject* button = what == "open"    ? (home->open ? &home->open->gameObject() : nullptr)
                                     : what == "close" ? (home->close ? &home->close->gameObject() : nullptr)
                                                       : nullptr;
        // An unknown word is turned down here, before anything is tapped; until then it merely
        // leaves `button` null.
        if (what != "open" && what != "close") a.fail("expected open or close");
        Json out = tapThen(app, button, "the home popup's " + what + " button");
        // Asked after tapThen has settled, so a wall that had to load first is already counted as
        // shown.
        out["wallShown"] = views.IsShow(ExtendsSceneType::IntegralWall);
        return out;
    }
    Json out = Json::object();
    out["shown"] = home != nullptr;
    const auto& model = catmerge::QZIntegralWallHomeModel::Instance();
    // Null when the home model holds no offer.
    out["prdId"] = model.integralItem ? Json(model.integralItem->prdId) : Json();
    out["shownThisRun"] = model.isShow;
    return out;
}

// Reads the banner as it stands, with no settling first; two calls around a slide change can
// therefore differ.
Json bannerResult() {
    catmerge::QZBannerItem* banner = catmerge::QZBannerItem::Instance();
    if (!banner) throw CommandError("the main screen has no partner banner");
    Json out = Json::object();
    out["active"] = banner->gameObject().activeInHierarchy();
    const auto& item = banner->bannerItem;
    // A banner without an item reports a null source and an empty list of images, not an error.
    out["source"] = item ? Json(std::string(catmerge::toString(item->type))) : Json();
    out["images"] = item ? Json(item->images) : Json::array();
    out["showCount"] = banner->showCount;
    out["showIndex"] = banner->ShowIndex();
    Json slides = Json::array();
    for (const auto& slide : banner->items) {
        Json s = Json::object();
        // An unbound slide still adds an empty object, which keeps the positions in `slides` the
        // same as in the banner's own items.
        if (auto* rect = slide.get()) {
            s["x"] = rect->transform().localPosition().x;
            engine::GameObject& o = rect->gameObject();
            engine::Transform* gif = o.transform().find("banner_gif");
            // The `banner_gif` child being active decides between "gif" and "image"; a `url` is
            // given for a gif alone.
            const bool animated = gif && gif->gameObject().activeSelf();
            s["picture"] = animated ? "gif" : "image";
            if (animated)
                if (auto* view = gif->gameObject().GetComponent<catmerge::QZGifImage>()) s["url"] = view->url;
        }
        slides.push_back(std::move(s));
    }
    out["slides"] = std::move(slides);
    return out;
}

// Argument 0 is the word `progress` itself, so PRD, TASK and N are arguments 1, 2 and 3.
Json backendProgress(Session& session, const Args& a) {
    // A raw pointer to the platform held by the app's config. It can be null, and so can its back
    // end, when the server runs elsewhere.
    auto* platform = session.app().config().platform.get();
    if (!platform || !platform->backend())
        throw CommandError("the back end does not run in this process; read it where it runs");
    const auto& login = catmerge::FrameConst::loginInfo;
    // The back end needs a user id, and the command takes none: it applies to the account now
    // logged in, so a login must come first.
    if (!login) throw CommandError("no login yet: the account is the logged-in player's");
    auto result = platform->backend()->coinWallProgress(login->accountDto.userId, a.text(1, "PRD"),
                                                        a.integer(2, "TASK"), a.integer(3, "N"));
    // An error from the back end becomes the command's own error with its message; the value may
    // be taken out only after this test.
    if (!result) throw CommandError(result.error().message);
    return std::move(result).value();
}

}  // namespace

// Registers the handlers, which hold the session by reference; it must outlive them. The app is
// asked for on each call instead of being stored.
void addWallCommands(Driver& driver, Session& session) {
    driver.add("wall", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return wallResult(session.app());
               },
               {CommandGroup::Inspect,
                "the open offer wall: its rows in order, their task lines, the cash box and the guide", "wall"});
    driver.add(
        "wall tap", "N",
        [&session](const Args& a) {
            a.expectCount(1);
            return tapRow(session.app(), a);
        },
        {CommandGroup::Play, "tap row N of the offer wall (a partner tile opens its placement or link)", "wall tap 0"});
    driver.add(
        "wall open", "PRD",
        [&session](const Args& a) {
            a.expectCount(1);
            return openOffer(session.app(), a);
        },
        {CommandGroup::Play, "tap an offer's first open task, which opens the partner app", "wall open catpuzzle"});
    driver.add("wall claim", "PRD TASK",
               [&session](const Args& a) {
                   a.expectCount(2);
                   return claimTask(session.app(), a);
               },
               {CommandGroup::Play, "tap a task's Claim and wait for its ad and reply", "wall claim catpuzzle 11"});
    driver.add("wall withdraw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   QZIntegralWallView& view = wallView();
                   // An unbound button is passed on as null, so tapUguiObject gets to deal with it
                   // under the name given here.
                   Json out = tapThen(session.app(), view.withdrawBtn ? &view.withdrawBtn->gameObject() : nullptr,
                                      "the wall's withdraw button");
                   // Looked up after the settling frames, so it tells whether the tap led to the
                   // withdraw view.
                   out["withdrawShown"] =
                       catmerge::SDKUIManager::Instance().GetCommonView(catmerge::SceneCommonType::Withdraw) != nullptr;
                   return out;
               },
               {CommandGroup::Play, "tap the offer wall's cash-out button", "wall withdraw"});
    driver.add(
        "wall home", "[open|close]",
        [&session](const Args& a) {
            a.expectCount(0, 1);
            return homeResult(session.app(), a);
        },
        {CommandGroup::Play, "the offer wall's home popup, or a tap on its open or close button", "wall home open"});
    driver.add("banner", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // The result is not used; the call is there because it fails once the app has
                   // quit, before the banner is touched.
                   session.app();
                   return bannerResult();
               },
               {CommandGroup::Inspect, "the partner banner: its source, slides and the picture on show", "banner"});
    driver.add("banner tap", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   catmerge::QZBannerItem* banner = catmerge::QZBannerItem::Instance();
                   // Runs the tap's own frames and does not settle afterwards, so `opened` is what
                   // the browser reports right after the tap.
                   Json out =
                       tapUguiObject(session.app(), banner ? &banner->gameObject() : nullptr, "the partner banner");
                   out["opened"] = engine::Browser::opened();
                   return out;
               },
               {CommandGroup::Play, "tap the partner banner", "banner tap"});
    driver.add("backend wall", "progress PRD TASK N",
               [&session](const Args& a) {
                   // Four arguments, since the word `progress` counts as one.
                   a.expectCount(4);
                   if (a.text(0, "progress") != "progress") a.fail("expected: backend wall progress PRD TASK N");
                   return backendProgress(session, a);
               },
               {CommandGroup::Test, "set a task's progress as the partner's attribution would",
                "backend wall progress catpuzzle 11 1"});
}

}  // namespace app
