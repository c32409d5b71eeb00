// SPDX-License-Identifier: MIT
// Reading records "by member name" from JSON: a member that is missing (or
// null) keeps the record's default (an std::optional member stays nothing,
// which tells an absent list from an empty one); a member of the wrong type, or a number
// that does not fit the field, throws JsonFieldError naming the member, which
// the record's reader turns into a failed parse for its caller.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge::json_fields {

using Json = nlohmann::ordered_json;

class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
void read(const Json& object, const char* name, T& out);

namespace detail {

template <class T>
void readValue(const Json& v, const char* name, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) throw JsonFieldError(std::string("member ") + name + " is not a boolean");
        out = v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    throw JsonFieldError(std::string("member ") + name + " is out of range");
                out = static_cast<T>(u);
            } else {
                auto i = v.get<std::int64_t>();
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    throw JsonFieldError(std::string("member ") + name + " is out of range");
                out = static_cast<T>(i);
            }
        } else if (v.is_number_float()) {
            // Whole numbers written with a fraction (3.0) are accepted.
            double d = v.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d > static_cast<double>(std::numeric_limits<T>::max()))
                throw JsonFieldError(std::string("member ") + name + " is not a whole number in range");
            out = static_cast<T>(d);
        } else {
            throw JsonFieldError(std::string("member ") + name + " is not a number");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) throw JsonFieldError(std::string("member ") + name + " is not a number");
        out = v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) throw JsonFieldError(std::string("member ") + name + " is not a string");
        out = v.get<std::string>();
    } else {
        // A record type with a free function fromJson(const Json&, T&).
        if (!v.is_object()) throw JsonFieldError(std::string("member ") + name + " is not an object");
        fromJson(v, out);
    }
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace detail

template <class T>
void read(const Json& object, const char* name, T& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return;
    if constexpr (detail::IsOptional<T>::value) {
        // A member that may be absent as a whole: missing or null stays nothing.
        typename T::value_type value{};
        read(object, name, value);
        out = std::move(value);
    } else if constexpr (detail::IsVector<T>::value) {
        if (!it->is_array()) throw JsonFieldError(std::string("member ") + name + " is not an array");
        T list;
        for (const Json& item : *it) {
            typename T::value_type value{};
            detail::readValue(item, name, value);
            list.push_back(std::move(value));
        }
        out = std::move(list);
    } else {
        detail::readValue(*it, name, out);
    }
}

// An amount the back end may write as a JSON number or as decimal text
// ("1.5"): the text is read without the device's culture ('.' is the only
// decimal mark) and must be a whole finite number; any other text, like any
// other type, throws. Missing or null keeps `out`.
inline void readAmount(const Json& object, const char* name, double& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return;
    if (it->is_number()) {
        out = it->get<double>();
        return;
    }
    if (!it->is_string()) throw JsonFieldError(std::string("member ") + name + " is not an amount");
    const std::string& text = it->get_ref<const std::string&>();
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw JsonFieldError(std::string("member ") + name + " is not an amount");
    out = value;
}

}  // namespace catmerge::json_fields
