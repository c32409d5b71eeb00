// SPDX-License-Identifier: MIT
// The Java bridge runtime: the game's view of the platform's Java layer.
//
// The app shell (here the stand-in shell) registers its Java classes by fully
// qualified name with JavaRuntime::registerClass: each JavaClassHandler is a table
// of static methods, static fields, an optional constructor, and instance methods
// and fields for the objects it makes. The game reaches them through the handles
// JavaClass (a class: static calls and fields) and JavaObject (an instance):
//
//   engine::JavaClass helper("com.example.Helper");
//   std::string id = helper.CallStatic<std::string>("getAdId");
//   helper.CallStatic<void>("startVibrate", activity, std::int64_t{30});
//
// Arguments and results are JavaValues: null, boolean, int, long, text, text array
// or an object. A call resolves like a Java call with a fixed signature: an unknown
// class, method or field, a handler that throws, or a result of another type than
// asked (a boolean where an int was asked) raises JavaException. A null result
// reads as "" for text and as a null JavaObject for objects.
//
// Messages from the Java side to the game (UnitySendMessage in spirit) may be sent
// from any thread: JavaRuntime::sendMessage queues them on the engine's main-thread
// queue, and they are delivered during a frame to GameObject::Find(objectName)'s
// message handler. A message to an object that does not exist is dropped with a
// warning.
//
// Every call, field read and delivered message leaves a JavaCallRecord in a ring of
// recent records and goes to the listeners (the host's `java` command). Arguments
// are recorded as text through an optional masker the host sets; nothing is masked
// by default. Calls and records belong to the main thread; only sendMessage is
// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Base of the Java side's objects. A shell class keeps its state in a subclass.
class JavaInstance {
public:
    explicit JavaInstance(std::string className) : m_className(std::move(className)) {}
    virtual ~JavaInstance() = default;
    const std::string& className() const { return m_className; }

private:
    std::string m_className;
};

using JavaInstancePtr = std::shared_ptr<JavaInstance>;
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string, std::vector<std::string>,
                               JavaInstancePtr>;
using JavaArgs = std::vector<JavaValue>;

enum class JavaType { Null, Boolean, Int, Long, String, StringArray, Object };
// What a typed call asks for: a result of `type` (Null for void), or any value.
struct JavaResultType {
    JavaType type = JavaType::Null;
    bool any = false;
};
JavaType typeOf(const JavaValue& value);
std::string_view toString(JavaType type);
// A readable rendering for logs: texts quoted, arrays bracketed, objects by class.
std::string describe(const JavaValue& value);

class JavaObject;

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shell's definition of one Java class. A handler may throw (JavaException or
// any std::exception) to fail the call; the runtime turns it into a JavaException
// for the caller.
class JavaClassHandler {
public:
    using StaticMethod = std::function<JavaValue(const JavaArgs&)>;
    using StaticField = std::function<JavaValue()>;
    using Constructor = std::function<JavaInstancePtr(const JavaArgs&)>;
    using Method = std::function<JavaValue(JavaInstance& self, const JavaArgs&)>;
    using Field = std::function<JavaValue(JavaInstance& self)>;

    JavaClassHandler& staticMethod(std::string name, StaticMethod fn);
    JavaClassHandler& staticField(std::string name, StaticField fn);
    JavaClassHandler& constructor(Constructor fn);
    JavaClassHandler& method(std::string name, Method fn);
    JavaClassHandler& field(std::string name, Field fn);

private:
    friend class JavaRuntime;
    std::unordered_map<std::string, StaticMethod> m_staticMethods;
    std::unordered_map<std::string, StaticField> m_staticFields;
    Constructor m_constructor;
    std::unordered_map<std::string, Method> m_methods;
    std::unordered_map<std::string, Field> m_fields;
};

struct JavaCallRecord {
    enum class Kind { StaticCall, Call, Construct, StaticField, Field, Message };
    Kind kind = Kind::StaticCall;
    std::string className;          // for a Message: the target object's name
    std::string method;             // method, field, "<init>", or the message's method
    std::vector<std::string> args;  // rendered (and masked); a Message's text is args[0]
    std::string result;             // rendered result, when ok
    std::string error;              // why it failed, when !ok
    bool ok = true;
};
std::string_view toString(JavaCallRecord::Kind kind);

class JavaRuntime {
public:
    // Replaces a class of the same name. Handlers run on the main thread.
    static void registerClass(std::string name, JavaClassHandler handler);
    static void unregisterClass(std::string_view name);
    static bool hasClass(std::string_view name);
    // Forgets every class, record and listener and the masker (test teardown).
    static void reset();

    // Raw calls; the typed handles below are the usual way in. All throw JavaException,
    // also when the result does not have the type asked for (texts, arrays and
    // objects may be null).
    static JavaValue callStatic(std::string_view className, std::string_view method, const JavaArgs& args,
                                JavaResultType expected = {JavaType::Null, true});
    static JavaValue getStatic(std::string_view className, std::string_view field,
                               JavaResultType expected = {JavaType::Null, true});
    static JavaInstancePtr construct(std::string_view className, const JavaArgs& args);
    static JavaValue call(const JavaInstancePtr& self, std::string_view method, const JavaArgs& args,
                          JavaResultType expected = {JavaType::Null, true});
    static JavaValue get(const JavaInstancePtr& self, std::string_view field,
                         JavaResultType expected = {JavaType::Null, true});

    // Any thread. Delivered on the main thread during a frame of Engine::current();
    // with no engine the message is dropped with a warning.
    static void sendMessage(std::string objectName, std::string method, std::string text);

    // ---- call log ----
    // Renders argument `index` of a call for the log; gets the plain rendering.
    using Masker = std::function<std::string(const JavaCallRecord& record, std::size_t index, std::string rendered)>;
    static void setArgMasker(Masker masker);
    using Listener = std::function<void(const JavaCallRecord&)>;
    using ListenerId = std::uint64_t;
    static ListenerId subscribe(Listener listener);
    static void unsubscribe(ListenerId id);
    // Oldest first, at most recentCapacity() records.
    static std::deque<JavaCallRecord> recent();
    static void clearRecent();
    static constexpr std::size_t recentCapacity() { return 500; }

private:
    static void deliver(const std::string& objectName, const std::string& method, const std::string& text);
};

namespace detail {

inline JavaValue toJava(bool v) { return v; }
inline JavaValue toJava(std::int32_t v) { return v; }
inline JavaValue toJava(std::int64_t v) { return v; }
inline JavaValue toJava(const char* v) { return std::string(v ? v : ""); }
inline JavaValue toJava(std::string v) { return v; }
inline JavaValue toJava(std::string_view v) { return std::string(v); }
inline JavaValue toJava(std::vector<std::string> v) { return v; }
inline JavaValue toJava(JavaInstancePtr v) { return v; }
inline JavaValue toJava(std::nullptr_t) { return JavaInstancePtr{}; }
inline JavaValue toJava(JavaValue v) { return v; }

template <class T>
JavaValue toJavaArg(T&& v) {
    using D = std::decay_t<T>;
    if constexpr (requires { v.instance(); }) {
        return JavaValue(v.instance());
    } else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && sizeof(D) > 4) {
        return JavaValue(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool>) {
        return JavaValue(static_cast<std::int32_t>(v));
    } else {
        return toJava(std::forward<T>(v));
    }
}

template <class... A>
JavaArgs makeArgs(A&&... args) {
    JavaArgs out;
    out.reserve(sizeof...(A));
    (out.push_back(toJavaArg(std::forward<A>(args))), ...);
    return out;
}

template <class R>
constexpr JavaResultType resultType() {
    if constexpr (std::is_void_v<R>)
        return {JavaType::Null, false};
    else if constexpr (std::is_same_v<R, bool>)
        return {JavaType::Boolean, false};
    else if constexpr (std::is_same_v<R, std::int32_t>)
        return {JavaType::Int, false};
    else if constexpr (std::is_same_v<R, std::int64_t>)
        return {JavaType::Long, false};
    else if constexpr (std::is_same_v<R, std::string>)
        return {JavaType::String, false};
    else if constexpr (std::is_same_v<R, std::vector<std::string>>)
        return {JavaType::StringArray, false};
    else if constexpr (std::is_same_v<R, JavaValue>)
        return {JavaType::Null, true};
    else if constexpr (std::is_same_v<R, JavaObject>)
        return {JavaType::Object, false};
    else
        static_assert(!sizeof(R*), "unsupported Java result type");
}

// The runtime has already checked the type against resultType<R>().
template <class R>
R fromJava(JavaValue v);

}  // namespace detail

// A Java instance seen from the game (AndroidJavaObject in spirit). A default one
// is null; calls on a null object raise JavaException.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(JavaInstancePtr instance) : m_instance(std::move(instance)) {}
    // Makes a new instance through the class's constructor; throws JavaException.
    template <class... A>
    static JavaObject create(std::string_view className, A&&... args) {
        return JavaObject(JavaRuntime::construct(className, detail::makeArgs(std::forward<A>(args)...)));
    }

    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) const {
        return detail::fromJava<R>(
            JavaRuntime::call(m_instance, method, detail::makeArgs(std::forward<A>(args)...), detail::resultType<R>()));
    }
    template <class R>
    R Get(std::string_view field) const {
        return detail::fromJava<R>(JavaRuntime::get(m_instance, field, detail::resultType<R>()));
    }

    bool isNull() const { return !m_instance; }
    explicit operator bool() const { return static_cast<bool>(m_instance); }
    const JavaInstancePtr& instance() const { return m_instance; }
    std::string className() const { return m_instance ? m_instance->className() : std::string(); }

private:
    JavaInstancePtr m_instance;
};

// A Java class seen from the game (AndroidJavaClass in spirit). Looking the class up
// happens at each call, so a handle made before the shell registers still works, and
// a handle to a missing class fails each call with JavaException.
class JavaClass {
public:
    explicit JavaClass(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    bool exists() const { return JavaRuntime::hasClass(m_name); }

    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) const {
        return detail::fromJava<R>(JavaRuntime::callStatic(m_name, method, detail::makeArgs(std::forward<A>(args)...),
                                                           detail::resultType<R>()));
    }
    template <class R>
    R GetStatic(std::string_view field) const {
        return detail::fromJava<R>(JavaRuntime::getStatic(m_name, field, detail::resultType<R>()));
    }

private:
    std::string m_name;
};

namespace detail {

template <class R>
R fromJava(JavaValue v) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, JavaValue>) {
        return v;
    } else if constexpr (std::is_same_v<R, JavaObject>) {
        auto* o = std::get_if<JavaInstancePtr>(&v);
        return o ? JavaObject(std::move(*o)) : JavaObject();
    } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, std::vector<std::string>>) {
        auto* x = std::get_if<R>(&v);
        return x ? std::move(*x) : R{};
    } else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::int32_t> ||
                         std::is_same_v<R, std::int64_t>) {
        return std::get<R>(v);
    } else {
        static_assert(!sizeof(R*), "unsupported Java result type");
    }
}

}  // namespace detail

}  // namespace engine
