// SPDX-License-Identifier: MIT
// QZExtendsView: the root component of every campaign page.
//
// Like the common views, a page keeps the banner ad hidden while it is
// enabled (entrance name = its key's member name) and closes itself through
// the registry. A page's analytics page name is its key's member name. The
// enable and disable hooks are final; a page that needs its own uses
// OnViewEnable / OnViewDisable.
#pragma once

#include <string>

#include "reward/view/qz_view.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

class QZExtendsView : public QZViewBase {
public:
    ExtendsSceneType sceneType = ExtendsSceneType::None;

    void Hide();
    void Destroy();
    void ReportEvent_pageQuitClick();
    void ReportEvent_buttomClickCancel();

    void OnEnable() final;
    void OnDisable() final;

protected:
    virtual void OnViewEnable() {}
    virtual void OnViewDisable() {}
};

// An analytics event of a campaign page with {"page_name": the key's member
// name}; its success writes a grey developer log line. The page views and the
// page models send their page events through it.
void ReportExtendsPageEvent(const std::string& eventName, ExtendsSceneType type);

}  // namespace catmerge
