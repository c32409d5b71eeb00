// SPDX-License-Identifier: MIT
// The requests of the campaign pages: a routine on the reward layer's host
// object (SDKGaming) through the web client, answered on the main thread.
//
// `reply` gets every envelope that parses ({"code","msg","data"}, whatever its
// code); `failed` gets the transport error, or the parse error of a reply that
// is no envelope. Exactly one of them runs, and neither runs when there is no
// host object (the failure is then logged and `failed` runs at once).
#pragma once

#include <functional>
#include <string>

#include "reward/core/server_reply.h"

namespace catmerge {

using CampaignReply = std::function<void(const ServerReply&)>;
using CampaignFailure = std::function<void(const std::string&)>;

// POST on the game service base plus `path`.
void campaignPost(const std::string& path, std::string body, CampaignReply reply, CampaignFailure failed);
// GET on the game service base plus `path`, no query.
void campaignGet(const std::string& path, CampaignReply reply, CampaignFailure failed);

}  // namespace catmerge
