// SPDX-License-Identifier: MIT
#include "platform/glue/sdk_dialog.h"

#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// Keeps a game dialog open beside a reward view and counts it in Player::sdkDialogNum. The opener
// packs the view key and listener into a CommonParam1; doInit raises the count and links the
// listener back to this dialog, through which it can later be closed. m_counted lets both
// DestorySelf and onEnd release the count without lowering it twice.
void SdkDialog::doInit(const std::any& param) {
    ++Player::sdkDialogNum;
    m_counted = true;
    GDialog::doInit(param);
    loadModule("common/img/Common");
    boundUI("Common", "SDkUIBase");
    showBg(false);
    doShowSdkDialog(param);
}

void SdkDialog::doShowSdkDialog(const std::any& param) {
    const auto* bag = std::any_cast<CommonParam1>(&param);
    // Entry 1 is the listener, so two entries are needed. On a mismatch the dialog stays open and
    // counted, but no listener refers to it.
    if (bag == nullptr || bag->objParam.size() < 2) {
        engine::Log::warning("SdkDialog: no view listener in the parameter; nothing is bound");
        return;
    }
    if (const auto* listener = std::any_cast<ViewListener>(&bag->objParam[1]); listener && *listener)
        (*listener)->dialog = engine::Ref<GDialog>(this);
    else
        engine::Log::warning("SdkDialog: the second parameter entry is no view listener; nothing is bound");
}

void SdkDialog::closeDialog() {
    // The delayed call holds a Ref instead of a bare pointer, because the dialog may be gone
    // before the 0.2 s are over.
    engine::Ref<SdkDialog> self(this);
    doDelayCallBack(
        0.2f,
        [self](const std::any&) {
            // The qualified call reaches the base close; a plain closeDialog() would come back to
            // this override and start another delay.
            if (SdkDialog* d = self.get()) d->GDialog::closeDialog();
        },
        "default", this);
}

void SdkDialog::DestorySelf() {
    releaseCount();
    GDialog::DestorySelf();
}

void SdkDialog::onEnd() {
    GLayout::onEnd();
    releaseCount();
}

void SdkDialog::releaseCount() {
    if (!m_counted) return;
    m_counted = false;
    --Player::sdkDialogNum;
}

void InstallSdkDialogOpener() {
    SDKUIManager::Instance().SetMirrorDialogOpener([](SceneType key, const ViewListener& listener) {
        CommonParam1 param;
        // The order matters: doShowSdkDialog reads the listener from index 1, after the key.
        param.objParam.emplace_back(key);
        param.objParam.emplace_back(listener);
        GNode::openDialog<SdkDialog>(param, false, true, "sdk");
    });
}

}  // namespace catmerge
