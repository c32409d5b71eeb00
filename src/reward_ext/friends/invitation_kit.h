// SPDX-License-Identifier: MIT
// What the invitation pages (friend rebate, old invited, invite task) share:
// their requests to the game service, the texts they build (language keys
// with "{0}" places, amounts, the player's id line), and the few things their
// rows and buttons do alike.
//
// A request ends in exactly one of its two callbacks: onReply with the
// envelope when the reply parses, onFail with the error text for a transport
// failure, no host object, or a reply that is not an envelope. Main thread
// only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/server_reply.h"

namespace engine::ugui {
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

using InvitationReplyFn = std::function<void(const ServerReply&)>;
using InvitationFailFn = std::function<void(const std::string&)>;

void invitationGet(std::string_view path, std::optional<SDKTool::Query> query, InvitationReplyFn onReply,
                   InvitationFailFn onFail);
void invitationPost(std::string_view path, const Json& body, InvitationReplyFn onReply, InvitationFailFn onFail);
// {pageNum first, pageSize second}, as the paged GET requests carry them.
SDKTool::Query pageQuery(int pageNum, int pageSize);

std::string textOf(std::string_view key);
// `pattern` with "{0}", "{1}", ... replaced by the arguments in order.
std::string formatText(std::string pattern, const std::vector<std::string>& args);
// The amount as the pages write it (currency form, no symbol).
std::string amountText(double amount);
// The account's currency symbol and the amount.
std::string moneyText(double amount);
// The account's currency in upper case ("" without a login).
std::string accountCurrency();
// text of "User ID" + ":" + the account's user id.
std::string userIdLine();
std::string userIdLine(const std::string& userId);

// With a notch, the child "Root/Root" of `page` starts 55 lower.
void applyNotchOffset(engine::GameObject& page);
// Whether `button` can be pressed, with the outline of its child "Text" in
// `on` or `off`.
void setPressable(engine::ugui::Button* button, bool pressable, std::string_view on, std::string_view off);
// The outline colour of a button's child "Text" as "#RRGGBB" ("" without one).
std::string outlineHex(const engine::ugui::Button* button);
// Destroys every child of `parent` but the first (the row template).
void clearRowsButFirst(engine::GameObject* parent);
// A shown copy of `rowTemplate` under `parent`.
engine::GameObject* addRow(engine::GameObject* rowTemplate, engine::GameObject* parent);
void setChildText(engine::GameObject& row, std::string_view path, std::string text);
std::string childText(const engine::GameObject& row, std::string_view path);
void setChildActive(engine::GameObject& row, std::string_view path, bool active);
// The rows made under `parent` (its children but the first), in order.
std::vector<engine::GameObject*> madeRows(const engine::GameObject* parent);

// The paging of the pages' lists: a page with rows moves the page number on
// and may have another after it (more than nine rows); a page without rows
// ends the paging. True when `rows` holds rows to append.
template <class T>
bool takeNextPage(const std::optional<std::vector<T>>& rows, bool& hasNextPage, int& page) {
    if (!rows || rows->empty()) {
        hasNextPage = false;
        return false;
    }
    hasNextPage = rows->size() > 9;
    ++page;
    return true;
}

// The platform's share sheet with the invitation: the loading overlay while
// it is up; `answered` runs when the platform answers, then the overlay goes.
void shareInvitation(std::function<void()> answered);

}  // namespace catmerge
