// SPDX-License-Identifier: MIT
#include "engine/java.h"

#include <exception>
#include <map>
#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"

namespace engine {

namespace {

using HandlerPtr = std::shared_ptr<const JavaClassHandler>;

// Process-wide state behind the static JavaRuntime functions. Handlers are held by shared pointer
// to const, so a call can keep using one after its class is replaced or removed. Code supplied
// from outside (handlers, listeners, the masker) is copied or referenced under the lock and run
// after it is released.
struct RuntimeState {
    std::mutex mutex;  // guards everything below; never held while a handler runs
    std::map<std::string, HandlerPtr, std::less<>> classes;
    std::deque<JavaCallRecord> recent;
    std::vector<std::pair<JavaRuntime::ListenerId, JavaRuntime::Listener>> listeners;
    JavaRuntime::ListenerId nextListener = 1;
    JavaRuntime::Masker masker;
};

RuntimeState& state() {
    // Built on first use, so classes can be registered from static initialisers in other source
    // files whatever their order.
    static RuntimeState s;
    return s;
}

// Returns its own reference, not a pointer into the map, so the handler outlives a concurrent
// unregisterClass. The map's std::less<> allows the lookup without building a string.
HandlerPtr findClass(std::string_view name) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    return it == s.classes.end() ? nullptr : it->second;
}

// Stores the record and then tells the listeners. Working on a copied list lets a listener
// subscribe, unsubscribe or make another Java call without locking the same mutex twice. The price
// is that a listener removed meanwhile may still receive this record.
void publish(JavaCallRecord record) {
    auto& s = state();
    std::vector<JavaRuntime::Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        s.recent.push_back(record);
        while (s.recent.size() > JavaRuntime::recentCapacity()) s.recent.pop_front();
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    for (auto& l : listeners) l(record);
}

// Renders the arguments as text before the class is looked up, so failed calls are recorded with
// their arguments too. Later changes to the argument values do not affect the record.
JavaCallRecord makeRecord(JavaCallRecord::Kind kind, std::string_view className, std::string_view method,
                          const JavaArgs& args) {
    JavaCallRecord r;
    r.kind = kind;
    r.className = std::string(className);
    r.method = std::string(method);
    JavaRuntime::Masker masker;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Copied so that it runs unlocked and can use JavaRuntime itself.
        masker = s.masker;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string text = describe(args[i]);
        // The masker sees the kind, class and method, plus the arguments already rendered, but
        // r.args does not yet hold the one at index i; that arrives as the text.
        if (masker) text = masker(r, i, std::move(text));
        r.args.push_back(std::move(text));
    }
    return r;
}

// The one way a call ends in failure: the record is published before the throw, so listeners see
// the failure before the caller does. It does not return, which lets callers use the looked-up
// entry right after their check.
[[noreturn]] void fail(JavaCallRecord& record, std::string message) {
    record.ok = false;
    record.error = message;
    publish(record);
    throw JavaException(std::move(message));
}

bool fits(const JavaValue& v, JavaResultType expected) {
    if (expected.any) return true;
    // Types must match exactly, with no widening: an int result does not satisfy a call that
    // expects long.
    JavaType got = typeOf(v);
    if (got == expected.type) return true;
    // Java references may be null; primitives and void may not carry one.
    return got == JavaType::Null && (expected.type == JavaType::String || expected.type == JavaType::StringArray ||
                                     expected.type == JavaType::Object);
}

// Runs a handler, turning whatever it throws into the call's failure.
template <class F>
auto invoke(JavaCallRecord& record, F&& fn) -> decltype(fn()) {
    // A JavaException keeps its message, while other exceptions get a Java style class prefix. If
    // a handler makes a nested call and lets its failure escape, both calls are recorded, the
    // inner one first.
    try {
        return fn();
    } catch (const JavaException& ex) {
        fail(record, ex.what());
    } catch (const std::exception& ex) {
        fail(record, std::string("java.lang.RuntimeException: ") + ex.what());
    } catch (...) {
        fail(record, "java.lang.RuntimeException: unknown error");
    }
}

// Last step of a successful call. The type is checked before the result is recorded, so a mismatch
// is published once, as a failure. A handler giving an int where long is expected yields "returns
// int, not long".
JavaValue finishCall(JavaCallRecord& record, JavaValue result, JavaResultType expected) {
    if (!fits(result, expected)) {
        fail(record, "java.lang.NoSuchMethodError: " + record.className + "." + record.method + " returns " +
                         std::string(toString(typeOf(result))) + ", not " + std::string(toString(expected.type)));
    }
    record.result = describe(result);
    publish(record);
    return result;
}

// Returns a usable handler or throws. Callers hold the pointer for the whole call, which keeps the
// function they found in it alive.
HandlerPtr requireClass(JavaCallRecord& record) {
    auto handler = findClass(record.className);
    if (!handler) fail(record, "java.lang.ClassNotFoundException: " + record.className);
    return handler;
}

}  // namespace

JavaType typeOf(const JavaValue& value) {
    // The case numbers are positions in the JavaValue variant, so reordering its alternatives
    // means changing this switch. An object pointer that is null counts as Null, which lets it
    // pass wherever a reference is expected.
    switch (value.index()) {
    case 1: return JavaType::Boolean;
    case 2: return JavaType::Int;
    case 3: return JavaType::Long;
    case 4: return JavaType::String;
    case 5: return JavaType::StringArray;
    case 6: return std::get<JavaInstancePtr>(value) ? JavaType::Object : JavaType::Null;
    default: return JavaType::Null;
    }
}

std::string_view toString(JavaType type) {
    switch (type) {
    // Null is named as a return type here; describe writes the value itself as null.
    case JavaType::Null: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::String: return "String";
    case JavaType::StringArray: return "String[]";
    case JavaType::Object: return "Object";
    }
    return "void";
}

std::string_view toString(JavaCallRecord::Kind kind) {
    switch (kind) {
    case JavaCallRecord::Kind::StaticCall: return "static";
    case JavaCallRecord::Kind::Call: return "call";
    case JavaCallRecord::Kind::Construct: return "new";
    case JavaCallRecord::Kind::StaticField: return "static-field";
    case JavaCallRecord::Kind::Field: return "field";
    case JavaCallRecord::Kind::Message: return "message";
    }
    return "call";
}

// Text for records, with marks that keep types apart: the int 5 gives 5, the long gives 5L and the
// string gives "5". Quotes inside strings are not escaped, so the output is for reading, not for
// parsing back.
std::string describe(const JavaValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(std::int64_t i) const { return std::to_string(i) + "L"; }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const std::vector<std::string>& a) const {
            std::string out = "[";
            // The separator comes before each element except the first: a and b give ["a", "b"].
            for (std::size_t i = 0; i < a.size(); ++i) out += (i ? ", \"" : "\"") + a[i] + "\"";
            return out + "]";
        }
        std::string operator()(const JavaInstancePtr& o) const { return o ? "<" + o->className() + ">" : "null"; }
    };
    return std::visit(Visitor{}, value);
}

// ---- JavaClassHandler ----

JavaClassHandler& JavaClassHandler::staticMethod(std::string name, StaticMethod fn) {
    // Registering a name again replaces the earlier function, so overloads have to be told apart
    // inside one function by its arguments. Returning the handler allows chained setup.
    m_staticMethods[std::move(name)] = std::move(fn);
    return *this;
}
JavaClassHandler& JavaClassHandler::staticField(std::string name, StaticField fn) {
    m_staticFields[std::move(name)] = std::move(fn);
    return *this;
}
JavaClassHandler& JavaClassHandler::constructor(Constructor fn) {
    // There is one constructor slot per class; without it, construct fails with NoSuchMethodError.
    m_constructor = std::move(fn);
    return *this;
}
JavaClassHandler& JavaClassHandler::method(std::string name, Method fn) {
    m_methods[std::move(name)] = std::move(fn);
    return *this;
}
JavaClassHandler& JavaClassHandler::field(std::string name, Field fn) {
    m_fields[std::move(name)] = std::move(fn);
    return *this;
}

// ---- JavaRuntime ----

void JavaRuntime::registerClass(std::string name, JavaClassHandler handler) {
    if (name.empty()) {
        Log::error("JavaRuntime::registerClass: a class needs a name");
        return;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Replaces the whole handler instead of changing it in place, so calls already running finish
    // with the old one.
    s.classes[std::move(name)] = std::make_shared<const JavaClassHandler>(std::move(handler));
}

void JavaRuntime::unregisterClass(std::string_view name) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.classes.find(name); it != s.classes.end()) s.classes.erase(it);
}

bool JavaRuntime::hasClass(std::string_view name) { return findClass(name) != nullptr; }

// Clears everything except nextListener. Ids therefore keep rising, and an id from before the
// reset cannot remove a listener added after it.
void JavaRuntime::reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.classes.clear();
    s.recent.clear();
    s.listeners.clear();
    s.masker = nullptr;
}

// The pattern the other calls follow: record, find the class, find the member, run it, check the
// result. Each step that fails publishes the record and throws, so a call leaves one record
// whichever way it ends.
JavaValue JavaRuntime::callStatic(std::string_view className, std::string_view method, const JavaArgs& args,
                                  JavaResultType expected) {
    auto record = makeRecord(JavaCallRecord::Kind::StaticCall, className, method, args);
    auto handler = requireClass(record);
    auto it = handler->m_staticMethods.find(std::string(method));
    // An entry holding an empty function counts as missing, so it is reported as a Java error and
    // not as a bad function call.
    if (it == handler->m_staticMethods.end() || !it->second)
        fail(record,
             "java.lang.NoSuchMethodError: no static method \"" + record.method + "\" in class " + record.className);
    // Runs without the lock, so the handler may call back into JavaRuntime.
    JavaValue result = invoke(record, [&] { return it->second(args); });
    return finishCall(record, std::move(result), expected);
}

JavaValue JavaRuntime::getStatic(std::string_view className, std::string_view field, JavaResultType expected) {
    // For field reads the record's method holds the field name, which is why the error below
    // prints record.method.
    auto record = makeRecord(JavaCallRecord::Kind::StaticField, className, field, {});
    auto handler = requireClass(record);
    auto it = handler->m_staticFields.find(std::string(field));
    if (it == handler->m_staticFields.end() || !it->second)
        fail(record,
             "java.lang.NoSuchFieldError: no static field \"" + record.method + "\" in class " + record.className);
    JavaValue result = invoke(record, [&] { return it->second(); });
    return finishCall(record, std::move(result), expected);
}

JavaInstancePtr JavaRuntime::construct(std::string_view className, const JavaArgs& args) {
    // "<init>" is the JVM's own name for constructors.
    auto record = makeRecord(JavaCallRecord::Kind::Construct, className, "<init>", args);
    auto handler = requireClass(record);
    if (!handler->m_constructor)
        fail(record, "java.lang.NoSuchMethodError: no constructor in class " + record.className);
    JavaInstancePtr made = invoke(record, [&] { return handler->m_constructor(args); });
    // A null object is refused here with its own error, since fits would otherwise report it as a
    // wrong return type.
    if (!made) fail(record, "java.lang.InstantiationException: " + record.className + " made no object");
    // Instance calls find their handler by the object's class name.
    if (made->className() != record.className)
        fail(record,
             "java.lang.InstantiationException: " + record.className + " made an object of class " + made->className());
    // The value is known to be a non-null object by now, so the type check passes and std::get
    // finds the pointer alternative.
    return std::get<JavaInstancePtr>(finishCall(record, made, {JavaType::Object, false}));
}

JavaValue JavaRuntime::call(const JavaInstancePtr& self, std::string_view method, const JavaArgs& args,
                            JavaResultType expected) {
    // The record is made before the null check, with "null" as the class name, so a call on a null
    // object is recorded as well.
    auto record = makeRecord(JavaCallRecord::Kind::Call, self ? self->className() : "null", method, args);
    if (!self) fail(record, "java.lang.NullPointerException: method \"" + record.method + "\" called on null");
    // The handler is looked up afresh by the object's class name on each call. Objects made before
    // a class was registered again therefore use the new handler, and fail with
    // ClassNotFoundException once it is unregistered.
    auto handler = requireClass(record);
    auto it = handler->m_methods.find(std::string(method));
    if (it == handler->m_methods.end() || !it->second)
        fail(record, "java.lang.NoSuchMethodError: no method \"" + record.method + "\" in class " + record.className);
    JavaValue result = invoke(record, [&] { return it->second(*self, args); });
    return finishCall(record, std::move(result), expected);
}

// Works as call does, but takes no arguments and searches the field table.
JavaValue JavaRuntime::get(const JavaInstancePtr& self, std::string_view field, JavaResultType expected) {
    auto record = makeRecord(JavaCallRecord::Kind::Field, self ? self->className() : "null", field, {});
    if (!self) fail(record, "java.lang.NullPointerException: field \"" + record.method + "\" read on null");
    auto handler = requireClass(record);
    auto it = handler->m_fields.find(std::string(field));
    if (it == handler->m_fields.end() || !it->second)
        fail(record, "java.lang.NoSuchFieldError: no field \"" + record.method + "\" in class " + record.className);
    JavaValue result = invoke(record, [&] { return it->second(*self); });
    return finishCall(record, std::move(result), expected);
}

// Only queues the message; the target is looked up when the posted function runs, so an object
// created in between can still receive it. The strings are moved into that function because the
// caller's arguments are gone by then.
void JavaRuntime::sendMessage(std::string objectName, std::string method, std::string text) {
    Engine* engine = Engine::current();
    // A message dropped here is only logged; no record is made of it.
    if (!engine) {
        Log::warning("Java message " + method + " to '" + objectName + "' dropped: no engine is running");
        return;
    }
    engine->post([objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
        deliver(objectName, method, text);
    });
}

void JavaRuntime::deliver(const std::string& objectName, const std::string& method, const std::string& text) {
    // Messages share the call record: className carries the object name, and the text is argument
    // 0, so it passes through the masker like other arguments.
    auto record = makeRecord(JavaCallRecord::Kind::Message, objectName, method, JavaArgs{JavaValue(text)});
    GameObject* target = GameObject::Find(objectName);
    if (!target) {
        // Failures are recorded and logged but not thrown, since nobody is waiting for a result.
        record.ok = false;
        record.error = "no object named '" + objectName + "'";
        publish(record);
        Log::warning("Java message " + method + " dropped: " + record.error);
        return;
    }
    // SendMessage reports whether anything received the message. The warning names the object and
    // method but leaves out the text.
    if (!target->SendMessage(method, text)) {
        record.ok = false;
        record.error = "'" + objectName + "' has no receiver for " + method;
        publish(record);
        Log::warning("Java message dropped: " + record.error);
        return;
    }
    publish(record);
}

// An empty masker turns masking off. The change applies to records made from now on; those already
// in the recent list keep their text.
void JavaRuntime::setArgMasker(Masker masker) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.masker = std::move(masker);
}

// Ids start at 1 and are not reused. The listener hears only of calls published after this, and
// runs on whichever thread publishes.
JavaRuntime::ListenerId JavaRuntime::subscribe(Listener listener) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto id = s.nextListener++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void JavaRuntime::unsubscribe(ListenerId id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // An unknown id changes nothing. A publish already under way holds its own copy and may still
    // call the listener once.
    std::erase_if(s.listeners, [id](const auto& p) { return p.first == id; });
}

// Returns a copy, oldest first, that later calls do not change.
std::deque<JavaCallRecord> JavaRuntime::recent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.recent;
}

// Empties the history only; classes, listeners and the masker stay, unlike in reset.
void JavaRuntime::clearRecent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.recent.clear();
}

}  // namespace engine
