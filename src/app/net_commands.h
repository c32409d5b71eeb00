// SPDX-License-Identifier: MIT
// Script commands of the reward layer's web client, download cache and
// partner request. Requests answer in later frames: a starting command gives
// the request's number, and `net results` lists the answers that arrived.
//   net post URL BODY     JSON POST through the web client
//   net get URL [K=V...]  GET with a query (values escaped by the client)
//   net ping URL          fire-and-forget ping
//   net config            the client configuration request
//   net image URL         a picture through the memory and disk caches
//   net lazada GAID [COUNTRY]
//                         the partner's signed request (against the run's own
//                         back end when it embeds one)
//   net wait [SECONDS]    runs frames until no request is in flight (at most
//                         SECONDS of real time, default 10)
//   net results           answers so far, oldest first
//   net cache             the files of the disk cache
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addNetCommands(Driver& driver, Session& session);

}  // namespace app
