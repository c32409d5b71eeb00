// SPDX-License-Identifier: MIT
#include "reward_ext/friends/invitation_kit.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/outline.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/header_utils.h"
#include "reward/core/languages_tool.h"
#include "reward_ext/frame/sdk_extends_res_config.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

namespace {

// Sends the invitation pages' requests and builds their texts, list rows and button looks.
// invitationGet and invitationPost both go through send, which runs the request as a coroutine on
// the SDKGaming host and parses the reply before a page sees it. Texts about the player read
// FrameConst::loginInfo at the time of the call and leave that part empty without a login. The
// list helpers share one layout rule: child 0 of a list parent is the template, and the made rows
// follow it.
constexpr float kNotchOffset = -55;

// Only a GET uses query and only a POST uses body. The body pointer is read before send returns,
// so the caller's Json need not outlive the call.
void send(bool post, std::string_view path, std::optional<SDKTool::Query> query, const Json* body,
          InvitationReplyFn onReply, InvitationFailFn onFail) {
    SDKGaming* host = SDKGaming::instance;
    // The coroutine needs a live host to run on. Without one, onFail runs at once, before send
    // returns, so callers must have their state ready before they make the request.
    if (!host || !host->gameObject().activeInHierarchy()) {
        if (onFail) onFail("no active SDKGaming host");
        return;
    }
    HeaderUtils::ChangeHeader();
    auto reply = [onReply, onFail](const std::string& text) {
        auto parsed = parseServerReply(text);
        if (!parsed) {
            if (onFail) onFail(parsed.error());
            return;
        }
        // A parsed envelope goes to onReply even when its code is a refusal. Callers test
        // reply.ok() themselves, as InviteTaskModel::ReqPage does.
        if (onReply) onReply(parsed.value());
    };
    auto failed = [onFail](const std::string& error) {
        if (onFail) onFail(error);
    };
    std::string url = FrameConst::ServerHost() + std::string(path);
    if (post)
        host->StartCoroutine(SDKTool::SendPostRequest(std::move(url), body ? body->dump() : "", reply, failed));
    else
        host->StartCoroutine(SDKTool::SendGetRequest(std::move(url), std::move(query), reply, failed));
}

// "#RRGGBB" as an opaque colour (the pages' fixed outline colours).
engine::Color colorOf(std::string_view hex) {
    // Six digits get an opaque alpha, so "#03AE07" is passed on as "03AE07FF"; any other length
    // goes through unchanged.
    std::string digits(hex.substr(hex.starts_with('#') ? 1 : 0));
    return SDKTool::HexToColor(digits.size() == 6 ? digits + "FF" : digits);
}

// Points into the shared login record, or is null without a login, so it is fetched anew for each
// use and not kept.
const AccountDto* account() { return FrameConst::loginInfo ? &FrameConst::loginInfo->accountDto : nullptr; }

engine::GameObject* childObject(const engine::GameObject& row, std::string_view path) {
    engine::Transform* t = row.transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

void invitationGet(std::string_view path, std::optional<SDKTool::Query> query, InvitationReplyFn onReply,
                   InvitationFailFn onFail) {
    send(false, path, std::move(query), nullptr, std::move(onReply), std::move(onFail));
}

void invitationPost(std::string_view path, const Json& body, InvitationReplyFn onReply, InvitationFailFn onFail) {
    send(true, path, std::nullopt, &body, std::move(onReply), std::move(onFail));
}

SDKTool::Query pageQuery(int pageNum, int pageSize) {
    return {{"pageNum", static_cast<std::int64_t>(pageNum)}, {"pageSize", static_cast<std::int64_t>(pageSize)}};
}

std::string textOf(std::string_view key) { return LanguagesTool::Ins().GetTextByKey(key); }

// Makes one pass over the pattern per argument: "{0}/{1}" with "3" and "10" gives "3/10". A place
// without an argument stays in the text as written.
std::string formatText(std::string pattern, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string place = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted text, so an argument that contains its own place,
        // such as "{0}", can't loop forever.
        for (std::size_t at = pattern.find(place); at != std::string::npos;
             at = pattern.find(place, at + args[i].size()))
            pattern.replace(at, place.size(), args[i]);
    }
    return pattern;
}

std::string amountText(double amount) { return DoubleExtensions::ToCurrencyString(amount, true); }

std::string moneyText(double amount) {
    const AccountDto* a = account();
    return (a ? a->symbol : std::string()) + amountText(amount);
}

std::string accountCurrency() {
    const AccountDto* a = account();
    std::string currency = a ? a->currency : std::string();
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values other than EOF.
    for (char& c : currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return currency;
}

std::string userIdLine(const std::string& userId) { return textOf("User ID") + ":" + userId; }

std::string userIdLine() {
    const AccountDto* a = account();
    return userIdLine(a ? std::to_string(a->userId) : std::string());
}

void applyNotchOffset(engine::GameObject& page) {
    engine::Engine* e = engine::Engine::current();
    if (!e || e->screen().notchHeight == 0) return;
    engine::Transform* root = page.transform().find("Root/Root");
    auto* rect = root ? root->gameObject().GetComponent<engine::ugui::RectTransform>() : nullptr;
    if (!rect) return;
    engine::Vec2 max = rect->offsetMax();
    // The top offset is set, not lowered by a step, so calling this twice gives the same place.
    // The x value is written back to keep the right edge where it was.
    rect->setOffsetMax({max.x, kNotchOffset});
}

// The button's state changes even when it has no "Text" child or that child has no outline; only
// the colour is skipped then.
void setPressable(engine::ugui::Button* button, bool pressable, std::string_view on, std::string_view off) {
    if (!button) return;
    button->setInteractable(pressable);
    engine::Transform* text = button->gameObject().transform().find("Text");
    auto* outline = text ? text->gameObject().GetComponent<engine::ugui::Outline>() : nullptr;
    if (outline) outline->effectColor = colorOf(pressable ? on : off);
}

std::string outlineHex(const engine::ugui::Button* button) {
    if (!button) return {};
    engine::Transform* text = button->gameObject().transform().find("Text");
    auto* outline = text ? text->gameObject().GetComponent<engine::ugui::Outline>() : nullptr;
    if (!outline) return {};
    // Clamping keeps each channel at two hex digits, so "#RRGGBB" and its end mark exactly fill
    // the eight chars. A channel of 0.5 gives 127.5, rounded to 128 and written as "80".
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(outline->effectColor.r), byte(outline->effectColor.g),
                  byte(outline->effectColor.b));
    return out;
}

void clearRowsButFirst(engine::GameObject* parent) {
    if (!parent) return;
    engine::Transform& t = parent->transform();
    // Runs from the last child down, because each removal would shift the indices of the rows
    // after it. Stopping at 1 keeps the template.
    for (int i = t.childCount() - 1; i >= 1; --i) {
        engine::GameObject& row = t.getChild(i)->gameObject();
        // Detached first, so the row no longer counts as a child when new rows are added right
        // after, whenever Destroy takes effect.
        row.transform().setParent(nullptr);
        engine::Destroy(&row);
    }
}

engine::GameObject* addRow(engine::GameObject* rowTemplate, engine::GameObject* parent) {
    if (!rowTemplate || !parent) return nullptr;
    engine::GameObject* row = engine::Instantiate(*rowTemplate, &parent->transform(), false);
    // Activated explicitly, so a template that is kept hidden still gives a visible row.
    if (row) row->SetActive(true);
    return row;
}

void setChildText(engine::GameObject& row, std::string_view path, std::string text) {
    engine::GameObject* child = childObject(row, path);
    auto* label = child ? child->GetComponent<engine::ugui::Text>() : nullptr;
    if (label) label->setText(std::move(text));
}

// Gives "" for a missing child or label as well as for an empty text, so the result can't tell
// these apart.
std::string childText(const engine::GameObject& row, std::string_view path) {
    engine::GameObject* child = childObject(row, path);
    auto* label = child ? child->GetComponent<engine::ugui::Text>() : nullptr;
    return label ? label->text() : std::string();
}

void setChildActive(engine::GameObject& row, std::string_view path, bool active) {
    if (engine::GameObject* child = childObject(row, path)) child->SetActive(active);
}

std::vector<engine::GameObject*> madeRows(const engine::GameObject* parent) {
    std::vector<engine::GameObject*> out;
    if (!parent) return out;
    const engine::Transform& t = parent->transform();
    for (int i = 1; i < t.childCount(); ++i) out.push_back(&t.getChild(i)->gameObject());
    return out;
}

void shareInvitation(std::function<void()> answered) {
    ZOZIVExtends::ShowLoading();
    // The platform's answer text is ignored, so `answered` runs whatever the outcome was.
    PlatformUtil::GetInstance().Invite(SDKExtendsResConfig::Instance().PrepareShare(), [answered](const std::string&) {
        if (answered) answered();
        ZOZIVExtends::HideLoading();
    });
}

}  // namespace catmerge
