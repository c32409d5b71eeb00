// SPDX-License-Identifier: MIT
#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace shell {
namespace {

// Kept in step with docs/shell.md and resources/shell/config.json.
constexpr const char* kDefaults = R"json({
  "classes": {
    "helper": "com.catmerge.shell.GameHelper",
    "activityHolder": "com.catmerge.player.PlayerActivity",
    "activity": "com.catmerge.shell.MainActivity",
    "notch": "com.test.ScreenAddapter"
  },
  "backend": { "url": "", "timeout": 20 },
  "auth": { "signingKey": "" },
  "device": { "id": "", "prdId": "40726", "countryCode": "", "notchHeight": 0, "bindCode": "" },
  "locale": "en-US",
  "versionCode": 1,
  "installed": [],
  "adId": "3f2a8c9e-6b1d-4e7a-9c5f-2d8e1b4a7c60",
  "vpn": false,
  "wifiProxy": false,
  "login": { "fail": false, "noAnswer": false, "withHeader": true, "delay": 0.2 },
  "ads": {
    "fill": true,
    "sequence": "loadShow,playFinish,rewardFinish,close",
    "interstitialSequence": "loadShow,close",
    "failSequence": "loadFail",
    "delay": 0.5
  },
  "coins": { "fail": false, "delay": 0.1 },
  "analytics": { "fail": false },
  "answers": { "delay": 0, "share": "1", "withdraw": "1" },
  "okspin": { "ready": true, "delay": 1 },
  "partnerApps": { "returnSeconds": 1 },
  "journals": { "maxBytes": 1048576, "keep": 2 }
})json";

// The kind picks the check that checkLeaf makes. read() relies on that check when it converts the
// value without testing it again, so a kind must match the type read() asks for.
enum class Kind {
    Name,        // non-empty text
    Text,        // any text
    AnswerText,  // text that travels inside a "|"-separated answer
    Url,
    Flag,
    Seconds,
    Count,  // integer from 0
    TextList,
    Events,  // "a,b,c" or ["a","b","c"] of ad event names
    Fill,    // true, false or a share from 0 to 1
    Ready,   // true, false or a list of placement ids
};

// A key is the dotted path of a value in the settings document, such as "login.delay".
struct Leaf {
    std::string_view key;
    Kind kind;
};

// This table decides which settings exist: findLeaf, isGroup, checkShape and fromJson all go by
// it. A new setting needs an entry here, a value in kDefaults and a line in read(). Without the
// default, fromJson fails with "missing"; without the entry, overrides naming it are refused as
// unknown.
constexpr Leaf kLeaves[] = {
    {"classes.helper", Kind::Name},
    {"classes.activityHolder", Kind::Name},
    {"classes.activity", Kind::Name},
    {"classes.notch", Kind::Name},
    {"backend.url", Kind::Url},
    {"backend.timeout", Kind::Seconds},
    {"auth.signingKey", Kind::Text},
    {"device.id", Kind::Text},
    {"device.prdId", Kind::Text},
    {"device.countryCode", Kind::Text},
    {"device.notchHeight", Kind::Count},
    {"device.bindCode", Kind::Text},
    {"locale", Kind::AnswerText},
    {"versionCode", Kind::Count},
    {"installed", Kind::TextList},
    {"adId", Kind::Text},
    {"vpn", Kind::Flag},
    {"wifiProxy", Kind::Flag},
    {"login.fail", Kind::Flag},
    {"login.noAnswer", Kind::Flag},
    {"login.withHeader", Kind::Flag},
    {"login.delay", Kind::Seconds},
    {"ads.fill", Kind::Fill},
    {"ads.sequence", Kind::Events},
    {"ads.interstitialSequence", Kind::Events},
    {"ads.failSequence", Kind::Events},
    {"ads.delay", Kind::Seconds},
    {"coins.fail", Kind::Flag},
    {"coins.delay", Kind::Seconds},
    {"analytics.fail", Kind::Flag},
    {"answers.delay", Kind::Seconds},
    {"answers.share", Kind::AnswerText},
    {"answers.withdraw", Kind::AnswerText},
    {"okspin.ready", Kind::Ready},
    {"okspin.delay", Kind::Seconds},
    {"partnerApps.returnSeconds", Kind::Seconds},
    {"journals.maxBytes", Kind::Count},
    {"journals.keep", Kind::Count},
};

// The error text in checkLeaf spells this limit out as 3600, so the two must change together.
constexpr double kMaxSeconds = 3600;

// Groups such as "login" are not leaves and give null. The pointer goes into the constant table
// and stays valid.
const Leaf* findLeaf(std::string_view key) {
    for (const auto& leaf : kLeaves)
        if (leaf.key == key) return &leaf;
    return nullptr;
}

// "login" is a group because "login.fail" continues it with a dot; "log" is not, as the next
// character there is "i". The size test comes first so that the index stays inside the key.
bool isGroup(std::string_view path) {
    for (const auto& leaf : kLeaves)
        if (leaf.key.size() > path.size() && leaf.key.starts_with(path) && leaf.key[path.size()] == '.') return true;
    return false;
}

engine::Error invalid(std::string_view key, std::string_view why) {
    return engine::Error{"shell setting " + std::string(key) + ": " + std::string(why)};
}

// Every member must be a group of the table or one of its leaves.
engine::Status checkShape(const Json& object, const std::string& prefix) {
    for (const auto& [name, value] : object.items()) {
        std::string path = prefix.empty() ? name : prefix + "." + name;
        // A group must be an object, so null for a whole group is refused here and cannot remove
        // the group during the later merge.
        if (isGroup(path)) {
            if (!value.is_object()) return invalid(path, "must be an object");
            if (auto s = checkShape(value, path); !s) return s;
        } else if (!findLeaf(path)) {
            // A misspelt name is an error instead of being ignored, and the first fault found ends
            // the walk.
            return invalid(path, "unknown setting");
        }
    }
    return {};
}

// Follows a dotted key one part at a time: for "device.id" it steps into "device", then returns
// "id". Null means that a part is missing or that its parent is no object. The pointer goes into
// the given document and lasts only as long as that value stays in place.
const Json* at(const Json& document, std::string_view key) {
    const Json* node = &document;
    std::size_t start = 0;
    while (true) {
        auto dot = key.find('.', start);
        std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

// Splits at commas, trims spaces and drops empty pieces: "a, b,,c" gives a, b and c. An empty text
// gives an empty list.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Accepts both spellings of a list. Only the comma-separated text is trimmed and cleared of empty
// pieces; the elements of an array are taken exactly as written.
engine::Result<std::vector<std::string>> textList(const Json& v, std::string_view key) {
    if (v.is_string()) return splitList(v.get<std::string>());
    if (!v.is_array()) return invalid(key, "must be a list of texts or a comma-separated text");
    std::vector<std::string> out;
    for (const auto& e : v) {
        if (!e.is_string()) return invalid(key, "must be a list of texts or a comma-separated text");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Checks one leaf; the typed fields are read afterwards by `read`.
engine::Status checkLeaf(const Leaf& leaf, const Json& v) {
    switch (leaf.kind) {
    case Kind::Name:
        if (!v.is_string() || v.get<std::string>().empty()) return invalid(leaf.key, "must be a non-empty text");
        return {};
    case Kind::Text:
        if (!v.is_string()) return invalid(leaf.key, "must be a text");
        return {};
    case Kind::AnswerText:
        if (!v.is_string()) return invalid(leaf.key, "must be a text");
        // A "|" in such a value would add a part to the answer and shift those after it.
        if (v.get<std::string>().find('|') != std::string::npos)
            return invalid(leaf.key, "must not hold '|' (answers are split at it)");
        return {};
    case Kind::Url: {
        if (!v.is_string()) return invalid(leaf.key, "must be a text");
        const auto& s = v.get<std::string>();
        // An empty address passes, as the built-in default is empty.
        if (!s.empty() && !s.starts_with("http://") && !s.starts_with("https://"))
            return invalid(leaf.key, "must start with http:// or https://, got '" + s + "'");
        return {};
    }
    case Kind::Flag:
        if (!v.is_boolean()) return invalid(leaf.key, "must be true or false");
        return {};
    case Kind::Seconds:
        // The finite test is needed because NaN would slip through both range comparisons.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > kMaxSeconds)
            return invalid(leaf.key, "must be a number of seconds from 0 to 3600");
        return {};
    case Kind::Count:
        // The upper bound matters because read() stores counts as 32-bit integers. A number
        // written with a fraction, even 2.0, is not an integer to the JSON library and is refused.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
            v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return invalid(leaf.key, "must be a whole number from 0 to 2147483647");
        return {};
    case Kind::TextList:
        // The list is built only to find out whether it is valid; read() builds it again for use.
        if (auto l = textList(v, leaf.key); !l) return engine::Error{l.error()};
        return {};
    case Kind::Events: {
        auto l = textList(v, leaf.key);
        if (!l) return engine::Error{l.error()};
        // Every name is checked, and the error quotes the first unknown one. An empty list passes.
        for (const auto& name : l.value()) {
            if (std::find(std::begin(kAdEvents), std::end(kAdEvents), name) == std::end(kAdEvents))
                return invalid(leaf.key, "'" + name +
                                             "' is no ad event (loadShow, loadFail, close, click, willShow, "
                                             "willShowFail, playFinish, rewardFinish)");
        }
        return {};
    }
    case Kind::Fill:
        if (v.is_boolean()) return {};
        // Written as the negation of "inside the range", so that NaN fails as well.
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
            return invalid(leaf.key, "must be true, false or a share from 0 to 1");
        return {};
    case Kind::Ready:
        // Besides a boolean, both list spellings are accepted: an array of ids or a
        // comma-separated text.
        if (v.is_boolean()) return {};
        if (auto l = textList(v, leaf.key); !l)
            return invalid(leaf.key, "must be true, false or a list of placement ids");
        return {};
    }
    return {};
}

// These four helpers dereference the result of at() without a test. They may be used only on a
// document in which fromJson has found and checked every leaf.
std::string text(const Json& d, std::string_view key) { return at(d, key)->get<std::string>(); }
bool flag(const Json& d, std::string_view key) { return at(d, key)->get<bool>(); }
double number(const Json& d, std::string_view key) { return at(d, key)->get<double>(); }
std::vector<std::string> list(const Json& d, std::string_view key) { return textList(*at(d, key), key).value(); }

// Copies a checked document into typed fields. Calling it on an unchecked document could
// dereference null or make a JSON conversion throw.
Settings read(Json document) {
    Settings s;
    const Json& d = document;
    s.classes.helper = text(d, "classes.helper");
    s.classes.activityHolder = text(d, "classes.activityHolder");
    s.classes.activity = text(d, "classes.activity");
    s.classes.notch = text(d, "classes.notch");
    s.backendUrl = text(d, "backend.url");
    s.backendTimeout = number(d, "backend.timeout");
    s.signingKey = text(d, "auth.signingKey");
    s.device.id = text(d, "device.id");
    s.device.prdId = text(d, "device.prdId");
    s.device.countryCode = text(d, "device.countryCode");
    s.device.notchHeight = at(d, "device.notchHeight")->get<int>();
    s.device.bindCode = text(d, "device.bindCode");
    s.locale = text(d, "locale");
    s.versionCode = at(d, "versionCode")->get<std::int32_t>();
    s.installed = list(d, "installed");
    s.adId = text(d, "adId");
    s.vpn = flag(d, "vpn");
    s.wifiProxy = flag(d, "wifiProxy");
    s.login.fail = flag(d, "login.fail");
    s.login.noAnswer = flag(d, "login.noAnswer");
    s.login.withHeader = flag(d, "login.withHeader");
    s.login.delay = number(d, "login.delay");
    const Json& fill = *at(d, "ads.fill");
    // A boolean becomes the end of the range: true is 1.0 and false is 0.0, while a number such as
    // 0.3 is kept as the share.
    s.ads.fill = fill.is_boolean() ? (fill.get<bool>() ? 1.0 : 0.0) : fill.get<double>();
    s.ads.rewarded = list(d, "ads.sequence");
    s.ads.interstitial = list(d, "ads.interstitialSequence");
    s.ads.failed = list(d, "ads.failSequence");
    s.ads.delay = number(d, "ads.delay");
    s.coins.fail = flag(d, "coins.fail");
    s.coins.delay = number(d, "coins.delay");
    s.analyticsFail = flag(d, "analytics.fail");
    s.answers.delay = number(d, "answers.delay");
    s.answers.share = text(d, "answers.share");
    s.answers.withdraw = text(d, "answers.withdraw");
    const Json& ready = *at(d, "okspin.ready");
    // true sets all and leaves the id list empty; false leaves both unset; a list fills ready and
    // keeps all false.
    s.okspin.all = ready.is_boolean() && ready.get<bool>();
    if (!ready.is_boolean()) s.okspin.ready = list(d, "okspin.ready");
    s.okspin.delay = number(d, "okspin.delay");
    s.partnerApps.returnSeconds = number(d, "partnerApps.returnSeconds");
    s.journals.maxBytes = at(d, "journals.maxBytes")->get<std::int32_t>();
    s.journals.keep = at(d, "journals.keep")->get<std::int32_t>();
    // The move must stay last, because d, fill and ready all refer into document.
    s.document = std::move(document);
    return s;
}

}  // namespace

// Parsed on the first call and kept for the rest of the run. Malformed text in kDefaults would
// throw here.
const Json& Settings::defaults() {
    static const Json parsed = Json::parse(kDefaults);
    return parsed;
}

engine::Result<Settings> Settings::fromJson(const Json& overrides) {
    if (!overrides.is_object()) return engine::Error{"shell settings must be a JSON object"};
    // The shape is checked on the overrides before merging, so an unknown name is reported and
    // never reaches the merged document.
    if (auto s = checkShape(overrides, ""); !s) return engine::Error{s.error()};
    Json document = defaults();
    // Objects merge member by member, so {"device":{"id":"x"}} leaves the other device values at
    // their defaults. Arrays are replaced whole, and a null member removes the default.
    document.merge_patch(overrides);
    for (const auto& leaf : kLeaves) {
        const Json* v = at(document, leaf.key);
        // Reached when an override set a leaf to null, since the merge has then removed it.
        if (!v) return invalid(leaf.key, "missing");
        // The merged values are checked, defaults included, so a bad built-in value is reported as
        // well.
        if (auto s = checkLeaf(leaf, *v); !s) return engine::Error{s.error()};
    }
    return read(std::move(document));
}

// Only reads and parses. The setting names and values are checked when the result is passed to
// fromJson.
engine::Result<Json> Settings::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Error{"cannot read the shell settings " + path.string()};
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        return engine::Error{"the shell settings " + path.string() + " are not JSON: " + e.what()};
    }
}

// Builds a changed copy and leaves this object as it is; a failed check returns an error with
// nothing altered. A null value puts the setting back to its default.
engine::Result<Settings> Settings::with(std::string_view key, Json value) const {
    const Leaf* leaf = findLeaf(key);
    if (!leaf) return invalid(key, "unknown setting");
    // Starts from the current document, so settings changed earlier are kept.
    Json doc = document;
    Json* node = &doc;
    std::size_t start = 0;
    while (true) {
        auto dot = key.find('.', start);
        std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            // Null is swapped for the default here because fromJson's merge would treat it as a
            // removal and then report the setting as missing.
            if (value.is_null()) {
                (*node)[part] = *at(defaults(), key);
            } else {
                (*node)[part] = std::move(value);
            }
            break;
        }
        // operator[] would create a missing member, but findLeaf has accepted the key and fromJson
        // made sure that its path exists.
        node = &(*node)[part];
        start = dot + 1;
    }
    // The full check runs again, so the new value obeys the same rules as one from a file.
    return fromJson(doc);
}

// Lets a value be typed without JSON quotes: true becomes a boolean and 5 a number, while en-US is
// not JSON and is kept as text. Digits meant as text need their own quotes, as in "5".
Json Settings::parseValueText(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error&) {
        return Json(std::string(text));
    }
}

// True for leaves only: "login.delay" is a key, the group "login" is not.
bool Settings::isKey(std::string_view key) { return findLeaf(key) != nullptr; }

namespace {

// Settings shown as "***" when set: the signing key, and the player's personal data
// (as JSON pointers and as setting keys).
constexpr std::pair<std::string_view, std::string_view> kMaskedKeys[] = {{"/auth/signingKey", "auth.signingKey"},
                                                                         {"/adId", "adId"}};

// Only null and the empty text count as unset; 0 and false are values.
bool isUnset(const Json& v) { return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()); }

}  // namespace

Json Settings::value(std::string_view key) const {
    // A group name gives null as well, so asking for "auth" does not return the signing key inside
    // the group.
    if (!findLeaf(key)) return nullptr;
    const Json* v = at(document, key);
    if (!v) return Json();
    for (auto [pointer, name] : kMaskedKeys)
        if (key == name && !isUnset(*v)) return "***";
    return *v;
}

// Masks a copy, so the document held by this object keeps the real values.
Json Settings::shown() const {
    Json out = document;
    for (auto [pointer, name] : kMaskedKeys) {
        const Json::json_pointer at(std::string{pointer});
        // contains() comes first because operator[] with a pointer on a non-const document would
        // add a missing member. The local name at hides the helper function of the same name
        // inside this loop.
        if (out.contains(at) && !isUnset(out[at])) out[at] = "***";
    }
    return out;
}

}  // namespace shell
