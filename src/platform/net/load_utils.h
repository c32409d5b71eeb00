// SPDX-License-Identifier: MIT
// LoadUtils: pictures and sounds named by address, put on reward-view images.
//
// A picture comes from the memory cache, from a download already running for
// the same address (the image joins its waiting list), from a new download
// through WebUtils and its disk cache, or from the packaged resources when the
// address is a resource name. One address never downloads twice at once, and a
// picture that arrived is kept for the rest of the run. Waiting images are held
// weakly: one destroyed while its download runs is skipped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ugui/graphic.h"

namespace engine {
class AudioSource;
}

namespace catmerge {

class LoadUtils {
public:
    static inline std::map<std::string, std::shared_ptr<engine::ugui::Sprite>> cacheImage;
    static inline std::map<std::string, std::vector<engine::Ref<engine::ugui::Image>>> loadingImage;

    static void SetImage(const std::string& url, engine::ugui::Image* image, const std::string& befor,
                         std::function<void()> finish);
    static void SetAudio(const std::string& url, engine::AudioSource* audio, const std::string& befor);

    // Forgets both maps (tests, restarts).
    static void ResetForTests();
};

}  // namespace catmerge
