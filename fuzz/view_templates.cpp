// SPDX-License-Identifier: MIT
// The view templates of the reward pages (engine/ugui): a template's JSON text
// is parsed as the resources load it, checked against the component registry, and
// when it is valid its objects are made in a scene and destroyed again.
//
// An input is a template file's text; seeds are template files dropped into
// fuzz/corpus/view_templates/. A malformed template must be refused with an
// error, never a crash or an exception.
#include <string>

#include "engine/engine.h"
#include "engine/template.h"
#include "fuzz_support.h"
#include "reward/view/registration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    // The components the game's and the reward pages' templates use.
    static const bool registered = [] {
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        return true;
    }();
    (void)registered;
    fuzz::useShippedResources();

    auto doc = engine::parseJsonText(fuzz::text(data, size), "fuzz/view.json");
    if (!doc.ok()) return 0;
    auto tmpl = engine::ObjectTemplate::parse(doc.value(), "fuzz/view.json");
    if (!tmpl.ok()) {
        fuzz::check(!tmpl.error().empty(), "a template refused without a message");
        return 0;
    }
    if (!tmpl.value()) return 0;
    engine::Engine eng;
    auto made = engine::tryInstantiate(*tmpl.value());
    eng.tick(0.02f);
    if (made.ok() && made.value()) engine::Destroy(made.value());
    eng.tick(0.02f);
    return 0;
}
