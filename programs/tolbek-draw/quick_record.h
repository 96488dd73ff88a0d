#pragma once

// A draw recorded by the program itself, without loading Qt, where the store is as the record
// store leaves it and the draw belongs to no series (records/plain/draw_append.h); the records
// module records every other.

#include <optional>

#include "programs/tolbek-draw/records_module.h"

namespace tolbek_draw {

// The exit status once the draw is recorded, or could not be confirmed; nothing where the records
// module is to record it.
std::optional<int> RecordQuickly(const Request& request, const TolbekDrawnSample& drawn);

}  // namespace tolbek_draw
