// SPDX-License-Identifier: MIT
// GNode's named timers and the rolling number.
#include <charconv>
#include <cmath>

#include "engine/log.h"
#include "framework/node/delay_timers.h"
#include "framework/node/gnode.h"
#include "reward/core/double_extensions.h"

namespace catmerge {

namespace {

// The three methods that start timers come through here, so a missing registry is logged under the
// name of the operation and the callback is dropped without being called. Remove, pause and resume
// use find() instead and do nothing, silently, when there is no registry.
DelayTimers* registry(const char* op) {
    DelayTimers* t = DelayTimers::current();
    if (t == nullptr) engine::Log::error(std::string(op) + ": no engine scene to run the timer in");
    return t;
}

// The general text of a single-precision value: whole numbers without a
// fraction, others in their shortest form that reads back the same.
std::string floatText(float v) {
    // Without this branch the shortest form could be an exponent: 100000 would read "1e+05"
    // instead of "100000". The bound keeps the cast to long long in range, and NaN and infinities
    // fall through to the general conversion.
    if (std::isfinite(v) && std::fabs(v) < 1e15f && v == std::trunc(v)) {
        char buf[32];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        if (ec == std::errc()) return std::string(buf, ptr);
    }
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

}  // namespace

void GNode::doDelayCallBack(float delayTime, CallBack2 callback, const std::string& name, const engine::Object* owner) {
    if (DelayTimers* t = registry("doDelayCallBack"))
        t->schedule(DelayTimers::Kind::Once, delayTime, 0, 1, std::move(callback), name, owner);
}

void GNode::doDelayCallBackRepeat(float delayTime, float during, CallBack2 callback, const std::string& name,
                                  const engine::Object* owner) {
    if (DelayTimers* t = registry("doDelayCallBackRepeat"))
        t->schedule(DelayTimers::Kind::Repeat, delayTime, during, -1, std::move(callback), name, owner);
}

void GNode::doDelayCallBackRepeatByTime(float delayTime, float /*during*/, int times, CallBack2 callback,
                                        const std::string& name, const engine::Object* owner) {
    // Any negative count becomes -1, the value the endless Repeat kind passes, so -5 and -1 behave
    // alike. Below, `delayTime` is passed twice, the second time in the place where Repeat passes
    // `during`.
    const int calls = times == 0 ? 1 : (times < 0 ? -1 : times);
    if (DelayTimers* t = registry("doDelayCallBackRepeatByTime"))
        t->schedule(DelayTimers::Kind::Counted, delayTime, delayTime, calls, std::move(callback), name, owner);
}

int GNode::removeDelayCallBack(const std::string& name) {
    DelayTimers* t = DelayTimers::find();
    // The result is 0 when there is no registry.
    return t ? t->remove(name) : 0;
}

void GNode::pauseDelayCallBack(const std::string& name) {
    if (DelayTimers* t = DelayTimers::find()) t->pause(name);
}

void GNode::resumeDelayCallBack(const std::string& name) {
    if (DelayTimers* t = DelayTimers::find()) t->resume(name);
}

std::string GNode::scrollDigitText(float value, bool abbr, const std::string& preStr) {
    if (abbr) return preStr + DoubleExtensions::ToCurrencyString(value, true);
    return preStr + floatText(value);
}

void GNode::ScrollDigit(engine::gui::GTextField* textField, float cur, float change, int /*type*/, bool abbr,
                        float fragmentTimes, CallBack2 end, const std::string& preStr) {
    const engine::Ref<engine::gui::GTextField> field(textField);
    // The closure copies the weak reference and the format, so it stays valid after ScrollDigit
    // has returned. It tests the field at each call and writes nothing once the field is gone.
    auto show = [field, abbr, preStr](float v) {
        if (engine::gui::GTextField* f = field.get()) f->setText(scrollDigitText(v, abbr, preStr));
    };

    const float start = cur - change;
    const float d = cur - start;
    // With no change the field is not written at all. In this and the next two branches `end` runs
    // synchronously, before ScrollDigit returns.
    if (d == 0) {
        if (end) end({});
        return;
    }
    // Changes of at most 1 are not rolled, and neither are negative ones: a change of -20 also
    // lands here and shows `cur` at once.
    if (d <= 1) {
        show(cur);
        if (end) end({});
        return;
    }
    if (!std::isfinite(d) || !std::isfinite(fragmentTimes) || fragmentTimes < 0) {
        engine::Log::error("ScrollDigit: unusable change or step time; the final value is shown at once");
        show(cur);
        if (end) end({});
        return;
    }
    const float total = std::fabs(d);
    // The roll is cut into fiftieths. With cur = 150 and change = 100, start is 50 and step is 2,
    // so the timers show 52, 54, 56 and so on, timer k firing after k * fragmentTimes.
    const float step = total / 50;
    float o = step;
    int k = 1;
    // Each step only writes the field, so it ends with the field: it never
    // touches a field disposed meanwhile.
    while (o <= total) {
        const float value = std::floor(start + o);
        doDelayCallBack(
            static_cast<float>(k) * fragmentTimes, [show, value](const std::any&) { show(value); }, "default",
            textField);
        o += step;
        ++k;
    }
    // This timer comes one step after the fiftieth and writes `cur` itself, which removes the
    // effect of floor and of the summed rounding in `o`. It has no owner, unlike the steps,
    // because `end` must run even when the field is gone; `show` does its own check.
    doDelayCallBack(
        51 * fragmentTimes,
        [show, cur, end](const std::any&) {
            show(cur);
            if (end) end({});
        },
        "default");
}

}  // namespace catmerge
