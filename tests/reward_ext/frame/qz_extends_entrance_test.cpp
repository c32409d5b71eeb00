// SPDX-License-Identifier: MIT
#include "reward_ext/frame/qz_extends_entrance.h"
#include "reward_ext/frame/zoziv_extends.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"
#include "frame_fixture.h"
#include "reward/core/time_mgr.h"
#include "reward/core/zoziv.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_model.h"
#include "reward_ext/points_mall/points_mall.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::IntegralWallEntranceOffer;
using catmerge::IntegralWallEntranceSource;
using catmerge::QZExtendsEntrance;
using Json = nlohmann::ordered_json;

// The offer wall as its icon sees it: a list it answers at once (or refuses),
// the home page's once-per-process flag, and the offers it popped.
struct FakeWall {
    std::vector<IntegralWallEntranceOffer> offers;
    bool refuse = false;
    // Stands in for a flag that lives as long as the process. Setting it back to false imitates a
    // new start of the app while the stored preferences stay.
    bool homeShown = false;
    int requests = 0;
    std::vector<std::string> popped;

    // Without a package name the offer gets one made from its id, "A" giving "com.partner.A", so
    // it counts as installed only if a test lists that name.
    void add(std::string prdId, std::optional<int> tasks, int index, std::string homeImage = "campaign/home",
             std::string pkg = {}) {
        IntegralWallEntranceOffer offer;
        offer.prdId = prdId;
        offer.taskCount = tasks;
        offer.index = index;
        offer.homeImage = std::move(homeImage);
        offer.pkgName = pkg.empty() ? "com.partner." + prdId : std::move(pkg);
        // The id is captured by value because the parameter is gone by the time the offer pops;
        // the wall itself is captured by pointer and must outlive the offer.
        offer.showHome = [this, prdId] { popped.push_back(prdId); };
        offers.push_back(std::move(offer));
    }
    // The pointer leads into the vector, so it must not be kept across an add, which may move the
    // elements.
    IntegralWallEntranceOffer* find(const std::string& prdId) {
        for (auto& o : offers)
            if (o.prdId == prdId) return &o;
        return nullptr;
    }
    // The callbacks hold a pointer to this wall and read its fields when called, so a test can
    // change the offers or the refusal after the source is installed.
    IntegralWallEntranceSource source() {
        IntegralWallEntranceSource s;
        s.reqConfig = [this](auto success, auto fail) {
            // Counted before the refusal is looked at, so failed requests are included.
            ++requests;
            if (refuse) {
                fail("refused");
            } else {
                success(offers);
            }
        };
        s.isHomeShown = [this] { return homeShown; };
        s.setHomeShown = [this] { homeShown = true; };
        return s;
    }
};

class EntranceTest : public CampaignFrameTest {
protected:
    EntranceTest() {
        // Installed before any icon exists, since an icon may ask for its list as soon as it
        // starts. The source that was there before is kept for the destructor.
        m_before = QZExtendsEntrance::SetIntegralWallSource(wall.source());
        loginWith(1);
        // Not the install day unless a test says so.
        prefs->SetInt(catmerge::ZOZIV::kInstallDayKey, (today() + 100) % 365 + 1);
    }
    // The installed source points into this fixture's wall, so it has to be replaced before the
    // wall is destroyed; the destructor body runs before the members go.
    ~EntranceTest() override { QZExtendsEntrance::SetIntegralWallSource(std::move(m_before)); }

    // The constructor stores (today + 100) % 365 + 1 as the install day: day 300 gives 36. The
    // result stays within 1 to 365 and cannot equal today.
    static int today() { return catmerge::DateTime::LocalNow().DayOfYear(); }

    // The shipped entrance canvas; its icons start in the next frame.
    engine::GameObject* makeCanvas() {
        auto* canvas = engine::InstantiateResource("ui/campaign/EntranceCanvas");
        EXPECT_NE(canvas, nullptr);
        frame();
        return canvas;
    }
    // Gives null for a missing canvas, child or component alike, so callers assert on the result.
    QZExtendsEntrance* icon(engine::GameObject* canvas, const char* name) {
        engine::Transform* t = canvas ? canvas->transform().find(name) : nullptr;
        return t ? t->gameObject().GetComponent<QZExtendsEntrance>() : nullptr;
    }
    // A plain icon of any key, started.
    QZExtendsEntrance* makeIcon(ExtendsSceneType key) {
        auto* go = engine::GameObject::create("Icon");
        auto [rect, image, button, entrance] = go->AddComponents<engine::ugui::RectTransform, engine::ugui::Image,
                                                                 engine::ugui::Button, QZExtendsEntrance>();
        (void)rect, (void)image, (void)button;
        // Set before the frame that starts the icon, because the start already reports the show
        // event for its key.
        entrance->sceneType = key;
        frame();
        return entrance;
    }
    void tap(QZExtendsEntrance* entrance) { entrance->GetComponent<engine::ugui::Button>()->Press(); }
    // The fallback texts make a key that was never stored read as an empty object here and an
    // empty list below, so parsing does not fail.
    Json storedCounts() { return Json::parse(prefs->GetString(QZExtendsEntrance::kConfigKey, "{}")); }
    Json storedShowList() { return Json::parse(prefs->GetString(QZExtendsEntrance::kShowListKey, "[]")); }

    FakeWall wall;

private:
    IntegralWallEntranceSource m_before;
};

TEST_F(EntranceTest, EachKeyReportsItsRowsEventsAndOpensThroughItsModel) {
    struct Case {
        ExtendsSceneType key;
        const char* show;
        const char* click;
        bool clickAfterOpening;
    };
    using T = ExtendsSceneType;
    // A null event name means nothing may be reported. The flag tells whether the click event
    // comes after the page is asked for, which is so for the lucky draw alone.
    for (const Case& c :
         {Case{T::InviteTask, "invite_entrance_show", "invite_entrance_click", false},
          Case{T::PointsMall, "Points_Mall_entrance_show", "Points_Mall_entrance_click", false},
          Case{T::LuckyDrawPhone, "lucky_draw_entrance_show", "lucky_draw_entrance_click", true},
          Case{T::OldInvited, "OldInvited_entrance_show", "OldInvited_entrance_click", false},
          Case{T::NewLuckyWheel, "NewWheel_entrance_show", "NewWheel_entrance_click", false},
          Case{T::NewcomerWelfareTask, nullptr, nullptr, false}, Case{T::ChristmasTask, nullptr, nullptr, false}}) {
        const std::string name(catmerge::toString(c.key));
        // Bridge calls and log lines are cleared for each key, so the counts and positions below
        // belong to this icon only.
        bridge->calls.clear();
        logs.clear();
        auto* entrance = makeIcon(c.key);
        EXPECT_TRUE(entrance->gameObject().activeSelf()) << name;
        EXPECT_EQ(bridge->callsOf("ReportEvent").size(), c.show ? 1u : 0u) << name;
        if (c.show) {
            EXPECT_EQ(reported(c.show).size(), 1u) << name;
        }

        tap(entrance);
        // An unbuilt page's model is asked too, and says it has none.
        const bool built = catmerge::ZOZIVExtends::HasPage(c.key);
        // The position in the log, or -1 when the line is missing; it is compared with the click's
        // position further down.
        const int opened = logIndex("no page model for " + name);
        if (c.key == T::ChristmasTask) {
            EXPECT_EQ(opened, -1) << "a key without a row opens nothing";
            EXPECT_EQ(bridge->callsOf("ReportEvent").size(), 0u);
            continue;
        }
        if (built) {
            // A page that exists writes no such line, so the proof that it was asked is the scene
            // type its model now holds.
            if (c.key == T::PointsMall) {
                auto* model = catmerge::QZPointsMallModel::Peek();
                ASSERT_NE(model, nullptr);
                EXPECT_EQ(model->sceneType, T::PointsMall) << "the mall's model took the show";
            }
            if (c.key == T::LuckyDrawPhone) {
                auto* model = catmerge::QZLuckyDrawPhoneModel::Peek();
                ASSERT_NE(model, nullptr);
                EXPECT_EQ(model->sceneType, T::LuckyDrawPhone) << "the lucky draw's model took the show";
            }
        } else {
            EXPECT_GE(opened, 0) << name << " asks its page model";
        }
        if (!c.click) {
            // This key has no click event to report, and its tap shows only in the log.
            EXPECT_GE(logIndex("NewcomerWelfareTask"), 0);
            EXPECT_EQ(bridge->callsOf("ReportEvent").size(), 0u) << name;
            continue;
        }
        ASSERT_EQ(reported(c.click).size(), 1u) << name;
        const int clicked = logIndex(c.click);
        if (!built) {
            // The order can be read only for pages that are not built: for the others there is no
            // opening line, and the comparison would be with -1.
            EXPECT_EQ(clicked > opened, c.clickAfterOpening) << name;
        }
        // The loading cover and the icon are removed so that the next key starts without leftovers
        // of this one.
        catmerge::ZOZIVExtends::HideLoading();
        engine::Destroy(&entrance->gameObject());
    }
}

TEST_F(EntranceTest, AnIconFollowsItsGateAtEachRefresh) {
    // The ad_rebate switch is off and the advertising id is empty before the canvas is built, so
    // both icons have to start hidden and report no show.
    loginWith(1, {{"ad_rebate", 0}});
    bridge->adId = "";
    auto* canvas = makeCanvas();
    auto* mall = icon(canvas, "PointsMallEntrance");
    auto* wallIcon = icon(canvas, "IntegralWallEntrance");
    ASSERT_TRUE(mall && wallIcon);
    EXPECT_FALSE(mall->gameObject().activeSelf());
    EXPECT_FALSE(wallIcon->gameObject().activeSelf());
    EXPECT_TRUE(reported("Points_Mall_entrance_show").empty());
    EXPECT_EQ(wall.requests, 0) << "a hidden offer-wall icon asks for no list";

    loginWith(1);
    bridge->adId = "ad-id";
    // Opening the gates alone is not enough; each icon looks at its gate again when flushed. The
    // call has to work on an inactive icon, since that is the state both are in.
    mall->FlushUI();
    wallIcon->FlushUI();
    EXPECT_TRUE(mall->gameObject().activeSelf());
    EXPECT_TRUE(wallIcon->gameObject().activeSelf());
    EXPECT_EQ(reported("Points_Mall_entrance_show").size(), 1u);
    EXPECT_EQ(reported("Integral_Wall_entrance_show").size(), 1u);
    // The one request comes from the flush that revealed the icon, as the hidden start made none.
    EXPECT_EQ(wall.requests, 1);
}

TEST_F(EntranceTest, NewOffersAndChangedTaskCountsLightTheBadgeUntilTheLitIconIsTapped) {
    // A has two tasks. B comes without a task count and without a home picture, yet still counts
    // as a new offer for the badge.
    wall.add("A", 2, 1);
    wall.add("B", std::nullopt, 2, "");
    auto* canvas = makeCanvas();
    auto* entrance = icon(canvas, "IntegralWallEntrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->BadgeShown());
    EXPECT_TRUE(entrance->GlowOn());
    EXPECT_FALSE(prefs->HasKey(QZExtendsEntrance::kConfigKey)) << "the baseline moves only at a tap";

    tap(entrance);
    EXPECT_FALSE(entrance->BadgeShown());
    EXPECT_FALSE(entrance->GlowOn());
    // The tap stores the current list as the baseline; B's missing count is written as 0.
    EXPECT_EQ(storedCounts(), Json::parse(R"({"A": 2, "B": 0})"));
    EXPECT_EQ(reported("Integral_Wall_entrance_click").size(), 1u);

    entrance->FlushUI();
    EXPECT_FALSE(entrance->BadgeShown()) << "nothing changed since the tap";
    // A list that comes without a task list changes nothing either.
    wall.find("A")->taskCount = std::nullopt;
    entrance->FlushUI();
    // A's baseline is 2. A missing count is left out of the comparison; if it were read as 0, the
    // badge would light for no new task.
    EXPECT_FALSE(entrance->BadgeShown());

    // 3 differs from the stored 2, which lights the badge again until the tap below stores 3.
    wall.find("A")->taskCount = 3;
    entrance->FlushUI();
    EXPECT_TRUE(entrance->BadgeShown());
    // A tap on the unlit icon stores nothing; the lit one stores the new count.
    tap(entrance);
    EXPECT_EQ(storedCounts()["A"], 3);

    // A failed list leaves the icon as it is.
    wall.find("A")->taskCount = 4;
    // The count of 4 would light the badge if the list arrived, so a dark badge shows that the
    // failed request changed nothing.
    wall.refuse = true;
    entrance->FlushUI();
    EXPECT_FALSE(entrance->BadgeShown());
}

TEST_F(EntranceTest, TheHomePagePopsOncePerRunForAnOfferNotPoppedYetInstalledOnesLast) {
    // The indexes put D first, then B, A and C. D drops out for want of a picture and B moves to
    // the end because its package is installed, which leaves A, C, B.
    wall.add("A", 1, 2);
    wall.add("B", 1, 1, "campaign/home_b", "com.partner.installed");
    wall.add("C", 1, 3);
    wall.add("D", 1, 0, "");  // no home picture: never popped
    bridge->installed = {"com.partner.installed"};
    auto* canvas = makeCanvas();
    auto* entrance = icon(canvas, "IntegralWallEntrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(wall.popped, std::vector<std::string>{"A"});
    // The process flag is set by now, so this flush pops nothing although C and B are still
    // waiting.
    entrance->FlushUI();
    EXPECT_EQ(wall.popped, std::vector<std::string>{"A"}) << "once per process";

    // The next runs of the app: C, then B, then A again with the list restarted.
    for (const char* next : {"C", "B", "A"}) {
        // Only the process flag is reset; the stored list of popped offers lives on, as it would
        // between two runs.
        wall.homeShown = false;
        entrance->FlushUI();
        EXPECT_EQ(wall.popped.back(), next);
    }
    EXPECT_EQ(wall.popped, (std::vector<std::string>{"A", "C", "B", "A"}));
    // The stored list grew from A to A, C and then A, C, B. With no offer left it was started
    // afresh, so it holds only the A popped last.
    EXPECT_EQ(storedShowList(), Json::parse(R"(["A"])"));
}

TEST_F(EntranceTest, OnTheInstallDayTheBadgeLightsButNothingPops) {
    // The install day is overwritten before the canvas is built, because the icon decides about
    // popping as soon as it starts.
    prefs->SetInt(catmerge::ZOZIV::kInstallDayKey, today());
    wall.add("A", 1, 1);
    auto* entrance = icon(makeCanvas(), "IntegralWallEntrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->BadgeShown());
    EXPECT_TRUE(wall.popped.empty());
    // The flag stays clear, so the suppressed pop does not use up the one allowed in this process.
    EXPECT_FALSE(wall.homeShown);
}

TEST_F(EntranceTest, UnreadableStoredKeysCountAsEmpty) {
    // The two values are bad in different ways: the first is not JSON at all, the second is valid
    // JSON but an object where a list is expected.
    prefs->SetString(QZExtendsEntrance::kConfigKey, "{not json");
    prefs->SetString(QZExtendsEntrance::kShowListKey, R"({"A": 1})");
    wall.add("A", 1, 1);
    auto* entrance = icon(makeCanvas(), "IntegralWallEntrance");
    ASSERT_NE(entrance, nullptr);
    // With the baseline read as empty, A counts as new and lights the badge.
    EXPECT_TRUE(entrance->BadgeShown());
    EXPECT_EQ(wall.popped, std::vector<std::string>{"A"});
    EXPECT_TRUE(logged("the stored \"integral_wall_config\" is unreadable"));
    // The pop replaces the unusable value with a proper list, so the next read succeeds.
    EXPECT_EQ(storedShowList(), Json::parse(R"(["A"])"));
}

}  // namespace
}  // namespace rewardtest
