// SPDX-License-Identifier: MIT
// Kill test: SIGKILLs `catmerge run` and `catmerge backend` at random moments and
// checks, after every kill, that nothing acknowledged was lost and no store broke.
//
//   reliability_kill run     --catmerge BIN --data DIR [--kills N] [--seed S] [--max-life SECONDS]
//   reliability_kill backend --catmerge BIN --data DIR [--kills N] [--seed S] [--max-life SECONDS]
//                            [--clients N] --config FILE
//
// run: the app plays on one data folder (buys, drags and merges on the board, and
// a counter stored each frame); a write counts as acknowledged once the frame after
// it has been reported. After each kill the folder's preferences file and the store
// of the back end the app runs in-process must pass `PRAGMA integrity_check`, the
// app must start on the folder up to its main screen, the counter must hold at
// least the last acknowledged value (and no value never sent), the board must be one
// the driver saw at or after the last acknowledged one (or that board with the
// generator's next item landed on one of its empty seats: the generator drops
// during frames, whose boards are not all reported).
//
// backend: clients credit and debit a few accounts concurrently; a change counts as
// acknowledged once its reply came back. After each kill the store must pass
// `PRAGMA integrity_check`, every acknowledged change must be in the ledger with its
// amount, and for every balance the ledger's sum must equal it; the back end must
// then start again on the folder.
//
// Prints one summary line, `{"kills","lostWrites","corruptStores","failedRestarts",...}`,
// and exits 1 when any of those is not 0 (2 for bad usage).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/signing.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string mode;
    std::string catmerge;
    fs::path data;
    std::string config;
    int kills = 10;
    unsigned seed = 1;
    double maxLife = 3.0;
    int clients = 8;
};

struct Tally {
    int kills = 0;
    int lostWrites = 0;
    int corruptStores = 0;
    int failedRestarts = 0;
    long acknowledged = 0;
    std::vector<std::string> faults;

    void fault(const std::string& what) {
        faults.push_back(what);
        std::cerr << "kill test: " << what << '\n';
    }
};

// ---- a child process with pipes ----

class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& stderrFile, bool pipeStdin) {
        int in[2] = {-1, -1};
        int out[2];
        if (pipeStdin && ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork");
        if (m_pid == 0) {
            if (pipeStdin) ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (pipeStdin) {
            ::close(in[0]);
            m_in = in[1];
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        kill();
        if (m_in >= 0) ::close(m_in);
        if (m_out >= 0) ::close(m_out);
    }

    bool send(const std::string& line) {
        std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(m_in, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next output line, or nothing when `deadline` passes first or the output ends.
    std::optional<std::string> readLine(Clock::time_point deadline) {
        while (true) {
            if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return std::nullopt;
            char buf[65536];
            ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            m_buffer.append(buf, static_cast<std::size_t>(n));
        }
    }

    void kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

// ---- SQLite checks ----

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Db() { sqlite3_close(db); }

    // Rows of text columns; nothing when the statement fails.
    std::optional<std::vector<std::vector<std::string>>> query(const std::string& sql) {
        if (!db) return std::nullopt;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        std::vector<std::vector<std::string>> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return std::nullopt;
        return rows;
    }
};

// "ok" from PRAGMA integrity_check, else what it said.
std::string integrity(const fs::path& file) {
    if (!fs::exists(file)) return "ok";  // not made yet
    Db db(file);
    auto rows = db.query("PRAGMA integrity_check");
    if (!rows) return "cannot be read";
    if (rows->size() == 1 && rows->front().front() == "ok") return "ok";
    std::string out;
    for (const auto& r : *rows) out += r.front() + "; ";
    return out;
}

// On a fresh folder: starts the process (life), which plays until it is killed,
// checks what the kill left (check), and again, `kills` times; then starts it once
// more, where `life` checks the last kill and stops cleanly. A life that fails
// ends the run (its fault is tallied).
template <class Life, class Check>
void killAndCheck(const Options& o, Tally& t, Life life, Check check) {
    fs::remove_all(o.data);
    fs::create_directories(o.data);
    for (int k = 0; k <= o.kills; ++k) {
        const bool last = k == o.kills;
        if (!life(k, last) || last) return;
        ++t.kills;
        check(k);
        if (t.kills % 100 == 0) std::cerr << "kill test: " << t.kills << " kills, " << t.faults.size() << " faults\n";
    }
}

// ---- `catmerge run` ----

// A board as compared: per seat its kind and level.
using Board = std::vector<std::pair<std::string, int>>;

Board boardOf(const Json& result) {
    Board b;
    for (const auto& s : result.at("seats")) b.emplace_back(s.value("kind", ""), s.value("cat", 0));
    return b;
}

std::string describe(const Board& b) {
    std::string out;
    for (const auto& [kind, cat] : b) out += kind == "cat" ? std::to_string(cat) + " " : kind.substr(0, 1) + " ";
    return out;
}

// `b` is `seen` with one of its empty seats now holding a cat or a box.
bool isDropOnto(const Board& b, const Board& seen) {
    if (b.size() != seen.size()) return false;
    int dropped = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i] == seen[i]) continue;
        if (seen[i].first != "empty" || (b[i].first != "cat" && b[i].first != "box")) return false;
        ++dropped;
    }
    return dropped == 1;
}

class RunKills {
public:
    RunKills(const Options& o, Tally& t) : m_o(o), m_t(t), m_rng(o.seed) {}

    void play() {
        killAndCheck(
            m_o, m_t, [this](int k, bool last) { return life(k, last); },
            [this](int k) {
                // The preferences, and the store of the back end the app runs in its process.
                for (const fs::path& store : {fs::path("prefs.db"), fs::path("backend") / "backend.sqlite"}) {
                    const std::string verdict = integrity(m_o.data / store);
                    if (verdict != "ok") {
                        ++m_t.corruptStores;
                        m_t.fault("kill " + std::to_string(k) + ": " + store.string() + ": " + verdict);
                    }
                }
            });
    }

private:
    // One start of the app on the folder: checks what the last kill left, then plays
    // until killed (or, on the last start, checks and quits).
    bool life(int k, bool last) {
        Child app({m_o.catmerge, "run", "--data-dir", m_o.data.string(), "--seed", std::to_string(m_o.seed + k)},
                  m_o.data.parent_path() / (m_o.data.filename().string() + "-stderr.log"), true);
        const auto startBy = Clock::now() + std::chrono::seconds(60);
        auto ask = [&](const std::string& cmd, Clock::time_point by) -> std::optional<Json> {
            if (!app.send(cmd)) return std::nullopt;
            auto line = app.readLine(by);
            if (!line) return std::nullopt;
            Json j = Json::parse(*line, nullptr, false);
            if (j.is_discarded()) return std::nullopt;
            return j;
        };
        auto mustAsk = [&](const std::string& cmd) -> std::optional<Json> {
            auto j = ask(cmd, startBy);
            if (!j || !j->value("ok", false)) {
                ++m_t.failedRestarts;
                m_t.fault("start " + std::to_string(k) + ": `" + cmd + "` " + (j ? j->dump() : "got no answer"));
                return std::nullopt;
            }
            return j;
        };

        // What the last life left behind.
        auto counter = mustAsk("prefs get killtest.counter");
        if (!counter) return false;
        const Json& value = (*counter)["result"]["value"];
        const long stored = value.is_number_integer() ? value.get<long>() : -1;
        if (stored < m_acked || stored > m_sent) {
            ++m_t.lostWrites;
            m_t.fault("start " + std::to_string(k) + ": the counter reads " + std::to_string(stored) +
                      ", acknowledged " + std::to_string(m_acked) + ", sent " + std::to_string(m_sent));
        }
        m_sent = m_acked = std::max(stored, m_acked);
        auto left = mustAsk("board");
        if (!left) return false;
        checkBoard(k, boardOf((*left)["result"]));
        // The app comes up to its main screen on the folder.
        if (!mustAsk("advance 3.5")) return false;
        auto screen = mustAsk("startup");
        if (!screen) return false;
        if ((*screen)["result"].value("scene", "") != "Main") {
            ++m_t.failedRestarts;
            m_t.fault("start " + std::to_string(k) + ": no main screen: " + screen->dump());
            return false;
        }
        auto board = mustAsk("board");
        if (!board) return false;
        m_seen.assign(1, boardOf((*board)["result"]));
        m_ackedBoard = 0;
        if (k == 0 && !mustAsk("catcoin add 1000000000000000")) return false;
        if (last) return static_cast<bool>(mustAsk("quit"));

        // Play until killed.
        std::uniform_real_distribution<double> life(0.2, m_o.maxLife);
        const auto killAt =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(life(m_rng)));
        Json current = (*board)["result"];
        while (true) {
            auto acted = ask(nextMove(current), killAt);
            if (!acted) break;
            if ((*acted).value("ok", false)) {
                current = (*acted)["result"];
                m_seen.push_back(boardOf(current));
            }
            const std::size_t actedBoard = m_seen.size() - 1;
            const long next = m_sent + 1;
            m_sent = next;
            if (!ask("prefs set killtest.counter int " + std::to_string(next), killAt)) break;
            // The frame after the writes has ended: they are acknowledged.
            auto frame = ask("frames 1", killAt);
            if (!frame) break;
            m_acked = next;
            m_ackedBoard = actedBoard;
            ++m_t.acknowledged;
            auto after = ask("board", killAt);
            if (!after) break;
            current = (*after)["result"];
            m_seen.push_back(boardOf(current));
        }
        app.kill();
        return true;
    }

    void checkBoard(int k, const Board& b) {
        if (m_seen.empty()) return;
        for (std::size_t i = m_ackedBoard; i < m_seen.size(); ++i)
            if (b == m_seen[i] || isDropOnto(b, m_seen[i])) return;
        ++m_t.lostWrites;
        m_t.fault("start " + std::to_string(k) + ": the board " + describe(b) + "is none seen since the last " +
                  "acknowledged one, " + describe(m_seen[m_ackedBoard]));
    }

    // A buy, a merge of two cats of a level, or a move of a cat to an empty seat.
    std::string nextMove(const Json& board) {
        std::vector<int> empty;
        std::map<int, std::vector<int>> byLevel;
        std::vector<int> cats;
        for (const auto& s : board.at("seats")) {
            const std::string kind = s.value("kind", "");
            if (kind == "empty") empty.push_back(s.value("id", 0));
            if (kind == "cat") {
                byLevel[s.value("cat", 0)].push_back(s.value("id", 0));
                cats.push_back(s.value("id", 0));
            }
        }
        std::vector<std::pair<int, int>> merges;
        for (const auto& [level, ids] : byLevel)
            if (ids.size() >= 2) merges.emplace_back(ids[0], ids[1]);
        const int pick = static_cast<int>(m_rng() % 10);
        if (!merges.empty() && pick < 4) {
            auto [a, b] = merges[m_rng() % merges.size()];
            return "drag seat " + std::to_string(a) + " seat " + std::to_string(b);
        }
        if (!empty.empty() && !cats.empty() && pick < 6) {
            return "drag seat " + std::to_string(cats[m_rng() % cats.size()]) + " seat " +
                   std::to_string(empty[m_rng() % empty.size()]);
        }
        if (empty.empty() && !cats.empty()) return "drag seat " + std::to_string(cats[m_rng() % cats.size()]) + " bin";
        return "buy";
    }

    const Options& m_o;
    Tally& m_t;
    std::mt19937 m_rng;
    long m_sent = -1;
    long m_acked = -1;
    std::vector<Board> m_seen;
    std::size_t m_ackedBoard = 0;
};

// ---- `catmerge backend` ----

constexpr char kPrdId[] = "40726";
constexpr char kAdd[] = "/overseas_coin_service/api/user/coin/addCoin";
constexpr char kSub[] = "/overseas_coin_service/api/user/coin/subCoin";

struct Change {
    std::string requestNo;
    long long units;  // signed, in 1/10000
};

class BackendKills {
public:
    BackendKills(const Options& o, Tally& t) : m_o(o), m_t(t), m_rng(o.seed) {
        std::ifstream in(o.config);
        Json config = Json::parse(in, nullptr, false);
        if (config.is_discarded()) throw std::runtime_error("cannot read " + o.config);
        m_key = config["auth"]["signingKey"].get<std::string>();
    }

    void play() {
        killAndCheck(
            m_o, m_t, [this](int k, bool last) { return life(k, last); }, [this](int k) { check(k); });
    }

private:
    std::string header(const std::string& device) const {
        Json h;
        h["prdId"] = kPrdId;
        h["deviceId"] = device;
        h["timestamp"] = "1700000000";
        h["signature"] = backend::headerSignature(kPrdId, device, "1700000000", m_key);
        return h.dump();
    }

    static std::string device(int i) { return "kill-device-" + std::to_string(i); }
    static constexpr int kDevices = 4;

    bool life(int k, bool last) {
        Child server({m_o.catmerge, "backend", "--port", "0", "--data-dir", m_o.data.string(), "--config", m_o.config,
                      "--ignore-stdin"},
                     m_o.data.parent_path() / (m_o.data.filename().string() + "-stderr.log"), false);
        auto line = server.readLine(Clock::now() + std::chrono::seconds(60));
        Json listening = line ? Json::parse(*line, nullptr, false) : Json();
        if (!listening.is_object() || !listening.contains("port")) {
            ++m_t.failedRestarts;
            m_t.fault("start " + std::to_string(k) + ": the back end did not start: " + line.value_or("(nothing)"));
            return false;
        }
        const int port = listening["port"].get<int>();
        for (int d = 0; d < kDevices; ++d) {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(20);
            auto r = c.Post("/overseas_account_service/api/account/login", {{"Authorization", header(device(d))}}, "{}",
                            "application/json");
            if (!r || r->status != 200) {
                ++m_t.failedRestarts;
                m_t.fault("start " + std::to_string(k) + ": login failed");
                return false;
            }
        }
        if (last) return true;

        std::uniform_real_distribution<double> life(0.3, m_o.maxLife);
        const auto killAt =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(life(m_rng)));
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < m_o.clients; ++c) {
            clients.emplace_back([this, port, c, k, &stop] { client(port, m_o.seed * 7919u + k * 131u + c, stop); });
        }
        std::this_thread::sleep_until(killAt);
        server.kill();
        stop = true;
        for (auto& t : clients) t.join();
        return true;
    }

    void client(int port, unsigned seed, const std::atomic<bool>& stop) {
        std::mt19937 rng(seed);
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(20);
        c.set_keep_alive(true);
        while (!stop) {
            const std::string dev = device(static_cast<int>(rng() % kDevices));
            const bool add = rng() % 3 != 0;
            const long long units = 1 + static_cast<long long>(rng() % 250000);  // up to 25 coins
            const std::string amount = std::to_string(units / 10000) + "." + [&] {
                std::string f = std::to_string(units % 10000);
                return std::string(4 - f.size(), '0') + f;
            }();
            Json body = {
                {"data", {{"sysCode", "item_2"}, {"coinCode", "10220"}, {"backup", "kill"}, {"coinCount", amount}}}};
            auto r = c.Post(add ? kAdd : kSub, {{"Authorization", header(dev)}}, body.dump(), "application/json");
            if (!r) continue;  // the server is gone: the outcome is not known, and not acknowledged
            Json reply = Json::parse(r->body, nullptr, false);
            if (reply.is_discarded() || reply.value("code", -1) != 0) continue;
            std::lock_guard lock(m_mutex);
            m_acked[dev].push_back(
                {reply["data"]["userCoinDetail"]["requestNo"].get<std::string>(), add ? units : -units});
            ++m_t.acknowledged;
        }
    }

    void check(int k) {
        const fs::path file = m_o.data / "backend.sqlite";
        const std::string verdict = integrity(file);
        if (verdict != "ok") {
            ++m_t.corruptStores;
            m_t.fault("kill " + std::to_string(k) + ": backend.sqlite: " + verdict);
            return;
        }
        Db db(file);
        // Every balance equals the sum of its ledger.
        auto mismatched = db.query(
            "SELECT b.account_id, b.sys_code, b.coin, COALESCE(SUM(l.amount), 0) FROM coin_balances b "
            "LEFT JOIN coin_ledger l ON l.account_id = b.account_id AND l.sys_code = b.sys_code "
            "GROUP BY b.account_id, b.sys_code HAVING b.coin != COALESCE(SUM(l.amount), 0)");
        if (!mismatched) {
            ++m_t.corruptStores;
            m_t.fault("kill " + std::to_string(k) + ": the balances cannot be read");
            return;
        }
        for (const auto& row : *mismatched) {
            ++m_t.corruptStores;
            m_t.fault("kill " + std::to_string(k) + ": account " + row[0] + " " + row[1] + " holds " + row[2] +
                      " but its ledger sums to " + row[3]);
        }
        // Every acknowledged change is in the ledger with its amount.
        auto ledger = db.query("SELECT request_no, amount FROM coin_ledger");
        std::map<std::string, long long> byRequest;
        if (ledger)
            for (const auto& row : *ledger) byRequest[row[0]] = std::stoll(row[1]);
        std::lock_guard lock(m_mutex);
        for (const auto& [dev, changes] : m_acked) {
            for (const auto& c : changes) {
                auto it = byRequest.find(c.requestNo);
                if (it == byRequest.end() || it->second != c.units) {
                    ++m_t.lostWrites;
                    m_t.fault("kill " + std::to_string(k) + ": acknowledged change " + c.requestNo + " of " + dev +
                              " is not in the ledger as sent");
                }
            }
        }
        m_acked.clear();
    }

    const Options& m_o;
    Tally& m_t;
    std::mt19937 m_rng;
    std::string m_key;
    std::mutex m_mutex;
    std::map<std::string, std::vector<Change>> m_acked;
};

int usage(const std::string& why) {
    std::cerr << "reliability_kill: " << why << "\n"
              << "usage: reliability_kill run|backend --catmerge BIN --data DIR [--kills N] [--seed S] "
                 "[--max-life SECONDS] [--clients N] [--config FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc < 2) return usage("no mode");
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage("option " + a + " needs a value");
        const std::string v = argv[++i];
        try {
            if (a == "--catmerge")
                o.catmerge = v;
            else if (a == "--data")
                o.data = v;
            else if (a == "--config")
                o.config = v;
            else if (a == "--kills")
                o.kills = std::stoi(v);
            else if (a == "--seed")
                o.seed = static_cast<unsigned>(std::stoul(v));
            else if (a == "--max-life")
                o.maxLife = std::stod(v);
            else if (a == "--clients")
                o.clients = std::stoi(v);
            else
                return usage("unknown option " + a);
        } catch (const std::exception&) {
            return usage("bad value for " + a + ": " + v);
        }
    }
    if (o.catmerge.empty() || o.data.empty()) return usage("--catmerge and --data are needed");
    if (o.kills < 0 || o.maxLife <= 0.3 || o.clients < 1) return usage("bad --kills, --max-life or --clients");
    if (o.mode == "backend" && o.config.empty()) return usage("backend needs --config");
    o.data = fs::absolute(o.data);

    Tally t;
    const auto began = Clock::now();
    try {
        if (o.mode == "run") {
            RunKills(o, t).play();
        } else if (o.mode == "backend") {
            BackendKills(o, t).play();
        } else {
            return usage("unknown mode " + o.mode);
        }
    } catch (const std::exception& e) {
        t.fault(std::string("error: ") + e.what());
    }
    Json summary = {{"mode", o.mode},
                    {"kills", t.kills},
                    {"acknowledged", t.acknowledged},
                    {"lostWrites", t.lostWrites},
                    {"corruptStores", t.corruptStores},
                    {"failedRestarts", t.failedRestarts},
                    {"faults", t.faults.size()},
                    {"seconds", std::chrono::duration<double>(Clock::now() - began).count()}};
    std::cout << summary.dump() << std::endl;
    const bool clean = t.faults.empty() && t.kills == o.kills;
    return clean ? 0 : 1;
}
