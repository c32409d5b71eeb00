// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_request.h"

#include <memory>
#include <optional>

#include "engine/log.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"

namespace catmerge {

namespace {

SDKGaming* liveHost(const std::string& path, const CampaignFailure& failed) {
    SDKGaming* host = SDKGaming::instance;
    if (host && host->gameObject().activeInHierarchy()) return host;
    engine::Log::error("no host object for the request " + path);
    if (failed) failed("no host object for the request");
    return nullptr;
}

SDKTool::TextCallback onText(CampaignReply reply, CampaignFailure failed) {
    return [reply = std::move(reply), failed = std::move(failed)](const std::string& text) {
        auto parsed = parseServerReply(text);
        if (!parsed) {
            if (failed) failed(parsed.error());
            return;
        }
        if (reply) reply(parsed.value());
    };
}

}  // namespace

void campaignPost(const std::string& path, std::string body, CampaignReply reply, CampaignFailure failed) {
    SDKGaming* host = liveHost(path, failed);
    if (!host) return;
    SDKTool::TextCallback onFail = failed;
    host->StartCoroutine(SDKTool::SendPostRequest(FrameConst::ServerHost() + path, std::move(body),
                                                  onText(std::move(reply), std::move(failed)), std::move(onFail)));
}

void campaignGet(const std::string& path, CampaignReply reply, CampaignFailure failed) {
    SDKGaming* host = liveHost(path, failed);
    if (!host) return;
    SDKTool::TextCallback onFail = failed;
    host->StartCoroutine(SDKTool::SendGetRequest(FrameConst::ServerHost() + path, std::nullopt,
                                                 onText(std::move(reply), std::move(failed)), std::move(onFail)));
}

}  // namespace catmerge
