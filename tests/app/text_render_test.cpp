// SPDX-License-Identifier: MIT
// Every language the settings offer draws: the settings and the booster dialog
// in each, rendered, with no character left to a missing glyph.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/host.h"
#include "engine/log.h"
#include "engine/render/picture.h"
#include "engine/render/screen.h"
#include "framework/app/player.h"
#include "game/dialogs/app_restart.h"
#include "game/dialogs/setting_dialog.h"
#include "support/temp_dir.h"

namespace app {
namespace {

class TextRenderTest : public ::testing::Test {
protected:
    TextRenderTest() {
        engine::Log::setEcho(false);
        catmerge::Player::resetForTests();
        catmerge::AppRestart::resetForTests();
    }
    ~TextRenderTest() override {
        session.reset();
        catmerge::Player::resetForTests();
        catmerge::AppRestart::resetForTests();
    }

    void start() {
        AppConfig config;
        config.dataDir = dir.path() / "data";
        config.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
        session = std::make_unique<Session>(config);
        driver = std::make_unique<Driver>();
        addCommands(*driver, *session);
    }

    Json run(const std::string& line) {
        Json out = driver->execute(line).value();
        EXPECT_TRUE(out.value("ok", false)) << line << ": " << out.dump();
        return out;
    }

    int unknownGlyphs() {
        engine::render::RenderStats stats;
        auto pic = engine::render::renderScreen(engine::render::UiScreen(session->app().engine()), nullptr, &stats);
        EXPECT_TRUE(pic) << pic.error();
        return stats.unknownGlyphs;
    }

    testsupport::TempDir dir{"catmerge-text"};
    std::unique_ptr<Session> session;
    std::unique_ptr<Driver> driver;
};

TEST_F(TextRenderTest, EveryOfferedLanguageDrawsTheSettingsAndTheBoosterDialog) {
    for (const auto& language : catmerge::SettingDialog::kLanguages) {
        const std::string code(language.code);
        SCOPED_TRACE(code);
        start();
        EXPECT_EQ(run("settings open")["result"]["open"], true);
        run("lang " + code);
        EXPECT_EQ(unknownGlyphs(), 0) << "the settings dialog in " << code;
        const std::string shown = run("screen")["result"]["text"].get<std::string>();
        // The scripts DejaVu lacks really are on the screen.
        const char* script = code == "hi" ? "\xE0\xA4" : code == "th" ? "\xE0\xB8" : nullptr;
        if (script != nullptr) {
            EXPECT_NE(shown.find(script), std::string::npos) << "not shown in its own script:\n" << shown;
        }
        // A fresh app (the language kept), so that only the booster dialog is on the screen.
        run("restart");
        EXPECT_EQ(run("reward open 1")["result"]["open"], true);
        run("lang " + code);
        EXPECT_EQ(unknownGlyphs(), 0) << "the booster dialog in " << code;
        session.reset();
        driver.reset();
    }
}

}  // namespace
}  // namespace app
