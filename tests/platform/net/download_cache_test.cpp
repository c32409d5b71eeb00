// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "net_fixture.h"
#include "platform/net/load_utils.h"
#include "platform/net/path_tools.h"
#include "platform/net/web_utils.h"

using namespace catmerge;
using nettest::NetTest;
using nettest::Reply;

namespace {

// The start of a PNG file: what the stand-in decoder reads.
std::string pngBytes(int w, int h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    // The explicit length is needed: the literal begins with zero bytes, and without a length the
    // string would be empty. 0x0d is 13, the size of the IHDR data: two 4-byte sizes and 5 more
    // bytes.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Width, then height, highest byte first as PNG requires: 64 becomes 00 00 00 40.
    for (int v : {w, h})
        for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<char>((v >> shift) & 0xFF));
    b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return b;
}

TEST(PathToolsTest, SuffixRules) {
    struct Case {
        const char* url;
        const char* suffix;
    };
    // The query is ignored ("banner.png?v=3" gives "png"), and "x.pngx" also gives "png". Dots in
    // the host do not count as a suffix, so the address with a port gives an empty one.
    for (const Case& c : {Case{"https://cdn.example/banner.png?v=3", "png"}, Case{"https://a.example/clip.ogg", "ogg"},
                          Case{"https://a.example/icon.webp", "webp"}, Case{"https://a.example/photo.jpg?x=1", "jpg"},
                          Case{"https://a.example/data.json", "json"}, Case{"https://a.example/x.pngx", "png"},
                          Case{"http://127.0.0.1:8080/img", ""}, Case{"https://a.example/a.b?c=%20", ""},
                          Case{"https://a.example/a.", ""}, Case{"https://a.example/a.b\\c", ""}}) {
        EXPECT_EQ(PathTools::GetSuffix(c.url), c.suffix) << c.url;
    }
    EXPECT_EQ(PathTools::GetFileName("https://a.example/dir/banner.png"), "banner");
    // Only the last five characters are compared, because the front of the path depends on where
    // the test runs.
    EXPECT_EQ(PathTools::GetAssetOutPath(9).substr(PathTools::GetAssetOutPath(9).size() - 5), "/IOS/");
    EXPECT_EQ(PathTools::GetAssetOutPath(1), "");
}

TEST(PathToolsTest, TheHashIsFixedAcrossRunsAndVersions) {
    // FNV-1a of the address; these values must never change, or every install
    // loses its cache.
    EXPECT_EQ(PathTools::HashName(""), static_cast<std::int32_t>(2166136261u));
    // The value is above the signed range, so the cast makes it negative: -468965076. Cache file
    // names built from a hash can therefore start with a minus sign.
    EXPECT_EQ(PathTools::HashName("a"), static_cast<std::int32_t>(0xE40C292Cu));
    EXPECT_EQ(PathTools::HashName("https://cdn.example/banner.png"),
              PathTools::HashName("https://cdn.example/banner.png"));
    // The hash and the suffix make up the cache file's path, so two pictures with equal hashes
    // would share one file.
    EXPECT_NE(PathTools::HashName("https://cdn.example/a.png"), PathTools::HashName("https://cdn.example/b.png"));
}

// Runs the loaders against the local server and the test's data folder. LoadUtils keeps its
// running and finished pictures in static maps, loadingImage and cacheImage, and WebUtils fetches
// bytes and stores them under WebCache, so the tests check memory, disk and the server's request
// count together.
class DownloadCacheTest : public NetTest {
protected:
    engine::ugui::Image* makeImage(const std::string& name) {
        return engine::GameObject::create(name)->AddComponent<engine::ugui::Image>();
    }
};

TEST_F(DownloadCacheTest, SaveAndLoadPathsLiveUnderTheDataFolder) {
    std::string url = "https://a.example/photo.jpg?x=1";
    std::string path = PathTools::GetSavePath(url);
    // The hash covers the whole address, query included, while the folder and the extension use
    // the bare suffix. The same picture with another query gets its own file.
    EXPECT_EQ(path, files->root().string() + "/WebCache/jpg/" + std::to_string(PathTools::HashName(url)) + ".jpg");
    // Nothing has been saved yet, so asking for the save path is what creates the folder.
    EXPECT_TRUE(files->isFolder("WebCache/jpg"));
    EXPECT_EQ(PathTools::GetLoadPath(url), "file://" + path);
    // An empty path means the address has no suffix and cannot be cached.
    EXPECT_EQ(PathTools::GetSavePath("http://127.0.0.1:1/img"), "");
}

TEST_F(DownloadCacheTest, OneDownloadPerAddressSharedByEveryWaitingImage) {
    server.answer("/b.png", Reply{200, pngBytes(64, 32), "image/png"});
    std::string url = server.url("/b.png");
    auto* first = makeImage("first");
    auto* second = makeImage("second");
    auto* gone = makeImage("gone");
    int firstFinish = 0, secondFinish = 0;
    LoadUtils::SetImage(url, first, "", [&] { ++firstFinish; });
    LoadUtils::SetImage(url, second, "", [&] { ++secondFinish; });
    // Joins the same download with no callback. Its image is destroyed before the reply, and the
    // waiting list must get past it to finish the others.
    LoadUtils::SetImage(url, gone, "", {});
    // Destroyed immediately rather than later, so the image is surely gone while the download is
    // still running.
    engine::DestroyImmediate(&gone->gameObject());
    EXPECT_EQ(secondFinish, 1);  // joins the running download and is answered at once
    EXPECT_EQ(firstFinish, 0);
    EXPECT_EQ(LoadUtils::loadingImage.count(url), 1u);
    ASSERT_TRUE(pumpUntil([&] { return firstFinish == 1; }));
    EXPECT_EQ(server.count("/b.png"), 1);
    ASSERT_TRUE(first->sprite());
    // The same sprite object is shared, not decoded once per image.
    EXPECT_EQ(first->sprite(), second->sprite());
    EXPECT_FLOAT_EQ(first->sprite()->rect.width, 64);
    EXPECT_FLOAT_EQ(first->sprite()->pivot.x, 0.5f);
    EXPECT_EQ(LoadUtils::loadingImage.count(url), 0u);

    // Later asks are served from memory without a request.
    auto* third = makeImage("third");
    int thirdFinish = 0;
    LoadUtils::SetImage(url, third, "", [&] { ++thirdFinish; });
    // With the picture in memory the callback runs inside SetImage itself, so callers must be
    // ready for it before the call returns.
    EXPECT_EQ(thirdFinish, 1);
    EXPECT_EQ(third->sprite(), first->sprite());
    // Gives a stray request time to reach the server before the count is read.
    frames(3);
    EXPECT_EQ(server.count("/b.png"), 1);
}

TEST_F(DownloadCacheTest, AfterARestartThePictureComesFromTheDiskCache) {
    server.answer("/r.png", Reply{200, pngBytes(8, 8), "image/png"});
    std::string url = server.url("/r.png");
    bool done = false;
    LoadUtils::SetImage(url, makeImage("a"), "", [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(files->exists(PathTools::GetSavePath(url)));
    auto listed = files->list("WebCache/png");
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value().size(), 1u);  // no temporary file left behind

    LoadUtils::ResetForTests();  // a new run: nothing in memory
    auto* image = makeImage("b");
    done = false;
    LoadUtils::SetImage(url, image, "", [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Still one request, although memory was emptied: the second picture can only have come from
    // the file.
    EXPECT_EQ(server.count("/r.png"), 1);
    ASSERT_TRUE(image->sprite());
    EXPECT_FLOAT_EQ(image->sprite()->rect.height, 8);
}

TEST_F(DownloadCacheTest, ErrorPagesAndUndecodableRepliesAreFailuresAndNeverCached) {
    struct Case {
        int status;
        std::string body;
    };
    // The 404 carries a valid picture, so the status must be checked apart from the body. The last
    // case has a well-formed header but a size of 100000 by 100000, which must be refused too.
    for (const Case& c : {Case{404, pngBytes(4, 4)}, Case{500, "oops"}, Case{200, "<html>not a picture</html>"},
                          Case{200, pngBytes(100000, 100000)}}) {
        SCOPED_TRACE(c.status);
        LoadUtils::ResetForTests();
        server.answer("/e.png", Reply{c.status, c.body, "image/png"});
        std::string url = server.url("/e.png");
        auto* image = makeImage("e");
        bool done = false;
        LoadUtils::SetImage(url, image, "", [&] { done = true; });
        // The callback runs after a failure as well, so it signals the end of the attempt and not
        // success. Callers have to look at the sprite.
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        EXPECT_FALSE(image->sprite());
        EXPECT_FALSE(files->exists(PathTools::GetSavePath(url)));
        EXPECT_EQ(LoadUtils::cacheImage.count(url), 0u);
        EXPECT_EQ(LoadUtils::loadingImage.count(url), 0u);
    }
    // The next ask downloads again.
    int before = server.count("/e.png");
    server.answer("/e.png", Reply{200, pngBytes(2, 2), "image/png"});
    bool done = false;
    LoadUtils::SetImage(server.url("/e.png"), makeImage("ok"), "", [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(server.count("/e.png"), before + 1);
    EXPECT_TRUE(files->exists(PathTools::GetSavePath(server.url("/e.png"))));
}

TEST_F(DownloadCacheTest, ACacheFileThatNoLongerDecodesIsDeletedAndFetchedAgain) {
    server.answer("/c.png", Reply{200, pngBytes(5, 6), "image/png"});
    std::string url = server.url("/c.png");
    std::string path = PathTools::GetSavePath(url);
    // Puts four bytes that are no picture where the cached file belongs, so the load finds a file
    // first and only then fails to decode it.
    ASSERT_TRUE(files->writeText(path, "torn").ok());
    std::shared_ptr<engine::ugui::Sprite> got;
    bool done = false;
    WebUtils::Load<engine::ugui::Sprite>(url, [&](std::shared_ptr<engine::ugui::Sprite> s) {
        got = std::move(s);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(got);
    EXPECT_FLOAT_EQ(got->rect.width, 5);
    EXPECT_EQ(server.count("/c.png"), 1);
    auto bytes = files->readBytes(path);
    ASSERT_TRUE(bytes.ok());
    // The file now has the length of the full reply, 33 bytes instead of 4, so the bad file was
    // replaced and not just skipped.
    EXPECT_EQ(bytes.value().size(), pngBytes(5, 6).size());
}

TEST_F(DownloadCacheTest, AddressesWithoutASuffixAreLoadedEveryTimeAndNeverWritten) {
    server.answer("/img", Reply{200, pngBytes(3, 3), "image/png"});
    std::string url = server.url("/img");
    for (int i = 0; i < 2; ++i) {
        bool done = false;
        WebUtils::Load<engine::ugui::Texture2D>(url, [&](std::shared_ptr<engine::ugui::Texture2D> t) {
            EXPECT_TRUE(t);
            done = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }
    // Both loads reached the server. With no suffix there is no save path, so nothing could be
    // reused.
    EXPECT_EQ(server.count("/img"), 2);
    EXPECT_FALSE(files->exists("WebCache"));
}

TEST_F(DownloadCacheTest, ALoaderDestroyedMidDownloadStillEndsTheWaitingList) {
    server.answer("/d.png", Reply{200, pngBytes(4, 4), "image/png", 300});
    std::string url = server.url("/d.png");
    int finished = 0;
    LoadUtils::SetImage(url, makeImage("d"), "", [&] { ++finished; });
    // Asserted because the next line dereferences it. The loader exists only after a first ask.
    ASSERT_TRUE(WebUtils::instance);
    engine::DestroyImmediate(&WebUtils::instance->gameObject());
    // The callback has already run when DestroyImmediate returns. Otherwise the address would stay
    // in loadingImage and later asks would join a download that no longer exists.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(LoadUtils::loadingImage.count(url), 0u);
    EXPECT_FALSE(WebUtils::instance);
    // The next ask makes a new loader and downloads again.
    auto* image = makeImage("e");
    LoadUtils::SetImage(url, image, "", [&] { ++finished; });
    // The count reaches 2 with one end from the broken-off download and one from the new one.
    ASSERT_TRUE(pumpUntil([&] { return finished == 2; }));
    EXPECT_TRUE(image->sprite());
}

TEST_F(DownloadCacheTest, AnEmptyAddressAnswersNullAtOnce) {
    bool called = false;
    WebUtils::Load<engine::ugui::Sprite>("", [&](std::shared_ptr<engine::ugui::Sprite> s) {
        EXPECT_FALSE(s);
        called = true;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(logsContaining("WebUtils error: url is null!"), 1);
}

TEST_F(DownloadCacheTest, AResourceNameLoadsThePackagedPicture) {
    auto* image = makeImage("r");
    bool done = false;
    // The third argument is the resource folder. The suffix is dropped and the folder put in
    // front, so "coin.png" in "Icons" becomes "Icons/coin", which is also the key in cacheImage.
    LoadUtils::SetImage("coin.png", image, "Icons", [&] { done = true; });
    // No waiting is needed here: a packaged picture is set before SetImage returns.
    EXPECT_TRUE(done);
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->spriteName(), "Icons/coin");
    EXPECT_EQ(LoadUtils::cacheImage.count("Icons/coin"), 1u);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(DownloadCacheTest, TextFilesAreCachedUnderTheAddressAndSuffix) {
    server.answer("/cfg", Reply{200, R"({"a":1})"});
    std::string url = server.url("/cfg");
    std::vector<float> progress;
    std::string text;
    WebUtils::LoadFile(
        url, ".json", [&](const std::string& t) { text = t; }, [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(pumpUntil([&] { return !text.empty(); }));
    EXPECT_EQ(text, R"({"a":1})");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    // The address alone has no suffix, so the one passed in is appended before the path is made.
    // That is what makes this file cacheable at all.
    EXPECT_TRUE(files->exists(PathTools::GetSavePath(url + ".json")));
    // Must be emptied, or the wait below would end at once on the text of the first load.
    text.clear();
    WebUtils::LoadFile(url, ".json", [&](const std::string& t) { text = t; });
    ASSERT_TRUE(pumpUntil([&] { return !text.empty(); }));
    EXPECT_EQ(server.count("/cfg"), 1);
}

TEST(WebUtilsDecodeTest, SoundsAreReadByTheirFormat) {
    // MPEG-1 layer III at 128 kbit/s: 16000 bytes of frames last one second.
    std::vector<std::uint8_t> mp3(16000, 0);
    mp3[0] = 0xFF;
    mp3[1] = 0xFB;
    mp3[2] = 0x90;
    auto clip = WebUtils::DecodeAudio(mp3, false, "a.mp3");
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_NEAR(clip.value()->length, 1.0, 1e-9);
    // The same bytes are refused once the flag is true, so the caller's choice of format is not
    // overruled by what the data looks like.
    EXPECT_FALSE(WebUtils::DecodeAudio(mp3, true, "a.ogg").ok());  // an ogg suffix asks for Vorbis
    std::vector<std::uint8_t> junk = {'<', 'h', 't', 'm', 'l', '>'};
    EXPECT_FALSE(WebUtils::DecodeAudio(junk, false, "x").ok());
    EXPECT_FALSE(WebUtils::DecodeTexture(junk).ok());
}

}  // namespace
