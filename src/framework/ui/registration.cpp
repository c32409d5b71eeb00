// SPDX-License-Identifier: MIT
#include "engine/ugui/template_values.h"
#include "framework/app/aircraft_generator.h"
#include "framework/ui/infinite_list.h"
#include "framework/ui/screen_fit.h"

namespace catmerge {

// Registers the framework's components under the names and fields that templates use, after the
// toolkit's own UI components. Each string is part of the template format, so renaming one breaks
// the templates that write it, while a C++ member can be renamed freely if its string stays.
void registerFrameworkComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    ugui::registerComponents(registry);
    registry
        .add<ButtonCustom>("ButtonCustom", field("isOpenClickScale", &ButtonCustom::isOpenClickScale),
                           field("pressScale", &ButtonCustom::pressScale),
                           field("scaleDuration", &ButtonCustom::scaleDuration))
        .extends("Button")
        .needs("RectTransform");
    // The adapter looks for the camera on its own object, hence the requirement.
    registry.add<CameraAdapter>("CameraAdapter").needs("Camera");
    // Declares no requirement: its Start simply returns when the object has no UIPanel.
    registry.add<UIPanelFixScreen>("UIPanelFixScreen");
    registry.add<FpsViewer>("FpsViewer", field("f_UpdateInterval", &FpsViewer::f_UpdateInterval));
    registry.add<Text3DController>("Text3DController");
    registry.add<GAircraft>("GAircraft", field("m_path", &GAircraft::m_path));
    // ListingDirection is written as "Horizontal" or "Vertical", through the TemplateEnum table
    // beside the class.
    registry
        .add<InfiniteList::InfiniteListScrollRect>(
            "InfiniteListScrollRect", field("ElementTemplate", &InfiniteList::InfiniteListScrollRect::ElementTemplate),
            field("ListingDirection", &InfiniteList::InfiniteListScrollRect::ListingDirection),
            field("Height", &InfiniteList::InfiniteListScrollRect::Height),
            field("Interval", &InfiniteList::InfiniteListScrollRect::Interval))
        .extends("ScrollRect")
        .needs("RectTransform");
}

}  // namespace catmerge
