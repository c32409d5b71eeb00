// SPDX-License-Identifier: MIT
#include "engine/gui/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/gcomponent.h"
#include "engine/gui/tween.h"
#include "engine/log.h"

namespace engine::gui {

Controller::Controller(GComponent* owner, std::string name, std::vector<std::string> pages, int selected)
    : m_owner(owner), m_name(std::move(name)), m_pages(std::move(pages)) {
    // A start page out of range is pulled to the nearest one: 5 with three pages selects page 2.
    // Without pages the index is -1.
    m_selected = m_pages.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(m_pages.size()) - 1);
}

void Controller::setSelectedIndex(int index) {
    if (index < 0 || index >= pageCount()) {
        engine::Log::error("gui: controller '" + m_name + "' has no page " + std::to_string(index));
        return;
    }
    // Returning here also keeps m_previous, which would otherwise become equal to the selection.
    if (index == m_selected) return;
    m_previous = m_selected;
    m_selected = index;
    // Both indices are already updated, so a listener can read the new and the previous page from
    // the controller.
    EventContext ctx;
    ctx.type = EventType::Changed;
    ctx.sender = ctx.initiator = m_owner;
    ctx.controller = this;
    ctx.data = m_name;
    m_onChanged.call(ctx);
}

const std::string& Controller::selectedPage() const {
    static const std::string none;
    return m_selected >= 0 ? m_pages[static_cast<std::size_t>(m_selected)] : none;
}

void Controller::setSelectedPage(std::string_view page) {
    // Without this check the fallback to page 0 would be reported as an error by setSelectedIndex.
    if (m_pages.empty()) return;
    setSelectedIndex(std::max(0, pageIndex(page)));
}

const std::string& Controller::previousPage() const {
    static const std::string none;
    return m_previous >= 0 && m_previous < pageCount() ? m_pages[static_cast<std::size_t>(m_previous)] : none;
}

int Controller::pageIndex(std::string_view page) const {
    // With duplicate names the first page wins.
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page) return static_cast<int>(i);
    return -1;
}

// ---- Transition ----

Transition::Transition(GComponent* owner, TransitionDef def) : m_owner(owner), m_def(std::move(def)) {}

Transition::~Transition() {
    // The tweener's completion captures this, so it must not outlive the transition.
    if (m_tweener) m_tweener->kill();
}

void Transition::play(std::function<void()> onComplete) { play(1, 0, std::move(onComplete)); }

void Transition::play(int times, float delay, std::function<void()> onComplete) {
    // A tweener left running would fire its completion later and use up the callback stored below
    // for the new play.
    if (m_tweener) {
        m_tweener->kill();
        m_tweener.reset();
    }
    m_onComplete = std::move(onComplete);
    m_reversed = false;
    if (times == 0) times = 1;
    // Without a live owner no tweener is made: playing() stays false and the completion does not
    // run.
    if (!m_owner || m_owner->isDisposed()) return;
    m_tweener = GTween::to(0.0f, 1.0f, roundSeconds());
    m_tweener->setEase(EaseType::Linear)
        .setDelay(std::isfinite(delay) ? delay : 0)
        .setRepeat(times < 0 ? -1 : times - 1)
        .setTarget(m_owner)
        .onComplete([this] {
            // The callback is moved to a local and the members are cleared before it runs, so it
            // can call play() again without its new tweener or callback being wiped afterwards.
            auto fn = std::move(m_onComplete);
            m_onComplete = nullptr;
            m_tweener.reset();
            if (fn) fn();
        });
}

void Transition::playReverse(std::function<void()> onComplete) {
    play(1, 0, std::move(onComplete));
    // Set after play(), which resets the flag to false.
    m_reversed = true;
}

void Transition::setTimeScale(float scale) {
    if (std::isfinite(scale) && scale > 0) m_timeScale = scale;
}

void Transition::stop(bool setToComplete, bool processCallback) {
    (void)setToComplete;  // a transition changes no property: there is no end state to jump to
    if (!m_tweener) return;
    // The members are emptied before the callback runs, so a callback that starts a new play keeps
    // it.
    auto t = std::move(m_tweener);
    t->kill();
    auto fn = std::move(m_onComplete);
    m_onComplete = nullptr;
    if (processCallback && fn) fn();
}

bool Transition::playing() const { return m_tweener && m_tweener->running(); }

int Transition::timesPlayed() const {
    if (!m_tweener || m_def.duration <= 0) return 0;
    const double t = m_tweener->elapsed() - m_tweener->delay();
    // The small addition keeps a round that ends at 1.999995 through float error from counting as
    // 1. With duration 2, time scale 1, delay 1 and 5 seconds elapsed, (5 - 1) / 2 gives 2 rounds.
    return t <= 0 ? 0 : static_cast<int>(t / roundSeconds() + 1e-5);
}

}  // namespace engine::gui
