// SPDX-License-Identifier: MIT
#include "framework/node/glayout.h"

#include "engine/log.h"
#include "framework/app/player.h"

namespace catmerge {

// Keeps bound texts in step with the chosen language. setLgObj files an object under its instance
// id together with its tag, and the language event makes resetAllLanguage look up each text tag
// again. The maps exist from construction, so binding works before Awake; after onEnd, binding a
// text does nothing and binding an image fails with an error.
GLayout::GLayout()
    : m_lgTxtList(std::make_unique<std::map<std::uint64_t, TextBinding>>()),
      m_lgImgList(std::make_unique<std::map<std::uint64_t, LoaderBinding>>()) {}

void GLayout::Awake() {
    onEv(EventType::EV_LANGUAGE_CHANGE, CallBack2([this](const std::any&) { resetAllLanguage(); }));
    onCreated();
}

void GLayout::onEnd() {
    m_lgTxtList.reset();
    m_lgImgList.reset();
}

void GLayout::setLgObj(engine::gui::GTextField* txt, const std::string& tag) {
    if (txt == nullptr) {
        engine::Log::error("setLgObj: no text field for the tag '" + tag + "'");
        return;
    }
    if (!m_lgTxtList) return;
    (*m_lgTxtList)[txt->instanceId()] = TextBinding{engine::Ref<engine::gui::GTextField>(txt), tag};
    txt->setText(getLanguageStr(tag));
}

bool GLayout::setLgObj(engine::gui::GLoader* img, const std::string& tag) {
    if (img == nullptr || !m_lgImgList) {
        engine::Log::error("setLgObj: no image loader for the tag '" + tag + "'");
        return false;
    }
    auto it = m_lgImgList->find(img->instanceId());
    // Only a living loader blocks a new binding; an entry whose loader is gone is overwritten
    // below.
    if (it != m_lgImgList->end() && it->second.loader) {
        engine::Log::error("setLgObj: the image loader is already bound to '" + it->second.tag + "'");
        return false;
    }
    (*m_lgImgList)[img->instanceId()] = LoaderBinding{engine::Ref<engine::gui::GLoader>(img), tag};
    std::string url = getLanguageStr(tag);
    // With "**" the loader keeps its present address, yet the binding stands and the result is
    // true.
    if (url != "**") img->setURL(url);
    return true;
}

void GLayout::resetAllLanguage() {
    if (!m_lgTxtList) return;
    for (auto it = m_lgTxtList->begin(); it != m_lgTxtList->end();) {
        if (engine::gui::GTextField* field = it->second.field.get()) {
            field->setText(getLanguageStr(it->second.tag));
            ++it;
        } else {
            // Dead fields are dropped during the walk. erase already returns the next entry, so
            // only the other branch advances.
            it = m_lgTxtList->erase(it);
        }
    }
}

void GScene::registerWithRoot() {
    if (Player* root = player()) root->CurScene = engine::Ref<GScene>(this);
}

}  // namespace catmerge
