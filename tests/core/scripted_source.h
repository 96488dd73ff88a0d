#pragma once

#include <cstddef>
#include <vector>

#include "core/random_source.h"

namespace core {

// Hands out the given values of u in turn, the last one again once they run out.
class ScriptedSource final : public UniformSource {
public:
    explicit ScriptedSource(std::vector<double> values) : values_(std::move(values)) {}
    void ReseedFromClock() override { ++reseeds; }
    double Next() override {
        const double u = values_[std::min(next_, values_.size() - 1)];
        ++next_;
        return u;
    }
    int reseeds = 0;

private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

}  // namespace core
