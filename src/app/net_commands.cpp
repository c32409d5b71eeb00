// SPDX-License-Identifier: MIT
#include "app/net_commands.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "backend/backend.h"
#include "backend/partner.h"
#include "backend/settings.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/web.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/lazada_utils.h"
#include "platform/net/load_utils.h"
#include "platform/net/path_tools.h"
#include "platform/net/sdk_tool.h"

namespace app {

namespace {

// Registers script commands that start web requests and report their answers in later frames.
// Commands that expect an answer take a number from one shared NetResults and return it at once;
// the request's callback later files its outcome under that number. The wait command runs frames
// until neither transfers nor unanswered numbers remain, and the results command reads the store
// without emptying it. Handlers and callbacks share ownership of the store, so it outlives the
// registering call, while the session is held by reference and must outlive the commands.
struct NetResults {
    int next = 1;
    std::vector<Json> answers;

    int add() { return next++; }
    // Requests started but not answered yet; a request may sit in a routine for a frame before
    // the transfer exists, so waiting on the transfers alone can return too early.
    int pending() const { return next - 1 - static_cast<int>(answers.size()); }
    // Answers are kept in order of arrival, not of id. An id must be answered once only, because
    // pending() counts entries: after three starts and one answer it gives 4 - 1 - 1 = 2, and a
    // second answer for the same id would hide a request still open.
    void answer(int id, std::string_view kind, bool ok, Json value) {
        Json out = Json::object();
        out["id"] = id;
        out["kind"] = kind;
        out["ok"] = ok;
        out["value"] = std::move(value);
        answers.push_back(std::move(out));
    }
};

// Creates the SDK object only when none exists, so one made earlier by the game is reused.
// Handlers that ignore the returned reference call this just to have the instance in place.
catmerge::SDKGaming& hostOf(Session& session) {
    if (!catmerge::SDKGaming::instance) catmerge::SDKGaming::Create(session.app().engine());
    return *catmerge::SDKGaming::instance;
}

Json started(int id) { return Json{{"started", id}}; }

}  // namespace

void addNetCommands(Driver& driver, Session& session) {
    // Shared by the lambdas below and by callbacks that may run long after their command returned.
    auto results = std::make_shared<NetResults>();

    driver.add(
        "net post", "URL BODY",
        [&session, results](const Args& a) {
            // The body may arrive split into many arguments; rest(1) takes everything after the
            // URL.
            a.expectCount(2, 1000);
            auto& host = hostOf(session);
            // The number is taken after the steps that can fail, since a number without a request
            // would never be answered and would keep `net wait` busy until its limit.
            int id = results->add();
            // Exactly one of the two callbacks is expected to report, the first as success and the
            // second as failure. Both mask the text before it is stored, as `net results` prints
            // it.
            host.StartCoroutine(catmerge::SDKTool::SendPostRequest(
                a.text(0, "URL"), std::string(a.rest(1)),
                [results, id](const std::string& t) { results->answer(id, "post", true, catmerge::maskForLog(t)); },
                [results, id](const std::string& t) { results->answer(id, "post", false, catmerge::maskForLog(t)); }));
            return started(id);
        },
        {CommandGroup::Test, "a signed POST of the reward layer's web client", "net post /api/x {}"});

    driver.add(
        "net get", "URL [KEY=VALUE...]",
        [&session, results](const Args& a) {
            a.expectCount(1, 100);
            catmerge::SDKTool::Query query;
            for (std::size_t i = 1; i < a.size(); ++i) {
                const std::string& pair = a.text(i, "KEY=VALUE");
                // Splits at the first '=' only, so "a=b=c" gives key "a" with value "b=c", and
                // "a=" gives an empty value. A bad pair fails here, before a number is taken.
                auto eq = pair.find('=');
                if (eq == std::string::npos) a.fail("\"" + pair + "\" is not KEY=VALUE");
                query.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
            }
            auto& host = hostOf(session);
            int id = results->add();
            // Without pairs the query is passed as absent, not as an empty list.
            host.StartCoroutine(catmerge::SDKTool::SendGetRequest(
                a.text(0, "URL"), a.size() > 1 ? std::optional(query) : std::nullopt,
                [results, id](const std::string& t) { results->answer(id, "get", true, catmerge::maskForLog(t)); },
                [results, id](const std::string& t) { results->answer(id, "get", false, catmerge::maskForLog(t)); }));
            return started(id);
        },
        {CommandGroup::Test, "a GET of the reward layer's web client", "net get /api/x a=1"});

    driver.add("net ping", "URL",
               [&session](const Args& a) {
                   a.expectCount(1);
                   hostOf(session);
                   catmerge::SDKTool::PingUrl(a.text(0, "URL"));
                   // A ping takes no number, so it never appears in `net results`; this reply says
                   // only that it was sent.
                   return Json{{"pinged", a.text(0, "URL")}};
               },
               {CommandGroup::Test, "whether an address answers", "net ping http://127.0.0.1:1/"});

    driver.add("net config", "",
               [&session, results](const Args& a) {
                   a.expectCount(0);
                   hostOf(session);
                   int id = results->add();
                   catmerge::SDKTool::GetConfig(
                       [results, id](const catmerge::ConfigModel& m) {
                           Json v = Json::object();
                           // Reduced to whether this part of the settings is present; the next
                           // entry gives a key, or null when its part is absent.
                           v["Velinth"] = static_cast<bool>(m.Velinth);
                           v["OKSpin"] = m.OKSpin ? Json(m.OKSpin->AppKey) : Json();
                           results->answer(id, "config", true, std::move(v));
                       },
                       [results, id](const std::string& t) { results->answer(id, "config", false, t); });
                   return started(id);
               },
               {CommandGroup::Inspect, "the reward layer's service settings", "net config"});

    driver.add("net image", "URL",
               [&session, results](const Args& a) {
                   a.expectCount(1);
                   session.app();
                   std::string url = a.text(0, "URL");
                   int id = results->add();
                   // A temporary object carries the image component, because the loader delivers
                   // its picture into one.
                   auto* holder = engine::GameObject::create("NetImage");
                   auto* image = holder->AddComponent<engine::ugui::Image>();
                   // The object may be destroyed before the picture arrives; the reference lets
                   // the callback notice that, where a plain pointer would dangle.
                   engine::Ref<engine::ugui::Image> ref(image);
                   catmerge::LoadUtils::SetImage(url, image, "", [results, id, ref, url] {
                       Json v = Json::object();
                       auto* img = ref.get();
                       // The callback gets no success flag, so a sprite on a still living image is
                       // what counts as success.
                       bool ok = img && img->sprite();
                       if (ok) v = Json{{"width", img->sprite()->rect.width}, {"height", img->sprite()->rect.height}};
                       // Reported on failure too, in which case it is the only field of the value.
                       v["cached"] = catmerge::LoadUtils::cacheImage.count(url) > 0;
                       results->answer(id, "image", ok, std::move(v));
                       if (img) engine::Destroy(&img->gameObject());
                   });
                   return started(id);
               },
               {CommandGroup::Test, "fetch an image through the image cache", "net image http://127.0.0.1:1/a.png"});

    driver.add(
        "net lazada", "GAID [COUNTRY]",
        [&session, results](const Args& a) {
            a.expectCount(1, 2);
            hostOf(session);
            // Points the request at this run's partner address when there is one; otherwise the
            // current settings stay as they are. The change is made before the request below,
            // which has to see it.
            if (const auto& platform = session.app().config().platform; platform && !platform->partnerUrl().empty()) {
                catmerge::LazadaSettings s = catmerge::LazadaUtils::Settings();
                s.url = platform->partnerUrl() + std::string(backend::kPartnerAdPath);
                // The secret can be read only from a back end inside this process. With an outside
                // one, the secret already in the settings is kept.
                if (const backend::Backend* server = platform->backend())
                    s.app_secret = server->settings()->partner.appSecret;
                catmerge::LazadaUtils::SetSettings(std::move(s));
            }
            int id = results->add();
            catmerge::LazadaUtils::RatRequest(a.text(0, "GAID"), a.size() > 1 ? a.text(1, "COUNTRY") : std::string(),
                                              [results, id](const catmerge::LazadaBean& b) {
                                                  // The token is replaced by stars, so the result
                                                  // shows whether one came but not its value.
                                                  Json v{{"show", b.show},
                                                         {"campaignId", b.campaignId},
                                                         {"campaignType", b.campaignType},
                                                         {"token", b.token.empty() ? "" : "***"},
                                                         {"deeplink", b.deeplink}};
                                                  // An answer that offers nothing to show is filed
                                                  // with ok false, the same as a failed one.
                                                  results->answer(id, "lazada", b.show, std::move(v));
                                              });
            return started(id);
        },
        {CommandGroup::Test, "the partner offer request for an advertising id", "net lazada GAID TH"});

    driver.add("net wait", "[SECONDS]",
               [&session, results](const Args& a) {
                   a.expectCount(0, 1);
                   double limit = a.size() == 1 ? a.number(0, "SECONDS") : 10.0;
                   if (limit < 0 || limit > 60) a.fail("SECONDS must be between 0 and 60");
                   auto& app = session.app();
                   auto& web = app.web();
                   auto start = std::chrono::steady_clock::now();
                   auto timeLeft = [&] {
                       return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limit;
                   };
                   // Both counts are needed: transfers may belong to requests the game started
                   // itself, and a numbered request may not have a transfer yet.
                   auto busy = [&] { return web.inFlight() > 0 || results->pending() > 0; };
                   int frames = 0;
                   do {
                       while (busy() && timeLeft()) {
                           // Blocks only when a transfer exists. A request still inside a routine
                           // needs the next frame to get on, not a wait.
                           if (web.inFlight() > 0) web.waitForActivity(5);
                           app.engine().tick(1.0f / 60);
                           ++frames;
                       }
                       // Completions land in a frame; the routines waiting on them resume in the next,
                       // and an answer often sends the next request of a chain from there.
                       app.engine().runFrames(2);
                       // The two frames run at least once, so the count is never below 2, even
                       // with SECONDS at 0 or nothing to wait for.
                       frames += 2;
                   } while (busy() && timeLeft());
                   Json out = Json::object();
                   // Above zero means the time limit ended the wait.
                   out["inFlight"] = web.inFlight();
                   out["frames"] = frames;
                   return out;
               },
               {CommandGroup::Test, "wait for the web requests in flight", "net wait 5"});

    driver.add("net results", "",
               [results](const Args& a) {
                   a.expectCount(0);
                   Json out = Json::array();
                   // Copies the answers and leaves them in place, so a later call lists them
                   // again.
                   for (const auto& r : results->answers) out.push_back(r);
                   return out;
               },
               {CommandGroup::Inspect, "the answers of the requests started with net", "net results"});

    driver.add("net cache", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   Json out = Json::array();
                   auto& files = engine::Files::current();
                   // A cache that was never written gives an empty list, not an error.
                   if (!files.isFolder("WebCache")) return out;
                   auto folders = files.list("WebCache");
                   if (!folders.ok()) throw CommandError(folders.error());
                   for (const auto& folder : folders.value()) {
                       // The layout is one level of folders with files inside; loose files at the
                       // top are left out. A folder that cannot be listed is skipped, while
                       // failing to list the top one fails the command.
                       if (!folder.isFolder) continue;
                       auto entries = files.list("WebCache/" + folder.name);
                       if (!entries.ok()) continue;
                       for (const auto& e : entries.value())
                           out.push_back(Json{{"file", folder.name + "/" + e.name}, {"bytes", e.size}});
                   }
                   return out;
               },
               {CommandGroup::Inspect, "what the image cache holds", "net cache"});
}

}  // namespace app
