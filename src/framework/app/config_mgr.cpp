// SPDX-License-Identifier: MIT
#include "framework/app/config_mgr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace catmerge {

using json = nlohmann::ordered_json;

namespace {

// A record of the wrong shape; the message names the record and member.
struct ShapeError {
    // Holds no table name; the functions that catch it put the table in front.
    std::string message;
};

const char* typeName(const json& v) { return v.type_name(); }

// Reads the members of one record. A member that is absent or null keeps the
// field's empty value; a member of another JSON type is a ShapeError.
class RecordReader {
public:
    // Keeps references to both arguments, so the JSON value and the id string must outlive the
    // reader.
    RecordReader(const json& obj, const std::string& id) : m_obj(obj), m_id(id) {}

    // Gives a pointer into the JSON value, or null for an absent member and for a JSON null alike,
    // which is what lets the readers below leave `out` untouched in both cases.
    const json* member(const char* name) const {
        auto it = m_obj.find(name);
        if (it == m_obj.end() || it->is_null()) return nullptr;
        return &*it;
    }

    [[noreturn]] void fail(const char* name, const std::string& what) const {
        throw ShapeError{"record \"" + m_id + "\" member \"" + name + "\": " + what};
    }

    void text(const char* name, std::string& out) const {
        if (const json* v = member(name)) {
            if (!v->is_string()) fail(name, std::string("expected a text, got ") + typeName(*v));
            out = v->get<std::string>();
        }
    }
    void optText(const char* name, std::optional<std::string>& out) const {
        if (const json* v = member(name)) {
            if (!v->is_string()) fail(name, std::string("expected a text, got ") + typeName(*v));
            out = v->get<std::string>();
        }
    }
    // A reference to another record: "" counts as none.
    void optRef(const char* name, std::optional<std::string>& out) const {
        optText(name, out);
        // With "" turned into nullopt, a reference that is set has an id to look up, as
        // checkReferences expects.
        if (out && out->empty()) out.reset();
    }
    template <class I>
    void integer(const char* name, I& out) const {
        if (const json* v = member(name)) out = toInteger<I>(*v, name);
    }
    template <class F>
    void number(const char* name, F& out) const {
        if (const json* v = member(name)) out = toNumber<F>(*v, name);
    }
    void intList(const char* name, std::vector<int>& out) const {
        if (const json* v = member(name)) {
            if (!v->is_array()) fail(name, std::string("expected a list of integers, got ") + typeName(*v));
            out.clear();
            for (const json& e : *v) out.push_back(toInteger<int>(e, name));
        }
    }
    void textList(const char* name, std::vector<std::string>& out) const {
        if (const json* v = member(name)) {
            if (!v->is_array()) fail(name, std::string("expected a list of texts, got ") + typeName(*v));
            out.clear();
            for (const json& e : *v) {
                if (!e.is_string()) fail(name, std::string("expected a list of texts, found ") + typeName(e));
                out.push_back(e.get<std::string>());
            }
        }
    }
    // Takes a value already looked up, because the rows sit inside a rule or rate row; `name` is
    // the outer member and serves the error text. [[10, 0.5], [20, 0.2]] gives two entries, while
    // a row such as [10] or [1, 2, 3] is refused.
    template <class F>
    void pairs(const json& v, const char* name, std::vector<std::array<F, 2>>& out) const {
        if (!v.is_array()) fail(name, std::string("expected a list of [threshold, value] rows, got ") + typeName(v));
        out.clear();
        for (const json& row : v) {
            if (!row.is_array() || row.size() != 2)
                fail(name, "every row must be a pair of numbers [threshold, value], found " + row.dump());
            out.push_back({toNumber<F>(row[0], name), toNumber<F>(row[1], name)});
        }
    }
    void attenuation(const char* name, std::vector<AttenuationConfig>& out) const {
        const json* v = member(name);
        if (!v) return;
        if (!v->is_array()) fail(name, std::string("expected a list of rules, got ") + typeName(*v));
        out.clear();
        for (const json& rule : *v) {
            if (!rule.is_object()) fail(name, std::string("every rule must be an object, found ") + typeName(rule));
            AttenuationConfig a;
            // The nested reader shares the record's id, and the conversions below are called with
            // the outer member's name, so a wrong "type" or "val" is reported under the record and
            // list it belongs to.
            RecordReader r(rule, m_id);
            if (const json* t = r.member("type")) a.type = toInteger<int>(*t, name);
            if (const json* rows = r.member("val")) pairs<float>(*rows, name, a.val);
            out.push_back(std::move(a));
        }
    }
    void rateRows(const char* name, std::vector<RateItemConfig>& out) const {
        const json* v = member(name);
        if (!v) return;
        if (!v->is_array()) fail(name, std::string("expected a list of rows, got ") + typeName(*v));
        out.clear();
        for (const json& row : *v) {
            if (!row.is_object()) fail(name, std::string("every row must be an object, found ") + typeName(row));
            RateItemConfig item;
            RecordReader r(row, m_id);
            if (const json* m = r.member("mul")) item.mul = toNumber<double>(*m, name);
            if (const json* d = r.member("damping")) pairs<double>(*d, name, item.damping);
            out.push_back(std::move(item));
        }
    }

private:
    template <class I>
    I toInteger(const json& v, const char* name) const {
        // nlohmann counts unsigned values as integers too, so the unsigned test must come inside
        // this branch. Comparing as uint64 keeps a value above the int64 range from turning
        // negative before the check.
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) fail(name, "integer out of range");
                return static_cast<I>(u);
            }
            auto s = v.get<std::int64_t>();
            if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                s > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
                fail(name, "integer out of range");
            return static_cast<I>(s);
        }
        // A float that is whole is accepted: 5.0 becomes 5, 5.5 is refused. The 9.0e15 limit lies
        // under 2^53, about 9.007e15, where a double still holds whole numbers exactly and the
        // cast to int64 fits.
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
                return toInteger<I>(json(static_cast<std::int64_t>(d)), name);
            fail(name, "expected an integer, got " + v.dump());
        }
        fail(name, std::string("expected an integer, got ") + typeName(v));
    }
    template <class F>
    F toNumber(const json& v, const char* name) const {
        if (!v.is_number()) fail(name, std::string("expected a number, got ") + typeName(v));
        return v.get<F>();
    }

    const json& m_obj;
    const std::string& m_id;
};

// produce_coin, merge_coin and price hold ids of weight records, which checkReferences looks up
// once the tables are loaded.
void read(const RecordReader& r, CatConf& c) {
    r.text("item", c.item);
    r.text("level", c.level);
    r.text("produce_coin", c.produce_coin);
    r.text("merge_coin", c.merge_coin);
    r.text("price", c.price);
    r.text("name", c.name);
    r.text("icon", c.icon);
}

void read(const RecordReader& r, LanguageConf& c) {
    r.optText("id", c.id);
    r.optText("cn", c.cn);
    r.optText("en", c.en);
    r.optText("idn", c.idn);
    r.optText("es", c.es);
    r.optText("pt", c.pt);
    r.optText("ms", c.ms);
    r.optText("hi", c.hi);
    r.optText("vi", c.vi);
    r.optText("ru", c.ru);
    r.optText("de", c.de);
    r.optText("fr", c.fr);
    r.optText("th", c.th);
}

void read(const RecordReader& r, RewardConf& c) {
    r.text("id", c.id);
    r.text("name", c.name);
    r.intList("count", c.count);
    r.textList("weight_list", c.weight_list);
}

void read(const RecordReader& r, WeightConfig& c) {
    r.text("id", c.id);
    r.integer("type", c.type);
    r.text("itemid", c.itemid);
    r.integer("weight", c.weight);
    r.integer("attenuation_reference", c.attenuation_reference);
    r.attenuation("weight_attenuation", c.weight_attenuation);
    // The raw text is kept here; convertDataOfWeight later parses it and overwrites
    // default_val_list, so a list given in the record counts only when default_val is absent.
    r.optText("default_val", c.default_val);
    r.intList("default_val_list", c.default_val_list);
    r.attenuation("attenuation", c.attenuation);
}

void read(const RecordReader& r, ItemConfig& c) {
    r.text("id", c.id);
    r.integer("type", c.type);
    // An absent or empty reward_convert means the item converts into nothing, and rate is optional
    // in the same way, so the reference checks pass over both when they are not set.
    r.optRef("reward_convert", c.reward_convert);
    r.integer("popDlg", c.popDlg);
    r.text("name", c.name);
    r.text("model", c.model);
    r.text("icon", c.icon);
    r.optRef("rate", c.rate);
}

void read(const RecordReader& r, ConstValueConfig& c) {
    r.text("id", c.id);
    r.text("value", c.value);
}

void read(const RecordReader& r, RateConfig& c) {
    r.text("id", c.id);
    r.integer("max", c.max);
    r.rateRows("rate", c.rate);
}

void read(const RecordReader& r, SupportGame& g) {
    r.text("gameName", g.gameName);
    r.integer("gameId", g.gameId);
    r.text("gameIcon", g.gameIcon);
    r.text("moneyIcon", g.moneyIcon);
    r.text("tabIcon", g.tabIcon);
    r.text("gameCover", g.gameCover);
    r.text("type", g.type);
}

void read(const RecordReader& r, WithdrawConfig& c) {
    r.text("index", c.index);
    r.integer("type", c.type);
    r.number("amount", c.amount);
    r.text("icon", c.icon);
    r.integer("withdrawType", c.withdrawType);
    r.number("withdrawAmount", c.withdrawAmount);
    r.text("withdrawIcon", c.withdrawIcon);
    r.text("name", c.name);
    r.integer("minLevel", c.minLevel);
}

void read(const RecordReader& r, GameObjectExchange& c) {
    r.text("index", c.index);
    r.integer("type", c.type);
    r.integer("amount", c.amount);
    r.text("icon", c.icon);
    r.text("gameName", c.gameName);
    r.integer("isHot", c.isHot);
    r.integer("cardLevel", c.cardLevel);
    r.integer("gameId", c.gameId);
}

// Records whose id member is missing take the member name they are filed under.
template <class T>
void fillId(T& rec, const std::string& key) {
    // The language id is optional, so only an absent or null one is filled and a written "" stays.
    if constexpr (std::is_same_v<T, LanguageConf>) {
        if (!rec.id) rec.id = key;
    } else if constexpr (requires { rec.id; }) {
        if (rec.id.empty()) rec.id = key;
    }
}

// Loads one required table: the text is fetched, parsed and moved into `out`, and a failure comes
// back with the resource path in front. `out` keeps its old content on failure because parseTable
// replaces it only at the end.
template <class T>
engine::Status loadTable(engine::Resources& resources, std::string_view path, ConfigTable<T>& out) {
    auto text = resources.tryLoadText(path);
    if (!text) return engine::Error{"design table " + std::string(path) + ": " + text.error()};
    if (!text.value()) {
        return engine::Error{"design table " + std::string(path) + ": missing (no resource \"" + std::string(path) +
                             "\" under " + resources.root().string() + ")"};
    }
    auto file = resources.locate(path);
    std::string name = file ? file->string() : std::string(path);
    engine::Status st = parseTable(*text.value(), name, out);
    if (!st) return engine::Error{"design table " + std::string(path) + ": " + st.error()};
    return {};
}

// A whole decimal number without sign or padding ("0", "12"), as the exchange
// table writes its keys and types.
std::optional<long long> plainDecimal(std::string_view text) {
    // Nine digits at most keeps the value at 999999999 or below, far from overflow. "0" passes,
    // while "", "007" and "-1" do not.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Balances the state store keeps: what an exchange can pay with or credit.
bool trackedType(long long type) {
    return type == 1 || type == 2 || (type >= 1001 && type <= 1074) || (type >= 3001 && type <= 3006);
}

// All three sections are required because parseExchange calls this for each one; an empty object
// is accepted. The result points into `root`, which must stay alive while the section is read.
const json& section(const json& root, const char* name) {
    auto it = root.find(name);
    if (it == root.end() || !it->is_object())
        throw ShapeError{std::string("section \"") + name + "\": expected an object of records, got " +
                         (it == root.end() ? "nothing" : typeName(*it))};
    return *it;
}

// Collects the parsed sections apart from DesignTables, so that a throw halfway leaves the live
// members as they were.
struct ExchangeTable {
    std::vector<SupportGame> games;
    ConfigTable<std::vector<WithdrawConfig>> pages;
    ConfigTable<GameObjectExchange> items;
    ConfigTable<std::vector<GameObjectExchange>> itemsByGame;
};

// Reads games first, since the items are checked against that list, and stops at the first record
// that breaks a rule by throwing ShapeError.
ExchangeTable parseExchange(const json& root) {
    if (!root.is_object())
        throw ShapeError{std::string("the table must be a JSON object of sections, got ") + typeName(root)};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "games" && it.key() != "offers" && it.key() != "items")
            throw ShapeError{"unknown section \"" + it.key() + "\" (the sections are games, offers and items)"};
    ExchangeTable t;

    const json& games = section(root, "games");
    for (auto it = games.begin(); it != games.end(); ++it) {
        const std::string id = "games/" + it.key();
        if (!it.value().is_object()) throw ShapeError{"record \"" + id + "\": expected an object"};
        RecordReader r(it.value(), id);
        SupportGame g;
        read(r, g);
        // A key that is no plain decimal gives nullopt, which does not equal a set value, so one
        // comparison covers both faults. Key "12" needs gameId 12; the extra test refuses key "0"
        // with gameId 0.
        if (plainDecimal(it.key()) != std::optional<long long>(g.gameId) || g.gameId <= 0)
            r.fail("gameId", "must be a positive number equal to the record's key \"" + it.key() + "\"");
        const auto currency = plainDecimal(g.type);
        if (!currency || !trackedType(*currency))
            r.fail("type", "must be the decimal item type of a kept balance (1, 2, 1001-1074, 3001-3006), got \"" +
                               g.type + "\"");
        t.games.push_back(std::move(g));
    }

    const json& offers = section(root, "offers");
    long long page = 0;
    for (auto it = offers.begin(); it != offers.end(); ++it, ++page) {
        // The JSON type keeps the order of the text, so the counter checks both the numbering and
        // the order: the keys "0", "2" are refused, and so are "1", "0".
        if (plainDecimal(it.key()) != std::optional<long long>(page))
            throw ShapeError{"page \"" + it.key() + "\": pages are keyed \"0\", \"1\", ... in order; expected \"" +
                             std::to_string(page) + "\""};
        if (!it.value().is_array())
            throw ShapeError{"page \"" + it.key() + "\": expected a list of offers, got " + typeName(it.value())};
        std::vector<WithdrawConfig> rows;
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            const std::string id = "offers/" + it.key() + "/" + std::to_string(i);
            const json& row = it.value()[i];
            if (!row.is_object()) throw ShapeError{"record \"" + id + "\": expected an object"};
            RecordReader r(row, id);
            WithdrawConfig c;
            read(r, c);
            const auto index = plainDecimal(c.index);
            if (!index || *index > 2)
                r.fail("index", "must be the position of a chosen game, \"0\" to \"2\", got \"" + c.index + "\"");
            if (c.type != 1 && c.type != 2) r.fail("type", "must be 1 (gold) or 2 (money)");
            // The finite test is needed on its own because NaN would pass a plain `<= 0`
            // comparison.
            if (!std::isfinite(c.amount) || c.amount <= 0) r.fail("amount", "must be a positive price");
            if (c.type == 1 && std::trunc(c.amount) != c.amount)
                r.fail("amount", "a gold price must be a whole number, got " + row["amount"].dump());
            if (!std::isfinite(c.withdrawAmount) || c.withdrawAmount < 0)
                r.fail("withdrawAmount", "must be a finite amount of 0 or more");
            rows.push_back(std::move(c));
        }
        t.pages.insert(it.key(), std::move(rows));
    }

    const json& items = section(root, "items");
    for (auto it = items.begin(); it != items.end(); ++it) {
        const std::string id = "items/" + it.key();
        // GetGameObjectById looks items up by std::to_string, so a padded key such as "007" could
        // not be found by number and is refused here.
        if (!plainDecimal(it.key())) throw ShapeError{"record \"" + id + "\": item keys are decimal ids"};
        if (!it.value().is_object()) throw ShapeError{"record \"" + id + "\": expected an object"};
        RecordReader r(it.value(), id);
        GameObjectExchange c;
        read(r, c);
        if (!trackedType(c.type) || c.type <= 2)
            r.fail("type", "must be the item type of kept fragments (1001-1074, 3001-3006)");
        if (c.amount <= 0) r.fail("amount", "must be a positive number of fragments");
        if (c.isHot != 0 && c.isHot != 1) r.fail("isHot", "must be 0 or 1");
        const bool known =
            std::any_of(t.games.begin(), t.games.end(), [&](const SupportGame& g) { return g.gameId == c.gameId; });
        if (!known) r.fail("gameId", "names no game of the games section");
        const std::string gameKey = std::to_string(c.gameId);
        // find gives a const list, so a further item of the same game is added to a copy, which is
        // inserted again under that game's key.
        if (const auto* list = t.itemsByGame.find(gameKey)) {
            auto copy = *list;
            copy.push_back(c);
            t.itemsByGame.insert(gameKey, std::move(copy));
        } else {
            t.itemsByGame.insert(gameKey, {c});
        }
        t.items.insert(it.key(), std::move(c));
    }
    return t;
}

}  // namespace

// Parses one table into a local result and moves it into `out` at the end, so a bad record
// anywhere leaves `out` unchanged. The record type T selects the read overload; a new type needs
// one, plus an instantiation below if another source file uses it.
template <class T>
engine::Status parseTable(std::string_view text, std::string_view table, ConfigTable<T>& out) {
    auto parsed = engine::parseJsonText(text, table);
    if (!parsed) return engine::Error{parsed.error()};
    const json& root = parsed.value();
    if (!root.is_object())
        return engine::Error{std::string(table) + ": the table must be a JSON object of records, got " +
                             typeName(root)};
    ConfigTable<T> result;
    try {
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            // The entry under "null" is dropped before its shape is looked at, so it may hold a
            // value of another kind without failing the table.
            if (key == "null") continue;
            if (!it.value().is_object())
                throw ShapeError{"record \"" + key + "\": expected an object, got " + typeName(it.value())};
            T rec;
            read(RecordReader(it.value(), key), rec);
            fillId(rec, key);
            result.insert(key, std::move(rec));
        }
    } catch (const ShapeError& e) {
        return engine::Error{std::string(table) + ": " + e.message};
    }
    out = std::move(result);
    return {};
}

// The template body lives in this source file, so other files can link only against the record
// types instantiated here.
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<CatConf>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<LanguageConf>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<RewardConf>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<WeightConfig>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<ConstValueConfig>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<ItemConfig>&);
template engine::Status parseTable(std::string_view, std::string_view, ConfigTable<RateConfig>&);

// ---- LanguageConf ----

const std::optional<std::string>* LanguageConf::column(std::string_view name) const {
    // A non-null result says the column exists, not that it has text: the optional behind it may
    // still be empty. Null is for a name that is no column.
    if (name == "id") return &id;
    if (name == "cn") return &cn;
    if (name == "en") return &en;
    if (name == "idn") return &idn;
    if (name == "es") return &es;
    if (name == "pt") return &pt;
    if (name == "ms") return &ms;
    if (name == "hi") return &hi;
    if (name == "vi") return &vi;
    if (name == "ru") return &ru;
    if (name == "de") return &de;
    if (name == "fr") return &fr;
    if (name == "th") return &th;
    return nullptr;
}

// "in" reads the idn column, and a name that is no column falls back to English. The fallback does
// not depend on the text: "fr" in a record without a fr entry gives "", not the English text.
std::string LanguageConf::text(std::string_view language) const {
    const std::optional<std::string>* col = nullptr;
    if (language == "en") {
        col = &en;
    } else if (language == "in") {
        col = &idn;
    } else {
        col = column(language);
        if (!col) col = &en;
    }
    return col->value_or(std::string());
}

// ---- DesignTables ----

std::vector<int> DesignTables::parseDefaultVal(std::string_view text) {
    // Splits at commas and keeps one number per part, so " 3, -4,x,," gives 3, -4, 0, 0, 0 and an
    // empty text gives a single 0.
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
        bool negative = false;
        if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
            negative = part.front() == '-';
            part.remove_prefix(1);
        }
        long long value = 0;
        bool ok = !part.empty();
        for (char c : part) {
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            value = value * 10 + (c - '0');
            // The limit is one above the largest int so that -2147483648 gets through to the sign
            // step; leaving the loop here also keeps a long run of digits from overflowing
            // `value`.
            if (value > 2147483648LL) {
                ok = false;
                break;
            }
        }
        if (ok) {
            if (negative) value = -value;
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) ok = false;
        }
        // A bad part becomes 0 instead of being left out, so the numbers after it keep their
        // positions.
        out.push_back(ok ? static_cast<int>(value) : 0);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Has to run after the weight table is loaded, as both load functions do. A default_val of "" is
// present and yields a list with a single 0; an absent one leaves the list read from the table.
void DesignTables::convertDataOfWeight() {
    for (auto& [id, w] : m_weightmeta) {
        if (w.default_val) w.default_val_list = parseDefaultVal(*w.default_val);
    }
}

namespace {

// Cross-record rules the rolls and the cat economy rely on: every id a record
// names exists, and no item converts back into itself.
engine::Status checkReferences(const DesignTables& t) {
    auto fail = [](std::string msg) { return engine::Status(engine::Error{"design tables: " + std::move(msg)}); };
    for (const auto& [key, cat] : t.m_catmeta) {
        for (const std::string* ref : {&cat.produce_coin, &cat.merge_coin, &cat.price}) {
            if (!t.m_weightmeta.contains(*ref))
                return fail("config/cat record \"" + key + "\" names weight record \"" + *ref +
                            "\", which config/weight does not hold");
        }
    }
    for (const auto& [key, reward] : t.m_rewardmeta) {
        for (const std::string& wid : reward.weight_list) {
            const WeightConfig* w = t.m_weightmeta.find(wid);
            if (!w)
                return fail("config/reward record \"" + key + "\" names weight record \"" + wid +
                            "\", which config/weight does not hold");
            // An empty itemid is allowed and gives a candidate without an item. Items are checked
            // by way of the rewards, so a weight record that no reward names is not looked at
            // here.
            if (!w->itemid.empty() && !t.m_itemmeta.contains(w->itemid))
                return fail("config/weight record \"" + wid + "\" names item record \"" + w->itemid +
                            "\", which config/item does not hold");
        }
    }
    for (const auto& [key, item] : t.m_itemmeta) {
        if (item.reward_convert && !t.m_rewardmeta.contains(*item.reward_convert))
            return fail("config/item record \"" + key + "\" converts into reward record \"" + *item.reward_convert +
                        "\", which config/reward does not hold");
        if (item.rate && !t.m_ratemeta.contains(*item.rate))
            return fail("config/item record \"" + key + "\" names rate record \"" + *item.rate +
                        "\", which config/rate does not hold");
    }
    // reward_convert chains: item -> reward -> candidates' items -> ...
    std::set<std::string> done;
    // `path` holds the chain being followed and `done` the items whose chains are known to have no
    // loop, so an item shared by several chains is expanded once.
    std::vector<std::string> path;
    // Walks the chain depth first and returns the item where it closes. If A converts into a
    // reward offering B and B into one offering A, the path is A, B when A comes up again, and A
    // is returned.
    std::function<std::optional<std::string>(const std::string&)> visit =
        [&](const std::string& itemId) -> std::optional<std::string> {
        for (const std::string& p : path)
            if (p == itemId) return itemId;
        if (done.count(itemId)) return std::nullopt;
        const ItemConfig* item = t.m_itemmeta.find(itemId);
        if (item && item->reward_convert) {
            path.push_back(itemId);
            // The reward is there: the loop above has already refused an item whose reward_convert
            // is not in config/reward.
            for (const std::string& wid : t.m_rewardmeta.find(*item->reward_convert)->weight_list) {
                const WeightConfig* w = t.m_weightmeta.find(wid);
                if (w && !w->itemid.empty())
                    if (auto loop = visit(w->itemid)) return loop;
            }
            path.pop_back();
        }
        done.insert(itemId);
        return std::nullopt;
    };
    for (const auto& [key, item] : t.m_itemmeta) {
        // The item named is the one where the loop closes, which need not be `key`: from C into A,
        // B and back to A, the message names A.
        if (auto loop = visit(key)) return fail("config/item record \"" + *loop + "\" converts back into itself");
    }
    return {};
}

}  // namespace

// Loads the tables one after another and returns the first error, leaving those already read in
// place. Parsing default_val needs the weight table, and the reference check needs the other
// tables as well, so both come at the end.
engine::Status DesignTables::loadAll(engine::Resources& resources) {
    if (auto st = loadTable(resources, "config/cat", m_catmeta); !st) return st;
    if (auto st = loadTable(resources, "config/weight", m_weightmeta); !st) return st;
    if (auto st = loadTable(resources, "config/language", m_languagemeta); !st) return st;
    if (auto st = loadTable(resources, "config/reward", m_rewardmeta); !st) return st;
    if (auto st = loadTable(resources, "config/const_value", m_constvaluemeta); !st) return st;
    if (auto st = loadTable(resources, "config/item", m_itemmeta); !st) return st;
    if (auto st = loadTable(resources, "config/rate", m_ratemeta); !st) return st;
    if (auto st = loadExchange(resources); !st) return st;
    award_effectmeta = {{1, "jinbi"}};
    convertDataOfWeight();
    return checkReferences(*this);
}

engine::Status DesignTables::loadExchange(engine::Resources& resources) {
    constexpr std::string_view path = "config/exchange";
    auto text = resources.tryLoadText(path);
    if (!text) return engine::Error{"design table " + std::string(path) + ": " + text.error()};
    // The exchange table may be absent: this is no error, nothing is assigned, and while
    // m_exchangeLoaded is false the getters for whole lists answer null.
    if (!text.value()) return {};
    auto file = resources.locate(path);
    const std::string name = file ? file->string() : std::string(path);
    auto parsed = engine::parseJsonText(*text.value(), name);
    if (!parsed) return engine::Error{"design table " + std::string(path) + ": " + parsed.error()};
    try {
        // All parsing ends before the first member is assigned, so a ShapeError leaves the four
        // members and the flag as they were.
        ExchangeTable t = parseExchange(parsed.value());
        m_supportGames = std::move(t.games);
        m_exchangeTools = std::move(t.pages);
        m_gameObjects = std::move(t.items);
        m_gameObjectsByGame = std::move(t.itemsByGame);
        m_exchangeLoaded = true;
    } catch (const ShapeError& e) {
        return engine::Error{"design table " + std::string(path) + ": " + name + ": " + e.message};
    }
    return {};
}

// Null says that no exchange table was loaded; a loaded table without games gives an empty list.
const std::vector<SupportGame>* DesignTables::getSupportGameList() const {
    return m_exchangeLoaded ? &m_supportGames : nullptr;
}

const SupportGame* DesignTables::getSupportGameById(int gameId) const {
    for (const SupportGame& g : m_supportGames)
        if (g.gameId == gameId) return &g;
    return nullptr;
}

// The load accepted only plain decimal keys, so the number's text can be looked up directly; a
// negative id has no match.
const GameObjectExchange* DesignTables::GetGameObjectById(int id) const {
    return m_gameObjects.find(std::to_string(id));
}

// `type` is the page key of the offers section, such as "0"; null means there is no such page.
const std::vector<WithdrawConfig>* DesignTables::getExchangeToolsByType(std::string_view type) const {
    return m_exchangeTools.find(type);
}

const ConfigTable<std::vector<WithdrawConfig>>* DesignTables::getExcahngeTools() const {
    return m_exchangeLoaded ? &m_exchangeTools : nullptr;
}

// `type` is compared with game ids written as text, so "12" gives the items whose gameId is 12.
const std::vector<GameObjectExchange>* DesignTables::getGameObjectExchangeByType(std::string_view type) const {
    return m_gameObjectsByGame.find(type);
}

const ConfigTable<std::vector<GameObjectExchange>>* DesignTables::getGameObjectExchange() const {
    return m_exchangeLoaded ? &m_gameObjectsByGame : nullptr;
}

std::vector<GameObjectExchange> DesignTables::GetGameObjectsByGameId(int gameId) const {
    const auto* list = m_gameObjectsByGame.find(std::to_string(gameId));
    return list ? *list : std::vector<GameObjectExchange>{};
}

// Replaces weight, reward, const_value and item from auditconfig, and language from the same place
// as loadAll. The cat, rate and exchange tables are not touched. As in loadAll, the weight table
// must be read before convertDataOfWeight.
engine::Status DesignTables::loadAudit(engine::Resources& resources) {
    if (auto st = loadTable(resources, "auditconfig/weight", m_weightmeta); !st) return st;
    if (auto st = loadTable(resources, "config/language", m_languagemeta); !st) return st;
    if (auto st = loadTable(resources, "auditconfig/reward", m_rewardmeta); !st) return st;
    if (auto st = loadTable(resources, "auditconfig/const_value", m_constvaluemeta); !st) return st;
    if (auto st = loadTable(resources, "auditconfig/item", m_itemmeta); !st) return st;
    award_effectmeta = {{1, "jinbi"}};
    convertDataOfWeight();
    return {};
}

// Throws TableFault instead of returning null, so callers can use the record without a test. The
// reference points into the table, so it should not be kept across another load.
const RewardConf& DesignTables::getRewardConfById(std::string_view id) const {
    if (const RewardConf* r = m_rewardmeta.find(id)) return *r;
    throw TableFault("config/reward has no record \"" + std::string(id) + "\"");
}

const WeightConfig& DesignTables::getWeightConfById(std::string_view id) const {
    if (const WeightConfig* w = m_weightmeta.find(id)) return *w;
    throw TableFault("config/weight has no record \"" + std::string(id) + "\"");
}

// A record keyed by the level wins; the scan by the level member is the fallback. For level 5 the
// key "5" is tried first, then the first record whose level is "5".
const CatConf& DesignTables::GetCatConfByLevel(int level) const {
    std::string key = std::to_string(level);
    if (const CatConf* c = m_catmeta.find(key)) return *c;
    for (const auto& [id, c] : m_catmeta)
        if (c.level == key) return c;
    throw TableFault("config/cat has no record for level " + key);
}

const WeightConfig* DesignTables::getWeightConfByType(int type) const {
    for (const auto& [id, w] : m_weightmeta)
        if (w.type == type) return &w;
    return nullptr;
}

// An unknown weight id throws TableFault, while a weight record whose item is not found gives
// null.
const ItemConfig* DesignTables::getItemConfByWeightId(std::string_view id) const {
    return GetItemConfig(getWeightConfById(id).itemid);
}

const ItemConfig* DesignTables::GetItemConfig(std::string_view id) const { return m_itemmeta.find(id); }

const ItemConfig* DesignTables::getItemConfByType(int type) const {
    for (const auto& [id, item] : m_itemmeta)
        if (item.type == type) return &item;
    return nullptr;
}

const ConstValueConfig* DesignTables::getConstValueById(std::string_view tag) const {
    return m_constvaluemeta.find(tag);
}

const RateConfig* DesignTables::getRateConfig(std::string_view id) const { return m_ratemeta.find(id); }

std::string DesignTables::getEffectByAward(int award) const {
    auto it = award_effectmeta.find(award);
    return it == award_effectmeta.end() ? std::string() : it->second;
}

// Copies the records in table order, so the list does not depend on the table afterwards.
std::vector<CatConf> DesignTables::GetCatConfList() const {
    std::vector<CatConf> list;
    list.reserve(m_catmeta.size());
    for (const auto& [id, c] : m_catmeta) list.push_back(c);
    return list;
}

const std::vector<DesignTables::Candidate>& DesignTables::getRewardCandidates(std::string_view rewardId) const {
    // The cached candidates hold pointers into the weight and item tables, so a change in the
    // generation of any of the three tables drops the whole cache before it is searched.
    const std::array<std::uint64_t, 3> generations{m_rewardmeta.generation(), m_weightmeta.generation(),
                                                   m_itemmeta.generation()};
    if (generations != m_candidateGenerations) {
        m_candidates.clear();
        m_candidateGenerations = generations;
    }
    if (auto it = m_candidates.find(rewardId); it != m_candidates.end()) return it->second;
    // An unknown reward or weight id throws before anything is stored, so a failed lookup leaves
    // no half-built list in the cache.
    const RewardConf& reward = getRewardConfById(rewardId);
    std::vector<Candidate> list;
    list.reserve(reward.weight_list.size());
    for (const std::string& wid : reward.weight_list) {
        const WeightConfig& w = getWeightConfById(wid);
        // The item pointer is null when the item table has no record for itemid, so users of a
        // candidate must test it.
        list.push_back(Candidate{&w, GetItemConfig(w.itemid)});
    }
    // The returned reference points into the cache and ends at a later call that sees a changed
    // generation.
    return m_candidates.emplace(std::string(rewardId), std::move(list)).first->second;
}

// Loads into a set of tables of its own, so the ones in use are not touched, and the first error
// is the result.
engine::Status checkDesignTables(engine::Resources& resources) {
    DesignTables tables;
    return tables.loadAll(resources);
}

// ---- ConfigMgr ----

engine::Status ConfigMgr::loadConfig() { return loadConfig(engine::Resources::current()); }

// The first call decides: later ones return its result again, even for other resources, and read
// nothing.
engine::Status ConfigMgr::loadConfig(engine::Resources& resources) {
    if (execLoadConfig) {
        if (m_loadError.empty()) return {};
        return engine::Error{m_loadError};
    }
    // Set before the load, so a failed load counts as done and is not tried again.
    execLoadConfig = true;
    engine::Status st = loadAll(resources);
    if (!st) {
        m_loadError = st.error();
        engine::Log::error(m_loadError);
    }
    return st;
}

// Has no run-once guard, so each call reads the tables again; a failure reaches the log and not
// the caller.
void ConfigMgr::loadAuditConfig() {
    engine::Status st = loadAudit(engine::Resources::current());
    if (!st) engine::Log::error(st.error());
}

}  // namespace catmerge
