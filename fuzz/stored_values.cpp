// SPDX-License-Identifier: MIT
// Stored values: what the game reads back from its preferences store at start
// (the state store's balances, flags, stamps and JSON lists, the board's seats).
//
// An input is a preferences store written as lines, one value each:
//     KEY=TEXT       a text value
//     KEY:i=NUMBER   an int value (32 bits)
//     KEY:f=NUMBER   a float value
// (a dump of a played game's store makes a good seed). The app root and the
// board are built on that store and run a few frames, as at a start. A value
// that cannot be read must fall back to its default with a log line, never crash
// or throw. Seeds are stores dropped into fuzz/corpus/stored_values/.
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"
#include "engine/prefs.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "fuzz_support.h"
#include "game/board/game_module.h"

namespace {

void fill(engine::Prefs& prefs, std::string_view in) {
    while (!in.empty()) {
        auto end = in.find('\n');
        std::string_view line = in.substr(0, end);
        in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
        auto eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        std::string key(line.substr(0, eq));
        std::string_view value = line.substr(eq + 1);
        if (key.size() > 2 && key[key.size() - 2] == ':' && (key.back() == 'i' || key.back() == 'f')) {
            const char kind = key.back();
            key.resize(key.size() - 2);
            if (kind == 'i') {
                std::int32_t n = 0;
                std::from_chars(value.data(), value.data() + value.size(), n);
                prefs.SetInt(key, n);
            } else {
                float f = 0;
                std::from_chars(value.data(), value.data() + value.size(), f);
                prefs.SetFloat(key, f);
            }
        } else {
            prefs.SetString(key, std::string(value));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    fuzz::useShippedResources();
    fuzz::FreshPrefs prefs;
    fill(*prefs, fuzz::text(data, size));
    {
        engine::Engine eng;
        engine::gui::Stage stage{eng};
        catmerge::buildAppRoot();
        engine::gui::UIPackage::AddPackage(catmerge::GameModule::kPackagePath);
        auto* board = engine::GameObject::create("board");
        board->AddComponent<engine::gui::UIPanel>("Game", "GameScene");
        board->AddComponent<catmerge::GameModule>();
        for (int i = 0; i < 3; ++i) eng.tick(0.02f);
    }
    catmerge::Player::resetForTests();
    engine::gui::UIPackage::RemoveAllPackages();
    catmerge::ProcessState::ResetAll();
    return 0;
}
