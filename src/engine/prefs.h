// SPDX-License-Identifier: MIT
// The preferences store: typed key-value settings that survive restarts.
//
// Reads and writes go to an in-memory copy; the changes of a frame are written
// to the backend in ONE transaction at the end of that frame (attach() registers
// the store as an end-of-frame system; flush() does it at once; the destructor
// flushes too). A set is therefore durable once its frame has ended.
//
// The SQLite backend keeps <data>/prefs.db in WAL mode with synchronous=NORMAL:
// a committed frame survives the process being killed at any point (the file is
// never left corrupt, an interrupted frame is simply absent), but after a power
// loss or an OS crash the last frames before it may be rolled back. A file that
// is not a readable store (garbage, another program's database, a failed
// integrity check) is renamed to <file>.corrupt-<unix time> for recovery, with
// an error in the log naming both paths, and a new store is started.
//
// The process holds the file's lock from the open until the store closes, so a
// commit takes no lock, and a second process on the same file fails to open it
// with an error that says it is in use (the sqlite3 shell can read the file once
// the game has stopped). The WAL is copied back into the file by a thread of the
// store with its own connection once it holds 1 MiB, so no frame waits for a
// checkpoint's file syncs; closing the store checkpoints and removes the WAL.
//
// A set that stores the value the key already holds changes nothing: a frame
// whose sets all were such commits nothing.
//
// A value keeps its type: GetInt on a key that holds a float or a text returns
// the default, like the real engine; SetX replaces whatever type the key had.
// Keys are arbitrary bytes. A failed write is logged as an error, returned by
// flush(), and its changes stay pending so the next end of frame retries them.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "engine/result.h"

namespace engine {

enum class PrefType { Int, Float, String };

std::string_view toString(PrefType type);

struct PrefValue {
    std::variant<std::int32_t, float, std::string> data;

    PrefType type() const { return static_cast<PrefType>(data.index()); }
    // The value as text: decimal integer, shortest round-trip float, or the text itself.
    std::string toText() const;
    bool operator==(const PrefValue&) const = default;
};

struct PrefEntry {
    std::string key;
    PrefValue value;
    bool operator==(const PrefEntry&) const = default;
};

// One frame's changes. Applied in order: clear everything when clearAll, then
// each change (a value to store, or nullopt to delete the key).
struct PrefsBatch {
    bool clearAll = false;
    std::map<std::string, std::optional<PrefValue>, std::less<>> changes;

    bool empty() const { return !clearAll && changes.empty(); }
};

// Where the store's entries live.
class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    // For log lines: the file, or "memory".
    virtual std::string describe() const = 0;
    // Every stored entry; called once when the store opens.
    virtual Result<std::vector<PrefEntry>> loadAll() = 0;
    // All of the batch or nothing.
    virtual Status write(const PrefsBatch& batch) = 0;
};

// Keeps the entries in memory only: tests, and the fallback store.
class MemoryPrefsBackend final : public PrefsBackend {
public:
    std::string describe() const override { return "memory"; }
    Result<std::vector<PrefEntry>> loadAll() override;
    Status write(const PrefsBatch& batch) override;

private:
    std::map<std::string, PrefValue, std::less<>> m_entries;
};

class SqlitePrefsBackend final : public PrefsBackend {
public:
    // Opens or creates the store file (and its folder). A file that is not a
    // readable store is moved aside and a new one started; an error is returned
    // only when no store can be opened at all (no permission, no space, ...).
    static Result<std::unique_ptr<SqlitePrefsBackend>> open(const std::filesystem::path& file);
    ~SqlitePrefsBackend() override;

    std::string describe() const override { return m_file.string(); }
    Result<std::vector<PrefEntry>> loadAll() override;
    Status write(const PrefsBatch& batch) override;

    // What the store has done since it opened (for tests and benchmarks).
    struct Stats {
        std::uint64_t commits = 0;
        std::uint64_t checkpointsBehind = 0;  // by the checkpointer's thread
        std::uint64_t checkpointsOnMain = 0;  // by a commit, the WAL at its bound
        int walPages = 0;                     // after the last commit
        bool checkpointPending = false;       // asked for or running
    };
    Stats stats() const;

    struct Handle;

private:
    SqlitePrefsBackend(std::filesystem::path file, std::unique_ptr<Handle> handle);
    std::filesystem::path m_file;
    std::unique_ptr<Handle> m_db;
};

class Prefs final : public FrameSystem {
public:
    // Loads the backend's entries; fails when the backend cannot be read.
    static Result<std::unique_ptr<Prefs>> create(std::unique_ptr<PrefsBackend> backend);
    // A SQLite store in `file` (see SqlitePrefsBackend::open).
    static Result<std::unique_ptr<Prefs>> open(const std::filesystem::path& file);
    // <folder>/prefs.db
    static Result<std::unique_ptr<Prefs>> openInFolder(const std::filesystem::path& dataFolder);
    static std::unique_ptr<Prefs> inMemory();

    // The store the game uses. Without one installed, a memory store is made on
    // first use (with a warning: nothing it holds is saved).
    static Prefs& current();
    // Not owned; null uninstalls. A store uninstalls itself when destroyed.
    static void setCurrent(Prefs* prefs);

    // Flushes pending changes (a failure is logged) and detaches.
    ~Prefs() override;
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // ---- the game's calls ----
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes pending changes now; a failure is logged (use flush() to see it).
    void Save();

    // ---- engine side ----
    std::optional<PrefValue> get(std::string_view key) const;
    void set(std::string_view key, PrefValue value);
    // Every entry, sorted by key (bytewise).
    std::vector<PrefEntry> dump() const;
    std::size_t size() const { return m_values.size(); }

    // Writes the pending changes in one transaction. On failure they stay
    // pending (merged with later ones) and the error is logged and returned.
    Status flush();
    bool hasPendingChanges() const { return !m_pending.empty(); }
    // The error of the last failed flush, empty once a flush succeeds.
    const std::string& lastError() const { return m_lastError; }
    const PrefsBackend& backend() const { return *m_backend; }

    // Flushes at the end of every frame of `engine`. The engine must outlive the
    // attachment: call detach() or destroy the store first.
    void attach(Engine& engine);
    void detach();
    void onFrame(Engine& engine) override;

private:
    explicit Prefs(std::unique_ptr<PrefsBackend> backend);
    const PrefValue* find(std::string_view key) const;

    std::unique_ptr<PrefsBackend> m_backend;
    std::map<std::string, PrefValue, std::less<>> m_values;
    PrefsBatch m_pending;
    std::string m_lastError;
    Engine* m_engine = nullptr;
};

}  // namespace engine
