// SPDX-License-Identifier: MIT
#include "engine/clipboard.h"

namespace engine {

namespace {
std::string& buffer() {
    static std::string text;
    return text;
}
}  // namespace

void Clipboard::set(std::string text) { buffer() = std::move(text); }

// The reference follows later set() and clear() calls; copy the string to keep the present text.
const std::string& Clipboard::get() { return buffer(); }

void Clipboard::clear() { buffer().clear(); }

}  // namespace engine
