// SPDX-License-Identifier: MIT
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every test works in a new temporary folder that serves as the resource root. Files are written
// there with put and read back through Resources, whose load calls throw a ResourceError for bad
// input while the try calls return the same failure as a result. A resource that does not exist is
// null in both styles, not an error. Parsed JSON is cached, so a test that rewrites a file has to
// clear the cache before it can see the new content.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        std::string templ = (fs::temp_directory_path() / "resources-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place and creates the folder, so it needs a
        // writable buffer. The returned pointer leads into templ, and m_root takes a copy before
        // that string goes out of scope.
        m_root = ::mkdtemp(templ.data());
        m_res = std::make_unique<Resources>(m_root);
    }
    ~ResourcesTest() override {
        m_res.reset();
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error, which must
        // not escape a destructor.
        fs::remove_all(m_root, ec);
    }

    void put(const std::string& rel, std::string_view content) {
        fs::path p = m_root / rel;
        fs::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before the next load.
        std::ofstream(p, std::ios::binary) << content;
    }

    // The message of the ResourceError that `f` throws, or "" when it throws none.
    template <class F>
    static std::string errorOf(F&& f) {
        // Just ResourceError is turned into text; another exception type passes through and fails
        // the test.
        try {
            f();
        } catch (const ResourceError& e) {
            return e.what();
        }
        return {};
    }

    fs::path m_root;
    std::unique_ptr<Resources> m_res;
};

TEST_F(ResourcesTest, PathMapsToTheFirstCandidateFile) {
    put("config/both.json", "{\"from\":\"json\"}");
    put("config/both.txt", "from txt");
    put("config/only.txt", "only text");
    // The explicit length 6 keeps the zero byte, which would otherwise end the string after four
    // characters. It is the byte checked at index 4.
    put("pics/cat.bytes", std::string("\x89PNG\0\x01", 6));
    put("exact.dat", "exact");
    // A folder matches the candidate name folder.json and has to be passed over, so that the plain
    // file "folder" is found.
    fs::create_directories(m_root / "folder.json");
    put("folder", "plain file beside a folder named like a candidate");

    EXPECT_EQ(m_res->loadText("config/both"), "{\"from\":\"json\"}");
    EXPECT_EQ(m_res->loadText("config/only"), "only text");
    EXPECT_EQ(m_res->loadText("exact.dat"), "exact");
    EXPECT_EQ(m_res->loadText("config/both.txt"), "from txt");
    EXPECT_EQ(m_res->loadText("folder"), "plain file beside a folder named like a candidate");
    auto bytes = m_res->loadBytes("pics/cat");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 6u);
    EXPECT_EQ((*bytes)[4], 0);
}

TEST_F(ResourcesTest, MissingResourceReadsAsNull) {
    put("config/cat.json", "{}");
    EXPECT_EQ(m_res->loadText("config/dog"), std::nullopt);
    EXPECT_EQ(m_res->loadBytes("config/dog"), std::nullopt);
    EXPECT_EQ(m_res->loadJson("config/dog"), nullptr);
    EXPECT_EQ(m_res->clipLength("sound/none"), std::nullopt);
    EXPECT_FALSE(m_res->exists("config"));

    // Absence counts as success with a null value, so callers must check the value as well as
    // ok().
    auto tried = m_res->tryLoadJson("config/dog");
    ASSERT_TRUE(tried.ok());
    EXPECT_EQ(tried.value(), nullptr);
}

TEST_F(ResourcesTest, MalformedJsonNamesFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* position;
    } cases[] = {
        {"{\n  \"a\": x}", ":2:8: "}, {"[1,\n2,\n]", ":3:1: "}, {"{", ":1:2: "}, {"", ":1:1: "},
        {"{\"a\": 1}\n}", ":2:1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put("bad.json", c.text);
        m_res->clearCache();
        std::string expected = (m_root / "bad.json").string() + c.position;
        std::string message = errorOf([&] { m_res->loadJson("bad"); });
        // rfind with position 0 can match at the very start alone, so this is a prefix test.
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        EXPECT_NE(message.find("malformed JSON"), std::string::npos);

        auto tried = m_res->tryLoadJson("bad");
        ASSERT_FALSE(tried.ok());
        EXPECT_EQ(tried.error(), message);
    }
}

TEST_F(ResourcesTest, JsonKeepsMemberOrderAndIsCachedPerFile) {
    put("config/order.json", R"({"z": 1, "a": 2, "m": {"y": 0, "b": 1}})");
    auto doc = m_res->loadJson("config/order");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->dump(), R"({"z":1,"a":2,"m":{"y":0,"b":1}})");

    // The file changes on disk, but until clearCache the same document comes back, whether asked
    // for with or without the extension.
    put("config/order.json", R"({"changed": true})");
    EXPECT_EQ(m_res->loadJson("config/order"), doc);
    EXPECT_EQ(m_res->loadJson("config/order.json"), doc);  // same file, same entry
    m_res->clearCache();
    EXPECT_EQ(m_res->loadJson("config/order")->dump(), R"({"changed":true})");
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRejected) {
    put("inside.txt", "in");
    // This file really exists beside the root, so the first path must fail because it is rejected,
    // not because nothing is there. Its name derives from the root's random name, which keeps
    // parallel runs apart.
    fs::path outside = m_root.parent_path() / (m_root.filename().string() + "-outside.txt");
    std::ofstream(outside) << "secret";
    for (const std::string& bad : std::vector<std::string>{
             std::string("../") + outside.filename().string(), "a/../../x", outside.string(),
             std::string("/etc/passwd"), std::string("..\\x"), std::string(""), std::string("in\0side.txt", 11)}) {
        SCOPED_TRACE(bad);
        std::string message = errorOf([&] { m_res->loadText(bad); });
        EXPECT_NE(message.find("rejected"), std::string::npos) << message;
        EXPECT_FALSE(errorOf([&] { m_res->loadJson(bad); }).empty());
        EXPECT_FALSE(m_res->tryLoadText(bad).ok());
    }
    fs::remove(outside);
}

TEST_F(ResourcesTest, ClipLengthComesFromTheSidecar) {
    put("sound/click.json", R"({"length": 1.25})");
    put("sound/loop.json", R"({"length": 0})");
    EXPECT_EQ(m_res->clipLength("sound/click"), 1.25f);
    EXPECT_EQ(m_res->clipLength("sound/loop"), 0.0f);

    // A negative length, no length member, a string, an array and broken JSON are errors, whereas
    // 0 above is a valid length. Each case rewrites one file, hence the clearCache.
    for (const char* bad : {R"({"length": -1})", R"({"len": 1})", R"({"length": "2"})", "[1.5]", "{oops"}) {
        SCOPED_TRACE(bad);
        put("sound/bad.json", bad);
        m_res->clearCache();
        std::string message = errorOf([&] { m_res->clipLength("sound/bad"); });
        EXPECT_NE(message.find((m_root / "sound/bad.json").string()), std::string::npos) << message;
        EXPECT_FALSE(m_res->tryClipLength("sound/bad").ok());
    }
}

}  // namespace
}  // namespace engine
