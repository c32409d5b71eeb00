// SPDX-License-Identifier: MIT
// QZBannerItem: the partner banner of the main screen.
//
// It shows the source the configuration chose (ConfigManager::bannerItem):
// the placement SDK's home placement once it is ready, or a link of
// `Velinth`. One picture stays; several slide through two slides (0 on show,
// 640 waiting on the right, -640 gone to the left) every `time` seconds. Its
// object switches itself off while no usable source is known; the
// configuration reply and the placement-ready message for the home placement
// switch it on again (ConfigManager::SwitchBannerOn), which re-runs the check.
// `showCount` survives a disable, so the banner goes on where it stopped.
// Every show and tap reports the banner's real source. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ugui/rect_transform.h"
#include "reward/core/config_model.h"

namespace catmerge {

class QZBannerItem : public engine::Component {
public:
    static constexpr float kSlideWidth = 640;
    static constexpr float kSlideSeconds = 0.5f;

    // The banner on screen; null when none exists.
    static QZBannerItem* Instance();

    std::shared_ptr<BannerItem> bannerItem;
    std::vector<engine::Ref<engine::ugui::RectTransform>> items;
    int showCount = 0;

    void UpdateItem(std::shared_ptr<BannerItem> item);
    void Play();
    void SetImage(engine::ugui::RectTransform* item, const std::string& url);
    void OnTap();

    // The number of the picture on show (1 for the first); 0 without pictures.
    int ShowIndex() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void checkReady();
    void report(const char* event, const std::string* aId) const;
    void moveSlide(int slide, float x);
};

}  // namespace catmerge
