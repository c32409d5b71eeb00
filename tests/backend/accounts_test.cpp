// SPDX-License-Identifier: MIT
#include "backend/accounts.h"

#include <unistd.h>

#include <filesystem>

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks the login reply of the backend and the admin settings that shape it. The tests log in
// through the fixture's HTTP client, change switches or settings directly on the backend, then log
// in again to see the effect. Accounts are keyed by device, so a repeated login must find the same
// one, even after the backend restarts on the same data folder. The last test checks the UTC time
// text on its own.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : object.items()) keys.push_back(k);
    return keys;
}

TEST_F(BackendTest, LoginCreatesAnAccountOnceAndReturnsItAfterwards) {
    const nlohmann::json first = login("device-1");
    const nlohmann::json second = login("device-1");
    const nlohmann::json other = login("device-2");

    const auto& a1 = first["loginInfo"]["accountDto"];
    const auto& a2 = second["loginInfo"]["accountDto"];
    const auto& b = other["loginInfo"]["accountDto"];
    EXPECT_TRUE(a1["newUser"].get<bool>());
    EXPECT_FALSE(a2["newUser"].get<bool>());
    // These members are fixed when the account is created. newUser is left out because it turns
    // false at the second login.
    for (const char* stable : {"userId", "inviteCode", "accessToken", "ctime", "deviceId"}) {
        EXPECT_EQ(a1[stable], a2[stable]) << stable;
    }
    EXPECT_NE(a1["userId"], b["userId"]);
    EXPECT_NE(a1["inviteCode"], b["inviteCode"]);
    EXPECT_EQ(a1["deviceId"], "device-1");
    // currentTimeStamp is the fixture's clock in milliseconds, while ctime is calendar text.
    EXPECT_EQ(a1["currentTimeStamp"], kStartMs);
    EXPECT_EQ(a1["ctime"], "2023-11-14 22:13:20");
}

TEST_F(BackendTest, LoginReplyHoldsTheWholeLoginRecordAndTheHeaderMembers) {
    // Parsed keeping the member order of the reply.
    HttpReply reply = post("/overseas_account_service/api/account/login", {{"countryCode", "th"}});
    // A plain nlohmann::json sorts members by name, which would hide the order these checks are
    // about.
    const auto data = nlohmann::ordered_json::parse(reply.text)["data"];
    const auto& info = data["loginInfo"];
    EXPECT_EQ(keysOf(info), (std::vector<std::string>{"accountDto", "configDto"}));
    EXPECT_EQ(keysOf(info["accountDto"]),
              (std::vector<std::string>{"accessToken", "activityChannel", "countryCode", "ctime", "newUser", "userId",
                                        "currentTimeStamp", "inviteCode", "deviceId", "email", "symbol", "currency"}));
    EXPECT_EQ(keysOf(info["configDto"]), (std::vector<std::string>{"mstatus", "withdrawStatus", "gameScenesMap"}));
    // The reply must list the switches in the order of kSwitchNames, so a new switch is covered
    // here without a change to the test.
    std::vector<std::string> switchNames(kSwitchNames.begin(), kSwitchNames.end());
    EXPECT_EQ(keysOf(info["configDto"]["gameScenesMap"]), switchNames);

    const auto& account = info["accountDto"];
    EXPECT_TRUE(account["userId"].is_number_integer());
    EXPECT_EQ(account["countryCode"], "th");  // kept as sent
    // The currency is found although the code was sent in lower case, so the lookup ignores case
    // while the stored code does not change.
    EXPECT_EQ(account["currency"], "THB");
    EXPECT_EQ(account["symbol"], "\u0e3f");
    EXPECT_EQ(account["inviteCode"].get<std::string>().size(), 8u);

    // ordered_json is another type than json, so this reference binds to a converted copy that
    // lives until the test ends. Member order is lost in it, which does not matter for these
    // checks.
    const nlohmann::json& header = data["header"];
    EXPECT_EQ(header["prdId"], kPrdId);
    EXPECT_EQ(header["deviceId"], "device-1");
    // The header carries the user id as text, the account as a number.
    EXPECT_EQ(header["userId"], std::to_string(account["userId"].get<std::int64_t>()));
    EXPECT_FALSE(header.contains("signature"));  // the shell signs
}

TEST_F(BackendTest, SwitchChangesShowAtTheNextLogin) {
    // Every call is a new login, since a settings change reaches a device only with its next login
    // reply.
    auto slotOf = [&](const std::string& device) {
        return login(device)["loginInfo"]["configDto"]["gameScenesMap"]["Slot"].get<int>();
    };
    EXPECT_EQ(slotOf("device-1"), 1);

    ASSERT_TRUE(backend->setSwitch("Slot", 0).ok());
    EXPECT_EQ(slotOf("device-1"), 0);
    EXPECT_EQ(slotOf("device-2"), 0);

    // A value set for one device wins over the common one: device-2 gets 2 while device-1 stays at
    // 0.
    ASSERT_TRUE(backend->setSwitch("Slot", 2, "device-2").ok());
    EXPECT_EQ(slotOf("device-1"), 0);
    EXPECT_EQ(slotOf("device-2"), 2);

    // Changing the common value again leaves the device's own value in place. applySetting takes
    // text and turns "1" into a number.
    ASSERT_TRUE(backend->applySetting("Slot", "1").ok());
    EXPECT_EQ(slotOf("device-1"), 1);
    EXPECT_EQ(slotOf("device-2"), 2);

    // A dotted path reaches the settings of one device, and the text "true" becomes a boolean.
    ASSERT_TRUE(backend->applySetting("devices.device-1.mstatus", "true").ok());
    EXPECT_TRUE(login("device-1")["loginInfo"]["configDto"]["mstatus"].get<bool>());
    // The currency follows the country set here even though the account already exists.
    ASSERT_TRUE(backend->applySetting("devices.device-1.countryCode", "BR").ok());
    EXPECT_EQ(login("device-1")["loginInfo"]["accountDto"]["currency"], "BRL");
}

TEST_F(BackendTest, BadAdminChangesAreRefusedAndChangeNothing) {
    // Compared after the refused changes, so one that was refused but partly applied would show
    // up.
    const auto before = backend->settings();
    EXPECT_FALSE(backend->setSwitch("NoSuchSwitch", 1).ok());
    EXPECT_FALSE(backend->applySetting("Slot", "on").ok());
    EXPECT_FALSE(backend->setConfig("login.mstatus", "yes").ok());
    EXPECT_FALSE(backend->setConfig("login.unknownSetting", 1).ok());
    EXPECT_FALSE(backend->setConfig("auth.signingKey", "").ok());
    EXPECT_EQ(backend->settings(), before);

    ASSERT_TRUE(backend->setConfig("login.mstatus", true).ok());
    ASSERT_TRUE(backend->setConfig("login.mstatus", nullptr).ok());  // back to the default
    EXPECT_FALSE(backend->settings()->login.mstatus);
}

TEST_F(BackendTest, AccountsSurviveARestartOnTheSameDataFolder) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("backend-accounts-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would hold an account already, and the
    // first login would not create one.
    std::filesystem::remove_all(dir);
    startBackend(testSettings(), dir.string());
    const nlohmann::json first = login("device-1")["loginInfo"]["accountDto"];
    // Starts a second backend on the same folder; only what was written to disk can carry over.
    startBackend(testSettings(), dir.string());
    const nlohmann::json again = login("device-1")["loginInfo"]["accountDto"];
    EXPECT_FALSE(again["newUser"].get<bool>());
    EXPECT_EQ(first["userId"], again["userId"]);
    EXPECT_EQ(first["inviteCode"], again["inviteCode"]);
    EXPECT_TRUE(std::filesystem::exists(dir / "backend.sqlite"));
    // The client and backend go first, so that the database file is no longer in use when its
    // folder is deleted.
    client.reset();
    backend.reset();
    std::filesystem::remove_all(dir);
}

TEST(FormatUtc, WritesCalendarTimeInUtc) {
    EXPECT_EQ(formatUtc(0), "1970-01-01 00:00:00");
    // A leap day in a year divisible by 400, which a wrong century rule would turn into 1 March.
    EXPECT_EQ(formatUtc(951782400000), "2000-02-29 00:00:00");
    // Times before 1970 must round down: second -1 belongs to day -1 at second 86399, which is
    // 23:59:59. Division that rounds toward zero would give day 0.
    EXPECT_EQ(formatUtc(-1000), "1969-12-31 23:59:59");
}

}  // namespace
}  // namespace backend::test
