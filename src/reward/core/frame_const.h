// SPDX-License-Identifier: MIT
// FrameConst: the reward layer's static state.
//
// It holds the login reply and the signed request header (in memory only,
// replaced at each successful login), the choice of back-end host with the
// five service bases built on it, the two maps from core view key to activity
// code and analytics page name, and the developer log list.
//
// The hosts and the header signing key are settings, not code: they come from
// the resource "SDKServiceConfig" (see docs/reward-assets.md), read on first
// use, and a host program may replace them (SetServiceSettings) before the
// first request, e.g. to point the test host at an embedded back end. The key
// is never written to a log; describe() of the settings masks it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "reward/core/login_info.h"
#include "reward/core/scene_type.h"

namespace catmerge {

struct ServiceSettings {
    // Origins (scheme and host, no trailing slash).
    std::string productionHost;
    std::string testHost;
    // Shared with the back end; signs the request header.
    std::string signingKey;
    // Origin of the partner placement service's materials request.
    std::string okSpinMaterialsHost;

    // The settings as a JSON text for logs and diagnostics: the key shows
    // only whether it is set ("***" or "").
    std::string describe() const;
};

// One collected developer log message. `type` uses the numbers of the log
// view: error 0, assert 1, warning 2, log 3, exception 4.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogVO {
    std::string message;
    std::string stackTrace;  // kept for errors and exceptions only
    LogType type = LogType::Log;
};

class FrameConst {
public:
    // The login reply; null until the first successful login.
    static inline std::shared_ptr<LoginInfo> loginInfo;
    // The request header JSON text as the login delivered it or ChangeHeader
    // last re-signed it; empty until a login answer carries one.
    static inline std::string AdHeader;

    static constexpr std::int32_t maxLogs = 1000;
    static inline std::deque<LogVO> logList;

    static constexpr std::string_view SDK_GAME_START_TIME = "sdk_game_start_time";
    static constexpr std::string_view SDK_GAME_PAUSE_TIME = "sdk_game_pause_time";

    // Activity code and analytics page name of the core view keys that have one.
    static const std::map<SceneType, GameCode>& gameCodeMap();
    static const std::map<SceneType, std::string>& gameStaticMap();
    // The same, with GameCode::None / "" for a key without an entry (a caller's
    // error, logged once per call).
    static GameCode gameCodeOf(SceneType type);
    static std::string pageNameOf(SceneType type);

    // Worked out on every read: the test host while the login configuration's
    // isDebug is set, else its customHost when not empty, else the production host.
    static std::string Host();
    static std::string ServerHost();
    static std::string AccountServerHost();
    static std::string PayServerHost();
    static std::string CoinServerHost();
    static std::string CommonServerHost();

    // Loaded from "SDKServiceConfig" on first use (an error is logged when the
    // resource is missing or unreadable; every setting is then empty).
    static const ServiceSettings& Settings();
    static void SetServiceSettings(ServiceSettings settings);

    // Forgets the login reply, the header, the log list and the settings (tests, restarts).
    static void ResetForTests();
};

}  // namespace catmerge
