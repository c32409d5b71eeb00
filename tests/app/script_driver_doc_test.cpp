// SPDX-License-Identifier: MIT
// Every command that `help` lists is described in docs/script-driver.md: a row
// of one of its tables whose first cell shows the command in backticks; and
// `help` gives each its one line.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace app {
namespace {

// The first cells of the document's table rows (header and rule rows included).
std::vector<std::string> firstCells(std::istream& in) {
    std::vector<std::string> cells;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("| ")) continue;
        // A cell ends at the first '|' that is not escaped ("\|" inside a usage).
        std::size_t end = 2;
        while (end < line.size() && !(line[end] == '|' && line[end - 1] != '\\')) ++end;
        cells.push_back(line.substr(2, end - 2));
    }
    return cells;
}

// Whether a cell names the command: "`NAME" followed by a blank or the closing backtick.
bool names(const std::string& cell, const std::string& command) {
    const std::string opening = "`" + command;
    for (std::size_t at = cell.find(opening); at != std::string::npos; at = cell.find(opening, at + 1)) {
        const std::size_t next = at + opening.size();
        if (next < cell.size() && (cell[next] == ' ' || cell[next] == '`')) return true;
    }
    return false;
}

TEST(ScriptDriverDoc, DescribesEveryCommandThatHelpLists) {
    engine::Log::setEcho(false);
    testsupport::TempDir dir;
    AppConfig config;
    config.dataDir = dir.path();
    config.resourcesDir = dir.path() / "resources";
    Session session(config);
    Driver driver;
    addCommands(driver, session);

    std::ifstream doc(std::string(CATMERGE_SOURCE_DIR) + "/docs/script-driver.md");
    ASSERT_TRUE(doc) << "docs/script-driver.md is missing";
    const std::vector<std::string> cells = firstCells(doc);
    ASSERT_FALSE(cells.empty());

    const Json help = driver.execute("help").value();
    ASSERT_TRUE(help["ok"].get<bool>()) << help.dump();
    // help: {"groups":[{"group","commands":[{"name","usage","summary"}]}]}; each command
    // listed once, with its one line for a person.
    std::set<std::string> listed;
    std::vector<std::string> unsummarised;
    for (const auto& group : help["result"]["groups"])
        for (const auto& c : group["commands"]) {
            const std::string name = c["name"].get<std::string>();
            EXPECT_TRUE(listed.insert(name).second) << "help lists " << name << " twice";
            if (c["summary"].get<std::string>().empty()) unsummarised.push_back(name);
        }
    std::vector<std::string> undescribed;
    for (const Driver::Command* command : driver.commands()) {
        ASSERT_TRUE(listed.count(command->name)) << "help does not list " << command->name;
        bool described = false;
        for (const std::string& cell : cells) described = described || names(cell, command->name);
        if (!described) undescribed.push_back(command->name);
    }
    EXPECT_TRUE(undescribed.empty()) << "help lists commands that docs/script-driver.md does not describe: "
                                     << ::testing::PrintToString(undescribed);
    EXPECT_TRUE(unsummarised.empty()) << "help lists commands with no summary: "
                                      << ::testing::PrintToString(unsummarised);
}

}  // namespace
}  // namespace app
