// SPDX-License-Identifier: MIT
#include "app/withdraw_commands.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/view_probe.h"
#include "backend/backend.h"
#include "backend/withdraw_rules.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/view/overlays.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_forms.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "shell/shell.h"

namespace app {

namespace {

using catmerge::SceneCommonType;

// The cash-outs the driver opened, and how many of them paid, for the App now running.
struct Opened {
    // Starts at a value no counted restart has, so the first command overwrites the whole record.
    // The struct is compared and replaced only in the current lambda of addWithdrawCommands.
    int restarts = -1;
    int opened = 0;
    int paid = 0;
};

// The search order of openForm: the currency forms come first and the plain Withdraw form last, so
// if two were active at once the earlier key would win. The card page is not in this list, so the
// form commands never see it; cardView looks it up instead.
constexpr SceneCommonType kFormKeys[] = {SceneCommonType::Withdraw_IDR, SceneCommonType::Withdraw_BRL,
                                         SceneCommonType::Withdraw_THB, SceneCommonType::Withdraw_RUB,
                                         SceneCommonType::Withdraw_NGN, SceneCommonType::Withdraw};

// A momentary find. The object pointer is not owned here, so look the form up again in each
// command rather than keeping one of these.
struct OpenForm {
    SceneCommonType key;
    engine::GameObject* object;
};

// A view counts as open only when it exists and its own active flag is set. A form that was
// created and then hidden is therefore skipped and the search goes on to the next key. An empty
// result means no form is open, which formResult reports as data and requireForm turns into an
// error.
std::optional<OpenForm> openForm() {
    auto& views = catmerge::SDKUIManager::Instance();
    for (SceneCommonType key : kFormKeys)
        if (engine::GameObject* object = views.GetCommonView(key); object && object->activeSelf())
            return OpenForm{key, object};
    return std::nullopt;
}

// For commands that act on a form. The error text reminds the script that a form opened by
// withdraw open may need an advance before it can be found.
OpenForm requireForm() {
    auto form = openForm();
    if (!form) throw CommandError("no withdraw form is open (withdraw open TYPE AMOUNT, then advance)");
    return *form;
}

std::string textOf(const engine::Ref<engine::ugui::Text>& text) { return text ? text->text() : std::string(); }
// A missing field reads the same as an empty one, so results built with this helper and textOf
// cannot tell the two apart.
std::string inputOf(const engine::Ref<engine::ugui::InputField>& input) {
    return input ? input->text() : std::string();
}
// Asks about the whole parent chain, unlike the activeSelf test in openForm: a button whose own
// flag is set still counts as hidden while a parent panel is inactive.
bool shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

// The bound flag comes from the caller because it is not read from the account itself; each form
// tracks it in its own way.
Json accountJson(const catmerge::QZAccountInfo& account, bool bound) {
    Json out = Json::object();
    out["withdrawType"] = account.withdrawType;
    out["payeeAccount"] = account.exts.payeeAccount;
    out["payeeName"] = account.exts.payeeName;
    out["bound"] = bound;
    return out;
}

// Reads the state of the form without changing it, and works with no form open: then road is null,
// the form's own keys are absent, and only loading, toast and the two counters follow. The other
// withdraw form commands return it after acting, so a script sees the effect of its tap or typing
// at once.
Json formResult(const Opened& opened) {
    Json out = Json::object();
    auto form = openForm();
    out["open"] = form.has_value();
    out["road"] = form ? Json(std::string(catmerge::toString(form->key))) : Json(nullptr);
    if (form) {
        // The base component may be absent, in which case locked and busy read false and request
        // is left out.
        auto* base = form->object->GetComponent<catmerge::QZWithdrawFormBase>();
        out["locked"] = base && base->isLockView;
        out["busy"] = base && base->busy;
        // The request key appears only while the form holds an info, so its absence is itself a
        // piece of state.
        if (base && base->info) {
            const auto& info = *base->info;
            out["request"] = {{"amount", info.amount},
                              {"type", std::string(catmerge::toString(info.type))},
                              {"id", info.id},
                              {"withdrawType", info.withdrawType},
                              {"payIcon", info.payIcon}};
        }
        // The IDR form keeps an account and a name plus two wallets in its own members, so it is
        // read apart from the forms that share the single email field of QZWithdrawPanelView.
        if (auto* idr = form->object->GetComponent<catmerge::QZWithdrawView_IDR>()) {
            out["panel"] = idr->Panel();
            // Visibility is judged by the horizontal scale and not by an active flag. Content
            // scaled to 0 is not shown even if its object is active, while a scale of 0.1 already
            // counts as shown.
            out["shown"] = idr->accountContent && idr->accountContent->transform().localScale().x > 0;
            out["texts"] = {{"account", textOf(idr->accountText)}, {"name", textOf(idr->nameText)}};
            out["inputs"] = {{"account", inputOf(idr->accountInput)}, {"name", inputOf(idr->nameInput)}};
            // The account the form is working with now. It is marked bound only when boundIndex
            // holds a value, whereas each entry of the accounts list below is marked bound without
            // a test.
            out["account"] = accountJson(idr->current, idr->boundIndex.has_value());
            out["wallet"] = idr->current.withdrawType;
            out["selected"] = idr->img_select ? idr->img_select->spriteName() : std::string();
            // The sprite names are passed on raw. Nothing here decides which wallet is chosen; the
            // wallet key above says that from the account's withdrawType.
            out["radios"] = {{"DANA", idr->img_dana ? idr->img_dana->spriteName() : std::string()},
                             {"OVO", idr->img_ovo ? idr->img_ovo->spriteName() : std::string()}};
            Json listed = Json::array();
            for (const auto& a : idr->accounts) listed.push_back(accountJson(a, true));
            out["accounts"] = std::move(listed);
        } else if (auto* panel = form->object->GetComponent<catmerge::QZWithdrawPanelView>()) {
            out["panel"] = panel->Panel();
            out["shown"] = panel->emailContent && panel->emailContent->transform().localScale().x > 0;
            out["texts"] = {{"account", panel->EmailText()}};
            out["inputs"] = {{"account", inputOf(panel->emailInput)}};
            // These three tests are independent, not alternatives: each adds its key only when the
            // form has that component, so registerHelp is absent, not false, on a form other than
            // BRL.
            if (auto* single = form->object->GetComponent<catmerge::QZAccountWithdrawView>())
                out["account"] = accountJson(single->bound, single->HasBound());
            if (auto* brl = form->object->GetComponent<catmerge::QZWithdrawView_BRL>())
                out["registerHelp"] = brl->registerBg && brl->registerBg->activeSelf();
            if (auto* rub = form->object->GetComponent<catmerge::QZWithdrawView_RUB>())
                out["reset"] = rub->btn_reset && shown(&rub->btn_reset->gameObject());
        }
    }
    // Read outside the form branch, so a toast or the loading view can still be seen after the
    // form has closed.
    out["loading"] = catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
    out["toast"] = rewardToastJson();
    out["opened"] = opened.opened;
    out["paid"] = opened.paid;
    return out;
}

// Presses the button in code, without a pointer event, so the conditions a real tap would need are
// tested here first. The null test must come before the others because they dereference the
// button. Each failure has its own message, which lets a script tell a missing button from a
// hidden or disabled one.
void press(engine::ugui::Button* button, const std::string& name) {
    if (!button) throw CommandError("the open form has no " + name);
    if (!shown(&button->gameObject())) throw CommandError(name + " is not shown");
    if (!button->IsInteractable()) throw CommandError(name + " takes no taps");
    button->Press();
}

// The field must be visible, so a script has to bring up the input panel first, as a player would.
// The name is used only in the messages.
void typeInto(const engine::Ref<engine::ugui::InputField>& input, const std::string& text, const std::string& name) {
    engine::ugui::InputField* field = input.get();
    if (!field) throw CommandError("the open form has no " + name);
    if (!shown(&field->gameObject())) throw CommandError(name + " is not shown (the input panel is not open)");
    field->setText(text);
}

// The button of the open form that a form command presses.
void pressFormButton(const std::string& which, const std::string& variant) {
    // Looked up afresh on each press, since the form may have closed or changed since the last
    // command.
    OpenForm form = requireForm();
    // This branch always returns or throws, so the code after it deals only with forms of the
    // panel kind. A request for reset or register on the IDR form ends at the throw below.
    if (auto* idr = form.object->GetComponent<catmerge::QZWithdrawView_IDR>()) {
        if (which == "ok") return press(idr->account_btn_ok.get(), "account_btn_ok");
        if (which == "send") return press(idr->account_btn_send.get(), "account_btn_send");
        if (which == "back") return press(idr->account_btn_back.get(), "account_btn_back");
        if (which == "cancel") return press(idr->account_btn_cancel.get(), "account_btn_cancel");
        throw CommandError("the IDR form has no " + which + " button");
    }
    auto* panel = form.object->GetComponent<catmerge::QZWithdrawPanelView>();
    if (!panel) throw CommandError("the open view is no withdraw form");
    if (which == "ok") return press(panel->btn_ok.get(), "btn_ok");
    if (which == "send") return press(panel->btn_send.get(), "btn_send");
    if (which == "back") return press(panel->btn_back.get(), "btn_back");
    if (which == "cancel") return press(panel->btn_cancel.get(), "btn_cancel");
    // The button belongs to the RUB view alone, so the component is fetched again by its own type.
    // The press still fails if the button is there but not shown.
    if (which == "reset") {
        auto* rub = form.object->GetComponent<catmerge::QZWithdrawView_RUB>();
        if (!rub) throw CommandError("only the RUB form has a reset button");
        return press(rub->btn_reset.get(), "btn_reset");
    }
    if (which == "register") {
        auto* brl = form.object->GetComponent<catmerge::QZWithdrawView_BRL>();
        if (!brl) throw CommandError("only the BRL form has the register help");
        // Mind the similar names: with no variant btn_go_register is pressed, which opens the
        // help, while the variant go presses btn_register inside it. Since press refuses hidden
        // buttons, go and cancel work only once their buttons are shown.
        if (variant.empty()) return press(brl->btn_go_register.get(), "btn_go_register");
        if (variant == "go") return press(brl->btn_register.get(), "btn_register");
        if (variant == "cancel") return press(brl->btn_register_cancel.get(), "btn_register_cancel");
        throw CommandError("register takes nothing, go or cancel");
    }
    throw CommandError("no button " + which);
}

// The platform may be unset, or may have no back end in this process; both end in the same error.
// The reference belongs to the platform, so use it within the command and do not store it.
backend::Backend& embeddedBackend(Session& session) {
    const auto& platform = session.app().config().platform;
    backend::Backend* server = platform ? platform->backend() : nullptr;
    if (!server) throw CommandError("the back end is not in this process");
    return *server;
}

// Predicts the view from the currency alone, without looking at what opened: BRL gives
// Withdraw_BRL, USD gives CreditCard and a currency not named here falls to Withdraw. A script can
// compare it with the road that withdraw form reports. For CreditCard, use card state, since that
// page is not among the form keys.
std::string expectedRoad(const std::string& currency) {
    for (const char* c : {"IDR", "BRL", "THB", "RUB", "NGN"})
        if (currency == c) return std::string("Withdraw_") + c;
    if (currency == "USD") return "CreditCard";
    return "Withdraw";
}

// Null when the page was never created, is hidden, or lacks the component, so callers need a
// single test.
catmerge::QZCreditCardView* cardView() {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetCommonView(SceneCommonType::CreditCard);
    return object && object->activeSelf() ? object->GetComponent<catmerge::QZCreditCardView>() : nullptr;
}

// Reports the card page, or just the facts that need no page: hasCard reads a static member, and
// the clipboard and toast come from elsewhere.
Json cardResult(Session& session) {
    Json out = Json::object();
    catmerge::QZCreditCardView* view = cardView();
    out["open"] = view != nullptr;
    out["hasCard"] = catmerge::QZCreditCardView::creditCardInfo.has_value();
    if (view) {
        out["balance"] = textOf(view->labBalance);
        out["cardNumber"] = textOf(view->labCardNumber);
        out["deadline"] = textOf(view->labDeadLine);
        out["cvv"] = textOf(view->labCVV);
        // The number of records the view holds, which may differ from the number of grid cells and
        // of rows listed below.
        out["records"] = view->records.size();
        Json rows = Json::array();
        if (catmerge::QZScrollGridVertical* grid = view->Grid()) {
            out["cells"] = grid->cellList.size();
            out["gridRows"] = grid->row;
            out["gridColumns"] = grid->col;
            // Empty references and inactive cells are passed over, so cells can be larger than the
            // length of rows.
            std::vector<catmerge::QZScrollGridCell*> cells;
            for (auto& ref : grid->cellList)
                if (ref && ref->gameObject().activeSelf()) cells.push_back(ref.get());
            // Lists the rows by their index, whatever order the grid keeps its cells in, so the
            // output is steady for a script to compare.
            std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->index < b->index; });
            for (auto* cell : cells) {
                // Finds a child by name and reads its text. A missing child or a child without a
                // Text gives an empty string instead of an error.
                auto childText = [cell](const char* name) {
                    engine::Transform* t = cell->gameObject().transform().find(name);
                    auto* text = t ? t->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
                    return text ? text->text() : std::string();
                };
                // The status is drawn as an image, so the sprite name stands for it in the row.
                engine::Transform* status = cell->gameObject().transform().find("status");
                auto* image = status ? status->gameObject().GetComponent<engine::ugui::Image>() : nullptr;
                rows.push_back({{"index", cell->index},
                                {"data", childText("data")},
                                {"dollar", childText("dollar")},
                                {"status", image ? image->spriteName() : std::string()}});
            }
        }
        // Set even when the view has no grid: rows is then an empty array, while cells, gridRows
        // and gridColumns are absent.
        out["rows"] = std::move(rows);
    }
    // Lets a script check what card copy put on the clipboard.
    out["clipboard"] = session.app().shell().clipboard();
    out["toast"] = rewardToastJson();
    return out;
}

}  // namespace

// Registers the withdraw and card commands. The handlers keep a reference to the session, so it
// must outlive their use by the driver.
void addWithdrawCommands(Driver& driver, Session& session) {
    // Shared ownership, because the command handlers and the paid callbacks handed to the views
    // live on after this function returns.
    auto opened = std::make_shared<Opened>();
    // The record of the App now running; a restart starts it afresh.
    auto current = [&session, opened]() -> Opened& {
        // The App is asked for before the restart counts are compared, so the record is matched to
        // the App the command is about to use.
        session.app();
        // Overwrites the record in place, so every holder of the shared pointer sees the reset.
        // With 3 opened and 2 paid at restart count 0, the first command after a restart to 1
        // finds 0 and 0.
        if (opened->restarts != session.restarts()) *opened = Opened{session.restarts(), 0, 0};
        return *opened;
    };

    driver.add("withdraw open", "TYPE AMOUNT [ID]",
               [&session, current, opened](const Args& a) {
                   a.expectCount(2, 3);
                   Opened& record = current();
                   auto type = catmerge::withdrawTypeFromName(a.text(0, "TYPE"));
                   // The handler relies on fail not returning: type is dereferenced further down
                   // without another test.
                   if (!type) a.fail("TYPE is a business code (invitation, daily_task, ... coin_wall)");
                   const double amount = a.number(1, "AMOUNT");
                   // Without an ID the request goes out with id 1.
                   std::int64_t id = a.size() == 3 ? a.integer(2, "ID") : 1;
                   // Tested on the 64-bit value before the cast below. An ID of 3000000000 is
                   // refused here; the cast would otherwise turn it into a different number.
                   if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
                       a.fail("ID must fit 32 bits");
                   if (!catmerge::SDKGaming::instance)
                       throw CommandError("the reward host object SDKGaming is not there yet");
                   auto info = std::make_shared<catmerge::QZWithdrawInfo>();
                   info->amount = amount;
                   info->type = *type;
                   info->id = static_cast<std::int32_t>(id);
                   // Counted before the view is asked for, so a callback that ran at once would
                   // not make paid exceed opened. It counts requests, whether or not a form then
                   // appears.
                   ++record.opened;
                   // Copied so the callback can tell which App it was made for. If the record has
                   // moved on to restart 1, a late callback from restart 0 is ignored. If no
                   // command has run since the restart, the late payment is still added, but the
                   // next call of current wipes it.
                   const int restarts = session.restarts();
                   catmerge::QZWithdrawView::ShowView(info, [opened, restarts] {
                       if (opened->restarts == restarts) ++opened->paid;
                   });
                   // The result describes the request and the road to expect. To see the form
                   // itself, advance and then run withdraw form.
                   const std::string currency = catmerge::QZWithdrawView::AccountCurrency();
                   Json out = Json::object();
                   out["type"] = std::string(catmerge::toString(*type));
                   out["amount"] = amount;
                   out["id"] = id;
                   out["currency"] = currency;
                   out["road"] = expectedRoad(currency);
                   return out;
               },
               {CommandGroup::Dialogs, "cash out as a paying page does: opens the form of the account's currency",
                "withdraw open daily_bonus 4"});
    driver.add(
        "withdraw form", "",
        [current](const Args& a) {
            a.expectCount(0);
            return formResult(current());
        },
        {CommandGroup::Inspect, "the open withdraw form: panel, texts, inputs, account, toast", "withdraw form"});
    driver.add("withdraw input", "ACCOUNT [NAME]",
               [current](const Args& a) {
                   a.expectCount(1, 2);
                   // Taken before the form is looked up, so the record belongs to the running App
                   // even when the command then fails.
                   Opened& record = current();
                   OpenForm form = requireForm();
                   if (auto* idr = form.object->GetComponent<catmerge::QZWithdrawView_IDR>()) {
                       // The account goes in first, so if the name field is then refused the
                       // account text has already been typed.
                       typeInto(idr->accountInput, a.text(0, "ACCOUNT"), "accountInput");
                       if (a.size() == 2) typeInto(idr->nameInput, a.text(1, "NAME"), "nameInput");
                   } else if (auto* panel = form.object->GetComponent<catmerge::QZWithdrawPanelView>()) {
                       // Checked before typing, so a refused NAME leaves the email field as it
                       // was.
                       if (a.size() == 2) a.fail("only the IDR form takes a NAME");
                       typeInto(panel->emailInput, a.text(0, "ACCOUNT"), "emailInput");
                   }
                   return formResult(record);
               },
               {CommandGroup::Play, "type into the open withdraw form's fields", "withdraw input 0812345678 Budi"});
    driver.add("withdraw wallet", "DANA|OVO",
               [current](const Args& a) {
                   a.expectCount(1);
                   Opened& record = current();
                   const std::string& wallet = a.text(0, "DANA|OVO");
                   // The argument is checked before the form, so a wrong wallet name gives the
                   // usage error even with no form open.
                   if (wallet != "DANA" && wallet != "OVO") a.fail("the wallet is DANA or OVO");
                   OpenForm form = requireForm();
                   auto* idr = form.object->GetComponent<catmerge::QZWithdrawView_IDR>();
                   if (!idr) throw CommandError("only the IDR form has wallet buttons");
                   // The same choice is made twice, once for the button and once for the name in
                   // the error text; keep the two in step.
                   press(wallet == "DANA" ? idr->btn_dana.get() : idr->btn_ovo.get(),
                         wallet == "DANA" ? "btn_dana" : "btn_ovo");
                   return formResult(record);
               },
               {CommandGroup::Play, "press the IDR form's DANA or OVO button", "withdraw wallet DANA"});
    // Five commands share one handler body, differing only in the word passed to pressFormButton.
    // Each handler holds its own string copy of that word. All five are registered whatever form
    // is open, so reset on a form other than RUB is refused when it runs, not here.
    for (const char* which : {"ok", "send", "back", "cancel", "reset"}) {
        driver.add(std::string("withdraw ") + which, "",
                   [current, which = std::string(which)](const Args& a) {
                       a.expectCount(0);
                       Opened& record = current();
                       pressFormButton(which, "");
                       return formResult(record);
                   },
                   {CommandGroup::Play, "press the open withdraw form's " + std::string(which) + " button",
                    std::string("withdraw ") + which});
    }
    driver.add("withdraw register", "[go|cancel]",
               [current](const Args& a) {
                   a.expectCount(0, 1);
                   Opened& record = current();
                   // A missing argument becomes an empty variant, which opens the help; a word
                   // other than go or cancel is rejected in pressFormButton, after the form has
                   // been checked.
                   pressFormButton("register", a.size() == 1 ? a.text(0, "go|cancel") : std::string());
                   return formResult(record);
               },
               {CommandGroup::Play, "the BRL form's register help: open it, go to the store or cancel",
                "withdraw register go"});
    driver.add("withdraw accounts", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // Reads what the back end holds for this device, which need not match what an
                   // open form has loaded. A failed call carries its message on into the command
                   // error.
                   auto rows = embeddedBackend(session).withdrawAccounts(session.app().shell().deviceId());
                   if (!rows) throw CommandError(rows.error().message);
                   return Json{{"accounts", *rows}};
               },
               {CommandGroup::Inspect, "the device's bound payout accounts at the back end", "withdraw accounts"});
    driver.add("withdraw records", "[CODES]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   // With no CODES the back end gets an empty list, not a list with one empty
                   // code.
                   std::vector<std::string> codes =
                       a.size() == 1 ? backend::splitCodes(a.text(0, "CODES")) : std::vector<std::string>{};
                   auto rows = embeddedBackend(session).withdrawApplications(session.app().shell().deviceId(), codes);
                   if (!rows) throw CommandError(rows.error().message);
                   return Json{{"count", rows->size()}, {"records", *rows}};
               },
               {CommandGroup::Inspect, "the device's withdraw applications at the back end, newest first",
                "withdraw records invitation"});
    driver.add("withdraw transfer", "ID STATUS",
               [&session](const Args& a) {
                   a.expectCount(2);
                   const std::int64_t id = a.integer(0, "ID");
                   const std::int64_t status = a.integer(1, "STATUS");
                   // Both ends are allowed, so 0 and 5 pass and 6 is refused. The check also
                   // guarantees that the cast to int below keeps the value.
                   if (status < 0 || status > 5)
                       a.fail("STATUS is 0 to 5 (2 paid, 3 and 4 failed, the others under review)");
                   // Addresses the application by its id alone, without the device id that the two
                   // listing commands pass. The open form is not touched here.
                   auto done = embeddedBackend(session).setTransferStatus(id, static_cast<int>(status));
                   if (!done) throw CommandError(done.error().message);
                   return Json{{"id", id}, {"transferStatus", status}};
               },
               {CommandGroup::Test, "the back office: set an application's transfer status", "withdraw transfer 1 2"});

    driver.add("card open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   if (!catmerge::SDKGaming::instance)
                       throw CommandError("the reward host object SDKGaming is not there yet");
                   catmerge::QZCreditCardView::ShowView();
                   // Says only that the page was asked for. Run card state after an advance to see
                   // whether it is open.
                   return Json{{"requested", true}};
               },
               {CommandGroup::Dialogs, "open the virtual card page", "card open"});
    driver.add("card state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return cardResult(session);
               },
               {CommandGroup::Inspect, "the virtual card page: card, records, grid and clipboard", "card state"});
    driver.add("card copy", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   catmerge::QZCreditCardView* view = cardView();
                   if (!view) throw CommandError("the card page is not open (card open, then advance)");
                   // Goes through the same checks as the form buttons, so a hidden or disabled
                   // card number is an error. The result is read after the press, so it carries
                   // the clipboard and toast as they stand then.
                   press(view->btn_card_number.get(), "btn_card_number");
                   return cardResult(session);
               },
               {CommandGroup::Play, "tap the card number (copies it)", "card copy"});
}

}  // namespace app
