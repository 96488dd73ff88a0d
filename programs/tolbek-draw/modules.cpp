#include "programs/tolbek-draw/modules.h"

#include <cstring>
#include <string>
#include <vector>

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/platform.h"

namespace tolbek_draw {

namespace {

const char* NameOf(Module module) {
    return module == Module::kPdf     ? "tolbek-draw-pdf"
           : module == Module::kQuick ? "tolbek-draw-quick"
                                      : "tolbek-draw-records";
}

// The table of `module`, of this program's own build; nothing after saying why not. A quick
// module that is not there is passed over in silence: the records module records the draw.
const TolbekModuleTable* Table(Module module) {
    const std::string name = platform::ModuleFile(NameOf(module));
    // Beside the program in a build, or in its library folder when installed.
    const auto folder = platform::ProgramFolder();
    std::string why = folder ? std::string() : folder.error();
    std::vector<std::string> places;
    if (folder) places = {*folder, *folder + TOLBEK_MODULE_FROM_BIN + "/"};
    for (const std::string& place : places) {
        const std::string path = place + name;
        if (const auto present = platform::Present(path); !present) {
            why = path + ": " + present.error();
            continue;
        }
        // A module that is there and cannot be loaded is named with its reason, quick or not.
        const auto entry = platform::ModuleEntry(path, kTolbekModule);
        if (!entry) {
            Tell("部品 " + name + " を読み込めません / cannot load module " + name + ": " +
                 entry.error());
            return nullptr;
        }
        const TolbekModuleTable* table =
            *entry != nullptr ? reinterpret_cast<TolbekModuleEntry>(*entry)() : nullptr;
        if (table == nullptr) {
            Tell("部品 " + name + " に入口がありません / module " + name + " has no entry");
            return nullptr;
        }
        if (std::strcmp(table->build, kTolbekBuild) != 0) {
            Tell("部品 " + name + " は別のビルドのものです（" + table->build + "、本体は " +
                 kTolbekBuild + "）/ module " + name + " is from another build");
            return nullptr;
        }
        return table;
    }
    if (module != Module::kQuick) {
        Tell("部品 " + name + " を読み込めません / cannot load module " + name + ": " + why);
    }
    return nullptr;
}

}  // namespace

TolbekRecordsRun RecordsEntry(Module module) {
    const TolbekModuleTable* table = Table(module);
    return table != nullptr ? table->run : nullptr;
}

TolbekSeriesSeverity SeriesSeverityEntry() {
    const TolbekModuleTable* table = Table(Module::kRecords);
    return table != nullptr ? table->seriesSeverity : nullptr;
}

TolbekItemPlan ItemPlanEntry() {
    const TolbekModuleTable* table = Table(Module::kRecords);
    return table != nullptr ? table->itemPlan : nullptr;
}

TolbekQuickRecord QuickRecordEntry() {
    const TolbekModuleTable* table = Table(Module::kQuick);
    return table != nullptr ? table->quickRecord : nullptr;
}

}  // namespace tolbek_draw
