// SPDX-License-Identifier: MIT
#include "app/platform_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/java.h"
#include "engine/web.h"
#include "platform/bridge/sdk_gaming.h"
#include "shell/masking.h"
#include "shell/shell.h"

namespace app {

namespace {

// A record has one of two shapes: a message carries object, method and text, any other kind
// carries class, method, args and, on success, result. Both end with ok, and error appears only
// when ok is false, so a reader must test ok before looking for result or error.
Json javaRecordJson(const engine::JavaCallRecord& r) {
    Json out = Json::object();
    out["kind"] = engine::toString(r.kind);
    if (r.kind == engine::JavaCallRecord::Kind::Message) {
        out["object"] = r.className;
        out["method"] = r.method;
        // A message's text is its first argument; front() on an empty list is undefined behaviour,
        // so a message without arguments gives "".
        out["text"] = r.args.empty() ? std::string() : r.args.front();
    } else {
        out["class"] = r.className;
        out["method"] = r.method;
        out["args"] = r.args;
        // The result goes through the shell's masking together with the method's name, so raw
        // values that it hides do not reach the command's output.
        if (r.ok) out["result"] = shell::maskCallResult(r.method, r.result);
    }
    out["ok"] = r.ok;
    if (!r.ok) out["error"] = r.error;
    return out;
}

// The bridge calls still waiting for the Java layer's answer, oldest first.
Json waitingCallsJson() {
    Json out = Json::array();
    auto* host = catmerge::SDKGaming::instance;
    // Without an SDKGaming instance there is nobody to ask, and the list is empty rather than an
    // error.
    if (!host) return out;
    for (const auto& p : host->callbacks().pending(host->engine().time().unscaledTime)) {
        Json call = Json::object();
        call["id"] = p.id;
        call["method"] = p.method;
        call["answers"] = p.answers;
        // A negative secondsLeft is shown as null, while 0 and above stay numbers: -1 gives null,
        // 2.5 gives 2.5.
        call["timeout"] = p.secondsLeft < 0 ? Json() : Json(p.secondsLeft);
        out.push_back(std::move(call));
    }
    return out;
}

// Header values that are credentials: shown as "***".
bool secretHeader(std::string_view name) {
    // The match is on lower-cased substrings, so it hides rather too much than too little:
    // "X-Api-Key" is caught by "key", and "X-Design" by "sign".
    std::string lower(name);
    // std::tolower is undefined for negative values, which a plain char above 127 may have, hence
    // the cast through unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view word : {"authorization", "cookie", "token", "secret", "key", "sign"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

Json webRecordJson(const engine::WebTransferRecord& r) {
    Json out = Json::object();
    out["id"] = r.id;
    out["method"] = engine::toString(r.method);
    out["url"] = r.url;
    out["status"] = r.status;
    out["result"] = engine::toString(r.result);
    if (r.error != engine::WebError::None) out["error"] = engine::toString(r.error);
    out["seconds"] = r.durationSeconds;
    out["requestBytes"] = r.requestBytes;
    out["responseBytes"] = r.responseBytes;
    Json headers = Json::object();
    // The header's name stays visible even when its value is masked, so one can still see that it
    // was sent.
    for (const auto& [name, value] : r.requestHeaders) headers[name] = secretHeader(name) ? "***" : value;
    out["headers"] = std::move(headers);
    return out;
}

// The value a back-end setting holds now: a switch name, a JSON pointer or a
// dotted path (list entries by number); null when there is none.
Json backendValue(const backend::Backend& server, std::string_view key) {
    const auto& doc = server.settings()->document;
    try {
        // at() throws for a malformed pointer as well as for a path that leads nowhere; both end
        // as null in the handler below.
        if (key.starts_with("/")) return doc.at(Json::json_pointer(std::string(key)));
    } catch (const std::exception&) {
        return nullptr;
    }
    // A bare switch name is tried before the dotted path, so it is found under "switches" without
    // that prefix.
    if (backend::switchIndex(key)) return doc["switches"][std::string(key)];
    // The walk takes one part per turn. For "a.1.b" the parts are "a" (start 0), "1" (start 2) and
    // "b" (start 4), where no further dot ends the loop.
    const Json* node = &doc;
    std::size_t start = 0;
    // With <= instead of <, a key that ends in a dot still gets a turn for its empty last part:
    // "a." has size 2 and start becomes 2, so it is not taken for "a".
    while (start <= key.size()) {
        auto dot = key.find('.', start);
        std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // The node's own type decides how a part is read: in an object "1" is a member's name, in
        // an array it is an index.
        if (node->is_object()) {
            auto it = node->find(part);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos &&
                   part.size() < 10 && std::stoul(part) < node->size()) {
            // The part is all digits and at most nine long here, so std::stoul neither throws nor
            // overflows (999999999 fits in 32 bits), and the index is below the list's size.
            node = &(*node)[std::stoul(part)];
        } else {
            return nullptr;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return *node;
}

}  // namespace

// The commands keep a reference to the session, which must outlive their use by the driver. They
// ask it for the App at each run instead of holding one, because a restart replaces the App.
void addPlatformCommands(Driver& driver, Session& session) {
    driver.add("java", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();  // fails when the app is not running
                   auto records = engine::JavaRuntime::recent();
                   // Emptied after the records are taken, so the next java starts from here.
                   engine::JavaRuntime::clearRecent();
                   Json calls = Json::array();
                   for (const auto& r : records) calls.push_back(javaRecordJson(r));
                   Json out = Json::object();
                   out["calls"] = std::move(calls);
                   // A full ring may have let older records go.
                   out["full"] = records.size() >= engine::JavaRuntime::recentCapacity();
                   // Unlike the calls, this list is a snapshot that is not cleared: a call still
                   // unanswered shows up again in the next java.
                   out["waiting"] = waitingCallsJson();
                   return out;
               },
               {CommandGroup::Inspect, "the Java layer's calls since the last java", "java"});

    driver.add("http", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto& web = session.app().web();
                   // Listed in the order the game started them: requests that run
                   // side by side finish in any order, their starts do not.
                   std::vector<const engine::WebTransferRecord*> records;
                   // These point into the web system's own records, so nothing may clear those
                   // until the JSON is built.
                   for (const auto& r : web.recent()) records.push_back(&r);
                   std::ranges::stable_sort(records, {}, &engine::WebTransferRecord::startOrder);
                   Json requests = Json::array();
                   for (const auto* r : records) requests.push_back(webRecordJson(*r));
                   // Must be read before clearRecent, which would leave a size of 0.
                   const bool full = web.recent().size() >= engine::WebSystem::recentCapacity();
                   web.clearRecent();
                   Json out = Json::object();
                   out["requests"] = std::move(requests);
                   out["full"] = full;
                   return out;
               },
               {CommandGroup::Inspect, "the game's web transfers since the last http", "http"});

    driver.add("shell", "[KEY [VALUE]]",
               [&session](const Args& a) {
                   auto& sh = session.app().shell();
                   Json out = Json::object();
                   if (a.empty()) {
                       out["settings"] = sh.settings().shown();
                       out["deviceId"] = "***";
                       out["pendingAnswers"] = sh.pendingAnswers();
                       return out;
                   }
                   const auto& key = a.text(0, "KEY");
                   // Checked for reading and changing alike, so an unknown key fails before
                   // anything is touched.
                   if (!shell::Settings::isKey(key)) a.fail("no shell setting '" + key + "'");
                   if (a.size() >= 2) {
                       // As written: JSON when it is JSON, otherwise a plain text.
                       shell::Json value = shell::Settings::parseValueText(a.rest(1));
                       auto* platform = session.app().config().platform.get();
                       // With a platform the change is also kept for the shells of later Apps;
                       // without one it reaches just the shell running now.
                       auto status =
                           platform ? platform->changeShell(sh, key, std::move(value)) : sh.set(key, std::move(value));
                       if (!status) throw CommandError(status.error());
                   }
                   out["key"] = key;
                   // Read back from the shell, so after a change the answer shows what it really
                   // holds.
                   out["value"] = sh.settings().value(key);
                   return out;
               },
               {CommandGroup::Inspect, "the shell's settings; `shell KEY VALUE` changes one", "shell ads.fill"});

    driver.add("backend", "[KEY [VALUE]]",
               [&session](const Args& a) {
                   auto* platform = session.app().config().platform.get();
                   Json out = Json::object();
                   if (a.empty()) {
                       out["url"] = platform ? Json(platform->backendUrl()) : Json();
                       out["partnerUrl"] =
                           platform && !platform->partnerUrl().empty() ? Json(platform->partnerUrl()) : Json();
                       // False both without a platform and when the platform uses another back
                       // end.
                       out["inProcess"] = platform && platform->backend();
                       return out;
                   }
                   if (!platform || !platform->backend())
                       throw CommandError("the back end does not run in this process; change it where it runs");
                   const auto& key = a.text(0, "KEY");
                   if (a.size() >= 2) {
                       // The text is passed on as written; unlike in `shell`, parsing it is left
                       // to the back end.
                       auto status = platform->backend()->applySetting(key, a.rest(1));
                       if (!status) throw CommandError(status.error().message);
                   } else if (backendValue(*platform->backend(), key).is_null()) {
                       // Only a read is checked this way; a change relies on applySetting's status
                       // to refuse a key.
                       a.fail("no back-end setting '" + key + "'");
                   }
                   out["key"] = key;
                   out["value"] = backendValue(*platform->backend(), key);
                   return out;
               },
               {CommandGroup::Inspect, "the back end's address; `backend KEY VALUE` changes a setting", "backend"});
}

}  // namespace app
