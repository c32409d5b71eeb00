// SPDX-License-Identifier: MIT
// An app configuration on the shipped resources and the embedded back end, with
// its storage in `dataDir`: the app as `catmerge run` starts it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/platform.h"

namespace app::test {

inline AppConfig embeddedPlatformConfig(const std::filesystem::path& dataDir, std::string firstScene = {}) {
    AppConfig config;
    config.dataDir = dataDir;
    config.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
    config.firstScene = std::move(firstScene);
    PlatformOptions options;
    options.resourcesDir = config.resourcesDir;
    options.dataDir = dataDir;
    config.platform = std::make_shared<Platform>(options);
    return config;
}

}  // namespace app::test
