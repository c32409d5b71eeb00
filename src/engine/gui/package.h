// SPDX-License-Identifier: MIT
// UI packages: JSON files of components and resources (pictures, skeletons),
// loaded by resource path ("main/img/Main" -> resources/main/img/Main.json,
// through engine::Resources) and added to or removed from the toolkit at run
// time. The format is described in docs/gui-packages.md.
//
// A package that is not there reads as null; one that is there but broken (bad
// JSON, an unknown type or property, a reference to nothing) throws
// PackageError with a message that names the file and the object. Objects
// already made from a package keep their descriptions after it is removed.
//
// Items are addressed as "ui://Package/item".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gui/desc.h"
#include "engine/gui/loader.h"

namespace engine::gui {

class GObject;

class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PackageItemType : std::uint8_t { Component, Image, Skeleton, Sound, Misc };

struct PackageItem {
    std::string packageName;
    std::string name;
    PackageItemType type = PackageItemType::Misc;
    float width = 0, height = 0;
    std::string file;
    std::shared_ptr<const ComponentDef> component;
    std::shared_ptr<const SkeletonDef> skeleton;

    std::string url() const { return "ui://" + packageName + "/" + name; }
};

class UIPackage {
public:
    // Adds the package stored at a resource path (once: adding it again returns
    // the loaded one). Null when there is no such resource.
    static UIPackage* AddPackage(std::string_view resourcePath);
    // Adds a package from JSON text; `sourceName` names it in messages and
    // serves as its path.
    static UIPackage* AddPackageFromJson(std::string_view jsonText, std::string_view sourceName);
    // By package name or by the path it was added with. False when none matched.
    static bool RemovePackage(std::string_view nameOrPath);
    static void RemoveAllPackages();
    static UIPackage* GetByName(std::string_view name);
    static UIPackage* GetByPath(std::string_view path);
    static std::vector<UIPackage*> GetPackages();

    // New object of a component (or picture) of a package; null when the
    // package or item is missing, or when no stage exists.
    static GObject* CreateObject(std::string_view packageName, std::string_view itemName);
    static GObject* CreateObjectFromURL(std::string_view url);
    // The same, delivered on a later frame (see Stage::createAsync).
    static void CreateObjectAsync(std::string_view packageName, std::string_view itemName,
                                  std::function<void(GObject*)> done);

    static std::shared_ptr<const PackageItem> GetItemByURL(std::string_view url);
    static std::string GetItemURL(std::string_view packageName, std::string_view itemName);
    // Splits "ui://Package/item"; false when the text is no such address.
    static bool SplitURL(std::string_view url, std::string_view& packageName, std::string_view& itemName);

    const std::string& name() const { return m_name; }
    const std::string& path() const { return m_path; }
    std::shared_ptr<const PackageItem> getItem(std::string_view name) const;
    std::vector<std::string> itemNames() const;

    // Parses a package document; throws PackageError. Exposed for tools and tests.
    static std::unique_ptr<UIPackage> parse(const nlohmann::ordered_json& doc, std::string_view sourceName);

private:
    std::string m_name;
    std::string m_path;
    std::map<std::string, std::shared_ptr<PackageItem>, std::less<>> m_items;
};

// Game classes for chosen package items ("ui://Package/item"): a component
// built from such an item is made by the creator instead of its kind's own
// class, then set up as usual. A creator whose object is of another kind than
// the item is ignored.
class UIObjectFactory {
public:
    using Creator = std::function<std::unique_ptr<GObject>()>;
    static void setPackageItemExtension(std::string_view url, Creator creator);
    static void removePackageItemExtension(std::string_view url);
    static const Creator* packageItemExtension(std::string_view url);
};

// Builds an object from a package item (toolkit internals; CreateObject uses it).
std::unique_ptr<GObject> buildObject(const std::shared_ptr<const PackageItem>& item);

}  // namespace engine::gui
