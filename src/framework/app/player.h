// SPDX-License-Identifier: MIT
// The app root: the one component that carries the game's services for the
// whole run, on the root object of the first scene.
//
// Its creation step (Awake) makes it the single instance (a second root object
// destroys itself), keeps its object across scene loads, sets 60 frames per
// second, looks up the services beside it, takes the saved language (or the
// device's), the review flag from the state store, and the screen notch height.
// The state store must therefore have loaded its keys first: it sits before the
// app root in the batch that builds the root object (see app_root.h).
//
// Services on the same object are held as weak handles and checked before use;
// getInstance() reads null once the root object is gone.
//
// "On Android" here means the device settings say so: the host sets them when
// the app shell's Java side runs (setDevice); off Android the language is "en"
// and the notch 0, and no Java call is made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/java.h"
#include "engine/object.h"

namespace catmerge {

class DataPresenter;
class ADPresenter;
class ABPresenter;
class AudioMgr;
class ResMgr;
class ConfigMgr;
class AircraftGenerator;
class UIPool;
class UILayer;
class GScene;

// Build settings of the Java side the app root talks to.
struct PlayerDevice {
    bool android = false;
    // The engine player's class whose static field "currentActivity" holds the activity.
    std::string activityHolderClass = "com.catmerge.player.PlayerActivity";
    // The app shell's notch helper.
    std::string notchClass = "com.test.ScreenAddapter";
};

class Player : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // The single instance while its object is alive, else null.
    static Player* getInstance();

    // Starts loading `name` in the background with activation held back; each
    // name is pre-loaded at most once per run.
    void createScene(const std::string& name);
    // Releases the activation of a scene pre-loaded by createScene; an unknown
    // name changes nothing.
    void enterScene(const std::string& name);

    // The device's language code ("en" off Android or when the query fails).
    static std::string GetSystemLanguage();
    void initDeviceInfo();
    // Takes the review flag from the login reply and saves it, so that the next
    // start begins in the same mode before its login completes. Without a held
    // reply the flag stays as it is (logged).
    void initAudit();
    bool isAudit() const { return m_isAudit; }
    // The login reply's Balance switch, unchanged, for the tag "Blance" (the
    // design's spelling); 0 for any other tag or before a login.
    static int isAuditShowTag(std::string_view tag);

    static PlayerDevice& device();
    // Takes the device settings for the next app root (the host, as it starts the
    // app on a device or off it) and forgets the activity read for the last one.
    static void setDevice(PlayerDevice settings);
    // The current activity, read once from the activity holder and kept; a null
    // object off Android or when it cannot be read.
    static engine::JavaObject currentActivity();
    // Forgets the instance, the reward dialog count, the device settings and the
    // cached activity (tests).
    static void resetForTests();

    // Fields in the order of the design.
    engine::Ref<DataPresenter> DataPstr;
    engine::Ref<ADPresenter> ADPstr;
    engine::Ref<ABPresenter> ABPstr;
    engine::Ref<AudioMgr> Audio;
    bool vibrateOn = true;
    engine::Ref<AircraftGenerator> AircraftMgr;
    engine::Ref<catmerge::UIPool> UIPool;
    std::string Language;
    engine::Ref<GScene> CurScene;
    engine::Ref<UILayer> uilayer;
    engine::Ref<ResMgr> resMgr;
    // Reward-layer dialogs open now: the dialog queue, auto-merge, the tutorial
    // and the main screen wait while it is above 0.
    static int sdkDialogNum;
    int NotchHeight = 0;
    bool m_isAudit = true;
    std::map<std::string, std::shared_ptr<engine::AsyncOperation>> m_scenes;
    engine::Ref<ConfigMgr> configMgr;

private:
    static engine::Ref<Player> _instane;
};

}  // namespace catmerge
