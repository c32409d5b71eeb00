// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_request.h"

#include <memory>
#include <optional>

#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"

namespace catmerge {

namespace {

// Sends the campaign pages' requests and routes each outcome to a callback. The public functions
// all end in send, where a present body, even an empty one, makes a POST and nullopt makes a GET.
// The request runs as a coroutine of the SDKGaming host, so without an active host fail runs at
// once, before the call returns. An answer's text must pass parseServerReply to reach reply, and
// SendCampaignAction further splits parsed replies by ok().
void send(std::optional<std::string> body, std::string_view path, CampaignReply reply, CampaignFail fail) {
    SDKGaming* host = SDKGaming::instance;
    if (host == nullptr || !host->gameObject().activeInHierarchy()) {
        if (fail) fail("no active SDKGaming host");
        return;
    }
    // reply has one user and is moved in; fail is copied, because onFail below needs it too.
    auto onText = [reply = std::move(reply), fail](const std::string& text) {
        auto parsed = parseServerReply(text);
        if (!parsed) {
            if (fail) fail(parsed.error());
            return;
        }
        // A parsed envelope with a refusal code still arrives here, so users of the plain GET and
        // POST must check ok() themselves.
        if (reply) reply(parsed.value());
    };
    auto onFail = [fail](const std::string& error) {
        if (fail) fail(error);
    };
    const std::string url = FrameConst::ServerHost() + std::string(path);
    if (body)
        host->StartCoroutine(SDKTool::SendPostRequest(url, std::move(*body), std::move(onText), std::move(onFail)));
    else
        host->StartCoroutine(SDKTool::SendGetRequest(url, std::nullopt, std::move(onText), std::move(onFail)));
}

}  // namespace

void SendCampaignGet(std::string_view path, CampaignReply reply, CampaignFail fail) {
    send(std::nullopt, path, std::move(reply), std::move(fail));
}

void SendCampaignPost(std::string_view path, std::string body, CampaignReply reply, CampaignFail fail) {
    send(std::move(body), path, std::move(reply), std::move(fail));
}

void SendCampaignAction(std::string_view path, std::string body, std::string_view label, std::function<void()> success,
                        CampaignFail fail) {
    // A refusal arrives in the first callback and an error text in the second, so both hold fail
    // and the label. The label is copied to a string because the view's text may be gone when the
    // answer comes.
    SendCampaignPost(
        path, std::move(body),
        [label = std::string(label), success = std::move(success), fail](const ServerReply& reply) {
            if (!reply.ok()) {
                logRefusal(label, reply.msg);
                if (fail) fail(reply.msg);
                return;
            }
            if (success) success();
        },
        [label = std::string(label), fail](const std::string& error) {
            logRefusal(label, error);
            if (fail) fail(error);
        });
}

}  // namespace catmerge
