// SPDX-License-Identifier: MIT
// UIPool: reusable toolkit objects for frequent effects, on the app root.
//
// Objects are kept per kind, keyed "package\component", oldest first. pop()
// takes the oldest idle object of a kind (or creates one and adds the engine
// component T to its scene object), makes it visible and enabled and sends it
// "onPopPool". push() hides and disables an object; when its kind is known to
// the pool (popped or preloaded before) it is kept and gets "onPushPool", else
// it is only hidden. The pool holds its objects weakly: one disposed while idle
// is skipped by pop().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/gui/gobject.h"
#include "engine/gui/package.h"
#include "engine/object.h"
#include "framework/node/gnode.h"

namespace catmerge {

class UIPool : public engine::Component {
public:
    template <class T>
    engine::gui::GObject* pop(const std::string& packageName, const std::string& componentName);
    void push(engine::gui::GObject* obj);
    // Creates `count` objects asynchronously; callback(none) after the last one
    // is ready. A count of 0 or less creates nothing and never calls back.
    template <class T>
    void preLoad(const std::string& packageName, const std::string& componentName, int count, CallBack2 callback);

    static std::string poolKey(const std::string& packageName, const std::string& componentName) {
        return packageName + "\\" + componentName;
    }
    // Idle objects of a kind still alive.
    std::size_t idleCount(const std::string& key) const;

    std::map<std::string, std::deque<engine::Ref<engine::gui::GObject>>> m_pool;

private:
    // Takes the oldest live idle object of `key` (making the list on first use).
    engine::gui::GObject* takeIdle(const std::string& key);
    static engine::gui::GObject* create(const std::string& packageName, const std::string& componentName);
    static void activate(engine::gui::GObject* obj);
    void keepPreloaded(const std::string& key, engine::gui::GObject* obj);
};

template <class T>
engine::gui::GObject* UIPool::pop(const std::string& packageName, const std::string& componentName) {
    const std::string key = poolKey(packageName, componentName);
    engine::gui::GObject* obj = takeIdle(key);
    if (obj == nullptr) {
        obj = create(packageName, componentName);
        if (obj == nullptr) return nullptr;
        if (engine::GameObject* go = obj->displayObject()) go->AddComponent<T>();
    }
    activate(obj);
    return obj;
}

template <class T>
void UIPool::preLoad(const std::string& packageName, const std::string& componentName, int count, CallBack2 callback) {
    if (count <= 0) return;
    const std::string key = poolKey(packageName, componentName);
    m_pool[key];
    auto remaining = std::make_shared<int>(count);
    engine::Ref<UIPool> self(this);
    for (int i = 0; i < count; ++i) {
        engine::gui::UIPackage::CreateObjectAsync(packageName, componentName,
                                                  [self, key, remaining, callback](engine::gui::GObject* obj) {
                                                      UIPool* pool = self.get();
                                                      if (pool == nullptr) return;
                                                      if (obj != nullptr) {
                                                          if (engine::GameObject* go = obj->displayObject()) {
                                                              go->AddComponent<T>();
                                                              engine::DontDestroyOnLoad(go);
                                                          }
                                                          pool->keepPreloaded(key, obj);
                                                      }
                                                      if (--*remaining == 0 && callback) callback({});
                                                  });
    }
}

}  // namespace catmerge
