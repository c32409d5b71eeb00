// SPDX-License-Identifier: MIT
// SDKTool: the reward layer's web client and a few shared helpers.
//
// Every request of the reward layer to the makers' back end is a routine made
// here and started by the caller on the host object (SDKGaming::instance); the
// answer comes back through a success or a fail callback with one text. The
// client keeps no state: a routine lives until its answer or its time-out.
//
// Both requests need the login reply and the signed request header
// (FrameConst); before the first login they fail at once and send nothing.
// The header travels as "Authorization" only to the makers' own origins (the
// production and test hosts of the service settings and the host in use), so
// a request to a partner's origin through this client never carries it.
//
// GET query keys and values are percent-escaped (the server decodes them), so
// a value with '&', '=' or spaces cannot change the query. A GET reply has its
// JSON null members turned into empty texts before it reaches the caller;
// only nulls outside strings are touched, so text content stays as sent.
// At most startsPerFrame requests begin per frame; the others start a frame
// or a few later, in the order they were made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "engine/routine.h"
#include "reward/core/config_model.h"

namespace engine {
class GameObject;
namespace ugui {
class Image;
}
}  // namespace engine

namespace catmerge {

class SDKTool {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using QueryValue = std::variant<std::int64_t, double, std::string>;
    // Entries in insertion order.
    using Query = std::vector<std::pair<std::string, QueryValue>>;

    // Whole-transfer limits in seconds; tests shorten them (the process reset
    // puts back the defaults).
    static constexpr double kPostTimeoutSeconds = 20;
    static constexpr double kGetTimeoutSeconds = 10;
    static constexpr double kPingTimeoutSeconds = 10;
    static inline double postTimeoutSeconds = kPostTimeoutSeconds;
    static inline double getTimeoutSeconds = kGetTimeoutSeconds;
    static inline double pingTimeoutSeconds = kPingTimeoutSeconds;
    // New transfers begun per frame; more wait for a later frame, so a burst of
    // requests never makes one long frame of connection set-ups.
    static constexpr int kStartsPerFrame = 10;
    static inline int startsPerFrame = kStartsPerFrame;
    static constexpr std::string_view kConfigPath = "/api/game/config";

    static engine::Routine SendPostRequest(std::string url, std::string bodyStr, TextCallback success = {},
                                           TextCallback fail = {});
    // Whether a request may carry the signed header. Even with SignedHeader it
    // goes only to the makers' origins; None is for a partner's service, which
    // must never see it even when it shares an origin with the makers' (as the
    // embedded back end does).
    enum class Credentials { SignedHeader, None };

    // `data` absent: the address as given; present (even empty): "url?query".
    static engine::Routine SendGetRequest(std::string url, std::optional<Query> data, TextCallback success = {},
                                          TextCallback fail = {}, Credentials credentials = Credentials::SignedHeader);

    // Fire and forget on the host object; the outcome is only logged.
    static void PingUrl(std::string fullUrl);
    static engine::Routine UrlRequest(std::string fullUrl);

    // The server's client configuration; started on the host object.
    static void GetConfig(std::function<void(const ConfigModel&)> success, TextCallback fail = {});
    // The configuration in a reply of the configuration endpoint: its envelope
    // {"code","msg","data":{"config":"<JSON text>"}}, the inner text parsed; the
    // envelope's message (or what is wrong with the reply) on failure.
    static engine::Result<ConfigModel> ReadConfigReply(const std::string& reply);

    // Eight hexadecimal digits RRGGBBAA; anything else logs an error and gives white.
    static engine::Color HexToColor(std::string_view hex);
    static void SetCurrencyIcon(engine::ugui::Image* image, const std::string& sysCode, const std::string& url);
    static void SetParticleLayer(engine::GameObject* particalRoot, const std::string& sortingLayerName,
                                 int sortingOrder);
    static bool IsPhone();
    static bool DeleteADirectory(const std::string& strPath);

    // ---- pieces, public for the partner request and tests ----
    // The query text of `data`, every key and value percent-escaped.
    static std::string BuildQuery(const Query& data);
    // Keeps ASCII letters, digits and "-._~"; every other byte becomes %XX (libcurl's escape).
    static std::string PercentEscape(std::string_view text);
    // `url` with the pairs of `data` added to its query (after a query it has).
    static std::string WithQuery(std::string_view url, const Query& data);
    // Replaces each JSON null that follows a ':' (outside strings) by "".
    static std::string FixNulls(std::string_view text);
    // True when `url` goes to one of the makers' own origins.
    static bool IsMakersOrigin(std::string_view url);
};

}  // namespace catmerge
