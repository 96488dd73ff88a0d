#pragma once

// The commands tolbek-draw carries out itself, with the core alone; the rest are in its records
// module (records_module.h).

#include "programs/tolbek-draw/request.h"

namespace tolbek_draw {

// N n: draws, prints, and has the records module record it.
int DrawCommand(const Request& request);
// --plan N LEVEL [AQL]: the code letter, the letter used, the sample size, Ac, Re and 100%,
// tab-separated on one line.
int PlanCommand(const Request& request);
// --oc N LEVEL AQL: the percent nonconforming and Pa, tab-separated, a line a point.
int OcCommand(const Request& request);

}  // namespace tolbek_draw
