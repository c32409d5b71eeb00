// SPDX-License-Identifier: MIT
// UILayer: the dialog queue, and GNode::openDialog, which hands requests to it.
//
// A request is immediate (the dialog opens at once, on top of whatever is open,
// and the queue is not touched) or queued (queued dialogs open one at a time,
// in queue order, each after the previous one closed; isNext puts a request at
// the head). The queue is busy while a queued request is opening or open, or
// while a reward-layer mirror dialog is open; it pushes EV_DIALOG_OPEN each time
// it becomes busy and EV_DIALOG_CLOSE when a pop finds the queue empty.
//
// Opening a queued request: the head is taken, EV_DIALOG_OPEN is pushed, and a
// one-shot 0.01 s timer named by the request's delay name removes the request
// and opens it (its window's close runs onDialogClose). While a queued dialog
// is up the reward layer shows its empty view; only that dialog's close (or its
// failed opening, logged "open window except: ...") destroys the view and lets
// the next request go, once no mirror dialog holds the queue.
//
// Reward-layer mirror dialogs are immediate requests with the delay name "sdk":
// they push EV_DIALOG_OPEN and hold the queue. When the last of them closes
// (Player::sdkDialogNum, kept by the mirror dialog itself, has dropped to 0 or
// below) the queue goes on, unless a queued dialog is still showing: that one
// keeps the queue, and its own close lets the next request open.
//
// The queue registers itself as the app root's uilayer when it starts; a
// request made before that is refused with an error in the log.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class UILayer : public GNode {
public:
    using CreateDialogCallFunc = std::function<void(const std::string& delayName)>;

    struct CreateDialogInfo {
        CreateDialogCallFunc createDialogCallFunc;
        std::string delayName;
        // For the host: the dialog class and a request number.
        std::string dialogType;
        std::uint64_t id = 0;
    };

    // Immediate requests let the dialog's errors reach the caller.
    template <class T>
    void generateDalog(const std::any& param, bool isNext, bool immediate, const std::string& delayName);
    void popDialog(const std::string& curDelayName = {});
    void onDialogClose();

    bool isBusy() const { return isShowingDialog; }
    // Dialogs whose windows are open now, oldest first (the host's `dialogs`).
    std::vector<GDialog*> openDialogs() const;

    // The app root's queue; null before one started.
    static UILayer* instance();

    std::deque<CreateDialogInfo> m_dialog_list;
    bool isShowingDialog = false;

protected:
    void registerWithRoot() override;

private:
    void enqueue(CreateDialogInfo info, bool isNext);
    void track(GDialog* dialog);
    void openImmediate(UIWindow* win, const std::string& delayName);
    // The opening step of a queued request, minus the dialog's class.
    void openQueued(const std::function<UIWindow*()>& make);
    // The close of the last open mirror dialog.
    void onMirrorsClosed();

    std::uint64_t m_nextId = 1;
    // A queued request is opening or its dialog is open.
    bool m_queuedShowing = false;
    // Mirror dialogs this queue opened whose windows have not closed.
    int m_openMirrors = 0;
    std::vector<engine::Ref<GDialog>> m_open;
};

template <class T>
void UILayer::generateDalog(const std::any& param, bool isNext, bool immediate, const std::string& delayName) {
    static_assert(std::is_base_of_v<GDialog, T>, "a dialog derives from GDialog");
    if (immediate) {
        openImmediate(UIWindow::create<T>(param), delayName);
        return;
    }
    CreateDialogInfo info;
    info.delayName = delayName;
    info.dialogType = typeid(T).name();
    info.createDialogCallFunc = [layer = engine::Ref<UILayer>(this), param](const std::string&) {
        if (UILayer* self = layer.get()) self->openQueued([&param] { return UIWindow::create<T>(param); });
    };
    enqueue(std::move(info), isNext);
}

template <class T>
void GNode::openDialog(const std::any& param, bool isNext, bool immediate, const std::string& delayName) {
    UILayer* layer = UILayer::instance();
    if (layer == nullptr) {
        engine::Log::error("openDialog: no dialog queue has started; request dropped");
        return;
    }
    layer->generateDalog<T>(param, isNext, immediate, delayName);
}

}  // namespace catmerge
