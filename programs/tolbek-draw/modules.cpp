#include "programs/tolbek-draw/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {

namespace {

const char* NameOf(Module module) {
    return module == Module::kPdf     ? "tolbek-draw-pdf.so"
           : module == Module::kQuick ? "tolbek-draw-quick.so"
                                      : "tolbek-draw-records.so";
}

// The table of `module`, of this program's own build; nothing after saying why not. A quick
// module that is not there is passed over in silence: the records module records the draw.
const TolbekModuleTable* Table(Module module) {
    const std::string name = NameOf(module);
    // Beside the program in a build, or in its library folder when installed.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string why = "/proc/self/exe";
    if (length > 0) {
        std::string folder(self, static_cast<std::size_t>(length));
        folder.erase(folder.rfind('/') + 1);
        for (const std::string& place : {folder, folder + TOLBEK_MODULE_FROM_BIN + "/"}) {
            const std::string path = place + name;
            if (access(path.c_str(), F_OK) != 0) {
                why = path + ": " + std::strerror(errno);
                continue;
            }
            // A module that is there and cannot be loaded is named with its reason, quick or not.
            void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (loaded == nullptr) {
                Tell("部品 " + name + " を読み込めません / cannot load module " + name + ": " +
                     dlerror());
                return nullptr;
            }
            const auto entry = reinterpret_cast<TolbekModuleEntry>(dlsym(loaded, kTolbekModule));
            const TolbekModuleTable* table = entry != nullptr ? entry() : nullptr;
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

TolbekQuickRecord QuickRecordEntry() {
    const TolbekModuleTable* table = Table(Module::kQuick);
    return table != nullptr ? table->quickRecord : nullptr;
}

}  // namespace tolbek_draw
