// SPDX-License-Identifier: MIT
// The one request shape of the bonus-pool family of pages: a call on the game
// service whose reply is the envelope {"code", "msg", "data"}.
//
// It runs as a routine on the SDK host object. Code 0 gives `data` to
// `success`; another code gives "msg" (empty when absent) to `fail`, and a
// transport failure the web client's error text; each failure also writes the
// developer log line of `label`. Either callback may be empty. Without an
// active host the request fails at once.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

enum class CampaignMethod { Get, Post };

void sendCampaignRequest(CampaignMethod method, const std::string& path, const char* label,
                         std::function<void(const nlohmann::ordered_json& data)> success,
                         std::function<void(const std::string& error)> fail);

// Midnight of the pages' countdowns: the seconds from the server time
// (TimeMgr) to the start of the next calendar day, in the device's time zone
// when `isLocalZone` is 1, else in UTC.
double secondsToNextMidnight(int isLocalZone);
// The day of the year of the server time, read the same way.
int serverDayOfYear(int isLocalZone);
// `text` with each "{i}" replaced by args[i]; other braces stay as written.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& args);
// The text of a key of the reward text sheet in the current language.
std::string sheetText(const char* key);
// The logged-in account's currency symbol; "" before a login.
std::string accountSymbol();
// The symbol followed by the money form of `amount` (DoubleExtensions, adjusted).
std::string accountMoney(double amount);

// {"isCanWithdraw": "1" or "0"}, the values of the pages' withdraw events.
std::map<std::string, std::string> canWithdrawValues(bool canWithdraw);

// "hh:mm:ss" of whole seconds (negative reads 0; hours may pass 99).
std::string countdownText(double seconds);

}  // namespace catmerge
