// SPDX-License-Identifier: MIT
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

// Collects the log's error lines while alive.
class ErrorLog {
public:
    // Turns the echo off so that expected errors do not fill the test output. It stays off after
    // this object is gone, as the destructor only unsubscribes.
    ErrorLog() {
        Log::setEcho(false);
        // The listener holds this, so the object must stay at its address while it is subscribed.
        m_id = Log::subscribe([this](const LogMessage& m) {
            if (m.kind == LogKind::Error) lines.push_back(m.message);
        });
    }
    // Without this the log would go on calling a listener whose lines vector is destroyed.
    ~ErrorLog() { Log::unsubscribe(m_id); }
    std::vector<std::string> lines;

private:
    Log::ListenerId m_id;
};

// A failed open is recorded as a test failure, and an in-memory store takes its place. Callers can
// therefore use the result without a null check, and the test runs on to its end.
std::unique_ptr<Prefs> openOrFail(const fs::path& file) {
    auto prefs = Prefs::open(file);
    EXPECT_TRUE(prefs.ok()) << prefs.error();
    return prefs ? std::move(prefs).value() : Prefs::inMemory();
}

// Opened in binary mode so that the bytes compare exactly. A file that cannot be opened reads as
// an empty text.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds the databases that were moved aside, by the ".corrupt-" in their names. SQLite's companion
// files are left out, so one damaged store counts once even when its WAL was moved with it.
std::vector<fs::path> corruptCopies(const fs::path& folder) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.find(".corrupt-") != std::string::npos && !companion) out.push_back(e.path());
    }
    return out;
}

// ---- the same semantics from both backends ----

enum class Backend { Memory, Sqlite };

// Runs each test below once per backend, so both must give the same answers.
class PrefsSemantics : public ::testing::TestWithParam<Backend> {
protected:
    PrefsSemantics() {
        Log::setEcho(false);
        prefs = GetParam() == Backend::Memory ? Prefs::inMemory() : openOrFail(dir.path() / "prefs.db");
    }
    // Declared before prefs and so destroyed after it: the store closes its file before the folder
    // goes.
    TempDir dir;
    std::unique_ptr<Prefs> prefs;
};

TEST_P(PrefsSemantics, TypedValuesAndDefaults) {
    Prefs& p = *prefs;
    EXPECT_EQ(p.GetInt("none", 7), 7);
    EXPECT_EQ(p.GetFloat("none", 1.5f), 1.5f);
    EXPECT_EQ(p.GetString("none", "dflt"), "dflt");
    EXPECT_EQ(p.GetInt("none"), 0);
    EXPECT_EQ(p.GetString("none"), "");

    p.SetInt("i", INT_MIN);
    p.SetFloat("f", 0.1f);
    p.SetString("s", "text");
    // A key read as another type gives the default, as the real engine does.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"i", INT_MIN, -1.0f, "d"},
        {"f", -1, 0.1f, "d"},
        {"s", -1, -1.0f, "text"},
    };
    // Each key is read as all three types, with defaults that differ from what is stored. For "f",
    // GetInt gives the default -1, GetFloat the stored 0.1f and GetString the default "d".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(p.HasKey(c.key));
        EXPECT_EQ(p.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(p.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(p.GetString(c.key, "d"), c.asString);
    }

    // Setting another type replaces the old one.
    p.SetString("i", "now text");
    // The int is gone, not hidden behind the text, so the default comes back.
    EXPECT_EQ(p.GetInt("i", -1), -1);
    EXPECT_EQ(p.GetString("i"), "now text");
    EXPECT_TRUE(p.flush().ok());
}

TEST_P(PrefsSemantics, DeleteKeyAndDeleteAll) {
    Prefs& p = *prefs;
    p.SetInt("a", 1);
    p.SetInt("b", 2);
    // Flushed first, so the deletes below have to undo stored data and not just pending changes.
    ASSERT_TRUE(p.flush().ok());
    p.DeleteKey("a");
    // Deleting a key that was never set is no error and leaves the others alone.
    p.DeleteKey("never");
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_EQ(p.GetInt("a", -1), -1);
    EXPECT_TRUE(p.HasKey("b"));

    p.DeleteAll();
    EXPECT_EQ(p.size(), 0u);
    // Set after the clear but before a flush, so both travel together and the new key must
    // survive.
    p.SetInt("c", 3);
    ASSERT_TRUE(p.flush().ok());
    EXPECT_EQ(p.dump(), (std::vector<PrefEntry>{{"c", PrefValue{3}}}));
}

TEST_P(PrefsSemantics, DumpIsSortedWithTypesAndText) {
    Prefs& p = *prefs;
    p.SetString("zeta", "z");
    p.SetFloat("alpha", 0.1f);
    p.SetInt("Mid", -5);
    auto entries = p.dump();
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> lines;
    for (auto& e : entries)
        lines.push_back(e.key + " " + std::string(toString(e.value.type())) + " " + e.value.toText());
    // Keys sort by byte value, which puts upper case first: "Mid" comes before "alpha". The float
    // shows as 0.1, without the extra digits it would get as a double.
    EXPECT_EQ(lines, (std::vector<std::string>{"Mid int -5", "alpha float 0.1", "zeta string z"}));
}

// The lambda names the two instances, so a failure says Memory or Sqlite instead of an index.
INSTANTIATE_TEST_SUITE_P(Backends, PrefsSemantics, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "Sqlite"; });

// ---- the SQLite file ----

TEST(SqlitePrefs, LargeMixedFrameRoundTrips) {
    Log::setEcho(false);
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    std::vector<PrefEntry> expected;
    {
        auto p = openOrFail(file);
        for (int i = 0; i < 100; ++i) {
            // Adding 1000 gives all keys four digits, so their sorted order is the order of
            // insertion and expected needs no sort.
            std::string key = "key" + std::to_string(1000 + i);
            // The type cycles with i % 3: 3 gives the int -21, 4 the float 4/3, and 5 a text of
            // five x.
            PrefValue value = i % 3 == 0   ? PrefValue{i * -7}
                              : i % 3 == 1 ? PrefValue{i / 3.0f}
                                           : PrefValue{std::string(static_cast<std::size_t>(i), 'x')};
            p->set(key, value);
            expected.push_back({key, value});
        }
        p->SetFloat("inf", -INFINITY);
        // SQLite stores a bound NaN as NULL, so its return after reopening is not a matter of
        // course.
        p->SetFloat("nan", NAN);
        p->DeleteKey("key1050");
        // Key 1000 + i sits at index i, so key1050 is element 50.
        expected.erase(expected.begin() + 50);
        ASSERT_TRUE(p->flush().ok());
    }
    // The first store was closed with its block, so what is read here comes from the file.
    auto p = openOrFail(file);
    EXPECT_EQ(p->GetFloat("inf"), -INFINITY);
    // NaN is not equal even to itself, so a comparison with == would fail here.
    EXPECT_TRUE(std::isnan(p->GetFloat("nan")));
    // Not in expected, so both have to go before the dump is compared.
    p->DeleteKey("inf");
    p->DeleteKey("nan");
    EXPECT_EQ(p->dump(), expected);
}

TEST(SqlitePrefs, ReopenSeesFlushedDataOnly) {
    Log::setEcho(false);
    TempDir dir;
    // Neither folder exists yet, so open() has to create them.
    fs::path file = dir.path() / "nested/folder/prefs.db";
    {
        auto p = openOrFail(file);
        p->SetInt("gone", 1);
        p->SetInt("kept", 2);
        p->SetFloat("f", 3.5f);
        ASSERT_TRUE(p->flush().ok());
        // No flush follows this delete and the set after it: the destructor at the end of the
        // block must write both.
        p->DeleteKey("gone");
        p->SetString("s", "saved by the destructor");
    }
    {
        auto p = openOrFail(file);
        EXPECT_EQ(p->dump(), (std::vector<PrefEntry>{{"f", PrefValue{3.5f}},
                                                     {"kept", PrefValue{2}},
                                                     {"s", PrefValue{std::string("saved by the destructor")}}}));
        // Again without a flush; the reopened store below has to be empty all the same.
        p->DeleteAll();
    }
    EXPECT_EQ(openOrFail(file)->size(), 0u);
}

TEST(SqlitePrefs, KeysAndTextsAreStoredVerbatim) {
    Log::setEcho(false);
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    // These keys would fail if they were pasted into SQL, cut at a NUL, checked as UTF-8 or taken
    // for parameter marks. The one with an inner NUL needs its length spelled out (3 + 1 + 6 =
    // 10), as the plain literal would end after "nul".
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --",
        "a\"b'c",
        std::string("nul\0inside", 10),
        "\xff\xfe not utf-8",
        "",
        "k\xc3\xbc\xc3\xb1",
        std::string(10000, 'k'),
        "?1 :name @x $y",
    };
    {
        auto p = openOrFail(file);
        // The value is the key plus a NUL and a "v", so a text cut at the NUL shows up, and so do
        // values swapped between keys.
        for (std::size_t i = 0; i < keys.size(); ++i) p->SetString(keys[i], keys[i] + std::string("\0v", 2));
        ASSERT_TRUE(p->flush().ok());
    }
    auto p = openOrFail(file);
    // An equal count shows that no two keys were merged into one.
    ASSERT_EQ(p->size(), keys.size());
    for (const auto& k : keys) EXPECT_EQ(p->GetString(k, "missing"), k + std::string("\0v", 2));
}

TEST(SqlitePrefs, UnreadableFileIsMovedAsideAndANewStoreStarts) {
    // Makes a valid SQLite database that holds somebody else's table, so the file opens and only
    // its content tells that it is no store.
    auto otherDatabase = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1)", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    // Makes a real store, closes it and then raises its user_version, so the version number is the
    // one thing that does not fit.
    auto futureFormat = [](const fs::path& file) {
        { auto p = openOrFail(file); }
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // Writes a file that does not begin with SQLite's header.
    auto garbage = [](const fs::path& file) {
        std::ofstream(file, std::ios::binary) << std::string(5000, '\x5a') << "not a database";
    };
    auto damagedHeader = [](const fs::path& file) {
        {
            auto p = openOrFail(file);
            // Some 50,000 bytes of text make the file span many pages, so there is a table page to
            // damage.
            for (int i = 0; i < 500; ++i) p->SetString("key" + std::to_string(i), std::string(100, 'v'));
        }
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Copies the WAL into the main file and empties it. Otherwise SQLite could read good pages
        // from the WAL and never meet the damaged one.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Opened for reading and writing, because output alone would truncate the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // With pages of 4096 bytes this is the start of page 2. Page 1 with the database header
        // stays whole, so the damage shows only when the table is read.
        f.seekp(4096 + 10);  // inside the first table page
        f << std::string(200, '\xee');
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage", garbage},
        {"other database", otherDatabase},
        {"future format", futureFormat},
        {"damaged page", damagedHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that the count of copies below starts from none.
        TempDir dir;
        fs::path file = dir.path() / "prefs.db";
        c.make(file);
        // Taken before the open, to prove that the file set aside keeps its content byte for byte.
        std::string before = readAll(file);

        ErrorLog log;
        auto p = openOrFail(file);
        EXPECT_EQ(p->size(), 0u);
        auto copies = corruptCopies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readAll(copies[0]), before);
        ASSERT_EQ(log.lines.size(), 1u);
        // The space after the path makes sure that the original file is named, as the path of the
        // copy may begin with the same text.
        EXPECT_NE(log.lines[0].find(file.string() + " "), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(copies[0].string()), std::string::npos) << log.lines[0];

        p->SetInt("fresh", 1);
        // Closes the new store, so the next open takes the file and reads it from disk.
        p.reset();
        EXPECT_EQ(openOrFail(file)->GetInt("fresh"), 1);
        // Still one line: the replacement is a valid store and is not moved aside in its turn.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(SqlitePrefs, EmptyFileIsANewStoreNotCorruption) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    // Creates a file of zero bytes, which SQLite takes for an empty database.
    std::ofstream(file).close();
    ErrorLog log;
    auto p = openOrFail(file);
    p->SetInt("x", 1);
    EXPECT_TRUE(p->flush().ok());
    EXPECT_TRUE(corruptCopies(dir.path()).empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST(SqlitePrefs, UnopenableLocationIsAnError) {
    Log::setEcho(false);
    TempDir dir;
    // A plain file stands where a folder is needed, so the path below it cannot be created,
    // whatever rights the user has.
    fs::path blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    // Called directly because openOrFail() would count the expected failure against the test.
    auto p = Prefs::open(blocker / "prefs.db");
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.error().find((blocker).string()), std::string::npos) << p.error();
}

// A child writes batches in a loop, each flushed as one frame with its counter
// key last; it is killed with SIGKILL at an arbitrary point. The file must open
// cleanly with every key of the last committed frame, and with all of them.
TEST(SqlitePrefs, SurvivesBeingKilledWhileWriting) {
    Log::setEcho(false);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    constexpr int kKeys = 100;
    constexpr int kFramesBeforeKill = 25;
    // Length and letter both follow from the frame number, so a blob of another frame or a partial
    // one is noticed. Frame 8 gives 3000 + 500 bytes of 'i'.
    auto blob = [](int frame) { return std::string(3000 + frame % 7 * 500, static_cast<char>('a' + frame % 26)); };

    std::mt19937 rng(std::random_device{}());
    // Frames count from 0, so -1 means none yet: 25 frames leave the counter at 24 or more, which
    // is -1 + 25.
    int expectedAtLeast = -1;
    // The rounds share one file, so each later child opens what a killed one left behind.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        // The pipe carries one byte for each frame that the child has committed.
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child opens its own connection: nothing of SQLite crosses the fork.
            ::close(fds[0]);
            auto opened = Prefs::open(file);
            // The child leaves by _exit(), so it does not run the exit handlers or flush the
            // buffers it copied from the test process. The codes 2, 3 and 4 tell whether the open,
            // the flush or the notification failed.
            if (!opened) ::_exit(2);
            Prefs& p = *opened.value();
            // Goes on after the last committed frame; with no counter stored, -1 + 1 starts at 0.
            int first = p.GetInt("counter", -1) + 1;
            for (int frame = first; frame < first + 1000000; ++frame) {
                for (int i = 0; i < kKeys; ++i) p.SetInt("k" + std::to_string(i), frame);
                p.SetString("blob", blob(frame));
                // Flushed together with the other keys of the frame, so after a kill it must agree
                // with all of them.
                p.SetInt("counter", frame);
                if (!p.flush()) ::_exit(3);
                char one = 1;
                // Sent after the flush succeeded, so the parent never counts a frame that is not
                // committed.
                if (::write(fds[1], &one, 1) != 1) ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent has closed its own write end, so read() returns 0 when the child dies and the
        // loop ends.
        int frames = 0;
        while (frames < kFramesBeforeKill) {
            pollfd pfd{fds[0], POLLIN, 0};
            if (::poll(&pfd, 1, 60000) <= 0) break;  // a stuck child fails the test, not hangs it
            char buf[64];
            // One read can pick up several notifications, so n is added, and frames may end above
            // 25.
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            frames += static_cast<int>(n);
        }
        // Land the kill anywhere in a frame, not just after its notification.
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 3000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        // An exit by itself would mean that a step in the child failed, and then nothing was
        // interrupted.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with status " << status;
        ASSERT_GE(frames, kFramesBeforeKill);

        ErrorLog log;
        auto p = openOrFail(file);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(corruptCopies(dir.path()).empty());
        int counter = p->GetInt("counter", -1);
        // A lower bound, because the child may have committed more frames between the last read
        // and the kill.
        EXPECT_GE(counter, expectedAtLeast + frames);
        // One key with another number would mean that part of a frame was stored.
        for (int i = 0; i < kKeys; ++i) ASSERT_EQ(p->GetInt("k" + std::to_string(i), -1), counter) << "k" << i;
        EXPECT_EQ(p->GetString("blob"), blob(counter));
        // The 100 numbered keys plus "blob" and "counter".
        EXPECT_EQ(p->size(), kKeys + 2u);
        expectedAtLeast = counter;
    }
}

// The store holds its file for its whole life: a second process cannot open it
// and is told so, naming the file; the holder goes on as if nothing happened.
TEST(SqlitePrefs, ASecondProcessIsRefusedTheStoreWhileItIsOpen) {
    Log::setEcho(false);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    // The first pipe tells the child to start, the second brings its report back.
    int go[2], result[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(result), 0);
    // Forked before this process opens anything, so the child starts with one thread.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char byte = 0;
        // Blocks until the parent holds the store, so the order of the two opens does not depend
        // on timing.
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        auto opened = Prefs::open(file);
        std::string report = opened ? std::string("opened") : opened.error();
        if (opened) opened.value()->SetInt("child", 1);
        (void)!::write(result[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(result[1]);
    {
        auto p = openOrFail(file);
        p->SetInt("mine", 1);
        ASSERT_TRUE(p->flush().ok());
        // Releases the child only now, when the store is open and has committed data.
        ASSERT_EQ(::write(go[1], "x", 1), 1);
        std::string report;
        char buf[512];
        // Reads until the child exits. This process has closed its own write end of the pipe, or
        // the loop would wait for ever.
        for (ssize_t n; (n = ::read(result[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_NE(report.find(file.string()), std::string::npos) << report;
        // The holder is this process, so the error has to show its id and not that of the child.
        EXPECT_NE(report.find("in use by process " + std::to_string(::getpid())), std::string::npos) << report;
        // The holder must still be able to write after the refused open.
        p->SetInt("mine", 2);
        EXPECT_TRUE(p->flush().ok());
    }
    ::close(go[1]);
    ::close(result[0]);
    auto p = openOrFail(file);
    // Just the holder's last value: the refused process left no trace in the file.
    EXPECT_EQ(p->dump(), (std::vector<PrefEntry>{{"mine", PrefValue{2}}}));
    EXPECT_TRUE(corruptCopies(dir.path()).empty());
}

// Frames that write far more than the checkpoint threshold, at a game's pace
// (the store is idle between frames): the store's own thread copies the WAL
// back, no commit waits for a checkpoint, and the WAL is reused.
TEST(SqlitePrefs, CheckpointsRunBehindTheFramesAndKeepTheWalBounded) {
    Log::setEcho(false);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    const fs::path wal = file.string() + "-wal";
    // Opened by hand instead of through Prefs::open(), to keep hold of the backend and its
    // stats().
    auto opened = SqlitePrefsBackend::open(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // Moving the owning pointer into the store leaves the backend at its address, so this pointer
    // holds until the store is reset below.
    const SqlitePrefsBackend* backend = opened.value().get();
    auto created = Prefs::create(std::move(opened).value());
    ASSERT_TRUE(created.ok());
    auto& p = *created.value();
    ErrorLog log;
    int largestWalPages = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        // Eight keys are overwritten in turn, so the data stays small while the WAL gets new pages
        // with each frame.
        p.SetString("blob" + std::to_string(frame % 8), std::string(3000, static_cast<char>('a' + frame % 26)));
        p.SetInt("frame", frame);
        ASSERT_TRUE(p.flush().ok());
        const auto stats = backend->stats();
        largestWalPages = std::max(largestWalPages, stats.walPages);
        // From 256 pages on, the loop waits for a pending checkpoint for up to 10000 x 1 ms, about
        // 10 s. Below that the frames follow each other without a pause.
        if (stats.walPages >= 256) {
            // The pause between frames, in which the checkpointer runs (a watchdog, not a timing).
            for (int i = 0; i < 10000 && backend->stats().checkpointPending; ++i) ::usleep(1000);
            ASSERT_FALSE(backend->stats().checkpointPending) << "the checkpoint did not end";
        }
    }
    const auto stats = backend->stats();
    // "frame" changes each time, so no flush is empty and each makes one commit.
    EXPECT_EQ(stats.commits, 3000u);
    EXPECT_EQ(stats.checkpointsOnMain, 0u);
    EXPECT_GT(stats.checkpointsBehind, 5u);
    // 3000 frames of two pages each would make a WAL of 6000 pages.
    EXPECT_LT(largestWalPages, 1000);
    EXPECT_TRUE(log.lines.empty());
    // Destroys the store and with it the backend, so the pointer above must not be used from here
    // on.
    created.value().reset();
    EXPECT_FALSE(fs::exists(wal)) << "closing the store checkpoints and removes the WAL";
    auto again = openOrFail(file);
    EXPECT_EQ(again->GetInt("frame"), 2999);
    // 2999 % 8 is 7, so the last frame wrote "blob7"; 2999 % 26 is 9, which makes the letter 'j'.
    EXPECT_EQ(again->GetString("blob7"), std::string(3000, static_cast<char>('a' + 2999 % 26)));
}

// ---- write failures and the frame ----

// Records what reaches storage; fails while `failing` is set.
class RecordingBackend : public PrefsBackend {
public:
    // Kept outside the backend, because the store owns the backend while the test has to flip
    // failing and read written.
    struct State {
        bool failing = false;
        std::vector<PrefsBatch> written;
    };
    explicit RecordingBackend(State& state) : m_state(state) {}
    std::string describe() const override { return "recording"; }
    // Starts the store with one loaded key, so tests can tell values from storage from newly set
    // ones.
    Result<std::vector<PrefEntry>> loadAll() override { return std::vector<PrefEntry>{{"old", PrefValue{1}}}; }
    Status write(const PrefsBatch& batch) override {
        // A refused batch is not recorded, so written lists the successful writes alone.
        if (m_state.failing) return Error{"disk full"};
        m_state.written.push_back(batch);
        return {};
    }

private:
    // A reference, so the state has to outlive the store.
    State& m_state;
};

// The tests declare the state before the store, so it is still there when the store is destroyed.
std::unique_ptr<Prefs> recordingStore(RecordingBackend::State& state) {
    auto p = Prefs::create(std::make_unique<RecordingBackend>(state));
    EXPECT_TRUE(p.ok());
    return std::move(p).value();
}

TEST(PrefsWrites, FailedWriteIsReportedAndRetriedWithLaterChanges) {
    RecordingBackend::State state;
    auto p = recordingStore(state);
    EXPECT_EQ(p->GetInt("old"), 1);

    ErrorLog log;
    state.failing = true;
    p->SetInt("a", 1);
    auto status = p->flush();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("disk full"), std::string::npos);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("disk full"), std::string::npos);
    // A failed flush keeps its changes for the next attempt.
    EXPECT_TRUE(p->hasPendingChanges());
    EXPECT_EQ(p->GetInt("a"), 1);  // reads are unaffected

    p->SetInt("b", 2);
    // Tries "a" again together with "b", and the same error comes back.
    EXPECT_FALSE(p->flush().ok());
    EXPECT_EQ(log.lines.size(), 1u) << "a lasting failure is logged once, not every frame";
    EXPECT_EQ(p->lastError(), "disk full");

    state.failing = false;
    p->DeleteKey("old");
    ASSERT_TRUE(p->flush().ok());
    EXPECT_FALSE(p->hasPendingChanges());
    EXPECT_TRUE(p->lastError().empty());
    // The successful flush carries what the failed ones could not write, in one batch.
    ASSERT_EQ(state.written.size(), 1u);
    const auto& changes = state.written[0].changes;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes.at("a"), PrefValue{1});
    EXPECT_EQ(changes.at("b"), PrefValue{2});
    // An empty optional marks a key to be deleted, while a value marks a set.
    EXPECT_EQ(changes.at("old"), std::nullopt);
}

TEST(PrefsWrites, OneBatchPerFrameWithTheLastValueOfEachKey) {
    Log::setEcho(false);
    RecordingBackend::State state;
    auto p = recordingStore(state);
    p->SetInt("x", 1);
    p->SetInt("x", 2);
    p->SetString("y", "gone");
    p->DeleteKey("y");
    // Drops the pending changes of x and y as well: clearAll covers them, and z, set afterwards,
    // is all that remains.
    p->DeleteAll();
    p->SetFloat("z", 0.5f);
    ASSERT_TRUE(p->flush().ok());
    // Nothing is pending any more, so this flush succeeds without handing over an empty batch.
    ASSERT_TRUE(p->flush().ok());
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_TRUE(state.written[0].clearAll);
    EXPECT_EQ(state.written[0].changes.size(), 1u);
    EXPECT_EQ(state.written[0].changes.at("z"), PrefValue{0.5f});
}

TEST(PrefsWrites, ASetOfTheValueAlreadyHeldWritesNothing) {
    Log::setEcho(false);
    RecordingBackend::State state;
    auto p = recordingStore(state);
    p->SetInt("old", 1);  // as loaded
    // A new key counts as a change even though 0 is also what a missing one would read as.
    p->SetFloat("zero", 0.0f);
    p->SetFloat("nan", NAN);
    ASSERT_TRUE(p->flush().ok());
    ASSERT_EQ(state.written.size(), 1u);
    // "zero" and "nan"; "old" already held 1 from loading.
    EXPECT_EQ(state.written[0].changes.size(), 2u);

    // Frames whose sets all store what is held commit nothing.
    p->SetInt("old", 1);
    p->SetFloat("zero", 0.0f);
    // The held NaN has to count as the same value here. With == it would differ from itself and be
    // written in each frame.
    p->SetFloat("nan", NAN);
    EXPECT_FALSE(p->hasPendingChanges());
    ASSERT_TRUE(p->flush().ok());
    EXPECT_EQ(state.written.size(), 1u);

    // Another type, -0 for 0, or a value set back within a frame are changes.
    p->SetString("old", "1");
    // -0.0f == 0.0f is true in C++, so this is noticed only if the comparison looks beyond ==.
    p->SetFloat("zero", -0.0f);
    p->SetInt("x", 1);
    p->SetInt("x", 2);
    // The key was not stored before this frame, so it must be written although it ends on its
    // first value; the batch holds it once.
    p->SetInt("x", 1);
    ASSERT_TRUE(p->flush().ok());
    ASSERT_EQ(state.written.size(), 2u);
    EXPECT_EQ(state.written[1].changes.size(), 3u);
    EXPECT_EQ(state.written[1].changes.at("x"), PrefValue{1});
    EXPECT_TRUE(std::signbit(p->GetFloat("zero")));
}

TEST(PrefsWrites, AttachedStoreFlushesAtTheEndOfEachFrame) {
    Log::setEcho(false);
    // Declared before the store, so the store goes first and never outlives the engine it was
    // attached to.
    Engine engine;
    RecordingBackend::State state;
    auto p = recordingStore(state);
    p->attach(engine);
    // A frame without changes must not reach the backend at all.
    engine.tick(0.016f);
    EXPECT_TRUE(state.written.empty());
    p->SetInt("a", 1);
    p->SetInt("b", 2);
    // The two sets of this frame arrive as one batch, with no call of flush() here.
    engine.tick(0.016f);
    ASSERT_EQ(state.written.size(), 1u);
    EXPECT_EQ(state.written[0].changes.size(), 2u);

    // From here a tick no longer flushes: the change below stays pending until somebody calls
    // flush().
    p->detach();
    p->SetInt("c", 3);
    engine.tick(0.016f);
    EXPECT_EQ(state.written.size(), 1u);
    EXPECT_TRUE(p->hasPendingChanges());
}

TEST(PrefsWrites, CurrentStoreUninstallsItselfWhenDestroyed) {
    Log::setEcho(false);
    auto p = Prefs::inMemory();
    // Takes a plain pointer while p keeps the ownership, so the store has to withdraw itself when
    // it is destroyed.
    Prefs::setCurrent(p.get());
    Prefs::current().SetInt("x", 1);
    EXPECT_EQ(p->GetInt("x"), 1);
    // Kept for comparing addresses only; it must not be dereferenced after the reset.
    const Prefs* gone = p.get();
    p.reset();
    // The fallback store answers now, not the destroyed one.
    EXPECT_NE(&Prefs::current(), gone);
    // The fallback is a store of its own and has not taken over the key.
    EXPECT_EQ(Prefs::current().GetInt("x", -1), -1);
    // Leaves no installed store behind for later tests.
    Prefs::setCurrent(nullptr);
}

}  // namespace
}  // namespace engine
