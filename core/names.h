#pragma once

// The names of a word list (severities, decisions, verdicts), each as its name function spells
// it: for a parser's member check, and for a sentence that lists them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

template <typename Value, std::size_t kCount>
std::vector<std::string> Names(const Value (&values)[kCount], std::string_view (*name)(Value)) {
    std::vector<std::string> names;
    for (const Value value : values) names.emplace_back(name(value));
    return names;
}

// "reduce|normal|resume|tighten", "normal, tightened or reduced".
template <typename Value, std::size_t kCount>
std::string Words(const Value (&values)[kCount], std::string_view (*name)(Value),
                  std::string_view separator, std::string_view last = {}) {
    std::string words;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) words.append(i + 1 == kCount && !last.empty() ? last : separator);
        words.append(name(values[i]));
    }
    return words;
}

}  // namespace core
