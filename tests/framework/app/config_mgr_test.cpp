// SPDX-License-Identifier: MIT
#include "framework/app/config_mgr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/app/language_enum.h"
#include "framework/state/items.h"

namespace catmerge {
namespace {

namespace fs = std::filesystem;

// A resources folder of its own, holding a minimal, consistent set of the
// seven tables; a test replaces the ones it is about.
struct TableDir {
    // Writes tables that refer to one another: cat level 1 names the weights p1, m1 and c1, reward
    // r1 and the constant None name w1, and w1 names item i1. A test that replaces one table has
    // to keep the ids the others use, or the load may fail for a reason it is not about.
    TableDir() {
        // The process id separates test processes and the counter separates objects within one, so
        // tests running side by side do not share a folder.
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("catmerge-tables-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(root / "config");
        write("cat", R"({"1": {"level": "1", "produce_coin": "p1", "merge_coin": "m1", "price": "c1"}})");
        write("weight", R"({
            "p1": {"id": "p1", "default_val": "5"},
            "m1": {"id": "m1", "default_val": "50"},
            "c1": {"id": "c1", "default_val": "100"},
            "w1": {"id": "w1", "type": 1, "itemid": "i1", "weight": 10, "default_val": "3,8"}
        })");
        write("language", R"({"hello": {"id": "hello", "en": "Hello", "idn": "Halo", "fr": ""}})");
        write("reward", R"({"r1": {"id": "r1", "count": [1], "weight_list": ["w1"]}})");
        write("const_value", R"({"None": {"id": "None", "value": "w1"}})");
        write("item", R"({"i1": {"id": "i1", "type": 1}})");
        write("rate", R"({})");
    }
    ~TableDir() {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A copy would name the same folder, and whichever object died first would delete it under the
    // other.
    TableDir(const TableDir&) = delete;
    TableDir& operator=(const TableDir&) = delete;

    void write(const std::string& table, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a load can follow. An existing table is replaced whole.
        std::ofstream(root / "config" / (table + ".json"), std::ios::binary) << text;
    }
    engine::Status load(DesignTables& tables) const {
        // A new Resources for each load holds nothing read earlier, so a table rewritten in
        // between is seen.
        engine::Resources res(root);
        return tables.loadAll(res);
    }

    fs::path root;
};

// GoogleTest builds the fixture anew for each test, so each one starts from the default tables and
// its replacements do not reach the next.
class DesignTablesTest : public ::testing::Test {
protected:
    DesignTablesTest() { engine::Log::setEcho(false); }

    void write(const std::string& table, const std::string& text) { dir.write(table, text); }
    engine::Status load(DesignTables& tables) { return dir.load(tables); }

    TableDir dir;
    // An alias for dir.root, declared after dir because members are initialised in declaration
    // order.
    const fs::path& root = dir.root;
};

// The text is split at commas and each part is read as an int; a part that does not read as one
// becomes 0 and does not fail the load. So "x,9" gives {0, 9}, "1.5" gives {0}, and 99999999999,
// too large for an int, gives {0}, while both int limits come through exactly. Blanks around a
// part and a leading plus are accepted.
TEST_F(DesignTablesTest, DefaultValuesBecomeIntegerLists) {
    struct Case {
        const char* text;
        std::vector<int> list;
    } cases[] = {
        {"3,8", {3, 8}},
        {"5", {5}},
        {"1.5", {0}},
        {"", {0}},
        {" 7 , -2", {7, -2}},
        {"+4", {4}},
        {"x,9", {0, 9}},
        {"99999999999", {0}},
        {"2147483647", {2147483647}},
        {"-2147483648", {-2147483648}},
    };
    for (const auto& c : cases) EXPECT_EQ(DesignTables::parseDefaultVal(c.text), c.list) << c.text;

    // Keeps p1, m1 and c1 for the cat table and w1 for the reward and const_value tables, which
    // stay as TableDir wrote them.
    write("weight", R"({
        "p1": {"default_val": "5"}, "m1": {"default_val": "50"}, "c1": {"default_val": "100"},
        "w1": {"type": 1, "itemid": "i1", "default_val": "1.5"},
        "w2": {"type": 1, "default_val_list": [4, 4]}
    })");
    DesignTables t;
    ASSERT_TRUE(load(t)) << "tables did not load";
    EXPECT_EQ(t.getWeightConfById("w1").default_val_list, std::vector<int>{0});
    // The text survives beside the list made from it, so for w1 one reader sees "1.5" and the
    // other sees 0.
    EXPECT_EQ(*t.getWeightConfById("w1").default_val, "1.5");
    // Without default_val the file's own list stays.
    EXPECT_EQ(t.getWeightConfById("w2").default_val_list, (std::vector<int>{4, 4}));
    // A record without its id member takes the name it is filed under.
    EXPECT_EQ(t.getWeightConfById("w2").id, "w2");
}

TEST_F(DesignTablesTest, LookUpsByIdAndType) {
    // w1 and w2 share type 7 to show which one a look-up by type picks. The record filed under
    // "null" has that type too and must be dropped by the load.
    write("weight", R"({
        "p1": {"default_val": "5"}, "m1": {"default_val": "50"}, "c1": {"default_val": "100"},
        "w1": {"type": 7, "itemid": "i1", "weight": 1},
        "w2": {"type": 7, "itemid": "i1", "weight": 2},
        "null": {"type": 7}
    })");
    DesignTables t;
    ASSERT_TRUE(load(t));
    EXPECT_FALSE(t.m_weightmeta.contains("null"));
    ASSERT_NE(t.getWeightConfByType(7), nullptr);
    // Two records match, and the earlier one in the table is the answer.
    EXPECT_EQ(t.getWeightConfByType(7)->id, "w1");
    EXPECT_EQ(t.getWeightConfByType(8), nullptr);
    // Takes two steps: weight w2 names item i1, and that id is then looked up in the item table.
    EXPECT_EQ(t.getItemConfByWeightId("w2")->id, "i1");
    EXPECT_EQ(t.GetItemConfig("nope"), nullptr);
    EXPECT_EQ(t.getItemConfByType(1)->id, "i1");
    EXPECT_EQ(t.getConstValueById("None")->value, "w1");
    EXPECT_EQ(t.getRateConfig("nope"), nullptr);
    EXPECT_EQ(t.getEffectByAward(1), "jinbi");
    EXPECT_EQ(t.getEffectByAward(2), "");
    EXPECT_EQ(t.GetCatConfByLevel(1).produce_coin, "p1");
    EXPECT_EQ(t.GetCatConfList().size(), 1u);

    // These look-ups throw where the ones above return null. GetCatConfByLevel and
    // getWeightConfById hand out the record itself and so have no way to say "none". Level 36
    // fails because this cat table holds level 1 alone.
    EXPECT_THROW(t.GetCatConfByLevel(36), TableFault);
    EXPECT_THROW(t.getWeightConfById("nope"), TableFault);
    EXPECT_THROW(t.getRewardConfById("nope"), TableFault);
    EXPECT_THROW(t.getItemConfByWeightId("nope"), TableFault);

    // TableDir writes no exchange table and the load still succeeds, so that table is optional.
    // Without it the game list is null, the items of a game are an empty list and the exchange
    // number is -1.
    EXPECT_EQ(t.getSupportGameList(), nullptr);
    EXPECT_TRUE(t.GetGameObjectsByGameId(3).empty());
    EXPECT_EQ(t.getGameObjectMaxExchangeNumber(3), -1);
}

// text() turns a language code into a column and always has something to show, while column()
// tells the cases apart: null for a name that is no column, and an optional without a value for a
// column the record leaves out. The codes "in" and "idn" both read the idn column.
TEST_F(DesignTablesTest, LanguageColumns) {
    DesignTables t;
    ASSERT_TRUE(load(t));
    const LanguageConf* hello = t.GetLanguage().find("hello");
    ASSERT_NE(hello, nullptr);
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"en", "Hello"}, {"in", "Halo"}, {"idn", "Halo"}, {"fr", ""},  // an empty column shows as empty
        {"de", ""},                                                    // a column that is none shows as empty too
        {"zz", "Hello"},                                               // a code with no column falls back to English
        {"id", "hello"},                                               // "id" names the tag's own column
    };
    for (const auto& c : cases) EXPECT_EQ(hello->text(c.code), c.text) << c.code;
    EXPECT_EQ(hello->column("zz"), nullptr);
    ASSERT_NE(hello->column("de"), nullptr);
    EXPECT_FALSE(hello->column("de")->has_value());
}

// Each broken table stops the load with a message naming it and where it broke.
TEST_F(DesignTablesTest, BrokenTablesNameTheTableAndThePosition) {
    // mentions holds fragments that must appear in the error, so the wording around them may
    // change. Positions are real: the doubled comma stands on the second line of its text, hence
    // "weight.json:2:". The last two cases are well-formed JSON whose links lead nowhere, to
    // reward r9 and weight w9.
    struct Case {
        const char* table;
        const char* text;  // null: the file is removed
        std::vector<std::string> mentions;
    } cases[] = {
        {"reward", nullptr, {"design table config/reward", "missing"}},
        {"weight", "{\n  \"w1\": {\"type\": 1,,}\n}", {"design table config/weight", "weight.json:2:"}},
        {"weight", R"({"w1": {"type": 1, "weight": "ten"}})", {"config/weight", "\"w1\"", "\"weight\"", "integer"}},
        {"weight",
         R"({"w1": {"weight_attenuation": [{"type": 1, "val": [[0]]}]}})",
         {"config/weight", "\"weight_attenuation\"", "pair"}},
        {"cat", R"({"1": "level one"})", {"design table config/cat", "record \"1\"", "object"}},
        {"language", R"({"hello": {"en": 5}})", {"config/language", "\"hello\"", "\"en\"", "text"}},
        {"rate", R"([1, 2])", {"config/rate", "JSON object"}},
        {"item", R"({"i1": {"type": 1, "reward_convert": "r9"}})", {"config/item", "\"i1\"", "\"r9\""}},
        {"reward", R"({"r1": {"weight_list": ["w9"]}})", {"config/reward", "\"r1\"", "\"w9\""}},
    };
    for (const auto& c : cases) {
        // A folder per case, so the other six tables are valid and the error can come from the
        // broken one alone.
        TableDir fresh;
        if (c.text) {
            fresh.write(c.table, c.text);
        } else {
            fs::remove(fresh.root / "config" / (std::string(c.table) + ".json"));
        }
        DesignTables t;
        engine::Status st = fresh.load(t);
        // A Status is true on success; stopping here keeps the loop below from searching the error
        // of a load that passed.
        ASSERT_FALSE(st) << c.table;
        for (const auto& m : c.mentions) EXPECT_NE(st.error().find(m), std::string::npos) << st.error();
    }
}

TEST_F(DesignTablesTest, ConversionLoopIsATableFault) {
    write("reward", R"({"r1": {"count": [1], "weight_list": ["w1"]}})");
    // Closes the loop: i1 converts into reward r1, r1 draws weight w1, and w1 in the default
    // weight table gives i1 again. Each link is valid on its own, so the load has to follow the
    // chain to find this.
    write("item", R"({"i1": {"type": 9, "reward_convert": "r1"}})");
    DesignTables t;
    engine::Status st = load(t);
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find("\"i1\" converts back into itself"), std::string::npos) << st.error();
}

TEST_F(DesignTablesTest, ComponentLoadsOnceAndKeepsItsError) {
    engine::Engine eng;
    std::vector<std::string> errors;
    auto id = engine::Log::subscribe([&](const engine::LogMessage& m) {
        if (m.kind == engine::LogKind::Error) errors.push_back(m.message);
    });
    fs::remove(root / "config" / "item.json");
    engine::Resources res(root);
    // Has to come before AddComponent, which already runs the load, as the checks right after it
    // show.
    engine::Resources::setCurrent(&res);
    auto* obj = eng.createObject("GameRoot");
    auto* mgr = obj->AddComponent<ConfigMgr>();
    EXPECT_TRUE(mgr->execLoadConfig);
    EXPECT_FALSE(mgr->loaded());
    EXPECT_NE(mgr->loadError().find("config/item"), std::string::npos);
    // The failure is logged once, with the same text that loadError keeps.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], mgr->loadError());
    // The first outcome stands; a second call reads no file.
    write("item", R"({"i1": {"type": 1}})");
    EXPECT_FALSE(mgr->loadConfig());
    // Reads the same folder anew and passes, so the false above comes from the kept outcome and
    // not from the files.
    EXPECT_TRUE(checkDesignTables(res));
    // res is a local, so the global pointer to it is cleared before it goes out of scope.
    engine::Resources::setCurrent(nullptr);
    // The listener refers to the local errors list and must not outlive it.
    engine::Log::unsubscribe(id);
}

// The shipped tables: every record id and text tag the game names is there,
// with all twelve columns filled, and 35 cat levels whose numbers grow.
TEST(ShippedDesignTables, HoldEverythingTheGameNames) {
    engine::Resources res(engine::Resources::defaultRoot());
    DesignTables t;
    engine::Status st = t.loadAll(res);
    ASSERT_TRUE(st) << st.error();

    for (const char* id : {"s300002", "s300003", "s300004"}) EXPECT_NO_THROW(t.getRewardConfById(id)) << id;
    ASSERT_NE(t.GetItemConfig("s600038"), nullptr);
    ASSERT_NE(t.getConstValueById("gameDebris"), nullptr);
    // What a constant's value refers to depends on its id: for gameDebris it is an item id, for
    // None below a weight id.
    EXPECT_NE(t.GetItemConfig(t.getConstValueById("gameDebris")->value), nullptr);
    ASSERT_NE(t.getConstValueById("None"), nullptr);
    EXPECT_NO_THROW(t.getWeightConfById(t.getConstValueById("None")->value));
    // Both ends count, so this asks for 74 types, each with an item record of its own type.
    for (int type = 1001; type <= 1074; ++type) EXPECT_NE(t.getItemConfByType(type), nullptr) << type;
    for (int type : {1, 2}) EXPECT_NE(t.getItemConfByType(type), nullptr) << type;

    // Stops the test on a wrong count, because the loop below asks for levels 1 to 35 and a
    // missing level throws.
    ASSERT_EQ(t.GetCatConfList().size(), 35u);
    // Starting from zero makes the first comparison demand positive numbers at level 1.
    std::int64_t lastProduce = 0, lastMerge = 0, lastPrice = 0;
    for (int level = 1; level <= 35; ++level) {
        const CatConf& cat = t.GetCatConfByLevel(level);
        // A cat record holds weight ids, not amounts. The amount is the text in default_val, read
        // here as a 64-bit number, because default_val_list would hold 0 for one beyond the int
        // range. The weight record must have a default_val, as the optional is dereferenced
        // unchecked.
        auto num = [&](const std::string& wid) { return std::stoll(*t.getWeightConfById(wid).default_val); };
        std::int64_t produce = num(cat.produce_coin), merge = num(cat.merge_coin), price = num(cat.price);
        EXPECT_GT(produce, lastProduce) << level;
        EXPECT_GT(merge, lastMerge) << level;
        EXPECT_GT(price, lastPrice) << level;
        // Prices climb faster than production: higher levels take longer to pay back.
        if (level > 1) {
            // Compares price divided by production with the level before, in floating point so
            // that small rises are not lost to integer division. A price of 100 at a production of
            // 5 gives 20, and the next level must come out above 20. Level 1 is left out because
            // lastProduce is still 0 there.
            EXPECT_GT(static_cast<double>(price) / produce, static_cast<double>(lastPrice) / lastProduce) << level;
        }
        lastProduce = produce;
        lastMerge = merge;
        lastPrice = price;
    }

    // Tags are exact keys of the language table, with their spelling, blanks and hyphens, so a
    // rename has to be made here and in the table together.
    const char* tags[] = {
        "no_coins",
        "no_seat",
        "new_kitty",
        "Buy success",
        "setting",
        "user_agreement",
        "pri_pol",
        "slide_merge",
        "speed_up",
        "tips_buy",
        "guide2",
        "welcome_back",
        "earn_alot",
        "coin_double",
        "double_coins",
        "auto-merge",
        "auto-merge-3mins",
        "more_seats",
        "withdraw_tip",
        "withdraw_contact_us",
        "withdraw_empty_tip",
        "withdraw_date",
        "get",
        "redeem",
        "game",
        "games",
        "games_button",
        "email_enter",
        "id_enter",
        "email_comfirm",
        "id_comfirm",
        "sub_emailc_heck",
        "submit_order",
        "withdraw_success_title",
        "reward_ready",
        "thankyou",
        "boss_reward_title",
        "congratulation_get",
        "congratulation",
        "get_s",
        "cube_reward",
        "signin_day",
        "signin_title",
        "new1",
        "new2",
        "entries_differ",
        "email_invalid",
        "id_invalid",
        "exchange_short",
    };
    const char* columns[] = {"cn", "en", "idn", "es", "pt", "ms", "hi", "vi", "ru", "de", "fr", "th"};
    for (const char* tag : tags) {
        const LanguageConf* rec = t.GetLanguage().find(tag);
        ASSERT_NE(rec, nullptr) << tag;
        for (const char* col : columns) {
            ASSERT_NE(rec->column(col), nullptr);
            // Asks the column itself, because text() shows a missing column as empty and could not
            // tell which of the two went wrong.
            EXPECT_TRUE(rec->column(col)->has_value() && !(*rec->column(col))->empty()) << tag << " " << col;
        }
        // Goes by language codes instead of column names, so the step from code to column is
        // covered as well.
        for (const char* code : LanguageENUM::ALL_LANGUAGE) EXPECT_FALSE(rec->text(code).empty()) << tag << code;
    }
}

// The shipped exchange table: the reserve games 1, 2 and 8 among at least
// four, three offer pages of whole gold prices, items of kept balances.
TEST(ShippedDesignTables, ExchangeTableFillsThePages) {
    engine::Resources res(engine::Resources::defaultRoot());
    DesignTables t;
    engine::Status st = t.loadAll(res);
    ASSERT_TRUE(st) << st.error();
    // A missing exchange table does not fail the load, so it is asked for here, before the list
    // pointers below are dereferenced.
    ASSERT_TRUE(t.hasExchangeTable());
    ASSERT_GE(t.getSupportGameList()->size(), 4u);
    for (int id : {1, 2, 8}) EXPECT_NE(t.getSupportGameById(id), nullptr) << id;
    ASSERT_EQ(t.getExcahngeTools()->size(), 3u);
    for (const auto& [key, offers] : *t.getExcahngeTools()) {
        EXPECT_FALSE(offers.empty()) << key;
        for (const WithdrawConfig& o : offers) {
            if (o.type == 1) {
                // Truncation leaves a whole number unchanged, so equality means no fraction.
                // Offers of another type are exempt: kExchange has a type 2 offer of 2.5 that
                // loads.
                EXPECT_EQ(o.amount, std::trunc(o.amount)) << key << " " << o.name;
            }
            // Stricter than the loader, which accepts an offer whose index differs from its page,
            // as kExchange has on page 1.
            EXPECT_EQ(o.index, key);
        }
    }
    for (const SupportGame& g : *t.getSupportGameList()) {
        const std::vector<GameObjectExchange> items = t.GetGameObjectsByGameId(g.gameId);
        EXPECT_FALSE(items.empty()) << g.gameId;
        for (const GameObjectExchange& item : items) {
            EXPECT_TRUE(ItemType::isTracked(item.type)) << item.gameName;
            EXPECT_NE(t.getItemConfByType(item.type), nullptr) << item.gameName;
        }
        // A game keeps its type as text while an item keeps a number, hence the conversion before
        // the same check.
        EXPECT_TRUE(ItemType::isTracked(std::stoi(g.type))) << g.gameName;
    }
}

// Game 3 is filed before game 1 and item 12 before item 11, so a list in file order can be told
// from a sorted one. The items of game 1 are 12 and 13, with 11, of game 3, between them.
constexpr const char* kExchange = R"({
  "games": {
    "3": {"gameName": "Three", "gameId": 3, "moneyIcon": "m3", "type": "1003"},
    "1": {"gameName": "One", "gameId": 1, "moneyIcon": "m1", "type": "3001"}
  },
  "offers": {
    "0": [{"index": "0", "type": 1, "amount": 500, "withdrawType": 22, "withdrawAmount": 10, "name": "ten"}],
    "1": [{"index": "1", "type": 2, "amount": 2.5, "withdrawType": 23, "withdrawAmount": 1.5, "name": "card"},
          {"index": "0", "type": 1, "amount": 900, "name": "more"}]
  },
  "items": {
    "12": {"type": 1012, "amount": 5, "gameName": "b", "gameId": 1},
    "11": {"type": 1011, "amount": 3, "gameName": "a", "gameId": 3, "isHot": 1, "cardLevel": 2},
    "13": {"type": 1013, "amount": 7, "gameName": "c", "gameId": 1}
  }
})";

TEST_F(DesignTablesTest, ExchangeTableAnswersThePagesLookUps) {
    write("exchange", kExchange);
    DesignTables t;
    ASSERT_TRUE(load(t));
    ASSERT_NE(t.getSupportGameList(), nullptr);
    ASSERT_EQ(t.getSupportGameList()->size(), 2u);
    // The list follows the file: key "3" comes first there, although 1 is the smaller id.
    EXPECT_EQ(t.getSupportGameList()->front().gameName, "Three");
    ASSERT_NE(t.getSupportGameById(1), nullptr);
    EXPECT_EQ(t.getSupportGameById(1)->type, "3001");
    EXPECT_EQ(t.getSupportGameById(2), nullptr);

    ASSERT_NE(t.getExchangeToolsByType("1"), nullptr);
    // Both offers filed under "1" count, although the second has index "0"; the key in the file
    // decides the page.
    ASSERT_EQ(t.getExchangeToolsByType("1")->size(), 2u);
    EXPECT_FLOAT_EQ(t.getExchangeToolsByType("1")->front().amount, 2.5f);
    EXPECT_EQ(t.getExchangeToolsByType("2"), nullptr);
    EXPECT_EQ(t.getExcahngeTools()->size(), 2u);

    // Items of a game keep table order; look-ups by item id and by game id in decimal.
    const std::vector<GameObjectExchange> ones = t.GetGameObjectsByGameId(1);
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_EQ(ones[0].gameName, "b");
    EXPECT_EQ(ones[1].gameName, "c");
    ASSERT_NE(t.GetGameObjectById(11), nullptr);
    EXPECT_EQ(t.GetGameObjectById(11)->cardLevel, 2);
    ASSERT_NE(t.getGameObjectExchangeByType("3"), nullptr);
    // Despite the name, the argument is matched with gameId: "3" finds item 11, whose type is
    // 1011.
    EXPECT_EQ(t.getGameObjectExchangeByType("3")->size(), 1u);
    // An unknown game gives an empty list, whereas an unknown page or game record above gives
    // null.
    EXPECT_TRUE(t.GetGameObjectsByGameId(9).empty());
}

// A broken exchange table stops the load and names the file and where it broke.
TEST_F(DesignTablesTest, BrokenExchangeTablesNameTheFileAndThePosition) {
    const std::string games = R"("games": {"1": {"gameId": 1, "type": "1001"}})";
    const std::string items = R"("items": {})";
    // Assembles a whole exchange table around the given offers. Games and items that a case leaves
    // out are taken from the valid texts above, so a case spells out just the part it breaks.
    auto table = [&](const std::string& offers, const std::string& g = "", const std::string& i = "") {
        return "{" + (g.empty() ? games : g) + ", \"offers\": {" + offers + "}, " + (i.empty() ? items : i) + "}";
    };
    // A valid page 0 for cases that break something else. Followed by page "2" it becomes an error
    // itself, since pages must be numbered without a gap and "1" is expected next.
    const std::string ok = R"("0": [{"index": "0", "type": 1, "amount": 100}])";
    // The cases show what the loader insists on: a type 1 amount is whole and positive, so 99.5
    // and 0 are refused; the key of a game equals its gameId, so "2" with gameId 1 is refused; and
    // an item names a listed game, so gameId 4 is refused when only game 1 exists.
    struct Case {
        std::string text;
        std::vector<std::string> mentions;
    } cases[] = {
        {"{\n  \"games\": {,}\n}", {"design table config/exchange", "exchange.json:2:"}},
        {table(R"("0": [{"index": "0", "type": 1, "amount": 99.5}])"),
         {"exchange.json", "offers/0/0", "\"amount\"", "whole number", "99.5"}},
        {table(R"("0": [{"index": "0", "type": 1, "amount": 0}])"), {"offers/0/0", "\"amount\"", "positive"}},
        {table(R"("0": [{"index": "0", "type": 3, "amount": 10}])"), {"offers/0/0", "\"type\"", "gold"}},
        {table(R"("0": [{"index": "3", "type": 1, "amount": 10}])"), {"offers/0/0", "\"index\""}},
        {table(R"("0": [{"index": "0", "type": 2, "amount": "ten"}])"), {"offers/0/0", "\"amount\"", "number"}},
        {table(ok + R"(, "2": [])"), {"page \"2\"", "expected \"1\""}},
        {table(R"("0": {"index": "0"})"), {"page \"0\"", "list of offers"}},
        {table(ok, R"("games": {"1": {"gameId": 1, "type": "1000"}})"), {"games/1", "\"type\"", "kept balance"}},
        {table(ok, R"("games": {"2": {"gameId": 1, "type": "1001"}})"), {"games/2", "\"gameId\""}},
        {table(ok, "", R"("items": {"7": {"type": 1005, "amount": 2, "gameId": 4}})"),
         {"items/7", "\"gameId\"", "no game"}},
        {table(ok, "", R"("items": {"7": {"type": 1, "amount": 2, "gameId": 1}})"), {"items/7", "\"type\""}},
        {table(ok, "", R"("items": {"7": {"type": 1005, "amount": 0, "gameId": 1}})"), {"items/7", "\"amount\""}},
        {"{" + games + ", \"offers\": {" + ok + "}, " + items + ", \"extra\": {}}", {"unknown section \"extra\""}},
        {"{" + games + ", " + items + "}", {"section \"offers\""}},
    };
    for (const auto& c : cases) {
        // The seven default tables are valid and load without an exchange table, so a failure here
        // comes from the text of the case.
        TableDir fresh;
        fresh.write("exchange", c.text);
        DesignTables t;
        engine::Status st = fresh.load(t);
        ASSERT_FALSE(st) << c.text;
        for (const auto& m : c.mentions) EXPECT_NE(st.error().find(m), std::string::npos) << st.error();
    }
}

}  // namespace
}  // namespace catmerge
