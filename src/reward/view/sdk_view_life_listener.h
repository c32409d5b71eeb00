// SPDX-License-Identifier: MIT
// SDKViewLifeListener: how the opener of a reward view learns what became of it.
//
// The registry (sdk_ui_manager.h) tells a view's listener, in order, OnShow and
// OnOpen when the view is made, OnOpen again at each re-open, OnHide at each
// hide and OnDestroy at the end, followed by OnCloseDialog; OnFail comes instead
// of all of them when the view cannot be made. Listeners are shared: the opener
// may keep one, the view holds it for as long as it lives.
//
// The listener is also the link to the invisible game-side dialog that mirrors
// the view: the mirror dialog stores itself in `dialog` when it starts, and
// OnCloseDialog closes it. The link is weak, so a dialog that is already gone
// is simply not closed again.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"
#include "reward/core/scene_type.h"

namespace catmerge {

class GDialog;

class SDKViewLifeListener {
public:
    virtual ~SDKViewLifeListener() = default;

    engine::Ref<GDialog> dialog;

    virtual void OnShow() = 0;
    virtual void OnOpen() = 0;
    virtual void OnFail(const std::string& error) = 0;
    virtual void OnHide() = 0;
    virtual void OnDestroy() = 0;

    // Closes the mirror dialog when one is linked (it goes 0.2 s later).
    void OnCloseDialog();
};

using ViewListener = std::shared_ptr<SDKViewLifeListener>;

// The registry's listener when ShowView gets none.
class SdkDialogLifeListener : public SDKViewLifeListener {
public:
    void OnShow() override {}
    void OnOpen() override {}
    void OnFail(const std::string&) override {}
    void OnHide() override {}
    void OnDestroy() override {}
};

class ViewImp : public SDKViewLifeListener {
public:
    explicit ViewImp(SceneType scene) : scene(scene) {}
    SceneType scene;
    void OnShow() override {}
    void OnOpen() override {}
    void OnFail(const std::string&) override {}
    void OnHide() override {}
    void OnDestroy() override {}
};

// Logs each event under its type; OnDestroy then calls closeEv with nothing.
class SDKDemoLifeListener : public SDKViewLifeListener {
public:
    explicit SDKDemoLifeListener(std::string type = {}, std::function<void(const std::any&)> closeEv = {})
        : type(std::move(type)), closeEv(std::move(closeEv)) {}

    std::string type;
    std::function<void(const std::any&)> closeEv;

    void OnShow() override;
    void OnOpen() override;
    void OnFail(const std::string& error) override;
    void OnHide() override;
    void OnDestroy() override;
};

// The developer test panel's listener for campaign pages: logs like
// SDKDemoLifeListener; a failed "NoviceTask" then opens the popup box, and a
// destroyed "sign_in" the daily-task page's guide.
class SDKDemoExtendsLifeListener : public SDKViewLifeListener {
public:
    explicit SDKDemoExtendsLifeListener(std::string type = {}) : type(std::move(type)) {}

    std::string type;

    void OnShow() override;
    void OnOpen() override;
    void OnFail(const std::string& error) override;
    void OnHide() override;
    void OnDestroy() override;
};

}  // namespace catmerge
