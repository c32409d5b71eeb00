// SPDX-License-Identifier: MIT
// SdkDialog: the game-side dialog that mirrors a reward view on screen, so
// that the game's dialog queue and Player::sdkDialogNum know one is showing.
//
// The reward view registry opens it (InstallSdkDialogOpener) through the
// dialog queue with a CommonParam1 whose objParam holds the view key and the
// view's life listener; doShowSdkDialog links the listener to this dialog, so
// the registry's destroy of the view closes it (0.2 s later). The count rises
// in doInit and falls once in DestorySelf, or when the dialog's object goes
// any other way, so it never stays raised by a dialog that is gone.
#pragma once

#include <any>

#include "framework/ui/gdialog.h"
#include "reward/view/sdk_view_life_listener.h"

namespace catmerge {

class SdkDialog : public GDialog {
public:
    void closeDialog() override;
    void DestorySelf() override;
    void doInit(const std::any& param) override;
    virtual void doShowSdkDialog(const std::any& param);

    // A listener that only carries the dialog reference.
    class SubSdkListener : public SDKViewLifeListener {
    public:
        void OnShow() override {}
        void OnOpen() override {}
        void OnFail(const std::string&) override {}
        void OnHide() override {}
        void OnDestroy() override {}
    };

protected:
    void onEnd() override;

private:
    void releaseCount();
    bool m_counted = false;
};

// Installs SdkDialog as the reward view registry's mirror dialog opener:
// immediate, not next, delay name "sdk".
void InstallSdkDialogOpener();

}  // namespace catmerge
