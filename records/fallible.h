#pragma once

// What a fallible call of the Qt layers returns: its value, or why not in words for the user.

#include <QString>

#include "core/expected.h"

namespace records {

template <typename T = void>
using Fallible = core::Expected<T, QString>;

// A failure, told in `why`.
inline core::Unexpected<QString> Failure(QString why) {
    return core::Unexpected<QString>{std::move(why)};
}

}  // namespace records
