// SPDX-License-Identifier: MIT
// The requests of the campaign pages to the game service.
//
// A request runs as a routine on the SDK host object. Exactly one of its two
// callbacks runs: `reply` with the envelope when the server answered one, or
// `fail` with a text for everything else (a transport failure, a reply that
// is no envelope, no active host object). A page therefore always learns how
// its request ended, and can hide its loading overlay on every outcome.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "reward/core/server_reply.h"

namespace catmerge {

using CampaignReply = std::function<void(const ServerReply& reply)>;
using CampaignFail = std::function<void(const std::string& error)>;

// `path` below the game service ("/api/newcomer_task").
void SendCampaignGet(std::string_view path, CampaignReply reply, CampaignFail fail);
void SendCampaignPost(std::string_view path, std::string body, CampaignReply reply, CampaignFail fail);

// A POST whose reply data is not read (a claim): `success` on code 0, `fail`
// with the message of any other code or with the error text; every failure is
// logged under `label`.
void SendCampaignAction(std::string_view path, std::string body, std::string_view label, std::function<void()> success,
                        CampaignFail fail);

}  // namespace catmerge
