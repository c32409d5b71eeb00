// SPDX-License-Identifier: MIT
#include "engine/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks the file store on a real temporary folder: replacing files whole, keeping paths inside
// the data folder, error texts, listing, removal and the choice of the current store. The fixture
// makes a unique folder for a test and places the store in a subfolder that does not exist yet.
// Most checks go through result objects, whose ok() has to be tested before the value or the error
// is read.
class FilesTest : public ::testing::Test {
protected:
    FilesTest() {
        Log::setEcho(false);
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string that
        // it can change, not a literal.
        std::string templ = (fs::temp_directory_path() / "files-test-XXXXXX").string();
        m_tmp = ::mkdtemp(templ.data());
        // Not created yet: the first write makes it.
        m_files = std::make_unique<Files>(m_tmp / "data");
    }
    ~FilesTest() override {
        m_files.reset();
        // The error_code form of remove_all reports failure without throwing for file system
        // errors; an exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(m_tmp, ec);
    }

    // Turns a listing into plain names for comparison, in the order list() gives them. Folders get
    // a trailing slash, so a file and a folder of the same name read differently.
    std::vector<std::string> names(std::string_view folder = {}) {
        auto entries = m_files->list(folder);
        EXPECT_TRUE(entries.ok()) << entries.error();
        std::vector<std::string> out;
        if (entries) {
            for (auto& e : entries.value()) out.push_back(e.name + (e.isFolder ? "/" : ""));
        }
        return out;
    }

    fs::path m_tmp;
    std::unique_ptr<Files> m_files;
};

TEST_F(FilesTest, WriteReplacesWholeFileAndLeavesNoTemporaries) {
    Files& f = *m_files;
    ASSERT_TRUE(f.writeText("save.json", "first version, rather long").ok());
    // The second text is shorter on purpose: overwriting in place without cutting the file would
    // leave the end of the first text behind.
    ASSERT_TRUE(f.writeText("save.json", "second").ok());
    auto text = f.readText("save.json");
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), "second");

    // The zero bytes at the start and in the middle would cut the data short if it were handled as
    // a C string.
    std::vector<std::uint8_t> bytes{0, 1, 255, 0, 10, 13};
    ASSERT_TRUE(f.writeBytes("blob.bin", bytes).ok());
    auto back = f.readBytes("blob.bin");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), bytes);

    ASSERT_TRUE(f.writeText("empty", "").ok());
    // The fallback differs from the expected content, so a failed read cannot pass for an empty
    // file.
    EXPECT_EQ(f.readText("empty").valueOr("x"), "");

    EXPECT_EQ(names(), (std::vector<std::string>{"blob.bin", "empty", "save.json"}));
}

TEST_F(FilesTest, PathsOutsideTheFolderAreRejected) {
    Files& f = *m_files;
    const std::string root = f.root().string();
    // The path ending in "-other/x" begins with the same characters as the root, so a plain prefix
    // comparison would let it through. The last entry is given its length of 3, as otherwise the
    // string would end at its zero byte.
    for (const std::string& bad : std::vector<std::string>{"../x", "a/../../x", "/etc/passwd", "/", root + "/../x",
                                                           root + "-other/x", std::string("a\0b", 3)}) {
        SCOPED_TRACE(bad);
        auto w = f.writeText(bad, "nope");
        ASSERT_FALSE(w.ok());
        EXPECT_FALSE(f.readText(bad).ok());
        EXPECT_FALSE(f.exists(bad));
        EXPECT_FALSE(f.createFolder(bad).ok());
        EXPECT_FALSE(f.remove(bad).ok());
        EXPECT_FALSE(f.list(bad).ok());
    }
    EXPECT_NE(f.writeText("../x", "").error().find("outside the data folder"), std::string::npos);
    // This is where "../x" would have landed if a write had got out of the data folder.
    EXPECT_FALSE(fs::exists(m_tmp / "x"));
}

TEST_F(FilesTest, PathsInsideTheFolderResolveToOneFile) {
    Files& f = *m_files;
    ASSERT_TRUE(f.writeText("b.txt", "b").ok());
    // No folder named "a" exists, yet "a/../b.txt" reaches the file: the dots are resolved in the
    // path itself, not by walking the disk.
    for (const std::string& same :
         std::vector<std::string>{"b.txt", "./b.txt", "a/../b.txt", f.root().string() + "/b.txt"}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(f.exists(same));
        EXPECT_EQ(f.readText(same).valueOr(""), "b");
    }
}

TEST_F(FilesTest, MissingThingsAreClearErrors) {
    Files& f = *m_files;
    auto read = f.readText("none.txt");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("none.txt"), std::string::npos);

    // Writing does not create missing parent folders below the root; that takes a createFolder
    // call.
    auto write = f.writeText("sub/x.txt", "x");
    ASSERT_FALSE(write.ok());
    EXPECT_NE(write.error().find("does not exist"), std::string::npos);

    ASSERT_TRUE(f.createFolder("sub/deeper").ok());
    // Creating a folder that is already there counts as success, and missing parents are made
    // along the way.
    ASSERT_TRUE(f.createFolder("sub/deeper").ok());
    EXPECT_TRUE(f.writeText("sub/deeper/x.txt", "x").ok());
    EXPECT_FALSE(f.writeText("sub", "over a folder").ok());
    EXPECT_FALSE(f.readText("sub").ok());
}

TEST_F(FilesTest, ListAndRemove) {
    Files& f = *m_files;
    // The data folder itself does not exist at this point, and listing it still succeeds with no
    // entries.
    EXPECT_TRUE(names().empty());
    ASSERT_TRUE(f.createFolder("logs/old").ok());
    ASSERT_TRUE(f.writeText("logs/old/1.txt", "one").ok());
    ASSERT_TRUE(f.writeText("logs/today.txt", "four").ok());
    ASSERT_TRUE(f.writeText("a.txt", "aa").ok());

    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "logs/"}));
    EXPECT_EQ(names("logs"), (std::vector<std::string>{"old/", "today.txt"}));
    auto entries = f.list("logs");
    ASSERT_TRUE(entries.ok());
    // Entry 1 is today.txt, as old/ sorts before it, and "four" is 4 bytes long.
    EXPECT_EQ(entries->at(1).size, 4u);
    EXPECT_FALSE(f.list("a.txt").ok());

    // Removing a folder takes its contents along, including the nested logs/old/1.txt.
    ASSERT_TRUE(f.remove("logs").ok());
    EXPECT_FALSE(f.exists("logs/old/1.txt"));
    ASSERT_TRUE(f.remove("a.txt").ok());
    // Removing something that is not there is a success, since the wanted state already holds.
    EXPECT_TRUE(f.remove("never-there").ok());
    EXPECT_TRUE(names().empty());

    EXPECT_FALSE(f.remove("").ok());
    EXPECT_FALSE(f.remove(".").ok());
    EXPECT_TRUE(fs::is_directory(f.root()));
}

TEST_F(FilesTest, CurrentStoreGivesTheDataPath) {
    Files::setCurrent(m_files.get());
    EXPECT_EQ(&Files::current(), m_files.get());
    EXPECT_EQ(Files::dataPath(), m_tmp / "data");
    const Files* gone = nullptr;
    {
        // The trailing slash is dropped from the stored path, as the comparison below shows.
        Files other(m_tmp / "other/");
        Files::setCurrent(&other);
        EXPECT_EQ(Files::dataPath(), m_tmp / "other");
        // After the block this pointer dangles, so it may be compared as an address but not
        // dereferenced.
        gone = &other;
    }
    // The destroyed store uninstalled itself: current() is the default store now.
    EXPECT_NE(&Files::current(), gone);
    // The store installed before the inner one does not come back; the fallback is the default
    // store.
    EXPECT_EQ(Files::dataPath(), Files::defaultDataPath());
    Files::setCurrent(nullptr);
}

}  // namespace
}  // namespace engine
