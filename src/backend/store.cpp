// SPDX-License-Identifier: MIT
#include "backend/store.h"

#include <sqlite3.h>

namespace backend {
// Wraps one SQLite connection so that statements run through a Session, which holds the store's
// mutex for as long as it lives. Session::query hands out a Query over a statement owned by the
// Store's cache; the Query binds, steps and reads columns, then resets the statement on
// destruction. Moving a Query nulls the source, so the statement is reset once. Queries and
// Transactions must go before their Session, since they work on the connection it locks.
Query::Query(Query&& other) noexcept : m_store(other.m_store), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

Query::~Query() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Query& Query::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) m_store->raise("bind");
    return *this;
}

Query& Query::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the viewed text may go away
    // before step().
    if (sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        m_store->raise("bind");
    }
    return *this;
}

Query& Query::bindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) m_store->raise("bind");
    return *this;
}

bool Query::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_store->raise("step");
}

void Query::run() {
    while (step()) {}
}

std::int64_t Query::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string Query::text(int column) const {
    // sqlite3_column_bytes has to follow sqlite3_column_text, which may convert the value first. A
    // NULL column reads as an empty string; isNull tells the two apart.
    const auto* p = sqlite3_column_text(m_stmt, column);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

bool Query::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::unique_ptr<Store> Store::open(const std::string& path) {
    // The Store exists before the open so that a throw destroys it and closes the handle, which
    // SQLite can hand back even from a failed open.
    std::unique_ptr<Store> store(new Store());
    const bool memory = path.empty();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(memory ? ":memory:" : path.c_str(), &store->m_db, flags, nullptr) != SQLITE_OK) {
        std::string why = store->m_db ? sqlite3_errmsg(store->m_db) : "out of memory";
        throw StoreError("cannot open the back-end database " + (memory ? std::string("(memory)") : path) + ": " + why);
    }
    sqlite3_extended_result_codes(store->m_db, 1);
    sqlite3_busy_timeout(store->m_db, 5000);
    Session s(*store);
    if (!memory) {
        s.exec("PRAGMA journal_mode=WAL");
        s.exec("PRAGMA synchronous=NORMAL");
    }
    s.exec("PRAGMA foreign_keys=ON");
    return store;
}

Store::~Store() {
    // Statements go first because sqlite3_close refuses to close while prepared ones remain.
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    if (m_db) sqlite3_close(m_db);
}

void Store::raise(std::string_view what) const {
    int code = sqlite3_extended_errcode(m_db);
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    throw StoreError("database " + std::string(what) + " failed: " + sqlite3_errmsg(m_db),
                     (code & 0xff) == SQLITE_CONSTRAINT);
}

// Two live Queries with the same SQL text would share one statement, its position and its
// bindings, so the first must be gone before the text is queried again.
Query Store::Session::query(std::string_view sql) {
    std::string key(sql);
    auto it = m_store.m_statements.find(key);
    if (it == m_store.m_statements.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_store.m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK) {
            m_store.raise("prepare");
        }
        it = m_store.m_statements.emplace(std::move(key), stmt).first;
    }
    return Query(m_store, it->second);
}

void Store::Session::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_store.m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("database statement failed: " + why);
    }
}

std::int64_t Store::Session::lastInsertId() const { return sqlite3_last_insert_rowid(m_store.m_db); }

int Store::Session::changes() const { return sqlite3_changes(m_store.m_db); }

Store::Transaction::Transaction(Session& session) : m_session(session) { m_session.exec("BEGIN IMMEDIATE"); }

Store::Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_session.exec("ROLLBACK");
        } catch (const StoreError&) {
            // The transaction is gone already (SQLite rolls back on some errors itself).
        }
    }
}

void Store::Transaction::commit() {
    m_session.exec("COMMIT");
    // Set only after COMMIT succeeded, so a COMMIT that throws is still followed by the
    // destructor's ROLLBACK.
    m_done = true;
}

}  // namespace backend
