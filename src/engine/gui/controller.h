// SPDX-License-Identifier: MIT
// Controllers and transitions of a component.
//
// A controller is a named set of pages, one of them selected. Children can be
// shown on some pages only (their "display" in the package); the game reads
// and selects pages by index or by name.
//
// A transition is a named timed animation of a component with a duration from
// its package. Playing it runs for delay + duration x times on the engine clock
// (through the toolkit's tweens) and then calls the completion; it changes no
// property by itself, so the game's completions and timing are what count.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/events.h"

namespace engine::gui {

class GComponent;
class GTweener;

class Controller {
public:
    Controller(GComponent* owner, std::string name, std::vector<std::string> pages, int selected = 0);

    const std::string& name() const { return m_name; }
    GComponent* owner() const { return m_owner; }

    int selectedIndex() const { return m_selected; }
    // An index outside the pages logs an error and changes nothing.
    void setSelectedIndex(int index);
    // Empty when the controller has no page.
    const std::string& selectedPage() const;
    // A name that is not a page selects the first page.
    void setSelectedPage(std::string_view page);
    int previousIndex() const { return m_previous; }
    const std::string& previousPage() const;

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const std::vector<std::string>& pageNames() const { return m_pages; }
    // -1 when there is no such page.
    int pageIndex(std::string_view page) const;
    bool hasPage(std::string_view page) const { return pageIndex(page) >= 0; }

    // Runs after every change of the selection (not when the same page is selected again).
    EventListener& onChanged() { return m_onChanged; }

private:
    GComponent* m_owner;
    std::string m_name;
    std::vector<std::string> m_pages;
    int m_selected = 0;
    int m_previous = -1;
    EventListener m_onChanged;
};

struct TransitionDef {
    std::string name;
    float duration = 0;
    bool autoPlay = false;
    int autoPlayTimes = -1;
    float autoPlayDelay = 0;
};

class Transition {
public:
    Transition(GComponent* owner, TransitionDef def);
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    const std::string& name() const { return m_def.name; }
    float duration() const { return m_def.duration; }
    GComponent* owner() const { return m_owner; }
    const TransitionDef& definition() const { return m_def; }

    // times < 0 plays forever (no completion); times 0 counts as 1. Playing a
    // transition that plays restarts it; the earlier completion is dropped.
    void play(std::function<void()> onComplete = {});
    void play(int times, float delay, std::function<void()> onComplete = {});
    // Plays one round backwards, from the end to the start. A transition changes
    // no property here, so only reversed() and the timing show the direction.
    void playReverse(std::function<void()> onComplete = {});
    bool reversed() const { return m_reversed; }
    // Later plays run this many times as fast; a scale that is not a positive
    // finite number is ignored.
    void setTimeScale(float scale);
    float timeScale() const { return m_timeScale; }
    // With processCallback the pending completion runs.
    void stop(bool setToComplete = true, bool processCallback = false);
    bool playing() const;
    // Rounds finished in the current play.
    int timesPlayed() const;

private:
    GComponent* m_owner;
    TransitionDef m_def;
    std::shared_ptr<GTweener> m_tweener;
    std::function<void()> m_onComplete;
    float m_timeScale = 1;
    bool m_reversed = false;

    float roundSeconds() const { return m_def.duration / m_timeScale; }
};

}  // namespace engine::gui
