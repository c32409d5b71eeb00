// SPDX-License-Identifier: MIT
// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine blink(Ref<Image> img) {
//       co_await engine::WaitForSeconds(0.5f);          // scaled engine time
//       co_await engine::WaitForSecondsRealtime(1.0f);  // unscaled time
//       co_await engine::NextFrame{};
//       co_await engine::EndOfFrame{};
//       co_await engine::WaitUntil([&] { return ready; });
//       co_await other();                                // a nested routine runs to its end
//   }
//   component->StartCoroutine(blink(img));
//
// A routine runs synchronously up to its first wait when started. It is stopped
// (its frame destroyed, locals' destructors run, nothing after the wait runs)
// when its owner is destroyed or disabled, by StopCoroutine or StopAllCoroutines.
// Waits resume at step 4 of a later frame (never the frame they began in), except
// EndOfFrame, which resumes at step 8 of the same frame. An exception that escapes
// a routine is logged and ends it (a nested routine's exception reaches its parent
// first, which may catch it).
// Awaitables that need the engine find it through Engine::current().
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

namespace detail {
struct RoutineState;
}

// What a suspended routine waits for.
struct WaitSpec {
    enum class Kind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, Nested };
    Kind kind = Kind::None;
    double seconds = 0;
    std::function<bool()> until;
    std::coroutine_handle<> nested;  // child routine, for Kind::Nested
};

class Routine {
public:
    struct promise_type {
        WaitSpec wait;
        std::coroutine_handle<> parent;  // routine awaiting this one, if nested
        std::exception_ptr error;
        bool finished = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle release() {
        auto h = m_handle;
        m_handle = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(m_handle); }

    // co_await on a Routine runs it as a child until it ends.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> awaiting) {
        m_handle.promise().parent = awaiting;
        awaiting.promise().wait = WaitSpec{WaitSpec::Kind::Nested, 0, {}, m_handle};
    }
    // An exception that ended the child surfaces here, in the awaiting routine.
    void await_resume() {
        if (m_handle && m_handle.promise().error) {
            auto error = std::exchange(m_handle.promise().error, nullptr);
            std::rethrow_exception(error);
        }
    }

private:
    Handle m_handle;
};

// Handle of a started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : m_state(std::move(s)) {}
    bool running() const;
    const std::shared_ptr<detail::RoutineState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::RoutineState> m_state;
};

namespace detail {
template <WaitSpec::Kind K>
struct TimedWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitSpec{K, seconds, {}, {}}; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::TimedWait<WaitSpec::Kind::Seconds> {
    explicit WaitForSeconds(double s) : TimedWait{s} {}
};
struct WaitForSecondsRealtime : detail::TimedWait<WaitSpec::Kind::SecondsRealtime> {
    explicit WaitForSecondsRealtime(double s) : TimedWait{s} {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitSpec{WaitSpec::Kind::NextFrame, 0, {}, {}}; }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitSpec{WaitSpec::Kind::EndOfFrame, 0, {}, {}}; }
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) { h.promise().wait = WaitSpec{WaitSpec::Kind::Until, 0, pred, {}}; }
    void await_resume() const noexcept {}
};

}  // namespace engine
