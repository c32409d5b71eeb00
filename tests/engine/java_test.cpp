// SPDX-License-Identifier: MIT
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/java.h"
#include "engine/object.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Checks the bridge between C++ and Java against classes whose members are C++ lambdas. The
// fixture registers them under these names; a test calls them through JavaClass or JavaObject, and
// the runtime hands the arguments to the lambda and converts its JavaValue back to the type asked
// for. JavaRuntime is global, so the fixture resets it before and after a test. Messages go the
// other way: sendMessage() queues them, and an engine tick delivers them to Receiver by object and
// method name.
constexpr const char* kHelper = "com.test.Helper";
constexpr const char* kPlayer = "com.test.Player";
constexpr const char* kActivity = "android.app.Activity";
constexpr const char* kScreen = "com.test.ScreenAdapter";

class Activity : public JavaInstance {
public:
    Activity() : JavaInstance(kActivity) {}
};

class Screen : public JavaInstance {
public:
    // The value is held per object, so getNotchHeight shows that the call reached this very
    // instance.
    explicit Screen(int notch) : JavaInstance(kScreen), notch(notch) {}
    int notch;
};

// Receives messages the way the game's host object does.
class Receiver : public Component {
public:
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    // The handler notes its thread beside the text, so a test can check where the delivery ran.
    Receiver() {
        exposeMessage("OnAnswer", [this](const std::string& text) {
            got.push_back(text);
            threads.push_back(std::this_thread::get_id());
        });
    }
};

class JavaTest : public EngineTest {
protected:
    JavaTest() {
        // Drops what an earlier test may have left in the global runtime, before anything is
        // registered.
        JavaRuntime::reset();
        activity = std::make_shared<Activity>();
        JavaClassHandler player;
        // Hands out the fixture's own shared pointer, so a test can compare identity and not just
        // the class.
        player.staticField("currentActivity", [this] { return JavaValue(activity); });
        JavaRuntime::registerClass(kPlayer, std::move(player));
        // Registered without members, since the tests merely pass this object along.
        JavaRuntime::registerClass(kActivity, JavaClassHandler{});

        JavaClassHandler helper;
        // The methods cover a text, a boolean, an int and a null result. Three more store their
        // arguments through capture(), and the last throws a plain C++ exception, which callers
        // must see as a JavaException.
        helper.staticMethod("getAdId", [](const JavaArgs&) { return JavaValue(std::string("ad-1")); })
            .staticMethod("isVpnConnected", [](const JavaArgs&) { return JavaValue(true); })
            .staticMethod("getVersionCode", [](const JavaArgs&) { return JavaValue(std::int32_t{42}); })
            .staticMethod("getNothing", [](const JavaArgs&) { return JavaValue(); })
            .staticMethod("startVibrate", [this](const JavaArgs& a) { return capture(a); })
            .staticMethod("initOKSpin", [this](const JavaArgs& a) { return capture(a); })
            .staticMethod("sdkInit", [this](const JavaArgs& a) { return capture(a); })
            .staticMethod("explode", [](const JavaArgs&) -> JavaValue { throw std::runtime_error("bad state"); });
        JavaRuntime::registerClass(kHelper, std::move(helper));

        JavaClassHandler screen;
        screen.constructor([](const JavaArgs&) { return std::make_shared<Screen>(88); })
            .method("getNotchHeight", [](JavaInstance& self, const JavaArgs& a) {
                // Only the activity and a boolean are accepted, as the shell's method declares.
                if (a.size() != 2 || typeOf(a[0]) != JavaType::Object || typeOf(a[1]) != JavaType::Boolean)
                    throw JavaException("java.lang.IllegalArgumentException: getNotchHeight(Activity, boolean)");
                // The cast holds because the constructor handler above, which makes the objects of
                // this class, returns a Screen.
                return JavaValue(std::int32_t{static_cast<Screen&>(self).notch});
            });
        JavaRuntime::registerClass(kScreen, std::move(screen));
    }
    // The registered lambdas hold this, so they have to be gone before the fixture is.
    ~JavaTest() override { JavaRuntime::reset(); }

    // Overwrites the arguments of the call before. The empty JavaValue counts as void, which is
    // what CallStatic() without a type expects.
    JavaValue capture(const JavaArgs& a) {
        captured = a;
        return JavaValue();
    }

    std::shared_ptr<Activity> activity;
    JavaArgs captured;
};

}  // namespace

TEST_F(JavaTest, TypedCallsPassTheirArgumentsAndResults) {
    JavaClass helper(kHelper);
    EXPECT_EQ(helper.CallStatic<std::string>("getAdId"), "ad-1");
    EXPECT_TRUE(helper.CallStatic<bool>("isVpnConnected"));
    EXPECT_EQ(helper.CallStatic<int>("getVersionCode"), 42);
    // Null reads as an empty text and as a null object, as Java references may.
    EXPECT_EQ(helper.CallStatic<std::string>("getNothing"), "");
    EXPECT_TRUE(helper.CallStatic<JavaObject>("getNothing").isNull());

    JavaObject act = JavaClass(kPlayer).GetStatic<JavaObject>("currentActivity");
    ASSERT_FALSE(act.isNull());
    EXPECT_EQ(act.className(), kActivity);

    // The C++ type decides the Java type, so the explicit 64-bit value is what makes this argument
    // a Long.
    helper.CallStatic("startVibrate", act, std::int64_t{30});
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(std::get<JavaInstancePtr>(captured[0]), activity);  // the same object, not a copy
    EXPECT_EQ(typeOf(captured[1]), JavaType::Long);
    EXPECT_EQ(std::get<std::int64_t>(captured[1]), 30);

    // The vector travels as one array argument, so three arguments arrive and not four.
    helper.CallStatic("initOKSpin", act, "key", std::vector<std::string>{"p1", "p2"});
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(std::get<std::string>(captured[1]), "key");
    EXPECT_EQ(std::get<std::vector<std::string>>(captured[2]), (std::vector<std::string>{"p1", "p2"}));

    JavaObject screen = JavaObject::create(kScreen);
    EXPECT_EQ(screen.Call<int>("getNotchHeight", act, true), 88);
}

TEST_F(JavaTest, FailingCallsRaiseJavaExceptionAndAreLogged) {
    JavaClass helper(kHelper);
    JavaObject screen = JavaObject::create(kScreen);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* errorHas;
    };
    // The calls are wrapped in lambdas so that they run inside the try below. They fail at
    // different stages: finding the class or member, running the handler, converting the result,
    // using a null object or constructing. A null result is refused for int, although a text or an
    // object accepts it.
    const Case cases[] = {
        {"unknown class", [] { JavaClass("com.missing.X").CallStatic("any"); }, "ClassNotFoundException"},
        {"unknown method", [&] { helper.CallStatic("noSuchMethod"); }, "NoSuchMethodError"},
        {"handler throws", [&] { helper.CallStatic("explode"); }, "bad state"},
        {"handler refuses its arguments", [&] { (void)screen.Call<int>("getNotchHeight", "x"); }, "IllegalArgument"},
        {"bool asked of an int method", [&] { (void)helper.CallStatic<bool>("getVersionCode"); }, "returns int"},
        {"void asked of a text method", [&] { helper.CallStatic("getAdId"); }, "returns String"},
        {"int asked of a null result", [&] { (void)helper.CallStatic<int>("getNothing"); }, "returns void"},
        {"unknown field", [] { (void)JavaClass(kPlayer).GetStatic<JavaObject>("nope"); }, "NoSuchFieldError"},
        {"method on a null object", [] { JavaObject().Call("anything"); }, "NullPointerException"},
        {"class without constructor", [] { JavaObject::create(kHelper); }, "no constructor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that recent() holds just the record of the call under test.
        JavaRuntime::clearRecent();
        // Stays empty if nothing is thrown; the search below then finds nothing, so a missing
        // exception fails the case too.
        std::string message;
        try {
            c.call();
        } catch (const JavaException& ex) {
            message = ex.what();
        }
        EXPECT_NE(message.find(c.errorHas), std::string::npos) << message;
        auto recent = JavaRuntime::recent();
        ASSERT_EQ(recent.size(), 1u);
        EXPECT_FALSE(recent.back().ok);
        // The log has to carry the same text as the exception, so that either is enough to find
        // the cause.
        EXPECT_EQ(recent.back().error, message);
    }
    // A failed call leaves the runtime usable.
    EXPECT_EQ(helper.CallStatic<std::string>("getAdId"), "ad-1");
}

TEST_F(JavaTest, CallLogRendersArgumentsThroughTheHostMasker) {
    std::vector<JavaCallRecord> heard;
    // Records are delivered during the call, so heard can be read right after it.
    auto id = JavaRuntime::subscribe([&](const JavaCallRecord& r) { heard.push_back(r); });
    JavaClass helper(kHelper);

    helper.CallStatic("sdkInit", "{\"key\":\"secret\"}", "7");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, JavaCallRecord::Kind::StaticCall);
    EXPECT_EQ(heard[0].className, kHelper);
    EXPECT_EQ(heard[0].method, "sdkInit");
    // Texts are rendered within quotes and their inner quotes are not escaped.
    EXPECT_EQ(heard[0].args, (std::vector<std::string>{"\"{\"key\":\"secret\"}\"", "\"7\""}));  // unmasked by default
    EXPECT_EQ(heard[0].result, "null");

    // Called with the position and the rendered text of an argument; what it returns goes into the
    // record. Here argument 0 of sdkInit turns into "***" and the rest pass unchanged.
    JavaRuntime::setArgMasker([](const JavaCallRecord& r, std::size_t index, std::string rendered) {
        return r.method == "sdkInit" && index == 0 ? std::string("***") : rendered;
    });
    helper.CallStatic("sdkInit", "{\"key\":\"secret\"}", "8");
    (void)helper.CallStatic<int>("getVersionCode");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].args, (std::vector<std::string>{"***", "\"8\""}));
    // The masker covers arguments alone: the result is logged as it is.
    EXPECT_EQ(heard[2].result, "42");

    // The listener refers to heard on this stack, so it is removed before the test ends.
    JavaRuntime::unsubscribe(id);
    (void)helper.CallStatic<int>("getVersionCode");
    EXPECT_EQ(heard.size(), 3u);
    // Two sdkInit and two getVersionCode calls: the runtime goes on logging after the listener has
    // gone.
    EXPECT_EQ(JavaRuntime::recent().size(), 4u);
}

TEST_F(JavaTest, MessagesFromAnotherThreadArriveOnTheMainThreadDuringAFrame) {
    auto* obj = eng.createObject("SDKGaming");
    auto* receiver = obj->AddComponent<Receiver>();
    const auto mainThread = std::this_thread::get_id();

    std::thread shell([] {
        JavaRuntime::sendMessage("SDKGaming", "OnAnswer", "1|first");
        JavaRuntime::sendMessage("SDKGaming", "OnAnswer", "1|second");
    });
    // Joined before the check, so both messages are surely sent and an empty list means they are
    // waiting.
    shell.join();
    EXPECT_TRUE(receiver->got.empty());  // queued, not delivered on the sending thread

    // One tick delivers the whole queue in the order of sending.
    eng.tick(0.016f);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"1|first", "1|second"}));
    for (auto id : receiver->threads) EXPECT_EQ(id, mainThread);
    // A delivered message gets a record as well, with its text as the single argument.
    auto last = JavaRuntime::recent().back();
    EXPECT_EQ(last.kind, JavaCallRecord::Kind::Message);
    EXPECT_EQ(last.args, (std::vector<std::string>{"\"1|second\""}));
}

TEST_F(JavaTest, UndeliverableMessagesAreDroppedWithAWarning) {
    auto* obj = eng.createObject("SDKGaming");
    auto* receiver = obj->AddComponent<Receiver>();
    // Two different misses: no object of that name, then an object that has no such handler.
    JavaRuntime::sendMessage("Nobody", "OnAnswer", "x");
    JavaRuntime::sendMessage("SDKGaming", "NoSuchHandler", "y");
    // The targets are looked up on delivery, so the warnings are due after this tick.
    eng.tick(0.016f);
    EXPECT_TRUE(receiver->got.empty());
    EXPECT_EQ(logCount(LogKind::Warning), 2);
    auto recent = JavaRuntime::recent();
    ASSERT_EQ(recent.size(), 2u);
    // Dropped messages still leave records, marked as failed.
    EXPECT_FALSE(recent[0].ok);
    EXPECT_FALSE(recent[1].ok);
}
