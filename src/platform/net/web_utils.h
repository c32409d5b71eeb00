// SPDX-License-Identifier: MIT
// WebUtils: downloads of pictures, sounds and texts through the disk cache.
//
// The loader is one component on its own scene object, made on first use (and
// again when a scene change destroyed it); every download is a routine on it.
// A download that succeeds and decodes is handed to the caller and then, for a
// web address with a usable suffix, written to its cache file atomically (a
// temporary file renamed over the old one), so a killed process never leaves a
// torn file behind. Only a reply with status 200 counts: an error page is a
// failed download and is never cached. A cache file that no longer decodes is
// deleted and the address fetched again.
//
// Decoding is the stand-in engine's: nothing is drawn or heard, so a picture is
// read as far as its format and size (PNG and JPEG; the texture has that size
// and no pixel data), and a sound as its format and length (OGG Vorbis, MPEG
// audio). Data that is not of such a format fails to decode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/result.h"
#include "engine/routine.h"
#include "engine/ugui/graphic.h"

namespace catmerge {

class WebUtils : public engine::Component {
public:
    // Seconds a download may take before it fails.
    static constexpr double kTimeoutSeconds = 30;
    // Pictures above this many pixels are refused (the texture keeps every pixel in memory).
    static constexpr std::int64_t kMaxPixels = 4096 * 4096 / 4;

    static WebUtils* instance;
    static WebUtils& Instance();

    // T is engine::ugui::Sprite, engine::ugui::Texture2D or const engine::AudioClip.
    // `endAction` gets the object, or null on any failure.
    template <class T>
    static void Load(std::string url, std::function<void(std::shared_ptr<T>)> endAction);

    static void LoadFile(std::string url, std::string suffix, std::function<void(const std::string&)> endAction,
                         std::function<void(float)> proAction = {});

    static engine::Result<std::shared_ptr<engine::ugui::Texture2D>> DecodeTexture(std::span<const std::uint8_t> bytes);
    static engine::Result<std::shared_ptr<const engine::AudioClip>> DecodeAudio(std::span<const std::uint8_t> bytes,
                                                                                bool ogg, std::string name);

    // Plain and secure web addresses ("http" as the first four letters).
    static bool IsWebAddress(std::string_view url);

    void OnDestroy() override;
};

}  // namespace catmerge
