// Records modules tolbek-draw must refuse: one of another build, and one without the entry.
#include "programs/tolbek-draw/records_module.h"

#ifdef WITH_ENTRY
extern "C" __attribute__((visibility("default"))) const TolbekModuleTable* tolbek_module() {
    static constexpr TolbekModuleTable kTable{kTolbekBuild, nullptr, nullptr, nullptr, nullptr};
    return &kTable;
}
#endif
