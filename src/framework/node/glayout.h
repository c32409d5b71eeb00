// SPDX-License-Identifier: MIT
// GLayout: a node whose texts follow the chosen language, and GScene, the node
// at the root of a scene.
//
// A layout binds text fields and image loaders to language tags. Its creation
// step (Awake, before onCreated) registers for EV_LANGUAGE_CHANGE, which re-applies every bound text
// field (loaders are set once, when bound). A layout made while no app root
// lives registers nothing and never re-translates. Bindings are weak: a field
// or loader disposed before the layout is skipped.
//
// A scene root makes itself the app root's current scene when it starts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "framework/node/gnode.h"

namespace catmerge {

class GLayout : public GNode {
public:
    struct TextBinding {
        engine::Ref<engine::gui::GTextField> field;
        std::string tag;
    };
    struct LoaderBinding {
        engine::Ref<engine::gui::GLoader> loader;
        std::string tag;
    };

    GLayout();

    // Registers the language listener, then runs onCreated(): a subclass
    // overrides onCreated and keeps the listener.
    void Awake() override;
    // Drops both binding maps (a subclass overriding onEnd calls this first).
    void onEnd() override;

    // Binds (or re-binds with a new tag) and shows the tag's text at once.
    void setLgObj(engine::gui::GTextField* txt, const std::string& tag);
    // Binds and sets the loader's address to the tag's text unless that is "**".
    // A loader can be bound once: a second binding is refused (false, logged).
    bool setLgObj(engine::gui::GLoader* img, const std::string& tag);
    void resetAllLanguage();

    // Keyed by the object's instance id; null once onEnd has dropped them.
    std::unique_ptr<std::map<std::uint64_t, TextBinding>> m_lgTxtList;
    std::unique_ptr<std::map<std::uint64_t, LoaderBinding>> m_lgImgList;
};

class GScene : public GLayout {
public:
    // The component of class T on the scene root's own object; null when absent.
    template <class T>
    T* getModel() const {
        return GetComponent<T>();
    }

protected:
    // Becomes Player::CurScene (before lifeBegin).
    void registerWithRoot() override;
};

}  // namespace catmerge
