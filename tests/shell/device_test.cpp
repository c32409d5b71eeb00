// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

using Json = shell::Json;
using engine::JavaClass;
using engine::JavaException;
using engine::JavaObject;

// Calls the shell's Java classes by name, as the game would, and checks three ways out: the value
// a call returns, the message sent to a callback id, and the journal files on disk. Tests call
// start() before helper() or activity(), because both look up their class names in the running
// shell. A callback answer arrives while frames are ticked, so answerTo follows its call directly;
// it looks at messages that come after it begins. Journals hold one JSON value per line: readLines
// throws on a blank or broken line and returns an empty list when the file can't be opened.
std::vector<Json> readLines(const std::filesystem::path& path) {
    std::vector<Json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST_F(ShellTest, DeviceCallsAnswerFromTheSettings) {
    start({{"locale", "ms-MY"},
           {"versionCode", 37},
           {"installed", {"com.lazada.android"}},
           {"adId", "00000000-0000-0000-0000-000000000000"},
           {"vpn", true},
           {"device", {{"notchHeight", 80}}}});
    auto h = helper();
    JavaObject act = activity();
    ASSERT_FALSE(act.isNull());
    EXPECT_EQ(h.CallStatic<std::int32_t>("getVersionCode", act), 37);
    EXPECT_TRUE(h.CallStatic<bool>("isInstalled", act, "com.lazada.android"));
    EXPECT_FALSE(h.CallStatic<bool>("isInstalled", act, "com.other"));
    EXPECT_EQ(h.CallStatic<std::string>("getAdId"), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(h.CallStatic<bool>("isVpnConnected"));
    // The settings above turn on the VPN and say nothing of a proxy, so the two answers must be
    // independent.
    EXPECT_FALSE(h.CallStatic<bool>("isWifiProxyConnect", act));
    // Both texts are pasted in as they are: the "&" in "t&1" and the space in "e 2" come back
    // unescaped.
    EXPECT_EQ(h.CallStatic<std::string>("getLazadaMacro", act, "t&1", "e 2"), "&rta_token=t&1&rta_event_id=e 2");

    // The app root reads the language through the activity and the notch through its helper.
    JavaObject locale =
        act.Call<JavaObject>("getResources").Call<JavaObject>("getConfiguration").Get<JavaObject>("locale");
    // The one setting "ms-MY" is split at the hyphen into language "ms" and country "MY".
    EXPECT_EQ(locale.Call<std::string>("getLanguage"), "ms");
    EXPECT_EQ(locale.Call<std::string>("getCountry"), "MY");
    JavaObject notch = JavaObject::create(shellPtr->settings().classes.notch);
    EXPECT_EQ(notch.Call<std::int32_t>("getNotchHeight", act, true), 80);

    // This call returns nothing; its result comes as a message to callback "3", here with the
    // locale whole.
    h.CallStatic("getLanguagesAndCountry", "3");
    EXPECT_EQ(answerTo("3"), "ms-MY");
    h.CallStatic("share", act, R"({"inviteCode":"ABC"})", "5");
    EXPECT_EQ(answerTo("5"), "1");
    h.CallStatic("openWithdraw", act, "item_2", "6");
    EXPECT_EQ(answerTo("6"), "1");
}

TEST_F(ShellTest, OpenGameLaunchesOnlyThePackagesOfTheWallsOffers) {
    // The wall lists com.partner.a and com.partner.b but not com.other, while the shell below has
    // com.partner.a and com.other installed. That gives one package for each mix of listed and
    // installed that the table needs. Json::array() is spelled out because empty braces would make
    // a null.
    ASSERT_TRUE(server->setConfig("campaigns.coinWall",
                                  {{"offers",
                                    {{{"prdId", "a"}, {"pkgName", "com.partner.a"}, {"tasks", Json::array()}},
                                     {{"prdId", "b"}, {"pkgName", "com.partner.b"}, {"tasks", Json::array()}}}}}));
    auto& sh = start({{"installed", {"com.partner.a", "com.other"}}, {"partnerApps", {{"returnSeconds", 0}}}});
    ASSERT_NE(login(), "0");
    auto h = helper();
    JavaObject act = activity();
    struct Case {
        const char* package;
        const char* answer;
        // A running total over the whole table, not a count for the row: it goes 1, 2, 2, 2.
        // Moving or adding a row means recounting the rows after it.
        std::size_t launched;
    };
    const Case cases[] = {
        {"com.partner.a", "1", 1},  // listed and installed: opened
        {"com.partner.b", "0", 2},  // listed, not installed: the store through the link
        {"com.other", "0", 2},      // installed but no offer of the wall: refused
        {"", "0", 2},
    };
    // Starts at 10 to stay clear of callback "1", which login() has used.
    int id = 10;
    for (const auto& c : cases) {
        const std::string callback = std::to_string(id++);
        h.CallStatic("openGame", act, c.package, "Main", "https://link?bindCode=X", callback);
        EXPECT_EQ(answerTo(callback), c.answer) << c.package;
        // The count tells the two "0" answers apart: com.partner.b raises it from 1 to 2 because
        // its link was opened, while com.other leaves it at 2.
        EXPECT_EQ(sh.launchedApps().size(), c.launched) << c.package;
    }
    EXPECT_EQ(sh.launchedApps()[0].link, "https://link?bindCode=X");
}

TEST_F(ShellTest, OtherCallsAreRecordedAndKeepTheirState) {
    auto& sh = start();
    auto h = helper();
    JavaObject act = activity();
    h.CallStatic("copyToClipBoard", act, "INVITE42");
    // The method takes a Java long, so the width must be spelled out; a plain 30 would go as an
    // int and be refused.
    h.CallStatic("startVibrate", act, std::int64_t{30});
    h.CallStatic("composeEmail", act, "help@example.com", "Hi", "Body");
    h.CallStatic("showBanner");
    EXPECT_TRUE(sh.bannerShown());
    h.CallStatic("hideBanner");
    EXPECT_FALSE(sh.bannerShown());
    EXPECT_EQ(sh.clipboard(), "INVITE42");

    // Five calls were made through the helper. Fetching the activity reads a static field and is
    // not counted, so index 1 is startVibrate.
    ASSERT_EQ(sh.calls().size(), 5u);
    EXPECT_EQ(sh.calls()[1].method, "startVibrate");
    // Arguments are kept as text: an object as its class name in angle brackets, a long with the
    // suffix L.
    EXPECT_EQ(sh.calls()[1].args, (std::vector<std::string>{"<com.catmerge.shell.MainActivity>", "30L"}));
    auto journal = readLines(sh.journalPath("calls"));
    // The journal has the same calls in the same order as the list in memory, so index 2 is the
    // third call, composeEmail.
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[2]["method"], "composeEmail");
}

TEST_F(ShellTest, CallsWithTheWrongSignatureFailAsJavaWould) {
    start();
    auto h = helper();
    struct Case {
        const char* name;
        // Wrapped in a function so that the call runs inside EXPECT_THROW and not while the table
        // is being built.
        std::function<void()> call;
    } cases[] = {
        {"too few", [&] { h.CallStatic("playAd", activity(), "tag", "0", "size_smart"); }},
        {"an int where a long goes", [&] { h.CallStatic("startVibrate", activity(), 30); }},
        {"a text where the activity goes", [&] { h.CallStatic("copyToClipBoard", "x", "y"); }},
        {"arguments to a method without", [&] { (void)h.CallStatic<bool>("isVpnConnected", "x"); }},
        {"a method the class lacks", [&] { h.CallStatic("requestIDFA", "1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), JavaException);
    }
    // A refused call leaves no record, so whatever is in the list has matched a method's
    // signature.
    EXPECT_TRUE(shellPtr->calls().empty());
}

TEST_F(ShellTest, AJournalRollsAtItsLimitAndKeepsTheNewestFiles) {
    auto& sh = start({{"journals", {{"maxBytes", 400}, {"keep", 2}}}});
    auto h = helper();
    // Three files of under 600 bytes hold less than 1800 bytes together. Sixty events need more
    // than that, so the first ones have to be dropped.
    const int kEvents = 60;
    for (int i = 0; i < kEvents; ++i)
        h.CallStatic("reportEvent", "e" + std::to_string(i), R"({"n":")" + std::to_string(i) + R"("})", "1");

    // The files come oldest first, which lets the loop below read the events in the order they
    // were reported.
    const auto files = shell::Shell::journalFiles(sh.journalPath("analytics").parent_path(), "analytics");
    ASSERT_EQ(files.size(), 3u);  // .2, .1 and the current one
    EXPECT_EQ(files.back(), sh.journalPath("analytics"));
    std::vector<int> kept;
    for (const auto& file : files) {
        // The 200 bytes above the limit leave room for one more line, so the check holds whether a
        // roll comes before or after the line that crosses it.
        EXPECT_LT(std::filesystem::file_size(file), 400u + 200u) << file;
        for (const Json& line : readLines(file)) kept.push_back(std::stoi(line["values"]["n"].get<std::string>()));
    }
    // Read across the roll, the events are the newest ones, in order, none missing.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), kEvents - 1);
    for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i], kept[i - 1] + 1);
    EXPECT_GT(kept.front(), 0) << "the oldest lines were dropped";
    // The call log rolls the same way.
    EXPECT_FALSE(std::filesystem::exists(sh.journalPath("calls").string() + ".3"));
    // Shows that the call log did roll; without this the absence of ".3" would prove nothing.
    EXPECT_TRUE(std::filesystem::exists(sh.journalPath("calls").string() + ".1"));
}

TEST_F(ShellTest, AnalyticsAttributionAndProfileGoToTheirJournals) {
    auto& sh = start();
    auto h = helper();
    // Read before the call and compared exactly below: the journal must carry the time of the
    // report, not that of the answer, which comes while frames run.
    const double when = eng.wallClock().now();
    h.CallStatic("reportEvent", "sdk_login", R"({"interval":"0.2","is_successful":"1"})", "1");
    EXPECT_EQ(answerTo("1"), "1");
    // Values that don't parse are answered with "0" and not written, which is why the journal
    // below has one line and not two.
    h.CallStatic("reportEvent", "broken", "not json", "2");
    EXPECT_EQ(answerTo("2"), "0");
    h.CallStatic("reportAFEvent", activity(), "af_level", R"({"level":"3"})");
    h.CallStatic("reportUserProfile", R"({"level":"3"})", "3");
    EXPECT_EQ(answerTo("3"), "1");

    auto events = readLines(sh.journalPath("analytics"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "sdk_login");
    EXPECT_EQ(events[0]["values"]["is_successful"], "1");
    EXPECT_EQ(events[0]["time"], when);
    auto attribution = readLines(sh.journalPath("attribution"));
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["event"], "af_level");
    EXPECT_EQ(readLines(sh.journalPath("profile")).at(0)["profile"]["level"], "3");

    // Changes the running shell: the next report fails without a restart, though its values are
    // valid JSON.
    ASSERT_TRUE(sh.set("analytics.fail", true));
    h.CallStatic("reportEvent", "x", "{}", "4");
    EXPECT_EQ(answerTo("4"), "0");
}

TEST_F(ShellTest, PlacementsAnnounceTheirReadiness) {
    start({{"okspin", {{"ready", {"okspin_home"}}, {"delay", 0.5}}}});
    auto h = helper();
    h.CallStatic("initOKSpin", activity(), "okspin-catmerge",
                 std::vector<std::string>{"okspin_home", "okspin_offerwall"});
    // No time has passed since the start-up call, so the delay of 0.5 s still holds the placement
    // back.
    EXPECT_FALSE(h.CallStatic<bool>("isOKSpinReady", "okspin_home"));
    eng.advance(1);
    // Two placements were set up but one is in the "ready" list, so one message comes.
    ASSERT_EQ(host->got.size(), 1u);
    EXPECT_EQ(host->got[0].method, "OnOkSpinReady");
    EXPECT_EQ(host->got[0].text, "okspin_home");
    EXPECT_TRUE(h.CallStatic<bool>("isOKSpinReady", "okspin_home"));
    EXPECT_FALSE(h.CallStatic<bool>("isOKSpinReady", "okspin_offerwall"));
}

TEST_F(ShellTest, RenamedClassesRegisterAtOnce) {
    auto& sh = start();
    // Must be a copy: the setting is about to change, and the old name is needed afterwards.
    const std::string old = sh.settings().classes.helper;
    ASSERT_TRUE(sh.set("classes.helper", "com.other.Helper"));
    EXPECT_FALSE(engine::JavaRuntime::hasClass(old));
    EXPECT_EQ(JavaClass("com.other.Helper").CallStatic<std::int32_t>("getVersionCode", activity()), 1);
    // Destroying the shell takes its classes out of the runtime, under the new name as well.
    shellPtr.reset();
    EXPECT_FALSE(engine::JavaRuntime::hasClass("com.other.Helper"));
}

}  // namespace
}  // namespace shelltest
