// SPDX-License-Identifier: MIT
// The UI packages of the game's screens (engine/gui): a package's JSON text is
// parsed as the toolkit loads it, and every component it defines is built on the
// stage and disposed of again.
//
// An input is a package file's text; seeds are package files dropped into
// fuzz/corpus/ui_packages/. A malformed package must be refused with
// PackageError (naming the file and the place), never a crash or another exception.
#include <string>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "fuzz_support.h"

namespace gui = engine::gui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    fuzz::useShippedResources();
    engine::Engine eng;
    gui::Stage stage{eng};
    gui::UIPackage* package = nullptr;
    try {
        package = gui::UIPackage::AddPackageFromJson(fuzz::text(data, size), "fuzz/package.json");
    } catch (const gui::PackageError& e) {
        fuzz::check(std::string(e.what()).find("fuzz/package.json") != std::string::npos,
                    std::string("a package error that does not name the file: ") + e.what());
    }
    if (package) {
        for (const std::string& item : package->itemNames()) {
            if (gui::GObject* obj = gui::UIPackage::CreateObject(package->name(), item)) {
                gui::GRoot::inst()->addChild(obj);
                eng.tick(0.02f);
                obj->dispose();
            }
        }
        eng.tick(0.02f);
    }
    gui::UIPackage::RemoveAllPackages();
    return 0;
}
