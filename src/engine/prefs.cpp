// SPDX-License-Identifier: MIT
#include "engine/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

std::string_view toString(PrefType type) {
    switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
    }
    return "string";
}

std::string PrefValue::toText() const {
    switch (type()) {
    case PrefType::Int: return std::to_string(std::get<std::int32_t>(data));
    case PrefType::Float: {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(data));
        return std::string(buf, r.ptr);
    }
    case PrefType::String: return std::get<std::string>(data);
    }
    return {};
}

// ---------------------------------------------------------------- memory

Result<std::vector<PrefEntry>> MemoryPrefsBackend::loadAll() {
    std::vector<PrefEntry> out;
    out.reserve(m_entries.size());
    for (const auto& [k, v] : m_entries) out.push_back({k, v});
    return out;
}

Status MemoryPrefsBackend::write(const PrefsBatch& batch) {
    if (batch.clearAll) m_entries.clear();
    for (const auto& [key, change] : batch.changes) {
        if (change) {
            m_entries.insert_or_assign(key, *change);
        } else if (auto it = m_entries.find(key); it != m_entries.end()) {
            m_entries.erase(it);
        }
    }
    return {};
}

// ---------------------------------------------------------------- SQLite

namespace {

// "CMPR" (cat-merge preferences): marks a file as this store's.
constexpr int kApplicationId = 0x434d5052;
constexpr int kFormatVersion = 1;
// Rows per multi-row insert: one statement step costs more than binding a row.
constexpr int kChunkRows = 32;
// SQLite's VFS that takes one lock on the file for the whole process when the
// file is first read and keeps it until the last connection of the process
// closes it: no lock calls per transaction, the WAL index in the heap, and a
// second process is refused instead of sharing the file. Connections of this
// process (the checkpointer's) still share the file.
constexpr const char* kExclusiveVfs = "unix-excl";
constexpr int kBusyTimeoutMs = 2000;
// Where SQLite's file locks sit (its pending, reserved and shared bytes).
constexpr off_t kSqliteLockBytes = 0x40000000;
// WAL pages (4 KiB) after which the checkpointer copies them into the file, and
// the bound at which the main thread does it itself because the checkpointer
// has not kept up (it failed, or something read the file for that long).
constexpr int kCheckpointPages = 256;
constexpr int kMaxWalPages = 8192;
// A WAL file that grew past this is cut back to it once it is reused.
constexpr std::int64_t kWalSizeLimitBytes = 4 << 20;

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string sqliteMessage(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    std::string text = msg ? msg : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool isNotAStore(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The outcome of one attempt to open the file.
enum class OpenFailure { None, NotAStore, InUse, Other };

}  // namespace

namespace {

// Copies the WAL back into the store file on a thread of its own, through its
// own connection, so that the file syncs of a checkpoint never hold up a frame.
// A passive checkpoint takes no lock a commit waits for: frames committed while
// it runs simply stay in the WAL for the next one. Its failures are kept for
// the main thread to log (the log is the main thread's).
class WalCheckpointer {
public:
    explicit WalCheckpointer(fs::path file) : m_file(std::move(file)), m_thread([this] { run(); }) {}
    ~WalCheckpointer() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for one checkpoint; cheap while one is already asked for.
    void request() {
        if (m_requested.exchange(true, std::memory_order_acq_rel)) return;
        { std::lock_guard lock(m_mutex); }
        m_wake.notify_one();
    }
    std::uint64_t completed() const { return m_completed.load(std::memory_order_acquire); }
    // A checkpoint is asked for or running.
    bool pending() const {
        return m_running.load(std::memory_order_acquire) || m_requested.load(std::memory_order_acquire);
    }
    // The failure since the last call, if any.
    std::optional<std::string> takeFailure() {
        if (!m_failed.load(std::memory_order_acquire)) return std::nullopt;
        std::lock_guard lock(m_mutex);
        m_failed.store(false, std::memory_order_release);
        return std::move(m_failure);
    }

private:
    void run() {
        sqlite3* db = nullptr;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_requested.load(std::memory_order_acquire); });
            if (m_stop) break;
            m_running.store(true, std::memory_order_release);
            m_requested.store(false, std::memory_order_release);
            lock.unlock();
            std::string failure;
            if (!db) failure = open(db);
            if (db) {
                int cp = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (cp == SQLITE_OK) {
                    m_completed.fetch_add(1, std::memory_order_acq_rel);
                } else {
                    failure = "checkpoint: " + sqliteMessage(db, cp);
                }
            }
            lock.lock();
            m_running.store(false, std::memory_order_release);
            if (!failure.empty()) {
                m_failure = std::move(failure);
                m_failed.store(true, std::memory_order_release);
            }
        }
        lock.unlock();
        sqlite3_close(db);
    }

    // Opens the checkpointer's connection (tried again at the next request when it fails).
    std::string open(sqlite3*& db) {
        int rc = sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, kExclusiveVfs);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            // A first read opens the WAL: a checkpoint on a connection that has read nothing does nothing.
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) return {};
        std::string failure = "open a connection: " + sqliteMessage(db, rc);
        sqlite3_close(db);
        db = nullptr;
        return failure;
    }

    const fs::path m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_failed{false};
    std::atomic<std::uint64_t> m_completed{0};
    std::atomic<bool> m_running{false};
    bool m_stop = false;
    std::string m_failure;
    std::thread m_thread;  // last: it starts once everything above is ready
};

}  // namespace

struct SqlitePrefsBackend::Handle {
    sqlite3* db = nullptr;
    Stmt begin, commit, rollback, upsert, upsertChunk, remove, clear;
    std::vector<PrefEntry> loaded;
    std::unique_ptr<WalCheckpointer> checkpointer;

    ~Handle() {
        // The checkpointer's connection closes first, so that this one is the
        // last: closing the last connection checkpoints and removes the WAL.
        checkpointer.reset();
        // Statements must be finalized before the connection closes.
        for (Stmt* st : {&begin, &commit, &rollback, &upsert, &upsertChunk, &remove, &clear}) {
            sqlite3_finalize(st->s);
            st->s = nullptr;
        }
        if (db) sqlite3_close(db);
    }

    std::uint64_t commits = 0;
    std::uint64_t checkpointsOnMain = 0;
    int walPages = 0;
    int pagesAtRequest = 0;

    // After each commit, with the number of pages in the WAL.
    static int onWalCommit(void* self, sqlite3* db, const char*, int pages) {
        auto* h = static_cast<Handle*>(self);
        h->walPages = pages;
        if (pages >= kMaxWalPages || (pages >= kCheckpointPages && !h->checkpointer)) {
            ++h->checkpointsOnMain;
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (pages >= kCheckpointPages &&
                   (pages < h->pagesAtRequest || pages - h->pagesAtRequest >= kCheckpointPages / 4)) {
            // Again only once a quarter of the threshold has come since: the WAL is
            // reused once a checkpoint has caught up between two commits, and a
            // round per commit until then would only sync the disk more often.
            h->pagesAtRequest = pages;
            h->checkpointer->request();
        }
        return SQLITE_OK;
    }

    // Runs a statement without rows; returns the SQLite code.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int prepare(Stmt& st, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr);
    }

    // Single integer result of a query (a pragma), or the error code.
    int queryInt(const char* sql, std::int64_t& out) {
        Stmt st;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st.s, 0);
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int queryText(const char* sql, std::string& out) {
        Stmt st;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
            out = text ? text : "";
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

namespace {

struct OpenAttempt {
    std::unique_ptr<SqlitePrefsBackend::Handle> handle;
    OpenFailure failure = OpenFailure::None;
    std::string reason;
};

OpenAttempt failed(OpenFailure kind, std::string reason) {
    OpenAttempt a;
    a.failure = kind;
    a.reason = std::move(reason);
    return a;
}

OpenAttempt failedSqlite(SqlitePrefsBackend::Handle& h, int rc, std::string_view step) {
    return failed(isNotAStore(rc) ? OpenFailure::NotAStore : OpenFailure::Other,
                  std::string(step) + ": " + sqliteMessage(h.db, rc));
}

// Decodes one stored row; false when its value does not fit its type.
bool decodeRow(sqlite3_stmt* st, PrefEntry& out) {
    auto* keyData = static_cast<const char*>(sqlite3_column_blob(st, 0));
    out.key.assign(keyData ? keyData : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string_view type = typeText ? typeText : "";
    int valueType = sqlite3_column_type(st, 2);
    if (type == "int") {
        if (valueType != SQLITE_INTEGER) return false;
        auto v = sqlite3_column_int64(st, 2);
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
        out.value.data = static_cast<std::int32_t>(v);
        return true;
    }
    if (type == "float") {
        if (valueType == SQLITE_TEXT) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            if (!text || std::string_view(text) != "NaN") return false;
            out.value.data = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) return false;
        out.value.data = static_cast<float>(sqlite3_column_double(st, 2));
        return true;
    }
    if (type == "string") {
        if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
        auto* data = static_cast<const char*>(sqlite3_column_blob(st, 2));
        out.value.data = std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
        return true;
    }
    return false;
}

// Who holds SQLite's lock on the file, for the message of a store in use.
std::string lockHolder(const fs::path& file) {
    const std::string unknown = "another process";
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unknown;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSqliteLockBytes;
    lock.l_len = 512;
    // Closing the descriptor drops this process's locks on the file: it holds none, or it would not be here.
    const bool known = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid > 0;
    ::close(fd);
    return known ? "process " + std::to_string(lock.l_pid) : unknown;
}

OpenAttempt tryOpen(const fs::path& file) {
    auto h = std::make_unique<SqlitePrefsBackend::Handle>();
    int rc = sqlite3_open_v2(file.c_str(), &h->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             kExclusiveVfs);
    if (rc != SQLITE_OK) return failedSqlite(*h, rc, "open");
    sqlite3_extended_result_codes(h->db, 1);
    // A process that is just closing the store may still hold it for a moment.
    sqlite3_busy_timeout(h->db, kBusyTimeoutMs);

    // The first read takes the process's lock on the file and tells garbage from a database.
    std::int64_t tables = 0;
    rc = h->queryInt("SELECT count(*) FROM sqlite_schema", tables);
    if ((rc & 0xff) == SQLITE_BUSY)
        return failed(OpenFailure::InUse, "the file is in use by " + lockHolder(file) + " (" +
                                              sqliteMessage(h->db, rc) +
                                              "); only one app may use a data folder at a time");
    if (rc != SQLITE_OK) return failedSqlite(*h, rc, "read schema");
    std::int64_t appId = 0, version = 0;
    if ((rc = h->queryInt("PRAGMA application_id", appId)) != SQLITE_OK) return failedSqlite(*h, rc, "read id");
    if ((rc = h->queryInt("PRAGMA user_version", version)) != SQLITE_OK) return failedSqlite(*h, rc, "read version");

    if (appId == 0 && tables == 0) {
        // A new (or empty) file: make it a store.
        std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs("
            "  key TEXT PRIMARY KEY NOT NULL,"
            // Not "type IN (...)": that builds a temporary table on every insert.
            "  type TEXT NOT NULL CHECK (type = 'int' OR type = 'float' OR type = 'string'),"
            "  value NOT NULL"
            ") WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kFormatVersion) +
            ";"
            "COMMIT;";
        rc = h->exec(create.c_str());
        if (rc != SQLITE_OK) {
            auto a = failedSqlite(*h, rc, "create the table");
            h->exec("ROLLBACK");
            return a;
        }
    } else if (appId != kApplicationId) {
        return failed(OpenFailure::NotAStore,
                      "the database is not a preferences store (application id " + std::to_string(appId) + ")");
    } else if (version != kFormatVersion) {
        return failed(OpenFailure::NotAStore, "unknown store format version " + std::to_string(version));
    }

    std::string mode;
    if ((rc = h->queryText("PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return failedSqlite(*h, rc, "set WAL");
    if (mode != "wal")
        return failed(OpenFailure::Other, "the file system does not allow WAL mode (got '" + mode + "')");
    if ((rc = h->exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failedSqlite(*h, rc, "set synchronous");
    const std::string sizeLimit = "PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes);
    if ((rc = h->exec(sizeLimit.c_str())) != SQLITE_OK) return failedSqlite(*h, rc, "limit the WAL");

    std::string check;
    if ((rc = h->queryText("PRAGMA quick_check", check)) != SQLITE_OK) return failedSqlite(*h, rc, "check");
    if (check != "ok") return failed(OpenFailure::NotAStore, "integrity check failed: " + check);

    {
        Stmt st;
        rc = sqlite3_prepare_v2(h->db, "SELECT key, type, value FROM prefs", -1, &st.s, nullptr);
        if (rc != SQLITE_OK) {
            // Right id but no usable table: not ours after all.
            return failed(OpenFailure::NotAStore, "the store has no readable table: " + sqliteMessage(h->db, rc));
        }
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            PrefEntry e;
            if (decodeRow(st.s, e)) {
                h->loaded.push_back(std::move(e));
            } else {
                Log::warning("preferences: " + file.string() + ": skipped key '" + e.key +
                             "' whose stored value does not match its type");
            }
        }
        if (rc != SQLITE_DONE) return failedSqlite(*h, rc, "read entries");
    }

    std::string chunkSql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (?, ?, ?)";
    for (int i = 1; i < kChunkRows; ++i) chunkSql += ", (?, ?, ?)";
    struct {
        Stmt* st;
        const char* sql;
    } statements[] = {
        {&h->upsertChunk, chunkSql.c_str()},
        {&h->begin, "BEGIN IMMEDIATE"},
        {&h->commit, "COMMIT"},
        {&h->rollback, "ROLLBACK"},
        {&h->upsert, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
        {&h->remove, "DELETE FROM prefs WHERE key = ?1"},
        {&h->clear, "DELETE FROM prefs"},
    };
    for (auto& s : statements) {
        if ((rc = h->prepare(*s.st, s.sql)) != SQLITE_OK) return failedSqlite(*h, rc, "prepare");
    }
    // Replaces SQLite's own checkpoint after commits, which would sync the file on the main thread.
    sqlite3_wal_hook(h->db, &SqlitePrefsBackend::Handle::onWalCommit, h.get());
    h->checkpointer = std::make_unique<WalCheckpointer>(file);
    OpenAttempt ok;
    ok.handle = std::move(h);
    return ok;
}

// Renames `file` (and its WAL) out of the way; returns the new name or an error.
Result<fs::path> moveAside(const fs::path& file) {
    std::string base = file.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) return Error{"cannot move " + file.string() + " to " + target.string() + ": " + ec.message()};
    // The WAL belongs with the file it was written for; the shared-memory index is rebuilt.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path side = file.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
    }
    fs::remove(file.string() + "-shm", ec);
    return target;
}

}  // namespace

SqlitePrefsBackend::SqlitePrefsBackend(fs::path file, std::unique_ptr<Handle> handle)
    : m_file(std::move(file)), m_db(std::move(handle)) {}

SqlitePrefsBackend::~SqlitePrefsBackend() = default;

Result<std::unique_ptr<SqlitePrefsBackend>> SqlitePrefsBackend::open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return Error{"preferences: cannot create the folder " + file.parent_path().string() + ": " + ec.message()};

    auto attempt = tryOpen(file);
    if (attempt.failure == OpenFailure::NotAStore) {
        attempt.handle.reset();
        auto moved = moveAside(file);
        if (!moved)
            return Error{"preferences: " + file.string() + " is not a readable store (" + attempt.reason + ") and " +
                         moved.error()};
        Log::error("preferences: " + file.string() + " is not a readable store (" + attempt.reason + "); moved it to " +
                   moved->string() + " and started a new store");
        attempt = tryOpen(file);
    }
    if (attempt.failure == OpenFailure::InUse) return Error{"preferences: " + file.string() + ": " + attempt.reason};
    if (attempt.failure != OpenFailure::None) {
        return Error{"preferences: cannot open " + file.string() + ": " + attempt.reason};
    }
    return std::unique_ptr<SqlitePrefsBackend>(new SqlitePrefsBackend(file, std::move(attempt.handle)));
}

Result<std::vector<PrefEntry>> SqlitePrefsBackend::loadAll() { return std::move(m_db->loaded); }

SqlitePrefsBackend::Stats SqlitePrefsBackend::stats() const {
    Stats out;
    out.commits = m_db->commits;
    out.checkpointsBehind = m_db->checkpointer ? m_db->checkpointer->completed() : 0;
    out.checkpointsOnMain = m_db->checkpointsOnMain;
    out.checkpointPending = m_db->checkpointer && m_db->checkpointer->pending();
    out.walPages = m_db->walPages;
    return out;
}

Status SqlitePrefsBackend::write(const PrefsBatch& batch) {
    if (batch.empty()) return {};
    Handle& h = *m_db;
    auto step = [&](Stmt& st) {
        int rc = sqlite3_step(st.s);
        sqlite3_reset(st.s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    };
    auto fail = [&](int rc, std::string_view what) -> Status {
        std::string message = m_file.string() + ": " + std::string(what) + ": " + sqliteMessage(h.db, rc);
        sqlite3_clear_bindings(h.upsert.s);
        sqlite3_clear_bindings(h.upsertChunk.s);
        sqlite3_clear_bindings(h.remove.s);
        if (!sqlite3_get_autocommit(h.db)) step(h.rollback);
        return Error{std::move(message)};
    };

    if (int rc = step(h.begin); rc != SQLITE_OK) return fail(rc, "begin");
    if (batch.clearAll) {
        if (int rc = step(h.clear); rc != SQLITE_OK) return fail(rc, "delete all");
    }
    // Keys are unique within a batch, so deletes and stores may go in any order.
    const std::pair<const std::string, std::optional<PrefValue>>* rows[kChunkRows];
    int pending = 0;
    auto bindRow = [](sqlite3_stmt* st, int first, const std::string& key, const PrefValue& value) {
        sqlite3_bind_text(st, first, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        auto type = toString(value.type());
        sqlite3_bind_text(st, first + 1, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
        switch (value.type()) {
        case PrefType::Int: sqlite3_bind_int(st, first + 2, std::get<std::int32_t>(value.data)); break;
        case PrefType::Float: {
            // SQLite turns a NaN into NULL, which the table refuses: keep it as text.
            float f = std::get<float>(value.data);
            if (std::isnan(f)) {
                sqlite3_bind_text(st, first + 2, "NaN", 3, SQLITE_STATIC);
            } else {
                sqlite3_bind_double(st, first + 2, f);
            }
            break;
        }
        case PrefType::String: {
            const auto& text = std::get<std::string>(value.data);
            sqlite3_bind_text(st, first + 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        }
    };
    for (const auto& change : batch.changes) {
        if (!change.second) {
            sqlite3_bind_text(h.remove.s, 1, change.first.data(), static_cast<int>(change.first.size()), SQLITE_STATIC);
            if (int rc = step(h.remove); rc != SQLITE_OK) return fail(rc, "delete a key");
            continue;
        }
        rows[pending++] = &change;
        if (pending == kChunkRows) {
            for (int i = 0; i < kChunkRows; ++i) bindRow(h.upsertChunk.s, 3 * i + 1, rows[i]->first, *rows[i]->second);
            if (int rc = step(h.upsertChunk); rc != SQLITE_OK) return fail(rc, "store keys");
            pending = 0;
        }
    }
    for (int i = 0; i < pending; ++i) {
        bindRow(h.upsert.s, 1, rows[i]->first, *rows[i]->second);
        if (int rc = step(h.upsert); rc != SQLITE_OK) return fail(rc, "store a key");
    }
    if (int rc = step(h.commit); rc != SQLITE_OK) return fail(rc, "commit");
    ++h.commits;
    if (h.checkpointer)
        if (auto failure = h.checkpointer->takeFailure())
            Log::warning("preferences: " + m_file.string() + ": " + *failure +
                         "; the WAL is copied back at the next checkpoint");
    return {};
}

// ---------------------------------------------------------------- store

namespace {

// Equal as stored: a float by its bits, so that -0 replaces 0 and a NaN matches itself.
bool sameBits(const PrefValue& a, const PrefValue& b) {
    if (a.type() != b.type()) return false;
    if (a.type() == PrefType::Float)
        return std::bit_cast<std::uint32_t>(std::get<float>(a.data)) ==
               std::bit_cast<std::uint32_t>(std::get<float>(b.data));
    return a == b;
}

Prefs*& currentSlot() {
    static Prefs* prefs = nullptr;
    return prefs;
}

}  // namespace

Prefs::Prefs(std::unique_ptr<PrefsBackend> backend) : m_backend(std::move(backend)) {}

Result<std::unique_ptr<Prefs>> Prefs::create(std::unique_ptr<PrefsBackend> backend) {
    if (!backend) return Error{"preferences: no backend given"};
    auto entries = backend->loadAll();
    if (!entries) return Error{"preferences: cannot read " + backend->describe() + ": " + entries.error()};
    std::unique_ptr<Prefs> prefs(new Prefs(std::move(backend)));
    for (auto& e : entries.value()) prefs->m_values.insert_or_assign(std::move(e.key), std::move(e.value));
    return prefs;
}

Result<std::unique_ptr<Prefs>> Prefs::open(const fs::path& file) {
    auto backend = SqlitePrefsBackend::open(file);
    if (!backend) return Error{backend.error()};
    return create(std::move(backend).value());
}

Result<std::unique_ptr<Prefs>> Prefs::openInFolder(const fs::path& dataFolder) { return open(dataFolder / "prefs.db"); }

std::unique_ptr<Prefs> Prefs::inMemory() {
    return std::unique_ptr<Prefs>(new Prefs(std::make_unique<MemoryPrefsBackend>()));
}

Prefs& Prefs::current() {
    if (!currentSlot()) {
        static std::unique_ptr<Prefs> fallback = [] {
            Log::warning("preferences: no store installed; using a memory store, nothing will be saved");
            return inMemory();
        }();
        currentSlot() = fallback.get();
    }
    return *currentSlot();
}

void Prefs::setCurrent(Prefs* prefs) { currentSlot() = prefs; }

Prefs::~Prefs() {
    detach();
    if (currentSlot() == this) currentSlot() = nullptr;
    // The status is logged by flush(); nothing else can be done with it here.
    (void)flush();
}

const PrefValue* Prefs::find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const PrefValue* v = find(key);
    const auto* i = v ? std::get_if<std::int32_t>(&v->data) : nullptr;
    return i ? *i : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const PrefValue* v = find(key);
    const auto* f = v ? std::get_if<float>(&v->data) : nullptr;
    return f ? *f : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const PrefValue* v = find(key);
    const auto* s = v ? std::get_if<std::string>(&v->data) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void Prefs::set(std::string_view key, PrefValue value) {
    // The value the key already holds (stored, or pending for this frame): nothing to write.
    if (const PrefValue* held = find(key); held && sameBits(*held, value)) return;
    if (auto it = m_pending.changes.find(key); it != m_pending.changes.end()) {
        it->second = value;
    } else {
        m_pending.changes.emplace(std::string(key), value);
    }
    if (auto it = m_values.find(key); it != m_values.end()) {
        it->second = std::move(value);
    } else {
        m_values.emplace(std::string(key), std::move(value));
    }
}

void Prefs::SetInt(std::string_view key, int value) { set(key, PrefValue{std::int32_t{value}}); }
void Prefs::SetFloat(std::string_view key, float value) { set(key, PrefValue{value}); }
void Prefs::SetString(std::string_view key, std::string_view value) { set(key, PrefValue{std::string(value)}); }

bool Prefs::HasKey(std::string_view key) const { return find(key) != nullptr; }

void Prefs::DeleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    if (auto p = m_pending.changes.find(key); p != m_pending.changes.end()) {
        p->second.reset();
    } else {
        m_pending.changes.emplace(std::string(key), std::nullopt);
    }
}

void Prefs::DeleteAll() {
    m_values.clear();
    m_pending.changes.clear();
    m_pending.clearAll = true;
}

void Prefs::Save() { (void)flush(); }

std::optional<PrefValue> Prefs::get(std::string_view key) const {
    const PrefValue* v = find(key);
    return v ? std::optional<PrefValue>(*v) : std::nullopt;
}

std::vector<PrefEntry> Prefs::dump() const {
    std::vector<PrefEntry> out;
    out.reserve(m_values.size());
    for (const auto& [k, v] : m_values) out.push_back({k, v});
    return out;
}

Status Prefs::flush() {
    if (m_pending.empty()) return {};
    Status status = m_backend->write(m_pending);
    if (!status) {
        // Logged when the failure starts or changes, not on every frame it lasts.
        if (status.error() != m_lastError) {
            Log::error("preferences: could not save " + std::to_string(m_pending.changes.size()) + " change(s): " +
                       status.error() + "; they stay pending and are retried at the end of the next frame");
        }
        m_lastError = status.error();
        return status;
    }
    if (!m_lastError.empty()) {
        Log::info("preferences: saving to " + m_backend->describe() + " works again");
        m_lastError.clear();
    }
    m_pending = PrefsBatch{};
    return status;
}

void Prefs::attach(Engine& engine) {
    if (m_engine == &engine) return;
    detach();
    engine.addSystem(FrameStage::EndOfFrame, this);
    m_engine = &engine;
}

void Prefs::detach() {
    if (!m_engine) return;
    // A store that outlived its engine must not touch it.
    if (Engine::current() == m_engine) m_engine->removeSystem(this);
    m_engine = nullptr;
}

void Prefs::onFrame(Engine&) { (void)flush(); }

}  // namespace engine
