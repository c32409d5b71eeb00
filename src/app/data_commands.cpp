// SPDX-License-Identifier: MIT
#include "app/data_commands.h"

#include <memory>
#include <string>

#include "common/number_format.h"
#include "common/wall_time.h"
#include "engine/resources.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/state/reward_rolls.h"

namespace app {

namespace {

// The tables a command reads: the app root's when it has loaded them, else a
// fresh load of the app's resources (held for the command only).
struct TablesSource {
    // Points at the app root's tables, which are not owned here, or at the object held by own.
    // Moving the struct keeps it valid, because the heap object behind own does not move.
    const catmerge::DesignTables* tables = nullptr;
    std::unique_ptr<catmerge::DesignTables> own;
    std::string origin;
    // Empty means the load succeeded. The tables pointer is set even when this holds a message, so
    // code that needs complete data goes through loadedTables.
    std::string error;
};

// Picks the source in a fixed order: the app is obtained first, then the live root is checked, and
// only without a root or its configMgr are the resources loaded afresh. A failed load is recorded
// in error rather than thrown, which lets the `tables` command report it.
TablesSource tablesOf(Session& session) {
    App& app = session.app();
    TablesSource src;
    catmerge::Player* root = catmerge::Player::getInstance();
    if (root && root->configMgr) {
        src.origin = "app root";
        src.error = root->configMgr->loadError();
        // Borrowed from the root, so it is good only while the root keeps this configMgr; the
        // commands use it within a single call.
        src.tables = root->configMgr.get();
        return src;
    }
    src.origin = "resources";
    src.own = std::make_unique<catmerge::DesignTables>();
    engine::Status st = src.own->loadAll(app.resources());
    // On failure the pointer below is still set, so the counts of whatever was loaded can be
    // shown.
    if (!st) src.error = st.error();
    src.tables = src.own.get();
    return src;
}

// Turns a recorded load error into a command error before any record is read. The reference points
// into what src holds or borrows, so src must stay in scope while it is used.
const catmerge::DesignTables& loadedTables(const TablesSource& src) {
    if (!src.error.empty()) throw CommandError(src.error);
    return *src.tables;
}

// A plain function so that rollsOn can hand it to RewardRolls as the source of balances. A missing
// root, a missing state store and an untracked item type all give 0, and the store is not asked
// about untracked types.
float liveBalance(int type) {
    catmerge::Player* root = catmerge::Player::getInstance();
    if (!root || !root->DataPstr || !catmerge::ItemType::isTracked(type)) return 0.0f;
    return root->DataPstr->getItemAmount(type);
}

// Keeps an absent value apart from an empty one: absent becomes null, while an empty string stays
// an empty string.
Json optText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }

// Turns each pair into a two-element array and keeps the order: the pairs {2, 5} and {3, 8} become
// [[2,5],[3,8]]. An empty list gives an empty array.
template <class F>
Json rows(const std::vector<std::array<F, 2>>& list) {
    Json out = Json::array();
    for (const auto& r : list) out.push_back(Json::array({r[0], r[1]}));
    return out;
}

Json rules(const std::vector<catmerge::AttenuationConfig>& list) {
    Json out = Json::array();
    for (const auto& a : list) out.push_back(Json{{"type", a.type}, {"val", rows(a.val)}});
    return out;
}

// Two kinds of miss are kept apart: an unknown ID returns null, while an unknown table name
// throws. Records that are found are built as objects, so the caller can take null to mean "no
// such record".
Json recordJson(const catmerge::DesignTables& t, const std::string& table, const std::string& id) {
    if (table == "cat") {
        const catmerge::CatConf* c = t.m_catmeta.find(id);
        if (!c) return Json();
        return Json{{"item", c->item},
                    {"level", c->level},
                    {"produce_coin", c->produce_coin},
                    {"merge_coin", c->merge_coin},
                    {"price", c->price},
                    {"name", c->name},
                    {"icon", c->icon}};
    }
    if (table == "weight") {
        const catmerge::WeightConfig* w = t.m_weightmeta.find(id);
        if (!w) return Json();
        // Absent optional values appear as null, and the two attenuation lists are expanded by the
        // rules helper into objects with a type and its pairs.
        return Json{{"id", w->id},
                    {"type", w->type},
                    {"itemid", w->itemid},
                    {"weight", w->weight},
                    {"attenuation_reference", w->attenuation_reference},
                    {"weight_attenuation", rules(w->weight_attenuation)},
                    {"default_val", optText(w->default_val)},
                    {"default_val_list", w->default_val_list},
                    {"attenuation", rules(w->attenuation)}};
    }
    if (table == "reward") {
        const catmerge::RewardConf* r = t.m_rewardmeta.find(id);
        if (!r) return Json();
        return Json{{"id", r->id}, {"name", r->name}, {"count", r->count}, {"weight_list", r->weight_list}};
    }
    if (table == "item") {
        const catmerge::ItemConfig* i = t.m_itemmeta.find(id);
        if (!i) return Json();
        return Json{{"id", i->id},         {"type", i->type},         {"reward_convert", optText(i->reward_convert)},
                    {"popDlg", i->popDlg}, {"name", i->name},         {"model", i->model},
                    {"icon", i->icon},     {"rate", optText(i->rate)}};
    }
    if (table == "const_value") {
        const catmerge::ConstValueConfig* c = t.m_constvaluemeta.find(id);
        if (!c) return Json();
        return Json{{"id", c->id}, {"value", c->value}};
    }
    if (table == "rate") {
        const catmerge::RateConfig* r = t.m_ratemeta.find(id);
        if (!r) return Json();
        Json list = Json::array();
        // Each rate row keeps its multiplier next to its own list of damping pairs, so the nesting
        // of the record survives in the output.
        for (const auto& row : r->rate) list.push_back(Json{{"mul", row.mul}, {"damping", rows(row.damping)}});
        return Json{{"id", r->id}, {"max", r->max}, {"rate", std::move(list)}};
    }
    if (table == "language") {
        const catmerge::LanguageConf* l = t.m_languagemeta.find(id);
        if (!l) return Json();
        Json out = Json::object();
        // The result of column() is dereferenced directly, so every name in this list must be a
        // column that LanguageConf knows. A new language has to be known there before it is added
        // here.
        for (const char* col : {"id", "cn", "en", "idn", "es", "pt", "ms", "hi", "vi", "ru", "de", "fr", "th"})
            out[col] = optText(*l->column(col));
        return out;
    }
    // Reached when no table name matched. The comparison is exact, so "Cat" ends here while "cat"
    // does not.
    throw CommandError("TABLE must be one of cat, weight, reward, item, const_value, rate, language; not \"" + table +
                       "\"");
}

// Keeps the order of the items; an empty outcome gives an empty array rather than null.
Json itemsJson(const std::vector<catmerge::Item>& items) {
    Json out = Json::array();
    for (const auto& i : items)
        out.push_back(Json{{"type", i.type}, {"wid", i.wid}, {"iId", i.iId}, {"amount", i.amount}});
    return out;
}

// Rolls read balances through liveBalance at the time they need them, so the same record can roll
// differently as the player's amounts change. Callers keep the table source in scope while they
// use the result.
catmerge::RewardRolls rollsOn(const catmerge::DesignTables& t) { return catmerge::RewardRolls(t, liveBalance); }

}  // namespace

void addDataCommands(Driver& driver, Session& session) {
    driver.add("tables", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // Unlike the record and roll commands, this one does not go through
                   // loadedTables: a failed load is part of the answer, given as "loaded" false
                   // with its message.
                   TablesSource src = tablesOf(session);
                   Json out = Json::object();
                   out["source"] = src.origin;
                   out["loaded"] = src.error.empty();
                   out["error"] = src.error.empty() ? Json() : Json(src.error);
                   const catmerge::DesignTables& t = *src.tables;
                   out["counts"] = Json{{"cat", t.m_catmeta.size()},
                                        {"weight", t.m_weightmeta.size()},
                                        {"language", t.m_languagemeta.size()},
                                        {"reward", t.m_rewardmeta.size()},
                                        {"const_value", t.m_constvaluemeta.size()},
                                        {"item", t.m_itemmeta.size()},
                                        {"rate", t.m_ratemeta.size()}};
                   // Null means there is no exchange table, which differs from a table whose three
                   // counts are zero.
                   out["exchange"] = t.hasExchangeTable() ? Json{{"games", t.m_supportGames.size()},
                                                                 {"pages", t.m_exchangeTools.size()},
                                                                 {"items", t.m_gameObjects.size()}}
                                                          : Json();
                   return out;
               },
               {CommandGroup::Inspect, "which design tables are loaded, with their record counts", "tables"});
    driver.add("tables record", "TABLE ID",
               [&session](const Args& a) {
                   a.expectCount(2);
                   TablesSource src = tablesOf(session);
                   const std::string& table = a.text(0, "TABLE");
                   const std::string& id = a.text(1, "ID");
                   // loadedTables runs before the lookup, so a failed load is reported ahead of an
                   // unknown table name or ID.
                   Json rec = recordJson(loadedTables(src), table, id);
                   if (rec.is_null()) throw CommandError(table + " has no record \"" + id + "\"");
                   return rec;
               },
               {CommandGroup::Inspect, "one record of a design table as the game reads it", "tables record cat 3"});
    driver.add("tables text", "TAG [CODE]",
               [&session](const Args& a) {
                   a.expectCount(1, 2);
                   TablesSource src = tablesOf(session);
                   const catmerge::DesignTables& t = loadedTables(src);
                   const std::string& tag = a.text(0, "TAG");
                   std::string code;
                   // The language is the given code, else the live root's current language, else
                   // "en" when there is no root.
                   if (a.size() > 1) {
                       code = a.text(1, "CODE");
                   } else {
                       catmerge::Player* root = catmerge::Player::getInstance();
                       code = root ? root->Language : std::string("en");
                   }
                   const catmerge::LanguageConf* rec = t.GetLanguage().find(tag);
                   Json out = Json::object();
                   out["tag"] = tag;
                   out["language"] = code;
                   out["found"] = rec != nullptr;
                   // An unknown tag is not an error here: it gives the fixed text "strerror". The
                   // "found" flag tells it apart from a record whose own text happens to be the
                   // same.
                   out["text"] = rec ? rec->text(code) : std::string("strerror");
                   return out;
               },
               {CommandGroup::Inspect, "a text of the language table in a language", "tables text no_coins th"});

    driver.add(
        "roll item", "ID",
        [&session](const Args& a) {
            a.expectCount(1);
            TablesSource src = tablesOf(session);
            const catmerge::DesignTables& t = loadedTables(src);
            const std::string& id = a.text(0, "ID");
            const catmerge::ItemConfig* rec = t.GetItemConfig(id);
            if (!rec) throw CommandError("config/item has no record \"" + id + "\"");
            try {
                // The starting item takes its type from the record and its ID from the argument,
                // with an amount of 0; the conversion determines the items reported. The temporary
                // RewardRolls lives until the end of this expression, long enough for itemsJson to
                // read the result.
                return itemsJson(rollsOn(t).convertRandomItemToConfirmItem(catmerge::Item{rec->type, "", id, 0}));
            } catch (const catmerge::TableFault& e) {
                throw CommandError(e.what());
            }
        },
        {CommandGroup::Test, "the items an item record turns into", "roll item 1"});
    driver.add("roll reward", "ID",
               [&session](const Args& a) {
                   a.expectCount(1);
                   TablesSource src = tablesOf(session);
                   try {
                       return itemsJson(rollsOn(loadedTables(src)).calcRewardItemWithAmount(a.text(0, "ID")));
                   } catch (const catmerge::TableFault& e) {
                       // A fault found in the table data while drawing becomes a command error
                       // that carries the same message.
                       throw CommandError(e.what());
                   }
               },
               {CommandGroup::Test, "what a draw over a reward record yields", "roll reward 1"});
    driver.add("roll rate", "TYPE ID",
               [&session](const Args& a) {
                   a.expectCount(2);
                   TablesSource src = tablesOf(session);
                   std::int64_t type = a.integer(0, "TYPE");
                   Json out = Json::object();
                   out["multiplier"] = rollsOn(loadedTables(src)).calcRate(static_cast<int>(type), a.text(1, "ID"));
                   // Reported beside the multiplier because the roll can consult the same balance
                   // through liveBalance. For an untracked type it is 0.
                   out["balance"] = liveBalance(static_cast<int>(type));
                   return out;
               },
               {CommandGroup::Test, "a multiplier rolled from a rate record", "roll rate 1 1"});
    driver.add("roll seed", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   // Obtained before seeding, so that any rolls made while the app is being
                   // brought up cannot use up numbers from the new sequence.
                   session.app();
                   std::int64_t seed = a.integer(0, "N");
                   // The seed is converted to an unsigned 64-bit value below, where -1 would
                   // become 18446744073709551615 while the reply still said -1.
                   if (seed < 0) a.fail("N must not be negative");
                   catmerge::Utils::SetSeed(static_cast<std::uint64_t>(seed));
                   return Json{{"seed", seed}};
               },
               {CommandGroup::Test, "reseed the rolls' generator", "roll seed 7"});

    // The handler captures no session, so this command works without obtaining the app.
    driver.add("format coin", "N",
               [](const Args& a) {
                   a.expectCount(1);
                   return Json(catmerge::Utils::FormatCatCoin(a.integer(0, "N")));
               },
               {CommandGroup::Test, "the cat-coin text of an amount", "format coin 2500000"});
    driver.add("format number", "VALUE PATTERN",
               [](const Args& a) {
                   a.expectCount(2);
                   // The value is narrowed to float before formatting, which leaves about seven
                   // significant digits: 16777217 is formatted as 16777216.
                   return Json(catmerge::Utils::convertNumToStr(static_cast<float>(a.number(0, "VALUE")),
                                                                a.text(1, "PATTERN")));
               },
               {CommandGroup::Test, "the K-M number text of a value", "format number 100000 0.0"});
    driver.add("format counter", "SECONDS",
               [](const Args& a) {
                   a.expectCount(1);
                   std::int64_t s = a.integer(0, "SECONDS");
                   // Checked while the value is still 64 bits wide, because both formatters take
                   // an int. Without the upper bound, 4294967421 would typically wrap to 125 and
                   // print as a plausible time.
                   if (s < 0 || s > 2147483647) a.fail("SECONDS must be between 0 and 2147483647");
                   Json out = Json::object();
                   out["hms"] = catmerge::Utils::FormatDateCounter(static_cast<int>(s));
                   out["mmss"] = catmerge::Utils::TransSeconds2mmss(static_cast<int>(s));
                   return out;
               },
               {CommandGroup::Test, "a count of seconds as h:m:s and m:s", "format counter 125"});
    driver.add("format time", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   Json out = Json::object();
                   // The four values come from separate clock readings, so they can differ
                   // slightly when a second or a day turns between them.
                   out["now"] = catmerge::Utils::CurrentTimeStr();
                   out["timestamp"] = catmerge::Utils::CurrentTimestamp();
                   out["dayTimestamp"] = catmerge::Utils::CurrentDayTimestamp();
                   out["gameTimestamp"] = catmerge::Utils::GetTimeStamp(catmerge::utcNow());
                   return out;
               },
               {CommandGroup::Test, "the wall clock's time stamps", "format time"});
    driver.add("format accurate", "add|between|multiply A B",
               [](const Args& a) {
                   a.expectCount(3);
                   const std::string& op = a.text(0, "OP");
                   float x = static_cast<float>(a.number(1, "A"));
                   float y = static_cast<float>(a.number(2, "B"));
                   // Left unset because each accepted operation assigns it; the last branch relies
                   // on a.fail not returning.
                   float r;
                   if (op == "add") {
                       r = catmerge::Utils::CalcAccurateAdd(x, y);
                   } else if (op == "between") {
                       r = catmerge::Utils::CalcAccurateBetween(x, y);
                   } else if (op == "multiply") {
                       r = catmerge::Utils::CalcAccurateMultiply(x, y);
                   } else {
                       a.fail("OP must be add, between or multiply");
                   }
                   // Goes through floatText because a float put straight into JSON is widened to
                   // double: 0.3 would then show as 0.30000001192092896.
                   return Json(catmerge::floatText(r));
               },
               {CommandGroup::Test, "decimal-exact arithmetic", "format accurate add 0.1 0.2"});
}

}  // namespace app
