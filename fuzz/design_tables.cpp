// SPDX-License-Identifier: MIT
// The design tables (resources/config/*.json): every table's reader gets the
// input as its file's text.
//
// An input is a table file's text. A table added later joins kTables below;
// seeds are table files dropped into fuzz/corpus/design_tables/. A table that
// cannot be read must be refused with a message (a failed Status), never a crash
// or an exception.
#include <functional>
#include <string>

#include "framework/app/config_mgr.h"
#include "fuzz_support.h"

namespace {

template <class T>
void readTable(const std::string& text, const char* name) {
    catmerge::ConfigTable<T> table;
    engine::Status status = catmerge::parseTable(text, name, table);
    if (!status.ok()) fuzz::check(!status.error().empty(), std::string(name) + " refused without a message");
}

const std::function<void(const std::string&)> kTables[] = {
    [](const std::string& t) { readTable<catmerge::CatConf>(t, "config/cat"); },
    [](const std::string& t) { readTable<catmerge::LanguageConf>(t, "config/language"); },
    [](const std::string& t) { readTable<catmerge::RewardConf>(t, "config/reward"); },
    [](const std::string& t) { readTable<catmerge::WeightConfig>(t, "config/weight"); },
    [](const std::string& t) { readTable<catmerge::ConstValueConfig>(t, "config/const_value"); },
    [](const std::string& t) { readTable<catmerge::ItemConfig>(t, "config/item"); },
    [](const std::string& t) { readTable<catmerge::RateConfig>(t, "config/rate"); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    const std::string text = fuzz::text(data, size);
    for (const auto& read : kTables) read(text);
    return 0;
}
