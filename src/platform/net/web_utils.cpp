// SPDX-License-Identifier: MIT
#include "platform/net/web_utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/process_state.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/web.h"
#include "platform/net/path_tools.h"

namespace catmerge {

namespace {

using Bytes = std::span<const std::uint8_t>;
// Decodes and hands over the result; returns why it could not, or "".
using Decoder = std::function<std::string(Bytes)>;

// These readers do not check bounds; the caller must have made sure that every byte they touch
// exists. Most significant byte first: 01 00 reads as 256.
std::uint32_t be16(Bytes b, std::size_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
// Least significant byte first, for n up to 8: the four bytes 44 AC 00 00 read as 0xAC44, which is
// 44100.
std::uint64_t le(Bytes b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// Finds width and height from the header bytes alone. For a PNG they sit at fixed places, bytes 16
// to 23, hence the minimum of 24; for a JPEG the segments are walked until a frame header turns
// up. A PNG side above the int range comes out negative, and DecodeTexture refuses it.
engine::Result<std::pair<int, int>> pictureSize(Bytes b) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0) {
        if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return engine::Error{"PNG without an IHDR chunk"};
        return std::pair<int, int>(static_cast<int>(be32(b, 16)), static_cast<int>(be32(b, 20)));
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        std::size_t i = 2;
        while (i + 4 <= b.size()) {
            if (b[i] != 0xFF) return engine::Error{"JPEG with a broken segment"};
            std::uint8_t marker = b[i + 1];
            // A marker may be preceded by extra FF bytes; step over one and look again.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            // These markers stand alone with no length field, so reading a length after them would
            // misplace the walk.
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                i += 2;
                continue;
            }
            std::uint32_t length = be16(b, i + 2);
            if (length < 2) return engine::Error{"JPEG with a broken segment"};
            // C0 to CF are frame headers except C4, C8 and CC, which use the same range for other
            // purposes and hold no picture size.
            bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (i + 9 > b.size()) break;
                // The segment stores the height before the width, so the two are read in reverse
                // to return width first.
                return std::pair<int, int>(static_cast<int>(be16(b, i + 7)), static_cast<int>(be16(b, i + 5)));
            }
            // Image data or the end of the picture follows, and the frame header has to come
            // before either, so the search is over.
            if (marker == 0xD9 || marker == 0xDA) break;
            // The length counts its own two bytes but not the two marker bytes: a length of 16
            // moves on by 18. The check for less than 2 above rejects a length that could not
            // cover its own field.
            i += 2 + length;
        }
        return engine::Error{"JPEG without a frame header"};
    }
    return engine::Error{"not a PNG or JPEG picture"};
}

// Takes the sample rate from the first page and the sample position from the last page, then
// divides: position 441000 at 44100 Hz is 10 seconds.
engine::Result<double> oggLength(Bytes b) {
    if (b.size() < 28 || std::memcmp(b.data(), "OggS", 4) != 0) return engine::Error{"not an Ogg stream"};
    // The page header has 27 bytes and then one size byte per segment, with the number of segments
    // in byte 26. The first packet starts after them.
    std::size_t packet = 27 + b[26];
    if (packet + 16 > b.size() || b[packet] != 0x01 || std::memcmp(b.data() + packet + 1, "vorbis", 6) != 0)
        return engine::Error{"Ogg stream without a Vorbis header"};
    auto rate = static_cast<std::uint32_t>(le(b, packet + 12, 4));
    if (rate == 0) return engine::Error{"Vorbis header with a sample rate of 0"};
    std::uint64_t granule = 0;
    // Searches backwards for the last page mark. Starting 14 bytes before the end leaves room for
    // the 8-byte position that begins 6 bytes after the mark.
    for (std::size_t i = b.size() - 13; i-- > 0;) {
        if (std::memcmp(b.data() + i, "OggS", 4) == 0) {
            granule = le(b, i + 6, 8);
            break;
        }
    }
    // All bits set marks a page on which no packet ends, so it is no position; the length becomes
    // 0.
    if (granule == ~std::uint64_t{0}) granule = 0;
    return static_cast<double>(granule) / rate;
}

engine::Result<double> mpegLength(Bytes b) {
    std::size_t i = 0;
    // Skips an ID3 tag at the start. Its size is stored in four bytes of 7 bits each, without the
    // 10-byte tag header: 00 00 02 01 is 2 * 128 + 1 = 257, so the audio begins at byte 267.
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0)
        i = 10 + ((std::size_t(b[6] & 0x7F) << 21) | (std::size_t(b[7] & 0x7F) << 14) |
                  (std::size_t(b[8] & 0x7F) << 7) | std::size_t(b[9] & 0x7F));
    if (i + 4 > b.size() || b[i] != 0xFF || (b[i + 1] & 0xE0) != 0xE0) return engine::Error{"not MPEG audio"};
    int version = (b[i + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = (b[i + 1] >> 1) & 3;    // 1: layer III
    int index = b[i + 2] >> 4;
    // Besides unsupported versions and layers this refuses bit rate index 0, which would divide by
    // 0 below, and 15, which lies past the end of the tables.
    if (version == 1 || layer != 1 || index == 0 || index == 15) return engine::Error{"unsupported MPEG audio frame"};
    static constexpr int kV1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kV2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    int kbps = version == 3 ? kV1[index] : kV2[index];
    // The first frame's bit rate stands for the whole stream: 160000 bytes at 128 kbit/s give
    // 1280000 / 128000 = 10 seconds.
    return static_cast<double>(b.size() - i) * 8.0 / (kbps * 1000.0);
}

// Status 200 is asked for web addresses alone, since reading a local file involves no HTTP status.
bool transferOk(const engine::WebRequest& req, bool fromWeb) {
    if (req.result() != engine::WebResult::Success) return false;
    return !fromWeb || req.responseCode() == 200;
}

std::string failureText(const engine::WebRequest& req) {
    if (!req.error().empty()) return req.error();
    return "HTTP status " + std::to_string(req.responseCode());
}

// Aborts a request that is still running when the routine holding it ends.
struct AbortGuard {
    std::shared_ptr<engine::WebRequest> request;
    ~AbortGuard() {
        if (request && !request->isDone()) request->abort();
    }
};

// Answers "nothing" when the routine ends without an answer: a scene change
// that destroys the loader stops its routines, and a waiting caller (the
// picture loader's waiting list) must still hear the end of its download.
struct Unanswered {
    std::function<void()> failed;
    void fire() {
        // The callback is taken out before it is called, so an explicit fire() followed by the
        // destructor answers once.
        if (auto f = std::exchange(failed, nullptr)) f();
    }
    void answered() { failed = nullptr; }
    ~Unanswered() { fire(); }
};

// Reads the cache file when there is one that decodes, else downloads the
// address and, when it decodes, caches it.
engine::Routine loadRoutine(std::string url, std::string savePath, Decoder decode, std::function<void()> failed) {
    // Made before the first suspension, so a routine stopped at any later wait still reports the
    // failure through the destructor.
    Unanswered pending{std::move(failed)};
    auto& files = engine::Files::current();
    if (!savePath.empty() && files.exists(savePath)) {
        auto req = engine::WebRequest::Get(PathTools::GetLoadPath(url));
        co_await req->send();
        // The decoder itself hands the result to the caller when it succeeds, and an empty text
        // means that has happened. After a problem nothing was delivered, so the download below
        // may still deliver.
        std::string problem = transferOk(*req, false) ? decode(req->data()) : failureText(*req);
        if (problem.empty()) {
            pending.answered();
            co_return;
        }
        engine::Log::warning("WebUtils: the cache file of " + url + " is unreadable (" + problem +
                             "); it is deleted and fetched again");
        // A failed removal is just logged; the download goes on and can overwrite the file.
        if (auto removed = files.remove(savePath); !removed.ok()) engine::Log::error(removed.error());
    }
    auto req = engine::WebRequest::Get(url);
    req->setTimeout(WebUtils::kTimeoutSeconds);
    co_await req->send();
    if (!transferOk(*req, WebUtils::IsWebAddress(url))) {
        engine::Log::error("WebUtils error: " + failureText(*req) + " url=" + url);
        pending.fire();
        co_return;
    }
    if (std::string problem = decode(req->data()); !problem.empty()) {
        engine::Log::error("WebUtils error: " + problem + " url=" + url);
        pending.fire();
        co_return;
    }
    // The caller already has its result from the decoder, so the failure callback is dropped
    // before caching, and a failed write is no more than a log line. Data that did not decode
    // returned above and never reaches the cache.
    pending.answered();
    if (WebUtils::IsWebAddress(url) && !savePath.empty()) {
        if (auto written = files.writeBytes(savePath, req->data()); !written.ok())
            engine::Log::error("WebUtils: cannot write the cache file: " + written.error());
    }
}

template <class T>
Decoder decoderFor(const std::string& url, std::function<void(std::shared_ptr<T>)> endAction) {
    // The address is copied into the function because loadRoutine moves its own. Any T other than
    // the audio clip and the sprite takes the texture path, which a new type would have to account
    // for.
    return [url, endAction](Bytes bytes) -> std::string {
        if constexpr (std::is_same_v<T, const engine::AudioClip>) {
            // The ending of the address picks the parser: with "ogg" in it the Ogg reader is used,
            // otherwise the MPEG one.
            bool ogg = PathTools::GetSuffix(url).find("ogg") != std::string::npos;
            auto clip = WebUtils::DecodeAudio(bytes, ogg, url);
            if (!clip.ok()) return clip.error();
            if (endAction) endAction(clip.value());
        } else {
            auto texture = WebUtils::DecodeTexture(bytes);
            if (!texture.ok()) return texture.error();
            if constexpr (std::is_same_v<T, engine::ugui::Sprite>) {
                auto tex = texture.value();
                // The sprite covers the whole texture with its pivot in the middle.
                auto sprite = engine::ugui::Sprite::Create(
                    tex, engine::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                    engine::Vec2{0.5f, 0.5f});
                sprite->name = url;
                if (endAction) endAction(sprite);
            } else {
                if (endAction) endAction(texture.value());
            }
        }
        return {};
    };
}

}  // namespace

WebUtils* WebUtils::instance = nullptr;

CATMERGE_PROCESS_STATE_PROBED(
    WebUtils, StateLayer::Platform, [] { WebUtils::instance = nullptr; }, [] { WebUtils::Instance(); },
    [] { return WebUtils::instance == nullptr; });

// Makes the host object on first use. After OnDestroy has cleared the pointer, the next load makes
// a new one.
WebUtils& WebUtils::Instance() {
    if (!instance) {
        auto* object = engine::GameObject::create("WebUtils");
        instance = object->AddComponent<WebUtils>();
    }
    return *instance;
}

void WebUtils::OnDestroy() {
    // Another instance being destroyed must not clear the pointer to the current one.
    if (instance == this) instance = nullptr;
}

bool WebUtils::IsWebAddress(std::string_view url) {
    if (url.size() < 4) return false;
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != "http"[i]) return false;
    return true;
}

engine::Result<std::shared_ptr<engine::ugui::Texture2D>> WebUtils::DecodeTexture(Bytes bytes) {
    auto size = pictureSize(bytes);
    if (!size.ok()) return engine::Error{size.error()};
    auto [w, h] = size.value();
    if (w <= 0 || h <= 0) return engine::Error{"picture of size 0"};
    // Multiplied in 64 bits, because two sides that each fit an int can overflow it: 65535 x 65535
    // is 4294836225.
    if (static_cast<std::int64_t>(w) * h > kMaxPixels)
        return engine::Error{"picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large"};
    return std::make_shared<engine::ugui::Texture2D>(w, h);
}

// The clip gets the name and a length worked out from the stream's headers; the samples themselves
// are not decoded here.
engine::Result<std::shared_ptr<const engine::AudioClip>> WebUtils::DecodeAudio(Bytes bytes, bool ogg,
                                                                               std::string name) {
    auto length = ogg ? oggLength(bytes) : mpegLength(bytes);
    if (!length.ok()) return engine::Error{length.error()};
    return std::shared_ptr<const engine::AudioClip>(
        std::make_shared<engine::AudioClip>(engine::AudioClip{std::move(name), length.value()}));
}

template <class T>
void WebUtils::Load(std::string url, std::function<void(std::shared_ptr<T>)> endAction) {
    if (url.empty()) {
        // For an empty address the callback gets null at once, inside this call, and no routine is
        // started.
        if (endAction) endAction(nullptr);
        engine::Log::error("WebUtils error: url is null!");
        return;
    }
    // The cache path and the decoder are made from the address before it is moved into the
    // routine.
    std::string savePath = PathTools::GetSavePath(url);
    auto decode = decoderFor<T>(url, endAction);
    Instance().StartCoroutine(loadRoutine(std::move(url), std::move(savePath), std::move(decode), [endAction] {
        if (endAction) endAction(nullptr);
    }));
}

// The template's body is in this .cpp, so other files can link just the types listed here; a
// further T needs its own line.
template void WebUtils::Load<engine::ugui::Sprite>(std::string,
                                                   std::function<void(std::shared_ptr<engine::ugui::Sprite>)>);
template void WebUtils::Load<engine::ugui::Texture2D>(std::string,
                                                      std::function<void(std::shared_ptr<engine::ugui::Texture2D>)>);
template void WebUtils::Load<const engine::AudioClip>(std::string,
                                                      std::function<void(std::shared_ptr<const engine::AudioClip>)>);

namespace {

// Gives the text to end without decoding it. On failure it logs and does not call end, so a caller
// that must know about failures cannot rely on that callback.
engine::Routine loadFileRoutine(std::string url, std::string savePath, std::function<void(const std::string&)> end,
                                std::function<void(float)> progress) {
    auto& files = engine::Files::current();
    bool fromCache = !savePath.empty() && files.exists(savePath);
    auto req = engine::WebRequest::Get(fromCache ? "file://" + std::filesystem::absolute(savePath).string() : url);
    if (!fromCache) req->setTimeout(WebUtils::kTimeoutSeconds);
    AbortGuard guard{req};
    // Held rather than awaited, so the loop below can report progress once per frame while the
    // transfer runs.
    auto sending = req->send();
    // The engine's requests report no byte counts while they run, so the
    // progress reads 0 until the transfer ends.
    while (!req->isDone()) {
        if (progress) progress(0.0f);
        co_await engine::NextFrame{};
    }
    if (progress) progress(1.0f);
    // False for a cache read, which therefore needs no status 200 and is not written back to the
    // file it came from.
    bool fromWeb = !fromCache && WebUtils::IsWebAddress(url);
    if (!transferOk(*req, fromWeb)) {
        engine::Log::error("WebUtils error: " + failureText(*req) + " url=" + url);
        co_return;
    }
    if (end) end(req->text());
    if (fromWeb && !savePath.empty()) {
        if (auto written = files.writeBytes(savePath, req->data()); !written.ok())
            engine::Log::error("WebUtils: cannot write the cache file: " + written.error());
    }
}

}  // namespace

void WebUtils::LoadFile(std::string url, std::string suffix, std::function<void(const std::string&)> endAction,
                        std::function<void(float)> proAction) {
    // The joined text names the cache file, while the request goes to the address alone. A suffix
    // such as ".txt" thus gives a cache place to an address that has no usable ending, and
    // different suffixes keep separate files for one address.
    std::string key = url + suffix;
    if (key.empty()) {
        engine::Log::error("WebUtils error: url is null!");
        return;
    }
    std::string savePath = PathTools::GetSavePath(key);
    Instance().StartCoroutine(
        loadFileRoutine(std::move(url), std::move(savePath), std::move(endAction), std::move(proAction)));
}

}  // namespace catmerge
