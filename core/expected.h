#pragma once

// What a call that can fail returns: its value, or why not, in the manner of C++23's
// std::expected, which GCC 12 lacks. The error of the layers above is a text for the user.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

template <typename E>
struct Unexpected {
    E error;
};
template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E = std::string>
class [[nodiscard]] Expected final {
public:
    Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(Unexpected<G> failure) : held_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(held_);
    }
    T& value() & {
        assert(has_value());
        return std::get<0>(held_);
    }
    // By value, so that a range-for over a call's value holds what it walks.
    T value() && {
        assert(has_value());
        return std::get<0>(std::move(held_));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    template <typename U>
    T value_or(U&& otherwise) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(otherwise));
    }
    template <typename U>
    T value_or(U&& otherwise) && {
        return has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(otherwise));
    }
    const E& error() const {
        assert(!has_value());
        return std::get<1>(held_);
    }
    // Holds a value, and that value is `other`.
    template <typename U>
    friend bool operator==(const Expected& held, const U& other) {
        return held.has_value() && held.value() == other;
    }

private:
    std::variant<T, E> held_;
};

// A call that gives nothing back but may fail.
template <typename E>
class [[nodiscard]] Expected<void, E> final {
public:
    Expected() = default;
    template <typename G>
    Expected(Unexpected<G> failure) : error_(std::move(failure.error)) {}

    bool has_value() const { return !error_; }
    explicit operator bool() const { return has_value(); }
    const E& error() const {
        assert(!has_value());
        return *error_;
    }

private:
    std::optional<E> error_;
};

}  // namespace core
