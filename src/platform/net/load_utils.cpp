// SPDX-License-Identifier: MIT
#include "platform/net/load_utils.h"

#include "common/process_state.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "platform/net/web_utils.h"

namespace catmerge {

namespace {

// Puts pictures and sounds on their targets, from the web through WebUtils or from packaged
// resources. SetImage tries the cache, then a running download, then a new one, whose end
// finishDownload handles by caching the sprite and serving the waiting images. An address has an
// entry in loadingImage exactly while its download is running, apart from the reset probe.
std::string resourceName(const std::string& url) {
    auto dot = url.find('.');
    return dot == std::string::npos ? url : url.substr(0, dot);
}

void finishDownload(const std::string& url, const std::shared_ptr<engine::ugui::Sprite>& sprite,
                    const std::function<void()>& finish) {
    // Taking the entry out first ends the running state on failure too, so a later SetImage can
    // try again. Without a sprite the waiting images keep what they show, and finish still runs.
    auto node = LoadUtils::loadingImage.extract(url);
    if (sprite) {
        LoadUtils::cacheImage[url] = sprite;
        if (node)
            for (auto& waiting : node.mapped())
                if (auto* image = waiting.get()) image->setSprite(sprite);
    }
    if (finish) finish();
}

}  // namespace

void LoadUtils::SetImage(const std::string& url, engine::ugui::Image* image, const std::string& befor,
                         std::function<void()> finish) {
    if (auto cached = cacheImage.find(url); cached != cacheImage.end()) {
        if (image) image->setSprite(cached->second);
        if (finish) finish();
        return;
    }
    if (WebUtils::IsWebAddress(url)) {
        auto running = loadingImage.find(url);
        if (running != loadingImage.end()) {
            if (image) running->second.emplace_back(image);
            // For a joining caller finish runs now, before the picture has arrived.
            if (finish) finish();
            return;
        }
        // The entry must exist before Load starts, even with no image to add, because it is what
        // makes later calls join instead of downloading again.
        auto& waiting = loadingImage[url];
        if (image) waiting.emplace_back(image);
        WebUtils::Load<engine::ugui::Sprite>(
            url, [url, finish](std::shared_ptr<engine::ugui::Sprite> sprite) { finishDownload(url, sprite, finish); });
        return;
    }
    // The name is cut at its first dot: "ui" and "coin.v2.png" give "ui/coin".
    std::string path = befor + "/" + resourceName(url);
    if (auto sprite = engine::ugui::Sprite::resolve(path); sprite && image) {
        cacheImage[path] = sprite;
        image->setSprite(sprite);
    }
    if (finish) finish();
}

void LoadUtils::SetAudio(const std::string& url, engine::AudioSource* audio, const std::string& befor) {
    if (url.empty() || !audio) return;
    if (WebUtils::IsWebAddress(url)) {
        // The weak reference lets the callback notice a source destroyed during the download and
        // skip it.
        engine::Ref<engine::AudioSource> source(audio);
        WebUtils::Load<const engine::AudioClip>(url, [source](std::shared_ptr<const engine::AudioClip> clip) {
            auto* target = source.get();
            if (!clip || !target) return;
            target->setClip(clip);
            target->Play();
        });
        return;
    }
    if (audio->setClip(befor + resourceName(url))) audio->Play();
}

void LoadUtils::ResetForTests() {
    cacheImage.clear();
    loadingImage.clear();
}

CATMERGE_PROCESS_STATE_PROBED(
    LoadUtils, StateLayer::Platform, [] { LoadUtils::ResetForTests(); },
    [] {
        LoadUtils::cacheImage["probe"] = nullptr;
        LoadUtils::loadingImage["probe"];
    },
    [] { return LoadUtils::cacheImage.empty() && LoadUtils::loadingImage.empty(); });

}  // namespace catmerge
