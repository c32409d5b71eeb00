// SPDX-License-Identifier: MIT
#include "shell/shell.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

#include "engine/log.h"
#include "shell/answers.h"
#include "shell/masking.h"
#include "shell/service_client.h"
#include "shell/signing.h"

namespace shell {

using engine::JavaArgs;
using engine::JavaClassHandler;
using engine::JavaException;
using engine::JavaInstance;
using engine::JavaRuntime;
using engine::JavaType;
using engine::JavaValue;

namespace {

// Platform class names are fixed here rather than taken from the settings, so unregisterClasses
// removes them by these constants. The game walks them in order: the activity's getResources, then
// getConfiguration, then the field "locale".
constexpr const char* kResourcesClass = "android.content.res.Resources";
constexpr const char* kConfigurationClass = "android.content.res.Configuration";
constexpr const char* kLocaleClass = "java.util.Locale";

// Service prefixes joined in front of an endpoint path before post is called. The host is kept
// apart: post hands backendUrl to the client as the request's base address.
constexpr std::string_view kAccountBase = "/overseas_account_service";
constexpr std::string_view kCoinBase = "/overseas_coin_service";
constexpr std::string_view kGameBase = "/overseas_game_service";

// A due time this close counts as reached: frame steps are floats summed in a
// double, so "1 s later" may read 0.9999999 after 60 frames.
constexpr double kDueSlack = 1e-6;

// Parameter kinds of the Java signatures. Object and text parameters accept a
// Java null, as Java would.
enum class P { Activity, Text, Long, Bool, Texts };

// Names a parameter kind for the message checkArgs builds. The return after the switch is reached
// just by a value outside the enum, which keeps the function defined for it.
std::string_view javaName(P p) {
    switch (p) {
    case P::Activity: return "Activity";
    case P::Text: return "String";
    case P::Long: return "long";
    case P::Bool: return "boolean";
    case P::Texts: return "String[]";
    }
    return "?";
}

// Tells whether one argument fits one parameter kind. Long and Boolean stand for Java primitives,
// so a null does not match them, while the object, text and array kinds take it. There is no
// conversion between kinds: a value of another numeric type does not pass as a long.
bool accepts(P p, const JavaValue& v) {
    JavaType t = engine::typeOf(v);
    switch (p) {
    case P::Activity: return t == JavaType::Object || t == JavaType::Null;
    case P::Text: return t == JavaType::String || t == JavaType::Null;
    case P::Long: return t == JavaType::Long;
    case P::Bool: return t == JavaType::Boolean;
    case P::Texts: return t == JavaType::StringArray || t == JavaType::Null;
    }
    return false;
}

// Compares a call with its signature and throws a JavaException shaped like Java's
// NoSuchMethodError when they differ. For playAd the expected part reads "Activity, String,
// String, String, String", followed by the types that really came. Handlers run this first,
// because the later reads by index rely on the count and kinds being right.
void checkArgs(std::string_view className, std::string_view method, const JavaArgs& args,
               const std::vector<P>& signature) {
    // The count is compared before the loop, and `ok` is tested before the index, so signature[i]
    // is not read past its end when the two lengths differ.
    bool ok = args.size() == signature.size();
    for (std::size_t i = 0; ok && i < args.size(); ++i) ok = accepts(signature[i], args[i]);
    if (ok) return;
    std::string want, got;
    for (std::size_t i = 0; i < signature.size(); ++i) want += (i ? ", " : "") + std::string(javaName(signature[i]));
    for (std::size_t i = 0; i < args.size(); ++i)
        got += (i ? ", " : "") + std::string(engine::toString(engine::typeOf(args[i])));
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(className) + "." + std::string(method) + "(" +
                        want + ") called with (" + got + ")");
}

// Reads a text parameter, turning a Java null into an empty string, so the callers cannot tell the
// two apart. The index is not checked here: checkArgs must have accepted the arguments before.
std::string text(const JavaArgs& args, std::size_t i) {
    auto* s = std::get_if<std::string>(&args[i]);
    return s ? *s : std::string();
}

// Same contract as text() for a string array: a Java null becomes an empty list, and the index
// must already be known to exist.
std::vector<std::string> texts(const JavaArgs& args, std::size_t i) {
    auto* s = std::get_if<std::vector<std::string>>(&args[i]);
    return s ? *s : std::vector<std::string>();
}

// Carries no state beyond its class name. What the game can do with the object comes from the
// handler that registerClasses registers under that same name.
class Activity final : public JavaInstance {
public:
    using JavaInstance::JavaInstance;
};

// Splits a language tag once, at construction, so the getters just return the parts.
class Locale final : public JavaInstance {
public:
    explicit Locale(const std::string& tag) : JavaInstance(kLocaleClass) {
        // The language ends at the first separator and the country starts after the last one, so a
        // script in the middle is dropped: "en-US" gives "en" and "US", "zh-Hans-CN" gives "zh"
        // and "CN". Without a separator substr takes the whole tag as the language and the country
        // stays empty.
        auto dash = tag.find_first_of("-_");
        language = tag.substr(0, dash);
        if (dash != std::string::npos) country = tag.substr(tag.find_last_of("-_") + 1);
    }
    std::string language;
    std::string country;
};

// A stateless instance for the classes whose behaviour sits wholly in their handlers: resources,
// configuration and the notch helper.
class Plain final : public JavaInstance {
public:
    using JavaInstance::JavaInstance;
};

}  // namespace

// Connects the shell to the engine's frame loop: each frame it runs the scheduled work whose time
// has come. It keeps a bare reference to the shell, so it must be taken out of the engine before
// the shell goes away, as the destructor does.
class Shell::Timer final : public engine::FrameSystem {
public:
    explicit Timer(Shell& shell) : m_shell(shell) {}
    void onFrame(engine::Engine&) override { m_shell.runDue(); }

private:
    Shell& m_shell;
};

// The device id and the client are set up before the timer is added and the classes are
// registered, since those two steps open the ways in from outside: frames through runDue and calls
// from the game through the handlers.
Shell::Shell(engine::Engine& engine, Settings settings, ShellOptions options)
    : m_engine(engine), m_settings(std::move(settings)), m_options(std::move(options)) {
    loadDeviceId();
    m_client = std::make_unique<ServiceClient>();
    m_timer = std::make_unique<Timer>(*this);
    m_engine.addSystem(engine::FrameStage::Tweens, m_timer.get());
    registerClasses();
}

// Undoes the construction from the outside in. The timer goes first so that no frame runs pending
// work, then the classes, whose handlers capture `this`. The pending entries, which share
// ownership of replies, are dropped before the client that made them.
Shell::~Shell() {
    m_engine.removeSystem(m_timer.get());
    unregisterClasses();
    m_pending.clear();
    m_client.reset();
}

// Changes one setting at run time. The new settings are built and validated aside, so an error
// leaves the current ones as they were. Handlers read most values from m_settings when they are
// called, so a change normally needs no new registration; the class names are the exception.
engine::Status Shell::set(std::string_view key, Json value) {
    auto next = m_settings.with(key, std::move(value));
    if (!next) return engine::Error{next.error()};
    m_settings = std::move(next).value();
    const auto& c = m_settings.classes;
    if (c.helper != m_registered.helper || c.activityHolder != m_registered.activityHolder ||
        c.activity != m_registered.activity || c.notch != m_registered.notch) {
        // The old classes have to go first: unregisterClasses works from the names in
        // m_registered, which registerClasses overwrites with the new ones.
        unregisterClasses();
        registerClasses();
    }
    return {};
}

// Gives an empty path when there is no data folder; with one, "calls" becomes calls.jsonl inside
// it.
std::filesystem::path Shell::journalPath(std::string_view name) const {
    if (m_options.dataDir.empty()) return {};
    return m_options.dataDir / (std::string(name) + ".jsonl");
}

namespace {

// Appends the generation to the full file name, so calls.jsonl becomes calls.jsonl.1. A higher
// number means an older file.
std::filesystem::path rolledJournal(const std::filesystem::path& current, int generation) {
    return current.string() + "." + std::to_string(generation);
}

// Rolled files are looked for up to this generation, whatever `keep` is now.
constexpr int kMaxRolledSearched = 64;

}  // namespace

// Lists the existing files of one journal from the oldest to the current one, so reading them in
// this order gives the lines in the order they were written. With two generations that is
// name.jsonl.2, name.jsonl.1, name.jsonl. Gaps in the numbering are skipped, and errors count as a
// missing file because the error code is not looked at.
std::vector<std::filesystem::path> Shell::journalFiles(const std::filesystem::path& dataDir, std::string_view name) {
    std::vector<std::filesystem::path> out;
    const auto current = dataDir / (std::string(name) + ".jsonl");
    std::error_code ec;
    for (int g = kMaxRolledSearched; g >= 1; --g)
        if (auto p = rolledJournal(current, g); std::filesystem::is_regular_file(p, ec)) out.push_back(p);
    if (std::filesystem::is_regular_file(current, ec)) out.push_back(current);
    return out;
}

// ---- device ----

void Shell::loadDeviceId() {
    // The sources are tried in order: the configured id, a fresh id for this run when there is no
    // data folder, the id stored in device.json, and last a fresh id that is then stored. A
    // configured id is not written to the file.
    if (!m_settings.device.id.empty()) {
        m_deviceId = m_settings.device.id;
        return;
    }
    if (m_options.dataDir.empty()) {
        m_deviceId = "device-" + randomHex(8);
        return;
    }
    // A phone keeps its id across starts: the back end knows the account by it.
    const auto path = m_options.dataDir / "device.json";
    if (std::ifstream in(path); in) {
        std::stringstream text;
        text << in.rdbuf();
        // Parsing with exceptions turned off yields a discarded value for broken text. It is not
        // an object, so a damaged file takes the same way as one without an id: a warning and a
        // new id.
        Json stored = Json::parse(text.str(), nullptr, false);
        if (stored.is_object() && stored.contains("deviceId") && stored["deviceId"].is_string() &&
            !stored["deviceId"].get<std::string>().empty()) {
            m_deviceId = stored["deviceId"].get<std::string>();
            return;
        }
        engine::Log::warning("shell: " + path.string() + " holds no device id; making a new one");
    }
    m_deviceId = "device-" + randomHex(8);
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    std::ofstream out(path, std::ios::trunc);
    out << Json{{"deviceId", m_deviceId}}.dump() << "\n";
    // One check covers the whole write: a folder that could not be made or a file that could not
    // be opened leaves the stream failed, and flush reports that too. The new id stays in use for
    // this run even when it cannot be stored.
    if (!out.flush()) engine::Log::warning("shell: cannot keep the device id in " + path.string());
}

// ---- classes ----

void Shell::registerClasses() {
    const auto& c = m_settings.classes;
    // Keeps the names as registered, because m_settings may hold different ones by the time the
    // classes are removed.
    m_registered = c;
    m_activity = std::make_shared<Activity>(c.activity);

    JavaClassHandler holder;
    // The field is computed on each read from m_activity, so after a new registration it yields
    // the new activity object.
    holder.staticField("currentActivity", [this] { return JavaValue(m_activity); });
    JavaRuntime::registerClass(c.activityHolder, std::move(holder));

    JavaClassHandler activity;
    activity.method("getResources", [](JavaInstance&, const JavaArgs& a) {
        checkArgs("Activity", "getResources", a, {});
        return JavaValue(engine::JavaInstancePtr(std::make_shared<Plain>(kResourcesClass)));
    });
    JavaRuntime::registerClass(c.activity, std::move(activity));

    JavaClassHandler resources;
    resources.method("getConfiguration", [](JavaInstance&, const JavaArgs& a) {
        checkArgs("Resources", "getConfiguration", a, {});
        return JavaValue(engine::JavaInstancePtr(std::make_shared<Plain>(kConfigurationClass)));
    });
    JavaRuntime::registerClass(kResourcesClass, std::move(resources));

    JavaClassHandler configuration;
    // The locale object is built on each read from the current settings, so a changed "locale"
    // shows up without registering the classes again. A Locale the game already holds keeps its
    // old parts.
    configuration.field("locale", [this](JavaInstance&) {
        return JavaValue(engine::JavaInstancePtr(std::make_shared<Locale>(m_settings.locale)));
    });
    JavaRuntime::registerClass(kConfigurationClass, std::move(configuration));

    JavaClassHandler locale;
    locale
        .method("getLanguage",
                [](JavaInstance& self, const JavaArgs& a) {
                    checkArgs("Locale", "getLanguage", a, {});
                    // The cast relies on a rule of this file: instances carrying kLocaleClass are
                    // made as Locale and as nothing else. Another type made under that name would
                    // make these three methods read foreign memory.
                    return JavaValue(static_cast<Locale&>(self).language);
                })
        .method("getCountry",
                [](JavaInstance& self, const JavaArgs& a) {
                    checkArgs("Locale", "getCountry", a, {});
                    return JavaValue(static_cast<Locale&>(self).country);
                })
        .method("toString", [](JavaInstance& self, const JavaArgs& a) {
            checkArgs("Locale", "toString", a, {});
            auto& l = static_cast<Locale&>(self);
            // Joins with an underscore whatever separator the setting used: "en-US" reads "en_US"
            // here, while a tag without a country gives the bare language. getLanguagesAndCountry
            // on the helper class answers with the setting unchanged instead.
            return JavaValue(l.country.empty() ? l.language : l.language + "_" + l.country);
        });
    JavaRuntime::registerClass(kLocaleClass, std::move(locale));

    JavaClassHandler notch;
    // Copied because the handlers capture it and outlive this call; `c` refers into m_settings,
    // whose names a later set() may replace.
    const std::string notchName = c.notch;
    notch
        .constructor([notchName](const JavaArgs& a) -> engine::JavaInstancePtr {
            checkArgs(notchName, "<init>", a, {});
            return std::make_shared<Plain>(notchName);
        })
        .method("getNotchHeight", [this, notchName](JavaInstance&, const JavaArgs& a) {
            checkArgs(notchName, "getNotchHeight", a, {P::Activity, P::Bool});
            record("getNotchHeight", a);
            return JavaValue(static_cast<std::int32_t>(m_settings.device.notchHeight));
        });
    JavaRuntime::registerClass(c.notch, std::move(notch));

    JavaRuntime::registerClass(c.helper, helperClass());
}

// Removes what registerClasses added, by the names remembered at that time. Empty names are
// skipped, so a second call in a row does not try to unregister a nameless class. Clearing
// m_registered comes last because `c` refers to it.
void Shell::unregisterClasses() {
    const auto& c = m_registered;
    for (const std::string* name : {&c.helper, &c.activityHolder, &c.activity, &c.notch})
        if (!name->empty()) JavaRuntime::unregisterClass(*name);
    JavaRuntime::unregisterClass(kResourcesClass);
    JavaRuntime::unregisterClass(kConfigurationClass);
    JavaRuntime::unregisterClass(kLocaleClass);
    m_registered = {};
}

// Builds the static methods the game calls. Two styles meet here: plain queries return their value
// at once, while methods that take a callback id return nothing and send their answer later
// through answerLater, login, coinCall, report, playAd or openGame. The id is the last text
// parameter in those calls.
JavaClassHandler Shell::helperClass() {
    JavaClassHandler h;
    const std::string cls = m_settings.classes.helper;
    using Body = std::function<JavaValue(const JavaArgs&)>;
    // Wraps a body with the steps shared by the helper's methods: check the arguments, record the
    // call, run the body. A call with wrong arguments throws before it is recorded. The signature
    // is copied into a vector because an initializer_list does not own its elements, which are
    // gone once def returns. `name` is kept as a bare pointer and must therefore point to a string
    // literal.
    auto def = [&](const char* name, std::initializer_list<P> sig, Body body) {
        h.staticMethod(name, [this, cls, name, sig = std::vector<P>(sig), body = std::move(body)](const JavaArgs& a) {
            checkArgs(cls, name, a, sig);
            record(name, a);
            return body(a);
        });
    };
    const auto A = P::Activity;
    const auto T = P::Text;

    // ---- login ----
    def("sdkInit", {T, T}, [this](const JavaArgs& a) {
        const std::string id = text(a, 1);
        Json config = Json::parse(text(a, 0), nullptr, false);
        // Without a usable configuration no login is tried: the game gets "0" after the login
        // delay, and the product id and channel from an earlier call stay as they are.
        if (!config.is_object()) {
            engine::Log::warning("shell: sdkInit got a login configuration that is not a JSON object; answering 0");
            answerLater(m_settings.login.delay, id, "0");
            return JavaValue();
        }
        // The values are stored in the shell rather than passed on, so loginAgain, which gets just
        // an id, sends the same ones. An empty product id is ignored and leaves the previous one,
        // whereas an empty channel does replace the old one.
        if (auto it = config.find("prdid"); it != config.end() && it->is_string() && !it->get<std::string>().empty())
            m_prdId = it->get<std::string>();
        if (auto it = config.find("channel"); it != config.end() && it->is_string()) m_channel = it->get<std::string>();
        login(id);
        return JavaValue();
    });
    def("loginAgain", {T}, [this](const JavaArgs& a) {
        login(text(a, 0));
        return JavaValue();
    });

    // ---- ads ----
    def("playAd", {A, T, T, T, T}, [this](const JavaArgs& a) {
        playAd(text(a, 1), text(a, 2), text(a, 4));
        return JavaValue();
    });
    def("showBanner", {}, [this](const JavaArgs&) {
        m_bannerShown = true;
        return JavaValue();
    });
    def("hideBanner", {}, [this](const JavaArgs&) {
        m_bannerShown = false;
        return JavaValue();
    });
    // An empty body still leaves a trace: the wrapper in def has checked the arguments and
    // recorded the call before this runs. The same holds for the other methods here that just
    // return an empty value.
    def("showMediationDebugger", {A}, [](const JavaArgs&) { return JavaValue(); });
    def("initApplovinMax", {A}, [](const JavaArgs&) { return JavaValue(); });

    // ---- coins ----
    def("getCoinConfigList", {T}, [this](const JavaArgs& a) {
        coinCall(text(a, 0), "getCoinConfigList", "/api/coin/config/getCoinConfigList", Json::object(), "configList");
        return JavaValue();
    });
    def("getUserCoinInfo", {T, T}, [this](const JavaArgs& a) {
        coinCall(text(a, 1), "getUserCoinInfo", "/api/user/coin/getUserCoinInfo", {{"sysCode", text(a, 0)}},
                 "userCoin");
        return JavaValue();
    });
    def("getUserCoinInfoSysCode", {T, T, T}, [this](const JavaArgs& a) {
        coinCall(text(a, 2), "getUserCoinInfoSysCode", "/api/user/coin/generateCoin",
                 {{"sysCode", text(a, 0)}, {"coinCode", text(a, 1)}}, "");
        return JavaValue();
    });
    def("generateCoinSysCode", {T, T}, [this](const JavaArgs& a) {
        coinCall(text(a, 1), "generateCoinSysCode", "/api/coin/config/getCoinConfig", {{"sysCode", text(a, 0)}},
                 "coinConfig");
        return JavaValue();
    });
    // Both methods take the same five parameters and send the same fields; they differ in the
    // endpoint. The count travels as the text the game passed, without being parsed or checked
    // here. The empty member name asks coinCall for the whole data of the reply.
    for (const char* name : {"addUserScore", "subUserScore"}) {
        const std::string path =
            std::string_view(name) == "addUserScore" ? "/api/user/coin/addCoin" : "/api/user/coin/subCoin";
        def(name, {T, T, T, T, T}, [this, name, path](const JavaArgs& a) {
            coinCall(
                text(a, 4), name, path,
                {{"sysCode", text(a, 0)}, {"coinCode", text(a, 1)}, {"backup", text(a, 2)}, {"coinCount", text(a, 3)}},
                "");
            return JavaValue();
        });
    }
    def("openWithdraw", {A, T, T}, [this](const JavaArgs& a) {
        answerLater(m_settings.answers.delay, text(a, 2), m_settings.answers.withdraw);
        return JavaValue();
    });

    // ---- analytics and attribution ----
    def("reportEvent", {T, T, T}, [this](const JavaArgs& a) {
        // The id is passed by pointer so that a null can mean "no answer wanted", as for
        // reportAFEvent, which has no callback id. A local is enough, since report copies it
        // before returning.
        const std::string id = text(a, 2);
        report("reportEvent", "analytics", text(a, 0), text(a, 1), &id);
        return JavaValue();
    });
    def("reportAFEvent", {A, T, T}, [this](const JavaArgs& a) {
        report("reportAFEvent", "attribution", text(a, 1), text(a, 2), nullptr);
        return JavaValue();
    });
    def("reportUserProfile", {T, T}, [this](const JavaArgs& a) {
        const std::string id = text(a, 1);
        report("reportUserProfile", "profile", "", text(a, 0), &id);
        return JavaValue();
    });

    // ---- device ----
    def("getLanguagesAndCountry", {T}, [this](const JavaArgs& a) {
        answerLater(m_settings.answers.delay, text(a, 0), m_settings.locale);
        return JavaValue();
    });
    def("getVersionCode", {A}, [this](const JavaArgs&) { return JavaValue(m_settings.versionCode); });
    def("isInstalled", {A, T}, [this](const JavaArgs& a) {
        const auto& list = m_settings.installed;
        return JavaValue(std::find(list.begin(), list.end(), text(a, 1)) != list.end());
    });
    def("getAdId", {}, [this](const JavaArgs&) { return JavaValue(m_settings.adId); });
    def("isVpnConnected", {}, [this](const JavaArgs&) { return JavaValue(m_settings.vpn); });
    def("isWifiProxyConnect", {A}, [this](const JavaArgs&) { return JavaValue(m_settings.wifiProxy); });
    def("copyToClipBoard", {A, T}, [this](const JavaArgs& a) {
        m_clipboard = text(a, 1);
        return JavaValue();
    });
    def("composeEmail", {A, T, T, T}, [](const JavaArgs&) { return JavaValue(); });
    def("startVibrate", {A, P::Long}, [](const JavaArgs&) { return JavaValue(); });
    def("share", {A, T, T}, [this](const JavaArgs& a) {
        answerLater(m_settings.answers.delay, text(a, 2), m_settings.answers.share);
        return JavaValue();
    });
    def("openGame", {A, T, T, T, T}, [this](const JavaArgs& a) {
        openGame(text(a, 1), text(a, 2), text(a, 3), text(a, 4));
        return JavaValue();
    });

    // ---- partner e-commerce app ----
    def("getLazadaMacro", {A, T, T},
        [](const JavaArgs& a) { return JavaValue("&rta_token=" + text(a, 1) + "&rta_event_id=" + text(a, 2)); });
    def("openLazada", {A, T, T}, [](const JavaArgs&) { return JavaValue(); });

    // ---- placements (OKSpin) ----
    def("initOKSpin", {A, T, P::Texts}, [this](const JavaArgs& a) {
        initOkSpin(texts(a, 2));
        return JavaValue();
    });
    def("isOKSpinReady", {T}, [this](const JavaArgs& a) { return JavaValue(m_okSpinReady.count(text(a, 0)) > 0); });
    def("openOKSpin", {T}, [](const JavaArgs&) { return JavaValue(); });
    return h;
}

// ---- answers on the engine clock ----

void Shell::schedule(double delay, std::function<void(const ServiceReply*)> run,
                     std::shared_ptr<const PendingReply> reply) {
    // Queues work for runDue. The due time is taken from the unscaled clock, so slowing or pausing
    // the game's time scale does not hold answers back. The growing sequence number keeps entries
    // with equal due times in the order they were scheduled. An entry with a reply waits for both
    // its time and the reply.
    Pending p;
    p.due = m_engine.time().unscaledTime + delay;
    p.seq = m_nextSeq++;
    p.reply = std::move(reply);
    p.run = std::move(run);
    m_pending.push_back(std::move(p));
}

// Takes its strings by value and moves them into the closure, so the answer is fixed now: later
// changes to the settings do not alter it.
void Shell::answerLater(double delay, std::string id, std::string payload) {
    schedule(delay,
             [this, id = std::move(id), payload = std::move(payload)](const ServiceReply*) { answer(id, payload); });
}

// The id leads the message so the game can match it to its call: id "7" with payload "0" is sent
// as "7|0".
void Shell::answer(const std::string& id, const std::string& payload) {
    JavaRuntime::sendMessage(std::string(kHostObject), std::string(kCallbackMessage), id + "|" + payload);
}

// Runs the entries that are due, once a frame. With an entry due at 1.0 and a clock reading
// 0.9999999, the slack lifts `now` to about 1.0000009 and the entry runs in this frame.
void Shell::runDue() {
    const double now = m_engine.time().unscaledTime + kDueSlack;
    // Answers scheduled while these run wait for the next pass.
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& p : m_pending) (p.due <= now ? due : later).push_back(std::move(p));
    // Must happen before the work below runs, because that work may call schedule, which adds to
    // m_pending. Assigning afterwards would throw those new entries away.
    m_pending = std::move(later);
    // std::sort does not keep equal elements in order, so the sequence number settles ties. This
    // matters for playAd with a delay of 0, where a whole series of ad events shares one due time.
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& p : due) {
        // Lives for this pass of the loop so that `reply` can point to it while p.run uses it.
        // Entries without a reply get a null pointer; entries scheduled with one get either the
        // real reply or this substitute, which is why their callbacks may dereference it.
        ServiceReply lost;
        const ServiceReply* reply = nullptr;
        if (p.reply) {
            if (!p.reply->ready() && !m_options.waitForReplies) {
                // The entry is put back with its old due time and looked at again next frame.
                // Others behind it go ahead meanwhile, so a slow reply can be overtaken by work
                // scheduled later.
                m_pending.push_back(std::move(p));
                continue;
            }
            // A reply that never comes still gets an answer; the wait is bounded.
            if (p.reply->ready() || p.reply->waitFor(m_settings.backendTimeout + 1)) {
                reply = &p.reply->reply();
            } else {
                lost.error = "no reply within the time-out";
                reply = &lost;
            }
        }
        try {
            // Exceptions are caught per entry: the remaining entries were already taken out of the
            // queue and would be lost if one failure ended the loop.
            p.run(reply);
        } catch (const std::exception& e) {
            engine::Log::error(std::string("shell: an answer failed: ") + e.what());
        }
    }
}

// ---- call log and journals ----

void Shell::record(std::string_view method, const JavaArgs& args) {
    ShellCall call;
    call.time = m_engine.time().unscaledTime;
    call.method = std::string(method);
    for (const auto& a : args) {
        std::string shown = engine::describe(a);
        // Text arguments arrive in quotes, which are taken off before masking and put back after.
        // The length test keeps a lone quote from counting as both ends. Since masking happens
        // before the value is stored, the list and the journal get the same masked form.
        if (shown.size() >= 2 && shown.front() == '"' && shown.back() == '"')
            shown = "\"" + maskSecrets(std::string_view(shown).substr(1, shown.size() - 2)) + "\"";
        call.args.push_back(std::move(shown));
    }
    if (!m_options.dataDir.empty()) {
        Json line = Json::object();
        line["time"] = m_engine.wallClock().now();
        line["method"] = call.method;
        line["args"] = call.args;
        writeJournal("calls", line);
    }
    m_calls.push_back(std::move(call));
    while (m_calls.size() > callCapacity()) m_calls.pop_front();
}

bool Shell::writeJournal(std::string_view name, const Json& line) {
    // Having nowhere to write counts as success, so analytics reports answer "1" in a shell
    // without a data folder.
    if (m_options.dataDir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    std::ofstream out(journalPath(name), std::ios::app);
    // With the replace handler invalid UTF-8 in a text becomes a replacement character; the
    // default handler would throw and the line would be lost.
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    if (out.flush()) {
        const auto limit = m_settings.journals.maxBytes;
        // The size is checked after the line is written, so a line is not split between files and
        // a journal may pass the limit by part of its last line. The file is closed before rolling
        // because some systems refuse to rename an open one.
        if (limit > 0 && out.tellp() >= static_cast<std::streamoff>(limit)) {
            out.close();
            rollJournal(name);
        }
        return true;
    }
    // One flag is shared by write and roll failures of the journals, so a full disk gives a single
    // warning and not one per call.
    if (!m_journalWarned) {
        engine::Log::warning("shell: cannot write " + journalPath(name).string());
        m_journalWarned = true;
    }
    return false;
}

// Shifts the generations by one and frees the current name. With keep = 2: files .3 to .64 are
// removed, .1 replaces .2, and the current file becomes .1. Removing everything above `keep` also
// clears files left from a time when it was larger. With keep = 0 the current file is deleted.
void Shell::rollJournal(std::string_view name) {
    const auto current = journalPath(name);
    // Capped at the number journalFiles searches, since a file with a higher generation would not
    // be found again.
    const int keep = std::min(m_settings.journals.keep, kMaxRolledSearched);
    std::error_code ec;
    // The oldest goes first, so that a rename never lands on a file still to move.
    for (int g = kMaxRolledSearched; g > keep; --g) std::filesystem::remove(rolledJournal(current, g), ec);
    for (int g = keep; g >= 2; --g) {
        if (std::filesystem::exists(rolledJournal(current, g - 1), ec))
            std::filesystem::rename(rolledJournal(current, g - 1), rolledJournal(current, g), ec);
    }
    if (keep >= 1)
        std::filesystem::rename(current, rolledJournal(current, 1), ec);
    else
        std::filesystem::remove(current, ec);
    if (ec && !m_journalWarned) {
        engine::Log::warning("shell: cannot roll " + current.string() + ": " + ec.message());
        m_journalWarned = true;
    }
}

// Checks and journals one analytics report, then answers "1" or "0" if there is an id. A simulated
// failure comes first and writes nothing. Values that are not a JSON object are refused. For the
// "profile" journal the name is left out and the values go under "profile".
void Shell::report(std::string_view method, std::string_view journal, const std::string& name,
                   const std::string& valuesJson, const std::string* id) {
    // Captures by reference, which holds because it is called before report returns; answerLater
    // takes its own copy of the id.
    auto finish = [&](bool ok) {
        if (id) answerLater(m_settings.answers.delay, *id, ok ? "1" : "0");
    };
    if (m_settings.analyticsFail) return finish(false);
    Json values = Json::parse(valuesJson, nullptr, false);
    if (!values.is_object()) {
        engine::Log::warning("shell: " + std::string(method) + " " + name + ": the values are not a JSON object");
        return finish(false);
    }
    Json line = Json::object();
    line["time"] = m_engine.wallClock().now();
    if (journal == "profile") {
        line["profile"] = std::move(values);
    } else {
        line["event"] = name;
        line["values"] = std::move(values);
    }
    finish(writeJournal(journal, line));
}

// ---- back end ----

engine::Result<std::shared_ptr<const PendingReply>> Shell::post(std::string_view path, const Json& body) {
    // Both errors are found before a request is made. The callers turn them into a "0" for the
    // game and put the text in the log, where it names the setting to fill in.
    if (m_settings.backendUrl.empty()) return engine::Error{"no back-end address is set (backend.url)"};
    if (m_settings.signingKey.empty()) return engine::Error{"no signing key is set (auth.signingKey)"};
    Json header = Json::object();
    // The product id from the game's login configuration wins over the one in the settings, which
    // serves until sdkInit has brought one.
    header["prdId"] = m_prdId.empty() ? m_settings.device.prdId : m_prdId;
    header["deviceId"] = m_deviceId;
    signHeader(header, m_settings.signingKey, m_engine.wallClock().nowSeconds());
    ServiceRequest request;
    request.baseUrl = m_settings.backendUrl;
    request.path = std::string(path);
    request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    request.authorization = header.dump();
    request.timeoutSeconds = m_settings.backendTimeout;
    return m_client->post(std::move(request));
}

// Starts a login and schedules its answer. noAnswer is tested before fail, so it wins when both
// are set. The request goes out at once; the delay is the least time before the answer, not a wait
// before asking.
void Shell::login(const std::string& id) {
    const auto& s = m_settings.login;
    if (s.noAnswer) {
        engine::Log::info("shell: login " + id + " stays unanswered (login.noAnswer)");
        return;
    }
    if (s.fail) return answerLater(s.delay, id, "0");
    Json data = Json::object();
    // Optional fields are left out when empty rather than sent as empty strings.
    if (!m_settings.device.countryCode.empty()) data["countryCode"] = m_settings.device.countryCode;
    if (!m_channel.empty()) data["channel"] = m_channel;
    if (!m_settings.device.bindCode.empty()) data["bindCode"] = m_settings.device.bindCode;
    auto reply = post(std::string(kAccountBase) + "/api/account/login", Json{{"data", data}});
    if (!reply) {
        engine::Log::warning("shell: login failed: " + reply.error());
        return answerLater(s.delay, id, "0");
    }
    schedule(
        s.delay,
        [this, id](const ServiceReply* r) {
            auto data = envelopeData(*r);
            if (!data) {
                engine::Log::warning("shell: login failed: " + data.error());
                return answer(id, "0");
            }
            // The key, the clock and withHeader are read when the reply is handled, so a setting
            // changed while the request was under way affects this answer.
            auto text = loginAnswer(data.value(), m_settings.signingKey, m_engine.wallClock().nowSeconds(),
                                    m_settings.login.withHeader);
            if (!text) {
                engine::Log::warning("shell: login failed: " + text.error());
                return answer(id, "0");
            }
            answer(id, text.value());
        },
        std::move(reply).value());
}

// Shared path of the coin methods: post the data, then answer with "1|" and JSON, or "0" on a
// failure. `member` picks one part of the reply's data; an empty one passes the data whole. With
// id "7" and member "userCoin", the game receives "7|1|" followed by the JSON of data["userCoin"].
void Shell::coinCall(const std::string& id, std::string_view method, std::string_view path, Json data,
                     std::string member) {
    const double delay = m_settings.coins.delay;
    if (m_settings.coins.fail) return answerLater(delay, id, "0");
    auto reply = post(std::string(kCoinBase) + std::string(path), Json{{"data", std::move(data)}});
    if (!reply) {
        engine::Log::warning("shell: " + std::string(method) + " failed: " + reply.error());
        return answerLater(delay, id, "0");
    }
    schedule(
        delay,
        [this, id, method = std::string(method), member = std::move(member)](const ServiceReply* r) {
            auto data = envelopeData(*r);
            // The member's presence is settled here, so the lookup below can index the data
            // directly. A reply without it is treated like a failed one.
            if (data && !member.empty() && !(data->is_object() && data->contains(member)))
                data = engine::Error{"the reply has no " + member};
            if (!data) {
                engine::Log::warning("shell: " + method + " failed: " + data.error());
                return answer(id, "0");
            }
            answer(id, "1|" + answerJson(member.empty() ? data.value() : data.value()[member]));
        },
        std::move(reply).value());
}

// ---- partner apps ----

// The offer wall opens a partner app by package. A phone launches whatever
// package it is handed, so the shell asks the back end for the wall and
// launches only a package one of its offers names: an installed one is opened
// ("1"), a missing one goes to the store through the link ("0"); either way
// the game loses its focus until the player comes back. Any other package is
// refused ("0"), and the game keeps its focus.
void Shell::openGame(const std::string& pkgName, const std::string& clsName, const std::string& link,
                     const std::string& id) {
    const double delay = m_settings.answers.delay;
    auto reply = post(std::string(kGameBase) + "/api/coin_wall", Json{{"data", {{"gaid", m_settings.adId}}}});
    if (!reply) {
        engine::Log::warning("shell: openGame failed: " + reply.error());
        return answerLater(delay, id, "0");
    }
    schedule(
        delay,
        [this, pkgName, clsName, link, id](const ServiceReply* r) {
            auto data = envelopeData(*r);
            if (!data) {
                engine::Log::warning("shell: openGame failed: " + data.error());
                return answer(id, "0");
            }
            // Stays false when the reply does not have the expected shape, so an unexpected answer
            // from the back end leads to a refusal and not to a launch.
            bool listed = false;
            const Json& wall = data.value();
            if (wall.is_object() && wall.contains("withdrawItems") && wall["withdrawItems"].is_array())
                for (const auto& offer : wall["withdrawItems"])
                    listed = listed || (offer.is_object() && offer.value("pkgName", std::string()) == pkgName);
            // The empty name needs its own test: an offer without a "pkgName" reads as an empty
            // string above and would match it.
            if (pkgName.empty() || !listed) {
                engine::Log::warning("shell: openGame refused: the package is no offer of the wall");
                return answer(id, "0");
            }
            const auto& list = m_settings.installed;
            const bool installed = std::find(list.begin(), list.end(), pkgName) != list.end();
            m_launched.push_back(LaunchedApp{pkgName, clsName, link, installed});
            answer(id, installed ? "1" : "0");
            // The answer is sent before the focus is taken away. The return is queued on the same
            // clock as the answers; being scheduled from within runDue, it comes in a later pass
            // even when returnSeconds is 0.
            m_engine.sendFocus(false);
            schedule(m_settings.partnerApps.returnSeconds, [this](const ServiceReply*) { m_engine.sendFocus(true); });
        },
        std::move(reply).value());
}

// ---- ads and placements ----

void Shell::playAd(const std::string& placement, const std::string& adType, const std::string& id) {
    const auto& s = m_settings.ads;
    // Ad n loads when ceil((n + 1) * fill) > ceil(n * fill): of every N ads about
    // N * fill load, spread evenly, the first one loading whenever fill > 0.
    const double n = static_cast<double>(m_adsPlayed++);
    // With fill 0.5 the first ad gives ceil(0.5) = 1 against 0 and loads, the second gives 1
    // against 1 and fails, the third gives 2 against 1 and loads. The small subtraction absorbs
    // rounding: 0.07 * 100 comes out slightly above 7 in a double and would otherwise round up to
    // 8.
    const bool filled = std::ceil((n + 1) * s.fill - 1e-9) > std::ceil(n * s.fill - 1e-9);
    // Failure is the starting choice, so an unfilled ad and an unknown ad type both play the
    // `failed` sequence. The counter has already moved on in either case.
    const std::vector<std::string>* events = &s.failed;
    if (filled && adType == "0") {
        events = &s.rewarded;
    } else if (filled && adType == "1") {
        events = &s.interstitial;
    } else if (filled) {
        engine::Log::warning("shell: playAd " + placement + ": ad type '" + adType +
                             "' is neither 0 (rewarded) nor 1 (interstitial); the ad fails");
    }
    // Events are spaced from one delay onward: with a delay of 0.5 they are due after 0.5, 1.0 and
    // 1.5 seconds. With an empty sequence nothing is sent for this ad.
    for (std::size_t k = 0; k < events->size(); ++k)
        answerLater(s.delay * static_cast<double>(k + 1), id, (*events)[k]);
}

void Shell::initOkSpin(const std::vector<std::string>& placements) {
    const auto& s = m_settings.okspin;
    std::set<std::string> seen;
    for (const auto& p : placements) {
        // Empty names and repeats within this call are dropped, so a placement is announced once
        // per call. `seen` is local: a later call with the same name announces it again.
        if (p.empty() || !seen.insert(p).second) continue;
        if (!s.all && std::find(s.ready.begin(), s.ready.end(), p) == s.ready.end()) continue;
        schedule(s.delay, [this, p](const ServiceReply*) {
            // Recorded before the message goes out, so a game that asks isOKSpinReady while
            // handling the message already gets true.
            m_okSpinReady.insert(p);
            JavaRuntime::sendMessage(std::string(kHostObject), std::string(kOkSpinReadyMessage), p);
        });
    }
}

}  // namespace shell
