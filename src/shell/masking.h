// SPDX-License-Identifier: MIT
// Masking of secrets in texts that go to logs.
//
// What the shell and the game pass through the Java layer may carry the signed
// request header, the login reply's access token and the player's personal
// fields. maskSecrets() finds the JSON in a text (the whole text, or each part of
// a "|"-separated answer such as "7|1|{login}|{header}") and replaces the values
// of secret members with "***"; everything else stays as it was, so a log still
// shows the shape of what went by. The host installs javaArgMasker() in the Java
// bridge's call log, and the shell writes its own logs through maskSecrets().
#pragma once

#include <string>
#include <string_view>

#include "engine/java.h"

namespace shell {

// The member names whose values never appear in clear (compared ignoring case):
// accessToken, deviceId, email, userId, inviteCode, adId, signature, Authorization,
// signingKey and the SDK keys of the login configuration.
bool isSecretMember(std::string_view name);

std::string maskSecrets(std::string_view text);

// A Java call's rendered result for a log: the result of a call that answers a
// personal value itself (getAdId) reads "***" when not empty; others go through
// maskSecrets().
std::string maskCallResult(std::string_view method, std::string_view rendered);

// Masks rendered arguments of the bridge's call log: a quoted text is masked
// inside its quotes; other renderings (numbers, arrays, objects) stay.
engine::JavaRuntime::Masker javaArgMasker();

}  // namespace shell
