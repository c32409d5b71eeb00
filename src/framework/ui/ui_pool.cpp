// SPDX-License-Identifier: MIT
#include "framework/ui/ui_pool.h"

#include <algorithm>

#include "engine/log.h"

namespace catmerge {

engine::gui::GObject* UIPool::takeIdle(const std::string& key) {
    // Indexing creates the list when the key is new. That makes the kind known to push(), which
    // keeps only objects whose kind has a list.
    auto& idle = m_pool[key];
    while (!idle.empty()) {
        engine::Ref<engine::gui::GObject> ref = idle.front();
        // Removed before it is tested, so entries whose object is gone are discarded for good on
        // the way to a live one.
        idle.pop_front();
        if (engine::gui::GObject* obj = ref.get(); obj && !obj->isDisposed()) return obj;
    }
    return nullptr;
}

engine::gui::GObject* UIPool::create(const std::string& packageName, const std::string& componentName) {
    engine::gui::GObject* obj = engine::gui::UIPackage::CreateObject(packageName, componentName);
    if (obj == nullptr)
        engine::Log::error("UIPool: no component '" + componentName + "' in package '" + packageName + "'");
    return obj;
}

// The message goes out last, so its receivers run on an object that is already visible and
// enabled.
void UIPool::activate(engine::gui::GObject* obj) {
    obj->setVisible(true);
    engine::GameObject* go = obj->displayObject();
    if (go != nullptr) {
        go->SetActive(true);
        go->SendMessage("onPopPool");
    }
}

void UIPool::push(engine::gui::GObject* obj) {
    if (obj == nullptr || obj->isDisposed()) return;
    obj->setVisible(false);
    engine::GameObject* go = obj->displayObjectIfCreated();
    if (go != nullptr) go->SetActive(false);
    const engine::gui::PackageItem* item = obj->packageItem();
    if (item == nullptr) return;
    // Uses find() because indexing would create the list and make every pushed kind a pooled one.
    auto it = m_pool.find(poolKey(item->packageName, item->name));
    if (it == m_pool.end()) return;
    auto& idle = it->second;
    // Pushing an object twice must not hand it out twice.
    const bool already = std::any_of(idle.begin(), idle.end(),
                                     [obj](const engine::Ref<engine::gui::GObject>& r) { return r.get() == obj; });
    if (!already) idle.emplace_back(obj);
    // Sent on a repeated push as well, so receivers must cope with getting it twice in a row.
    if (go != nullptr) go->SendMessage("onPushPool");
}

// Has no duplicate check, unlike push(); it relies on being given a newly created object.
void UIPool::keepPreloaded(const std::string& key, engine::gui::GObject* obj) { m_pool[key].emplace_back(obj); }

std::size_t UIPool::idleCount(const std::string& key) const {
    auto it = m_pool.find(key);
    if (it == m_pool.end()) return 0;
    // Can be less than the length of the list, since disposed objects stay in it until takeIdle()
    // reaches them.
    return static_cast<std::size_t>(std::count_if(
        it->second.begin(), it->second.end(),
        [](const engine::Ref<engine::gui::GObject>& r) { return r.get() != nullptr && !r->isDisposed(); }));
}

}  // namespace catmerge
