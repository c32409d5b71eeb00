// SPDX-License-Identifier: MIT
// The stand-in shell's configuration.
//
// One JSON document with a fixed set of keys (see docs/shell.md): the Java class
// names the shell registers, the back end's address and the signing key, the
// device's answers (locale, version, installed apps, advertising id, notch), and
// the behaviour of the simulated services (login failure or silence, ad event
// sequences, fill and timing, coin and analytics failures, placement readiness).
// Built-in defaults cover every key; a file and run-time changes override them,
// merged as a JSON merge patch. An unknown key or a value of the wrong kind is an
// error that names the key, so a mistyped setting fails loudly.
//
// Keys are dotted paths to leaves ("login.fail", "ads.sequence", "locale"). The
// signing key has no default: without one the calls that need the back end
// answer "0".
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace shell {

using Json = nlohmann::ordered_json;

// The ad events the shell may report, by the names the game reads.
inline constexpr std::string_view kAdEvents[] = {"loadShow", "loadFail",     "close",      "click",
                                                 "willShow", "willShowFail", "playFinish", "rewardFinish"};

struct Settings {
    Json document;  // the effective configuration, defaults merged

    struct Classes {
        std::string helper;          // the helper class with the static methods the game calls
        std::string activityHolder;  // its static field "currentActivity" holds the activity
        std::string activity;        // class of the activity object
        std::string notch;           // the notch helper (constructor, getNotchHeight)
    } classes;

    std::string backendUrl;      // "http://host:port" with an optional path prefix; empty: no back end
    double backendTimeout = 20;  // seconds per request
    std::string signingKey;

    struct Device {
        std::string id;           // empty: made once and kept in the shell's data folder
        std::string prdId;        // used until the game's login configuration names one
        std::string countryCode;  // sent when the account is created; empty: the server's default
        int notchHeight = 0;
        // The invitation code the attribution link brought; sent with every login,
        // the server binds it when it creates the account.
        std::string bindCode;
    } device;

    std::string locale;  // "language-COUNTRY"
    std::int32_t versionCode = 1;
    std::vector<std::string> installed;
    std::string adId;
    bool vpn = false;
    bool wifiProxy = false;

    struct Login {
        bool fail = false;       // answer "0" without asking the back end
        bool noAnswer = false;   // never answer
        bool withHeader = true;  // append the signed header to a success
        double delay = 0;
    } login;

    struct Ads {
        double fill = 1;  // share of ads that load, from 0 to 1
        std::vector<std::string> rewarded;
        std::vector<std::string> interstitial;
        std::vector<std::string> failed;
        double delay = 0;  // before the first event and between events
    } ads;

    struct Coins {
        bool fail = false;
        double delay = 0;
    } coins;

    bool analyticsFail = false;

    struct Answers {
        double delay = 0;  // answers that need no server
        std::string share;
        std::string withdraw;
    } answers;

    // The JSON-lines journals: a journal that reaches maxBytes (0: no limit) is
    // renamed <name>.jsonl.1 (the older ones shift to .2, ...; only `keep` are
    // kept) and a new one begins.
    struct Journals {
        std::int32_t maxBytes = 1 << 20;
        std::int32_t keep = 2;
    } journals;

    struct OkSpin {
        bool all = true;                 // every placement asked for becomes ready
        std::vector<std::string> ready;  // else only these
        double delay = 0;
    } okspin;

    // A partner app the offer wall opens: the player comes back to the game
    // (its focus returns) this long after it left.
    struct PartnerApps {
        double returnSeconds = 1;
    } partnerApps;

    // Parses `overrides` merged over the built-in defaults.
    static engine::Result<Settings> fromJson(const Json& overrides);
    static const Json& defaults();
    static engine::Result<Json> readFile(const std::filesystem::path& path);

    // The document with one leaf replaced (null restores its default), validated.
    engine::Result<Settings> with(std::string_view key, Json value) const;
    // A value as typed by a person: JSON when it parses, otherwise the plain text.
    static Json parseValueText(std::string_view text);
    static bool isKey(std::string_view key);
    // The effective value of a leaf; null for an unknown key.
    Json value(std::string_view key) const;
    // The document with the signing key masked, for showing to people.
    Json shown() const;
};

}  // namespace shell
