// SPDX-License-Identifier: MIT
// The design tables: seven JSON resources made by the designers, loaded once
// at start-up and read by record id for the rest of the run.
//
// Each table is one JSON object; a member name is a record id and its value an
// object whose members are named like the record's fields. A field missing
// from a record keeps its empty value; a member named "null" is dropped. Record
// order is file order, so "the first record of a type" is the earliest in the
// file. Look-ups by id are single hash look-ups, look-ups by type scan in order.
//
// A table that is missing, is not valid JSON, or holds a record of the wrong
// shape (a record that is no object, a member of the wrong JSON type, a rule
// row that is not a pair of numbers) is a load error naming the table and the
// position: the file, line and column for bad JSON, the record id and member
// for a bad record. Loading stops at that table; ConfigMgr keeps the error in
// loadError() and logs it, and the app must not go on to start the game with
// tables that did not load (checkDesignTables lets it find out before it builds
// anything).
//
// Look-ups the design calls table faults (a reward, weight or cat record that is
// not there) throw TableFault; the others answer null.
//
// An eighth table, "config/exchange", holds what the local exchange pages show:
// the supported games, the cash-out offers page by page and the game items. It
// is one object of three sections ("games", "offers", "items") and is checked
// as a whole at load (every type a balance can pay or be credited in, whole gold
// prices, pages keyed 0, 1, ... in order, items of known games); a broken one
// is a load error like any other. Without the resource the pages have nothing
// to show, which is what their look-ups answer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/result.h"
#include "framework/state/support_game.h"

namespace engine {
class Resources;
}

namespace catmerge {

struct LevelConf;
struct LevelCellsConf;
struct CellConfig;
struct MonsterConfig;

// A look-up of a record the design tables must hold but do not.
class TableFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Records in file order with a hash index by id. generation() changes with
// every insertion, removal or assignment, so that what was derived from a
// table (pointers to its records) can tell that it is out of date.
template <class T>
class ConfigTable {
public:
    using Entry = std::pair<std::string, T>;

    ConfigTable() = default;
    ConfigTable(const ConfigTable& o) : m_entries(o.m_entries), m_index(o.m_index) {}
    ConfigTable(ConfigTable&& o) noexcept : m_entries(std::move(o.m_entries)), m_index(std::move(o.m_index)) {
        o.m_generation = nextGeneration();
    }
    ConfigTable& operator=(const ConfigTable& o) {
        m_entries = o.m_entries;
        m_index = o.m_index;
        m_generation = nextGeneration();
        return *this;
    }
    ConfigTable& operator=(ConfigTable&& o) noexcept {
        m_entries = std::move(o.m_entries);
        m_index = std::move(o.m_index);
        m_generation = nextGeneration();
        o.m_generation = nextGeneration();
        return *this;
    }

    std::uint64_t generation() const { return m_generation; }

    const T* find(std::string_view id) const {
        auto it = m_index.find(id);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool contains(std::string_view id) const { return m_index.find(id) != m_index.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

    // A second record under the same id replaces the first in its place.
    void insert(std::string id, T record) {
        m_generation = nextGeneration();
        auto it = m_index.find(id);
        if (it != m_index.end()) {
            m_entries[it->second].second = std::move(record);
            return;
        }
        m_index.emplace(id, m_entries.size());
        m_entries.emplace_back(std::move(id), std::move(record));
    }
    void erase(std::string_view id) {
        auto it = m_index.find(id);
        if (it == m_index.end()) return;
        m_generation = nextGeneration();
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        reindex();
    }
    void clear() {
        m_generation = nextGeneration();
        m_entries.clear();
        m_index.clear();
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

private:
    // Main thread only, like the tables themselves.
    static std::uint64_t nextGeneration() {
        static std::uint64_t counter = 0;
        return ++counter;
    }
    void reindex() {
        m_index.clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
    }
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m_index;
    std::uint64_t m_generation = nextGeneration();
};

// One cat level ("config/cat", keyed by the level in decimal, "1" to "35").
struct CatConf {
    std::string item;
    std::string level;
    // Ids of the weight records whose default_val is the production per tick,
    // the merge bonus and the first price of the level.
    std::string produce_coin;
    std::string merge_coin;
    std::string price;
    std::string name;
    std::string icon;
};

// One text tag ("config/language"); a column that is absent or null is none.
struct LanguageConf {
    std::optional<std::string> id;
    std::optional<std::string> cn;
    std::optional<std::string> en;
    std::optional<std::string> idn;
    std::optional<std::string> es;
    std::optional<std::string> pt;
    std::optional<std::string> ms;
    std::optional<std::string> hi;
    std::optional<std::string> vi;
    std::optional<std::string> ru;
    std::optional<std::string> de;
    std::optional<std::string> fr;
    std::optional<std::string> th;

    // The field named exactly `name` ("id", "cn", "en", ...), or null when the
    // record has no field of that name.
    const std::optional<std::string>* column(std::string_view name) const;
    // The text for a language code: "en" the en column, "in" the idn column,
    // a code naming a column that column, any other code the en column. A
    // column that is none gives the empty text.
    std::string text(std::string_view language) const;
};

struct RewardConf {
    std::string id;
    std::string name;
    // How many items a draw yields: one value a fixed count, two an inclusive range.
    std::vector<int> count;
    // Ids of the weight records that are the draw's candidates, in order.
    std::vector<std::string> weight_list;
};

// A rule on a balance: rows [threshold, factor], threshold in units of the
// weight record's attenuation_reference; scanned from the last row to the first.
struct AttenuationConfig {
    int type = 0;
    std::vector<std::array<float, 2>> val;
};

struct WeightConfig {
    std::string id;
    int type = 0;
    std::string itemid;
    int weight = 0;
    std::int64_t attenuation_reference = 0;
    std::vector<AttenuationConfig> weight_attenuation;
    // One number, or two integers joined by ',' (an inclusive range).
    std::optional<std::string> default_val;
    // Derived from default_val at load (0 for a part that is no integer).
    std::vector<int> default_val_list;
    std::vector<AttenuationConfig> attenuation;
};

struct ItemConfig {
    std::string id;
    int type = 0;
    // Reward record the item turns into when drawn; none (absent, null or "") for none.
    std::optional<std::string> reward_convert;
    // 1: gaining the item opens a dialog.
    int popDlg = 0;
    std::string name;
    std::string model;
    // Picture name in the common UI package.
    std::string icon;
    // Rate record of the item's multiplier roll; none (absent, null or "") for none.
    std::optional<std::string> rate;
};

struct ConstValueConfig {
    std::string id;
    std::string value;
};

struct RateItemConfig {
    double mul = 0;
    // Rows [threshold, weight], threshold in units of the rate record's max.
    std::vector<std::array<double, 2>> damping;
};

struct RateConfig {
    std::string id;
    std::int64_t max = 0;
    std::vector<RateItemConfig> rate;
};

// One offer of the local cash-out page ("config/exchange", member "offers": one
// list of offers per page, the pages keyed "0", "1", ... in order).
struct WithdrawConfig {
    // Position, in the page's list of chosen games, of the game whose currency
    // icon the offer shows (decimal text).
    std::string index;
    // The balance that pays: ItemType::GOLD or ItemType::MONEY.
    int type = 0;
    // Price in that balance; a gold price is a whole number.
    float amount = 0;
    // Picture name in the common UI package.
    std::string icon;
    // Item type of the reward: EXCHANGE_TOOLS_1 (22) asks for a game ID, any
    // other value for an e-mail address.
    int withdrawType = 0;
    float withdrawAmount = 0;
    std::string withdrawIcon;
    std::string name;
    int minLevel = 0;
};

// One exchangeable item of a supported game ("config/exchange", member
// "items", keyed by the item's id in decimal).
struct GameObjectExchange {
    std::string index;
    // Item type of the fragments it costs (a tracked type); also the key of
    // its free-fragment cooldown.
    int type = 0;
    // Fragments needed.
    int amount = 0;
    std::string icon;
    std::string gameName;
    int isHot = 0;
    // Frame of the row: 0 gold, 1 red, 2 purple.
    int cardLevel = 0;
    int gameId = 0;
};

// The tables and their look-ups, apart from the component so that tools,
// tests and benchmarks can load them without an engine object.
class DesignTables {
public:
    // The seven tables from `resources`, in the order cat, weight, language,
    // reward, const_value, item, rate, then the exchange table when there is
    // one. Stops at the first table that fails; the tables read so far stay
    // loaded.
    engine::Status loadAll(engine::Resources& resources);
    // The review variant ("auditconfig/..." for weight, reward, const_value and
    // item; "config/language"); nothing calls it.
    engine::Status loadAudit(engine::Resources& resources);

    // Throws TableFault when absent.
    const RewardConf& getRewardConfById(std::string_view id) const;
    const WeightConfig& getWeightConfById(std::string_view id) const;
    const CatConf& GetCatConfByLevel(int level) const;
    // Null when absent.
    const WeightConfig* getWeightConfByType(int type) const;
    // The weight record must exist (TableFault); its item may not (null).
    const ItemConfig* getItemConfByWeightId(std::string_view id) const;
    const ItemConfig* GetItemConfig(std::string_view id) const;
    const ItemConfig* getItemConfByType(int type) const;
    const ConstValueConfig* getConstValueById(std::string_view tag) const;
    const RateConfig* getRateConfig(std::string_view id) const;
    // "" for an award type without a sound.
    std::string getEffectByAward(int award) const;
    const ConfigTable<LanguageConf>& GetLanguage() const { return m_languagemeta; }
    // A new list of every cat record in table order.
    std::vector<CatConf> GetCatConfList() const;

    // The candidates of a reward record with their weight and item records
    // (item null when the weight record names none that exists), resolved once
    // and kept until the reward, weight or item table changes. Throws
    // TableFault for an unknown reward or weight record.
    struct Candidate {
        const WeightConfig* weight = nullptr;
        const ItemConfig* item = nullptr;
    };
    const std::vector<Candidate>& getRewardCandidates(std::string_view rewardId) const;

    // ---- the local exchange pages ("config/exchange") ----
    // Without the table (its resource absent) the lists answer null, the
    // records null and GetGameObjectsByGameId an empty list.
    bool hasExchangeTable() const { return m_exchangeLoaded; }
    // Supported games in table order.
    const std::vector<SupportGame>* getSupportGameList() const;
    // The first game with that id; null when none.
    const SupportGame* getSupportGameById(int gameId) const;
    // The item filed under that id; null when none.
    const GameObjectExchange* GetGameObjectById(int id) const;
    // The offers of the page keyed `type` ("0", "1", ...); null when none.
    const std::vector<WithdrawConfig>* getExchangeToolsByType(std::string_view type) const;
    // Every page's offers, by page key in page order.
    const ConfigTable<std::vector<WithdrawConfig>>* getExcahngeTools() const;
    // The items of the game whose id is `type` in decimal; null when none.
    const std::vector<GameObjectExchange>* getGameObjectExchangeByType(std::string_view type) const;
    // Every game's items, by game id in decimal, in the order games first have one.
    const ConfigTable<std::vector<GameObjectExchange>>* getGameObjectExchange() const;
    // A new list of the game's items in table order (empty when none).
    std::vector<GameObjectExchange> GetGameObjectsByGameId(int gameId) const;
    // The table keeps no exchange limits: always -1.
    int getGameObjectMaxExchangeNumber(int) const { return -1; }
    const MonsterConfig* MonsterConfigTable() const { return nullptr; }
    const MonsterConfig* GetMonsterConfig(std::string_view) const { return nullptr; }
    const LevelConf* GetLastLevelById(int) const { return nullptr; }
    const LevelCellsConf* GetLevelCellsConfById(std::string_view) const { return nullptr; }
    const CellConfig* GetCellConfById(std::string_view) const { return nullptr; }

    // Fills default_val_list of every weight record that has a default_val:
    // the parts between ',' as 32-bit integers (white space and a sign
    // allowed), 0 for a part that is no integer.
    void convertDataOfWeight();
    // The default_val rule for one text ("3,8" -> [3, 8], "1.5" -> [0]).
    static std::vector<int> parseDefaultVal(std::string_view text);

    ConfigTable<CatConf> m_catmeta;
    ConfigTable<LanguageConf> m_languagemeta;
    ConfigTable<RewardConf> m_rewardmeta;
    ConfigTable<WeightConfig> m_weightmeta;
    ConfigTable<ConstValueConfig> m_constvaluemeta;
    ConfigTable<ItemConfig> m_itemmeta;
    ConfigTable<RateConfig> m_ratemeta;
    std::map<int, std::string> award_effectmeta;
    std::vector<SupportGame> m_supportGames;
    ConfigTable<std::vector<WithdrawConfig>> m_exchangeTools;
    ConfigTable<GameObjectExchange> m_gameObjects;
    ConfigTable<std::vector<GameObjectExchange>> m_gameObjectsByGame;
    bool m_exchangeLoaded = false;

private:
    engine::Status loadExchange(engine::Resources& resources);

    using CandidateCache =
        std::unordered_map<std::string, std::vector<Candidate>, ConfigTable<int>::Hash, std::equal_to<>>;
    mutable CandidateCache m_candidates;
    mutable std::array<std::uint64_t, 3> m_candidateGenerations{};
};

// Parses one table's JSON text into its records; `table` names it in errors
// ("config/weight"). Exposed for tests and tools.
template <class T>
engine::Status parseTable(std::string_view text, std::string_view table, ConfigTable<T>& out);

// Every design table readable and well formed (the app checks this before it
// builds the app root, so that a bad table stops start-up with its error).
engine::Status checkDesignTables(engine::Resources& resources);

// The component on the app root's object: loads the tables when it is created.
class ConfigMgr : public engine::Component, public DesignTables {
public:
    // A failure is already logged and kept in loadError().
    void Awake() override { (void)loadConfig(); }

    // Loads from the current resources once; later calls do nothing and return
    // the first outcome. A failure is logged ("design tables: ...") and kept.
    engine::Status loadConfig();
    engine::Status loadConfig(engine::Resources& resources);
    void loadAuditConfig();

    bool loaded() const { return execLoadConfig && m_loadError.empty(); }
    const std::string& loadError() const { return m_loadError; }

    bool execLoadConfig = false;

private:
    std::string m_loadError;
};

}  // namespace catmerge
