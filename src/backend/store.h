// SPDX-License-Identifier: MIT
// SQLite storage of the back end.
//
// One connection guarded by one mutex: a request's work is a few prepared
// statements, far shorter than the HTTP exchange around it, so a single writer
// keeps every transaction serialised without SQLITE_BUSY handling. A file store
// runs in WAL mode (readers such as the sqlite3 shell never block the server);
// an empty path gives a private in-memory database for tests.
//
// Statements are prepared once per SQL text and cached. Values are always bound,
// never spliced into SQL. Failures throw StoreError; the HTTP layer turns them
// into a 500 reply without leaking the SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message, bool constraint = false)
        : std::runtime_error(message), m_constraint(constraint) {}
    // A UNIQUE or PRIMARY KEY constraint refused the change.
    bool constraintViolation() const { return m_constraint; }

private:
    bool m_constraint;
};

class Store;

// A cached statement in use; resets itself (and clears its bindings) when it goes.
class Query {
public:
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    // Parameters count from 1, as in SQLite.
    Query& bind(int index, std::int64_t value);
    Query& bind(int index, std::string_view value);
    Query& bindNull(int index);

    // True while a row is available; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t int64(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    friend class Store;
    Query(Store& store, sqlite3_stmt* stmt) : m_store(&store), m_stmt(stmt) {}
    Store* m_store;
    sqlite3_stmt* m_stmt;
};

class Store {
public:
    // Throws StoreError when the database cannot be opened.
    static std::unique_ptr<Store> open(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Holds the store for one unit of work; statements may only be used through it.
    class Session {
    public:
        explicit Session(Store& store) : m_store(store), m_lock(store.m_mutex) {}
        Query query(std::string_view sql);
        void exec(const char* sql);
        std::int64_t lastInsertId() const;
        int changes() const;

    private:
        Store& m_store;
        std::unique_lock<std::mutex> m_lock;
    };

    // BEGIN IMMEDIATE ... COMMIT; rolls back when it goes without commit().
    class Transaction {
    public:
        explicit Transaction(Session& session);
        ~Transaction();
        void commit();

    private:
        Session& m_session;
        bool m_done = false;
    };

    Session session() { return Session(*this); }

private:
    friend class Query;
    Store() = default;
    [[noreturn]] void raise(std::string_view what) const;

    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

}  // namespace backend
