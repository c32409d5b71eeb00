// SPDX-License-Identifier: MIT
// An app root with a toolkit stage, the tutorial's own UI package and a
// language table holding the tutorial's tip keys.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "framework/app/app_root_fixture.h"
#include "game/guide/guide.h"
#include "reward/view/sdk_ui_manager.h"

namespace guidetest {

inline std::string sourceResource(const std::string& relPath) {
    std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / relPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the tutorial's package and tip texts to any app-root fixture.
template <class Base>
class WithGuide : public Base {
protected:
    WithGuide() {
        this->writeResource("guide/img/guide.json", sourceResource("guide/img/guide.json"));
        this->writeResource("config/language.json", R"({"slide_merge":{"id":"slide_merge","en":"Drag to merge"},)"
                                                    R"("speed_up":{"id":"speed_up","en":"Tap to speed up"},)"
                                                    R"("tips_buy":{"id":"tips_buy","en":"Tap to buy a cat"}})");
        if (engine::gui::Stage::current() == nullptr) m_stage = std::make_unique<engine::gui::Stage>(*this->eng);
    }
    ~WithGuide() override { m_stage.reset(); }

    engine::gui::Stage& stage() { return *engine::gui::Stage::current(); }

    // Frames of 1/60 s.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) this->eng->tick(1.0f / 60);
    }

private:
    std::unique_ptr<engine::gui::Stage> m_stage;
};

using GuideTest = WithGuide<frameworktest::AppRootTest>;

}  // namespace guidetest
