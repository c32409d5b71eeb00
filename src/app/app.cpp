// SPDX-License-Identifier: MIT
#include "app/app.h"

#include "app/dev_scene.h"

#include <stdexcept>
#include <utility>

#include "app/platform.h"
#include "backend/backend.h"
#include "backend/lucky_draw.h"
#include "backend/partner.h"
#include "backend/settings.h"
#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/gui/stage.h"
#include "engine/java.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/input.h"
#include "engine/resources.h"
#include "engine/ugui/event_system.h"
#include "engine/web.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/event_mgr.h"
#include "framework/node/utils.h"
#include "game/main/game_scenes.h"
#include "platform/bridge/platform_util_android.h"
#include "platform/bridge/platform_util_default.h"
#include "platform/net/lazada_utils.h"
#include "reward/core/frame_const.h"
#include "shell/masking.h"
#include "shell/shell.h"

namespace app {

namespace {
// The e-commerce partner's ad request and its trackers go to the run's partner
// stand-ins, which issue and check the tokens the lucky draw's task needs.
void usePartnerStandIns(const std::string& partnerUrl, const backend::Backend* server) {
    catmerge::LazadaSettings partner = catmerge::LazadaUtils::Settings();
    partner.url = partnerUrl + std::string(backend::kPartnerAdPath);
    if (server) partner.app_secret = server->settings()->partner.appSecret;
    for (auto& campaign : partner.campaigns) {
        const std::string query = "?campaign=" + campaign.campaign_id;
        campaign.impression_tracking_url = partnerUrl + std::string(backend::kPartnerImpressionPath) + query;
        campaign.click_tracking_url = partnerUrl + std::string(backend::kPartnerClickPath) + query;
    }
    catmerge::LazadaUtils::SetSettings(std::move(partner));
}

// The UI packages the game's scenes and dialogs load.
constexpr const char* kGamePackages[] = {
    "common/img/Common", "loading/img/Loading", "main/img/Main",   "game/img/Game",   "effect/img/effect",
    "dialog/img/dialog", "setting/img/Setting", "store/img/store", "guide/img/guide", "TurnCard/img/TurnCard",
};

void checkGamePackages(engine::Resources& resources) {
    for (const char* path : kGamePackages) {
        if (!resources.exists(path))
            throw std::runtime_error("the UI package " + (resources.root() / path).string() + ".json is missing");
        auto doc = resources.tryLoadJson(path);
        if (!doc) throw std::runtime_error("the UI package " + std::string(path) + " is broken: " + doc.error());
    }
}

}  // namespace

void useRunBackendForRewards(const AppConfig& config) {
    const auto& platform = config.platform;
    if (!platform || platform->backendUrl().empty()) return;
    catmerge::ServiceSettings settings = catmerge::FrameConst::Settings();
    settings.productionHost = settings.testHost = platform->backendUrl();
    // The placement materials are the partner's: its own origin, which the web client does not sign for.
    if (!platform->partnerUrl().empty()) settings.okSpinMaterialsHost = platform->partnerUrl();
    if (auto* server = platform->backend()) settings.signingKey = server->settings()->auth.signingKey;
    catmerge::FrameConst::SetServiceSettings(std::move(settings));
    if (!platform->partnerUrl().empty()) usePartnerStandIns(platform->partnerUrl(), platform->backend());
}

// Sits between the preferences store and its file. The store writes whatever is
// pending when it is destroyed; a killed process would not, so on a kill the
// link is cut first and those last writes go nowhere.
// It also tells the App how each write went.
class App::PrefsLink final : public engine::PrefsBackend {
public:
    PrefsLink(App& app, std::unique_ptr<engine::PrefsBackend> inner) : m_app(app), m_inner(std::move(inner)) {}

    std::string describe() const override { return m_inner->describe(); }
    engine::Result<std::vector<engine::PrefEntry>> loadAll() override { return m_inner->loadAll(); }
    engine::Status write(const engine::PrefsBatch& batch) override {
        if (m_cut) return {};
        engine::Status status = m_inner->write(batch);
        m_app.noteStoreWrite(status);
        return status;
    }
    void cut() { m_cut = true; }

private:
    App& m_app;
    std::unique_ptr<engine::PrefsBackend> m_inner;
    bool m_cut = false;
};

void App::noteStoreWrite(const engine::Status& status) {
    StoreHealth& h = m_storeHealth;
    if (status) {
        if (!h.failing) return;
        h.failing = false;
    } else {
        ++h.failedWrites;
        const bool started = !h.failing;
        const bool changed = h.error != status.error();
        h.error = status.error();
        if (started) {
            h.failing = true;
            h.failingSince = m_engine ? m_engine->time().unscaledTime : 0;
        }
        if (!started && !changed) return;
    }
    if (m_config.onStoreHealth) m_config.onStoreHealth(h);
}

App::App(const AppConfig& config) : m_config(config), m_random(config.seed) {
    // Several apps may run one after another in this process (restart, tests);
    // each starts as a fresh process would: no login reply, no views, timers,
    // caches or counters of the one before. What the host sets for the app
    // comes after this.
    catmerge::ProcessState::ResetAll();
    // The game's rolls draw from their own process generator; the same seed repeats them.
    catmerge::Utils::SetSeed(config.seed);
    catmerge::EventMgr::setPushLogByDefault(config.logBusPushes);
    m_files = std::make_unique<engine::Files>(m_config.dataDir);
    engine::Files::setCurrent(m_files.get());
    m_resources = std::make_unique<engine::Resources>(m_config.resourcesDir);
    engine::Resources::setCurrent(m_resources.get());
    useRunBackendForRewards(m_config);
    // A resources folder with design tables must hold all of them, well formed:
    // the game cannot start on a broken table, so the app stops here, naming it.
    if (std::filesystem::is_directory(m_config.resourcesDir / "config")) {
        if (engine::Status st = catmerge::checkDesignTables(*m_resources); !st) throw std::runtime_error(st.error());
        // Without one of its UI packages the game would come up on a blank
        // screen with the reason only in the log.
        if (!m_config.firstScene.empty()) checkGamePackages(*m_resources);
    }

    auto backend = engine::SqlitePrefsBackend::open(m_config.dataDir / "prefs.db");
    if (!backend) throw std::runtime_error("cannot open the preferences store: " + backend.error());
    m_storeHealth.store = backend.value()->describe();
    auto link = std::make_unique<PrefsLink>(*this, std::move(backend).value());
    m_prefsLink = link.get();
    auto prefs = engine::Prefs::create(std::move(link));
    if (!prefs) throw std::runtime_error("cannot read the preferences store: " + prefs.error());
    m_prefs = std::move(prefs).value();
    engine::Prefs::setCurrent(m_prefs.get());

    m_engine = std::make_unique<engine::Engine>();
    auto& screen = m_engine->screen();
    screen.width = m_config.screenWidth;
    screen.height = m_config.screenHeight;
    m_engine->application() = {m_config.productName, m_config.version};
    auto& clock = m_engine->wallClock();
    clock.useSystemClock(m_config.realTime);
    clock.setUtcOffsetSeconds(m_config.utcOffsetSeconds);
    if (m_config.startTime) clock.set(*m_config.startTime);
    m_web = std::make_unique<engine::WebSystem>(*m_engine);
    m_stage = std::make_unique<engine::gui::Stage>(*m_engine);
    m_eventSystem = std::make_unique<engine::ugui::EventSystem>(*m_engine);
    m_input = std::make_unique<engine::render::InputRouter>(*m_engine);

    shell::ShellOptions shellOptions;
    shellOptions.dataDir = m_config.dataDir / "shell";
    // On the virtual clock an answer waits for the back end, so a run repeats frame for frame.
    shellOptions.waitForReplies = !m_config.realTime;
    if (m_config.offDevice) {
        // No Java layer: nothing registers the shell's classes.
    } else if (m_config.platform) {
        auto settings = m_config.platform->shellSettings();
        if (!settings) throw std::runtime_error(settings.error());
        m_shell = std::make_unique<shell::Shell>(*m_engine, std::move(settings).value(), shellOptions);
    } else {
        m_shell = std::make_unique<shell::Shell>(*m_engine, standaloneShellSettings(m_config), shellOptions);
    }
    engine::JavaRuntime::setArgMasker(shell::javaArgMasker());
    installDeviceForm();
    if (!m_config.firstScene.empty()) {
        catmerge::registerGameScenes(*m_engine);
        if (m_config.devScene) registerDevScene(*m_engine);
        if (!m_engine->hasScene(m_config.firstScene))
            throw std::runtime_error("no scene named '" + m_config.firstScene + "'");
    }
    // Last, as it cannot fail: a store attached to an engine must be detached
    // before the engine goes, which only the destructor does.
    m_prefs->attach(*m_engine);
    if (!m_config.firstScene.empty()) m_engine->loadScene(m_config.firstScene);
}

App::~App() {
    if (!m_quit) m_prefsLink->cut();
    // The store flushes at the end of the engine's frames; it must stop before
    // the engine goes, and stays usable (in memory) while objects are torn down.
    m_prefs->detach();
    m_shell.reset();
    m_input.reset();
    m_eventSystem.reset();
    m_stage.reset();
    m_web.reset();
    m_engine.reset();
    // The bridge holds the shell's activity; the next app installs its own.
    catmerge::PlatformUtil::SetInstance(nullptr);
    catmerge::Player::setDevice({});
    engine::JavaRuntime::reset();
    m_prefs.reset();
    m_resources.reset();
    m_files.reset();
}

void App::installDeviceForm() {
    catmerge::PlayerDevice device;
    if (m_shell) {
        const shell::Settings::Classes& classes = m_shell->settings().classes;
        device.android = true;
        device.activityHolderClass = classes.activityHolder;
        device.notchClass = classes.notch;
        // Made now, after the shell's classes: the bridge reads the activity once.
        catmerge::PlatformUtil::SetInstance(std::make_unique<catmerge::PlatformUtilAndroid>(
            catmerge::JavaClassNames{classes.helper, classes.activityHolder}));
    } else {
        catmerge::PlatformUtil::SetInstance(std::make_unique<catmerge::PlatformUtilDefault>());
    }
    catmerge::Player::setDevice(std::move(device));
}

shell::Shell& App::shell() {
    if (!m_shell)
        throw std::runtime_error("the app runs off the device (--off-device): there is no Java layer and no shell");
    return *m_shell;
}

engine::Status App::quit() {
    if (m_quit) return {};
    m_engine->sendQuit();
    engine::Status status = m_prefs->flush();
    if (!status) engine::Log::error("preferences not saved at quit: " + status.error());
    m_quit = true;
    return status;
}

}  // namespace app
