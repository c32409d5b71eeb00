// SPDX-License-Identifier: MIT
// The package registry and the builder that turns descriptions into objects.
#include "engine/gui/package.h"

#include <algorithm>

#include "engine/gui/basic.h"
#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/loader.h"
#include "engine/gui/stage.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine::gui {

namespace {

// Holds the loaded packages in the order they were added and owns them, so the raw UIPackage
// pointers that the lookups below hand out die with their entry. As a function-local static it is
// made on first use, so a call during the start-up of another source file still finds it
// constructed.
std::vector<std::unique_ptr<UIPackage>>& registry() {
    static std::vector<std::unique_ptr<UIPackage>> packages;
    return packages;
}

// Nesting limit for components of other packages, which the parser cannot
// check for cycles.
constexpr int kMaxDepth = 64;

// Makes the bare object, with no set-up done. Window and Root give null; the parser's type tables
// have no word for them.
std::unique_ptr<GObject> newObject(ObjectType type) {
    switch (type) {
    case ObjectType::Image: return std::make_unique<GImage>();
    case ObjectType::Graph: return std::make_unique<GGraph>();
    case ObjectType::Text: return std::make_unique<GTextField>();
    case ObjectType::RichText: return std::make_unique<GRichTextField>();
    case ObjectType::Input: return std::make_unique<GTextInput>();
    case ObjectType::Loader: return std::make_unique<GLoader>();
    case ObjectType::Group: return std::make_unique<GGroup>();
    case ObjectType::List: return std::make_unique<GList>();
    case ObjectType::Component: return std::make_unique<GComponent>();
    case ObjectType::Button: return std::make_unique<GButton>();
    case ObjectType::Label: return std::make_unique<GLabel>();
    case ObjectType::ProgressBar: return std::make_unique<GProgressBar>();
    case ObjectType::ComboBox: return std::make_unique<GComboBox>();
    case ObjectType::Window:
    case ObjectType::Root: break;
    }
    return nullptr;
}

std::unique_ptr<GObject> buildComponent(const ComponentDef& def, std::shared_ptr<const PackageItem> item,
                                        const ObjectDesc* instance, int depth);

// Kinds that are no component are made and set up at once. Component kinds go through
// buildComponent, with the definition taken from the inline def when src is empty, otherwise from
// the package item that src names. After a null the parent goes on without this child.
std::unique_ptr<GObject> buildChild(const ObjectDesc& desc, int depth) {
    const bool componentKind = desc.type == ObjectType::Component || desc.type == ObjectType::Button ||
                               desc.type == ObjectType::Label || desc.type == ObjectType::ProgressBar ||
                               desc.type == ObjectType::ComboBox;
    if (!componentKind) {
        auto obj = newObject(desc.type);
        obj->setup(desc);
        return obj;
    }
    // An inline definition is finite data inside its parent's description, so it needs no limit of
    // its own, though its level still counts: depth goes up by one per generation here too.
    if (desc.src.empty()) {
        if (!desc.def) return nullptr;
        return buildComponent(*desc.def, nullptr, &desc, depth);
    }
    // The root is built at depth 0 and its children at 1, so a src child is accepted at depth 64
    // and refused at 65.
    if (depth > kMaxDepth) {
        engine::Log::error("gui: components nest deeper than " + std::to_string(kMaxDepth) + " at " + desc.srcUrl +
                           " (a component that contains itself?)");
        return nullptr;
    }
    // The parser sets srcItem for components of the same package, without owning the item. When it
    // is unset or the item is gone, the address is looked up among the packages loaded now, so
    // another package has to be there when this child is built, not when its own package is
    // parsed.
    std::shared_ptr<const PackageItem> item = desc.srcItem.lock();
    if (!item) item = UIPackage::GetItemByURL(desc.srcUrl);
    if (!item || !item->component) {
        engine::Log::error("gui: child '" + desc.name + "': " + desc.srcUrl + " is no loaded component");
        return nullptr;
    }
    // The build goes on: buildComponent goes by the definition's type, so a child declared Label
    // whose item is a Button becomes a button.
    if (item->component->type != desc.type)
        engine::Log::warning("gui: child '" + desc.name + "' is declared " + std::string(toString(desc.type)) +
                             " but " + desc.srcUrl + " is a " + std::string(toString(item->component->type)));
    return buildComponent(*item->component, item, &desc, depth);
}

std::map<std::string, UIObjectFactory::Creator, std::less<>>& extensions() {
    static std::map<std::string, UIObjectFactory::Creator, std::less<>> map;
    return map;
}

// item is null for an inline definition, instance is null for the root of a build. def is
// borrowed, and the caller keeps its owner alive through the call. The steps below depend on their
// order: controllers before gears, children before the links between them, the definition's values
// before the instance's.
std::unique_ptr<GObject> buildComponent(const ComponentDef& def, std::shared_ptr<const PackageItem> item,
                                        const ObjectDesc* instance, int depth) {
    std::unique_ptr<GObject> obj;
    if (item)
        if (const UIObjectFactory::Creator* make = UIObjectFactory::packageItemExtension(item->url())) obj = (*make)();
    // Also covers a creator that returned null. The type test is what makes the cast below valid,
    // as a definition is of a component kind.
    if (!obj || obj->type() != def.type) obj = newObject(def.type);
    auto* com = static_cast<GComponent*>(obj.get());
    if (item) {
        com->setName(item->name);
        com->setPackageItem(std::move(item));
    }
    com->setSize(def.size);
    com->setPivot(def.pivot.x, def.pivot.y, def.anchor);
    com->setOpaque(def.opaque);
    com->setHitArea(def.hitArea);
    com->setChildrenRenderOrder(def.renderOrder);
    com->setApexIndex(def.apexIndex);
    for (const ControllerDef& c : def.controllers) com->addController(c.name, c.pages, c.selected);

    // Runs parallel to def.children: a child that could not be built leaves a null, so an index
    // means the same child in both lists.
    std::vector<GObject*> built;
    built.reserve(def.children.size());
    for (const ObjectDesc& childDesc : def.children) {
        std::unique_ptr<GObject> child = buildChild(childDesc, depth + 1);
        built.push_back(child ? com->adoptChild(std::move(child)) : nullptr);
    }
    // A second pass, since a child may name a group that stands after it in the list. With several
    // groups of one name, the first that was built is taken.
    for (std::size_t i = 0; i < built.size(); ++i) {
        GObject* child = built[i];
        const ObjectDesc& d = def.children[i];
        if (!child) continue;
        if (!d.group.empty())
            for (std::size_t k = 0; k < built.size(); ++k)
                if (built[k] && built[k]->type() == ObjectType::Group && def.children[k].name == d.group) {
                    child->setGroup(static_cast<GGroup*>(built[k]));
                    break;
                }
        // display->pages holds page indices, which the parser worked out from the page names.
        if (d.display)
            if (Controller* c = com->getController(d.display->controller)) child->setGear(c, d.display->pages);
    }
    for (std::size_t i = 0; i < built.size(); ++i)
        if (built[i]) built[i]->setupAfterTree(def.children[i]);
    for (const TransitionDef& t : def.transitions) com->addTransition(t);
    com->setOverflow(def.overflow, def.scroll);
    com->constructExtension(def);
    // Applied after the definition's values, so that what the instance sets is not overwritten by
    // them.
    if (instance) com->setup(*instance);
    com->updateContentSize();
    // Comes last, so a transition does not start on a half-built tree.
    for (auto& t : com->transitions())
        if (t->definition().autoPlay) t->play(t->definition().autoPlayTimes, t->definition().autoPlayDelay);
    return obj;
}

}  // namespace

// The start of a build, with no instance and depth 0. A null item gives null, so the result of a
// failed getItem() can be passed straight in.
std::unique_ptr<GObject> buildObject(const std::shared_ptr<const PackageItem>& item) {
    if (!item) return nullptr;
    switch (item->type) {
    case PackageItemType::Component:
        return item->component ? buildComponent(*item->component, item, nullptr, 0) : nullptr;
    case PackageItemType::Image: {
        auto img = std::make_unique<GImage>();
        img->setName(item->name);
        img->setPackageItem(item);
        img->setURL(item->url());
        img->setSize(item->width, item->height);
        return img;
    }
    case PackageItemType::Skeleton: {
        auto loader = std::make_unique<GLoader>();
        loader->setName(item->name);
        loader->setPackageItem(item);
        // Set before the address, so auto-sizing is already on when the content is loaded.
        loader->setAutoSize(true);
        loader->setURL(item->url());
        return loader;
    }
    case PackageItemType::Sound:
    case PackageItemType::Misc: break;
    }
    return nullptr;
}

// ---- registry ----

UIPackage* UIPackage::AddPackage(std::string_view resourcePath) {
    if (UIPackage* loaded = GetByPath(resourcePath)) return loaded;
    auto doc = engine::Resources::current().tryLoadJson(resourcePath);
    // An error result throws; an ok result without a document means there is nothing at the path
    // and gives null.
    if (!doc.ok()) throw PackageError(doc.error());
    if (!doc.value()) {
        engine::Log::warning("gui: no UI package at '" + std::string(resourcePath) + "'");
        return nullptr;
    }
    auto pkg = parse(*doc.value(), std::string(resourcePath) + ".json");
    // parse() has stored the name with ".json" as the path. The plain resource path replaces it,
    // so that GetByPath finds the package on the next call.
    pkg->m_path = std::string(resourcePath);
    UIPackage* raw = pkg.get();
    // The new package is parsed in full before the old one of the same name goes, so a broken
    // document throws with the old one still loaded. The new one is not in the registry yet and
    // cannot be removed here.
    RemovePackage(raw->name());
    registry().push_back(std::move(pkg));
    return raw;
}

UIPackage* UIPackage::AddPackageFromJson(std::string_view jsonText, std::string_view sourceName) {
    auto doc = engine::parseJsonText(jsonText, sourceName);
    if (!doc.ok()) throw PackageError(doc.error());
    auto pkg = parse(doc.value(), sourceName);
    UIPackage* raw = pkg.get();
    RemovePackage(raw->name());
    registry().push_back(std::move(pkg));
    return raw;
}

// The string is tested against names and paths alike, so one call may remove several packages.
// Items that are still shared elsewhere live on.
bool UIPackage::RemovePackage(std::string_view nameOrPath) {
    auto& r = registry();
    const auto before = r.size();
    std::erase_if(r, [&](const auto& p) { return p->m_name == nameOrPath || p->m_path == nameOrPath; });
    return r.size() != before;
}

void UIPackage::RemoveAllPackages() { registry().clear(); }

UIPackage* UIPackage::GetByName(std::string_view name) {
    for (auto& p : registry())
        if (p->m_name == name) return p.get();
    return nullptr;
}

UIPackage* UIPackage::GetByPath(std::string_view path) {
    for (auto& p : registry())
        if (p->m_path == path) return p.get();
    return nullptr;
}

std::vector<UIPackage*> UIPackage::GetPackages() {
    std::vector<UIPackage*> out;
    for (auto& p : registry()) out.push_back(p.get());
    return out;
}

std::shared_ptr<const PackageItem> UIPackage::getItem(std::string_view name) const {
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

std::vector<std::string> UIPackage::itemNames() const {
    std::vector<std::string> names;
    for (auto& [name, item] : m_items) names.push_back(name);
    return names;
}

bool UIPackage::SplitURL(std::string_view url, std::string_view& packageName, std::string_view& itemName) {
    constexpr std::string_view prefix = "ui://";
    if (!url.starts_with(prefix)) return false;
    url.remove_prefix(prefix.size());
    const std::size_t slash = url.find('/');
    if (slash == std::string_view::npos || slash == 0) return false;
    packageName = url.substr(0, slash);
    itemName = url.substr(slash + 1);
    return true;
}

std::shared_ptr<const PackageItem> UIPackage::GetItemByURL(std::string_view url) {
    std::string_view pkgName, itemName;
    if (!SplitURL(url, pkgName, itemName) || itemName.empty()) return nullptr;
    const UIPackage* pkg = GetByName(pkgName);
    return pkg ? pkg->getItem(itemName) : nullptr;
}

std::string UIPackage::GetItemURL(std::string_view packageName, std::string_view itemName) {
    return "ui://" + std::string(packageName) + "/" + std::string(itemName);
}

// The stage takes ownership through adopt(), so the caller gets a borrowed pointer.
GObject* UIPackage::CreateObject(std::string_view packageName, std::string_view itemName) {
    Stage* stage = Stage::current();
    if (!stage) {
        engine::Log::error("gui: CreateObject needs a stage");
        return nullptr;
    }
    const UIPackage* pkg = GetByName(packageName);
    if (!pkg) return nullptr;
    std::unique_ptr<GObject> obj = buildObject(pkg->getItem(itemName));
    return obj ? stage->adopt(std::move(obj)) : nullptr;
}

GObject* UIPackage::CreateObjectFromURL(std::string_view url) {
    std::string_view pkgName, itemName;
    if (!SplitURL(url, pkgName, itemName)) return nullptr;
    return CreateObject(pkgName, itemName);
}

// Without a stage, done is dropped uncalled. The names are copied because the views may not last
// until the later frame.
void UIPackage::CreateObjectAsync(std::string_view packageName, std::string_view itemName,
                                  std::function<void(GObject*)> done) {
    Stage* stage = Stage::current();
    if (!stage) {
        engine::Log::error("gui: CreateObjectAsync needs a stage");
        return;
    }
    stage->createAsync(std::string(packageName), std::string(itemName), std::move(done));
}

// An empty creator removes the entry instead of being stored, so buildComponent can call what it
// finds without a test.
void UIObjectFactory::setPackageItemExtension(std::string_view url, Creator creator) {
    if (creator)
        extensions()[std::string(url)] = std::move(creator);
    else
        removePackageItemExtension(url);
}

void UIObjectFactory::removePackageItemExtension(std::string_view url) {
    auto it = extensions().find(url);
    if (it != extensions().end()) extensions().erase(it);
}

// The pointer leads into the map. It holds until that entry is removed; adding others does not
// move it.
const UIObjectFactory::Creator* UIObjectFactory::packageItemExtension(std::string_view url) {
    auto it = extensions().find(url);
    return it == extensions().end() ? nullptr : &it->second;
}

}  // namespace engine::gui
