// SPDX-License-Identifier: MIT
#include "engine/gui/loader.h"

#include <algorithm>

#include "engine/gui/desc.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/log.h"

namespace engine::gui {

// ---- Skeleton ----

Skeleton::Skeleton(std::shared_ptr<const SkeletonDef> def) : m_def(std::move(def)) {
    // An empty definition stands in for null, so the other methods can read m_def without a check.
    if (!m_def) m_def = std::make_shared<SkeletonDef>();
    // Index 0 means the slot has a display and -1 that it has none; a slot with no display name
    // starts at -1.
    for (const auto& s : m_def->slots) m_slots.push_back({s.name, s.display, s.display.empty() ? -1 : 0});
}

std::vector<std::string> Skeleton::animationNames() const {
    std::vector<std::string> names;
    for (const auto& a : m_def->animations) names.push_back(a.name);
    return names;
}

bool Skeleton::hasAnimation(std::string_view name) const {
    return std::any_of(m_def->animations.begin(), m_def->animations.end(),
                       [&](const auto& a) { return a.name == name; });
}

// An unknown name returns false and leaves the current animation running. Negative times take the
// count from the definition, and 0 repeats without end.
bool Skeleton::play(std::string_view animation, int times) {
    auto it = std::find_if(m_def->animations.begin(), m_def->animations.end(),
                           [&](const auto& a) { return a.name == animation; });
    if (it == m_def->animations.end()) return false;
    m_animation = it->name;
    m_duration = it->duration;
    m_times = times < 0 ? it->playTimes : times;
    Stage* stage = Stage::current();
    m_startTime = stage ? stage->engine().time().time : 0;
    m_playing = true;
    return true;
}

void Skeleton::stop() { m_playing = false; }

// Worked out from the clock on demand, so m_playing stays true after the last repeat and only this
// method tells that the animation is over.
bool Skeleton::isPlaying() const {
    if (!m_playing) return false;
    if (m_times == 0) return true;
    Stage* stage = Stage::current();
    if (!stage) return false;
    const double elapsed = stage->engine().time().time - m_startTime;
    // With a duration of 0.5 and 3 repeats the end is at 1.5 seconds. The small margin lets a
    // clock that is a rounding error short of that count as finished.
    return elapsed + 1e-6 < static_cast<double>(m_duration) * m_times;
}

Skeleton::Slot* Skeleton::slot(std::string_view name) {
    for (auto& s : m_slots)
        if (s.name == name) return &s;
    return nullptr;
}

const Skeleton::Slot* Skeleton::slot(std::string_view name) const {
    for (auto& s : m_slots)
        if (s.name == name) return &s;
    return nullptr;
}

bool Skeleton::hasDisplay(std::string_view display) const {
    return std::find(m_def->displays.begin(), m_def->displays.end(), display) != m_def->displays.end();
}

// The display must be listed in the definition, otherwise the slot keeps what it had. Success also
// sets the index to 0, so a slot that was switched off gets its display back.
bool Skeleton::replaceSlotDisplay(std::string_view slotName, std::string_view display) {
    Slot* s = slot(slotName);
    if (!s || !hasDisplay(display)) return false;
    s->display = std::string(display);
    s->displayIndex = 0;
    return true;
}

bool Skeleton::setSlotDisplayIndex(std::string_view slotName, int index) {
    Slot* s = slot(slotName);
    if (!s) return false;
    // A slot holds a single display name, so 3 is stored as 0 and -7 as -1.
    s->displayIndex = index < 0 ? -1 : 0;
    return true;
}

// ---- GLoader ----

GLoader::GLoader() : GObject(ObjectType::Loader) {}

GLoader::~GLoader() = default;

void GLoader::setURL(std::string_view url) {
    // The same address is skipped only if it was resolved before; one that found no item is looked
    // up again, so it can succeed once the item is available.
    if (url == m_url && (m_item || url.empty())) return;
    m_url = std::string(url);
    loadContent();
}

void GLoader::clearContent() {
    m_item.reset();
    m_skeleton.reset();
    if (m_content) {
        // Disposing leaves the memory with the loader, which owns the content. The stage then
        // keeps it for the rest of the frame, in case a handler inside the content caused the
        // change; without a stage the reset below frees it at once.
        m_content->dispose();
        if (Stage* stage = Stage::current()) stage->bury(std::move(m_content));
        m_content.reset();
    }
    m_contentSize = {};
}

// Old content goes first, so an address that cannot be resolved leaves the loader empty with a
// content size of zero.
void GLoader::loadContent() {
    clearContent();
    if (m_url.empty()) {
        updateLayout();
        return;
    }
    m_item = UIPackage::GetItemByURL(m_url);
    if (m_item) {
        m_contentSize = {m_item->width, m_item->height};
        if (m_item->type == PackageItemType::Skeleton) {
            m_skeleton = std::make_unique<Skeleton>(m_item->skeleton);
        } else if (m_item->type == PackageItemType::Component) {
            m_content = buildObject(m_item);
            // The built object's own size takes precedence over the one recorded in the item.
            if (m_content) m_contentSize = m_content->size();
        }
    }
    updateLayout();
}

void GLoader::setFill(FillType fill) {
    m_fill = fill;
    updateLayout();
}

void GLoader::setAutoSize(bool on) {
    m_autoSize = on;
    updateLayout();
}

void GLoader::setAlign(AlignType align) {
    m_align = align;
    updateLayout();
}

void GLoader::setVerticalAlign(VertAlignType align) {
    m_verticalAlign = align;
    updateLayout();
}

void GLoader::handleSizeChanged() {
    // The setSize() call in updateLayout() comes back through here; the flag stops it from
    // starting a second layout.
    if (!m_sizing) updateLayout();
}

void GLoader::updateLayout() {
    const float cw = m_contentSize.x, ch = m_contentSize.y;
    // Auto size fits the loader to its content, so the fill mode is ignored and the scale stays 1.
    // Empty content leaves the current size alone.
    if (m_autoSize && cw > 0 && ch > 0) {
        m_sizing = true;
        setSize(cw, ch);
        m_sizing = false;
    }
    const float w = width(), h = height();
    float sx = 1, sy = 1;
    if (cw > 0 && ch > 0 && !m_autoSize) {
        // For content of 200 by 100 in a loader of 100 by 100 the ratios are 0.5 and 1. Scale
        // takes the smaller and shows all of it at 100 by 50; ScaleNoBorder takes the larger and
        // covers the loader at 200 by 100.
        switch (m_fill) {
        case FillType::None: break;
        case FillType::Scale: sx = sy = std::min(w / cw, h / ch); break;
        case FillType::ScaleMatchHeight: sx = sy = h / ch; break;
        case FillType::ScaleMatchWidth: sx = sy = w / cw; break;
        case FillType::ScaleFree:
            sx = w / cw;
            sy = h / ch;
            break;
        case FillType::ScaleNoBorder: sx = sy = std::max(w / cw, h / ch); break;
        }
    }
    const float rw = cw * sx, rh = ch * sy;
    float x = 0, y = 0;
    // Left and top are the zero defaults. Content larger than the loader gets a negative offset:
    // centring a width of 200 in 100 gives x = -50, cutting both sides equally.
    if (m_align == AlignType::Center) x = (w - rw) / 2;
    if (m_align == AlignType::Right) x = w - rw;
    if (m_verticalAlign == VertAlignType::Middle) y = (h - rh) / 2;
    if (m_verticalAlign == VertAlignType::Bottom) y = h - rh;
    m_contentRect = {x, y, rw, rh};
    if (m_content) {
        m_content->setPosition(x, y);
        m_content->setScale(sx, sy);
    }
}

const std::string& GLoader::animationName() const {
    // The method returns a reference, so the empty result needs a string that outlives the call.
    static const std::string none;
    return m_skeleton ? m_skeleton->animationName() : none;
}

bool GLoader::setAnimation(std::string_view name, int times) { return m_skeleton && m_skeleton->play(name, times); }

// Fields are set directly rather than through the setters, each of which would run a layout;
// loadContent() does one at the end with all of them in place.
void GLoader::setupType(const ObjectDesc& desc) {
    m_fill = desc.fill;
    m_autoSize = desc.loaderAutoSize;
    m_align = desc.align;
    m_verticalAlign = desc.verticalAlign;
    m_color = desc.color;
    m_url = desc.url;
    loadContent();
    // The animation name is ignored without a warning when the address gave no skeleton.
    if (!desc.animation.empty() && m_skeleton && !m_skeleton->play(desc.animation))
        engine::Log::warning("gui: loader '" + name() + "': skeleton " + m_url + " has no animation '" +
                             desc.animation + "'");
}

void GLoader::disposeContent() { clearContent(); }

}  // namespace engine::gui
