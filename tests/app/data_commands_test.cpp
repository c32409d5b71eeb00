// SPDX-License-Identifier: MIT
#include "app/data_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/log.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "framework/state/reward_rolls.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Runs command lines against a session on the shipped resources and checks the JSON that comes
// back. The fixture keeps its app data in a temporary folder and registers the data commands on a
// driver, and its tests go through run or failure. The last test builds its own broken resources,
// since there the session must not start. Calls to buildAppRoot change which tables and balances
// the commands read, so their place within a test matters. The folder name comes from mkdtemp,
// which replaces the six X in the string itself, so the string returned is the real path.
fs::path makeTempDir() {
    std::string templ = (fs::temp_directory_path() / "catmerge-data-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

class DataCommandsTest : public ::testing::Test {
protected:
    // The session has to exist before addDataCommands, which receives a reference to it. The fixed
    // seed gives the app's random source the same start in every test.
    DataCommandsTest() {
        engine::Log::setEcho(false);
        dir = makeTempDir();
        AppConfig c;
        c.dataDir = dir;
        c.resourcesDir = fs::path(CATMERGE_SOURCE_DIR) / "resources";
        c.seed = 3;
        session = std::make_unique<Session>(c);
        addDataCommands(driver, *session);
    }
    // The app goes first, so that nothing still uses the folder when it is removed. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    ~DataCommandsTest() override {
        session.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A failed command is recorded with its whole output, and the test carries on. A line without
    // output gives a null Json, so later lookups fail as checks on a null value.
    Json run(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out ? out->at("result") : Json();
    }
    // Mirror of run for commands that must fail: success is the recorded error here. Gives an
    // empty string when there is no message, so a find on it misses.
    std::string failure(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && !out->at("ok").get<bool>()) << line;
        return out && out->contains("error") ? out->at("error").get<std::string>() : std::string();
    }

    fs::path dir;
    Driver driver;
    std::unique_ptr<Session> session;
};

TEST_F(DataCommandsTest, TablesFromTheResourcesThenFromTheAppRoot) {
    Json status = run("tables");
    EXPECT_EQ(status["source"], "resources");
    EXPECT_EQ(status["loaded"], true);
    EXPECT_EQ(status["counts"]["cat"], 35);

    // The first status has to be read before this call, because from here on the commands report
    // the app root as their source.
    ASSERT_NE(catmerge::buildAppRoot(), nullptr);
    status = run("tables");
    EXPECT_EQ(status["source"], "app root");
    EXPECT_EQ(status["loaded"], true);
    EXPECT_EQ(run("tables record item s600038")["reward_convert"], "s300010");
    EXPECT_EQ(run("tables text get_s fr")["text"], "Récupérer");
    EXPECT_NE(failure("tables record weight nope").find("no record"), std::string::npos);
}

TEST_F(DataCommandsTest, RollsRepeatWithTheSeedAndReadTheStoreBalances) {
    run("roll seed 11");
    Json first = run("roll item s600039");
    // Seeding again with the same number rewinds the roll sequence. Without this the second roll
    // would continue after the first and could differ.
    run("roll seed 11");
    EXPECT_EQ(run("roll item s600039"), first);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(first.empty());
    for (const auto& item : first) {
        EXPECT_GE(item["type"].get<int>(), 1001);
        EXPECT_LE(item["type"].get<int>(), 1074);
    }

    // Thresholds follow the live store: at 100k gold the x10 row of the gold rate weighs 3 of 100.
    ASSERT_NE(catmerge::buildAppRoot(), nullptr);
    // Sets the balance on the live player, which is where both the roll tables and the rate
    // command below pick it up.
    catmerge::Player::getInstance()->DataPstr->SetGold(100000);
    auto rolls = catmerge::appRewardRolls();
    ASSERT_TRUE(rolls.has_value());
    const auto* gold = rolls->tables().getRateConfig("s700001");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(rolls->getRateWeight(gold->rate[3].damping, catmerge::ItemType::GOLD, gold->max), 3);
    Json rate = run("roll rate 1 s700001");
    EXPECT_EQ(rate["balance"], 100000.0);
    EXPECT_GE(rate["multiplier"].get<double>(), 2.0);
    // An unknown rate is no error and leaves the multiplier at 1, while an unknown item on the
    // next line fails and names the id.
    EXPECT_EQ(run("roll rate 1 nothing")["multiplier"], 1.0);
    EXPECT_NE(failure("roll item nope").find("nope"), std::string::npos);
}

// Worked values: 12345678 is 12.345678 million, which two decimals round to 12.35M, and 36000
// seconds are 10 hours of 3600. In doubles 5.1 - 4.9 comes out slightly below 0.2, so the exact
// text shows that the result was rounded.
TEST_F(DataCommandsTest, Formats) {
    EXPECT_EQ(run("format coin 1234"), "1.23k");
    EXPECT_EQ(run("format number 12345678 0.##"), "12.35M");
    EXPECT_EQ(run("format counter 36000")["hms"], "10:00:00");
    EXPECT_EQ(run("format accurate between 5.1 4.9"), "0.2");
    EXPECT_NE(failure("format accurate divide 1 2").find("OP must be"), std::string::npos);
}

TEST(DesignTablesAtStart, ABrokenTableStopsTheApp) {
    engine::Log::setEcho(false);
    fs::path dir = makeTempDir();
    fs::create_directories(dir / "resources" / "config");
    for (const char* table : {"cat", "weight", "language", "reward", "const_value", "item", "rate"})
        std::ofstream(dir / "resources" / "config" / (std::string(table) + ".json")) << "{}";
    // Opening the file again truncates the {} written by the loop, so weight is the one table that
    // does not parse. The comma before the closing brace sits on the second line of the text,
    // which is the 2 the message has to carry. The temporary stream closes at the end of the
    // statement, before the session reads the file.
    std::ofstream(dir / "resources" / "config" / "weight.json") << "{\n \"w1\": {\"weight\": 1,}\n}";
    AppConfig c;
    c.dataDir = dir / "data";
    c.resourcesDir = dir / "resources";
    try {
        // The constructor itself must throw, so reaching the next line is the failure.
        Session session(c);
        ADD_FAILURE() << "the app started on a broken table";
    } catch (const std::runtime_error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("design table config/weight"), std::string::npos) << msg;
        EXPECT_NE(msg.find("weight.json:2:"), std::string::npos) << msg;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace app
