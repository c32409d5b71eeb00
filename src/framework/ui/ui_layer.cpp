// SPDX-License-Identifier: MIT
#include "framework/ui/ui_layer.h"

#include <algorithm>

#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {
constexpr float kOpenDelay = 0.01f;
constexpr const char* kSdkDelayName = "sdk";
}  // namespace

// Null both when there is no app root yet and when its uilayer reference is empty, so callers test
// the result before using it.
UILayer* UILayer::instance() {
    Player* root = Player::getInstance();
    return root ? root->uilayer.get() : nullptr;
}

void UILayer::registerWithRoot() {
    if (Player* root = player()) root->uilayer = engine::Ref<UILayer>(this);
}

std::vector<GDialog*> UILayer::openDialogs() const {
    std::vector<GDialog*> out;
    for (const auto& ref : m_open)
        if (GDialog* d = ref.get(); d && !d->hasDestroy && d->m_window) out.push_back(d);
    return out;
}

void UILayer::track(GDialog* dialog) {
    // Dead entries are dropped only when another dialog is tracked. Between two calls m_open may
    // still hold closed ones, which is why openDialogs() filters again.
    std::erase_if(m_open, [](const engine::Ref<GDialog>& r) {
        GDialog* d = r.get();
        return d == nullptr || d->hasDestroy;
    });
    if (dialog != nullptr) m_open.emplace_back(dialog);
}

void UILayer::openImmediate(UIWindow* win, const std::string& delayName) {
    track(win->dialog.get());
    if (delayName == kSdkDelayName) {
        pushEv(EventType::EV_DIALOG_OPEN);
        isShowingDialog = true;
        ++m_openMirrors;
        // Set before show(), so a close during showing is counted too. With two mirrors open, the
        // first close finds sdkDialogNum at 1 and stops; the second finds 0 and lets the queue go
        // on.
        win->_closeCallBack = [layer = engine::Ref<UILayer>(this)](const std::any&) {
            UILayer* self = layer.get();
            if (self == nullptr) return;
            --self->m_openMirrors;
            if (Player::sdkDialogNum > 0) return;
            self->onMirrorsClosed();
        };
    }
    win->show();
}

void UILayer::enqueue(CreateDialogInfo info, bool isNext) {
    // The number lets the opening timer find this request again, because a later isNext request
    // may take the front while the timer runs.
    info.id = m_nextId++;
    if (isNext)
        m_dialog_list.push_front(std::move(info));
    else
        m_dialog_list.push_back(std::move(info));
    popDialog();
}

void UILayer::popDialog(const std::string& /*curDelayName*/) {
    if (isShowingDialog) return;
    if (m_dialog_list.empty()) {
        pushEv(EventType::EV_DIALOG_CLOSE);
        return;
    }
    // Both flags are set before the event is pushed, so a request made in answer to it finds the
    // queue busy and only waits in the list.
    isShowingDialog = true;
    m_queuedShowing = true;
    const std::uint64_t id = m_dialog_list.front().id;
    const std::string delayName = m_dialog_list.front().delayName;
    pushEv(EventType::EV_DIALOG_OPEN);
    doDelayCallBack(
        kOpenDelay,
        [layer = engine::Ref<UILayer>(this), id](const std::any&) {
            UILayer* self = layer.get();
            if (self == nullptr) return;
            // Looked up by id, not taken from the front. If request 5 is due and 6 arrives with
            // isNext, the list reads 6, 5; request 5 still opens now and 6 follows.
            auto it = std::find_if(self->m_dialog_list.begin(), self->m_dialog_list.end(),
                                   [id](const CreateDialogInfo& r) { return r.id == id; });
            if (it == self->m_dialog_list.end()) {
                engine::Log::error("dialog queue: the request to open is gone");
                // Clears the busy flags; without this the queue would stay blocked with no dialog
                // to close.
                self->onDialogClose();
                return;
            }
            // Taken out of the list before it is run, because a dialog that fails to open calls
            // onDialogClose() and so popDialog(), which must see the next request at the front.
            CreateDialogInfo request = std::move(*it);
            self->m_dialog_list.erase(it);
            SDKUIManager::Instance().ShowView(SceneType::Empty, nullptr);
            if (request.createDialogCallFunc) request.createDialogCallFunc(request.delayName);
        },
        delayName, this);
}

void UILayer::openQueued(const std::function<UIWindow*()>& make) {
    try {
        UIWindow* win = make();
        const GDialog* dialog = win->dialog.get();
        if (dialog == nullptr || dialog->hasDestroy) {
            // It closed itself while it was being built: nothing shows, the next request may go.
            onDialogClose();
            return;
        }
        track(win->dialog.get());
        win->_closeCallBack = [layer = engine::Ref<UILayer>(this)](const std::any&) {
            if (UILayer* self = layer.get()) self->onDialogClose();
        };
        win->show();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("open window except:") + e.what());
        onDialogClose();
    }
}

void UILayer::onDialogClose() {
    SDKUIManager::Instance().DestroyView(SceneType::Empty);
    m_queuedShowing = false;
    // A mirror dialog opened over the queued one still holds the queue.
    isShowingDialog = m_openMirrors > 0 && Player::sdkDialogNum > 0;
    // Returns at once while a mirror holds the queue; that mirror's close then pops the next
    // request.
    popDialog();
}

void UILayer::onMirrorsClosed() {
    if (m_queuedShowing) return;
    isShowingDialog = false;
    popDialog();
}

}  // namespace catmerge
