#include "programs/tolbek-draw/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {

namespace {

void* Entry(Module module, const char* symbol) {
    const char* name = module == Module::kPdf     ? "tolbek-draw-pdf.so"
                       : module == Module::kQuick ? "tolbek-draw-quick.so"
                                                  : "tolbek-draw-records.so";
    // Beside the program in a build, or in its library folder when installed.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return nullptr;
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    for (const std::string& place : {folder, folder + TOLBEK_MODULE_FROM_BIN + "/"}) {
        if (void* loaded = dlopen((place + name).c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return dlsym(loaded, symbol);
        }
    }
    Tell(std::string("記録の部品を読み込めません / cannot load its records module: ") + dlerror());
    return nullptr;
}

}  // namespace

TolbekRecordsRun RecordsEntry(Module module) {
    return reinterpret_cast<TolbekRecordsRun>(Entry(module, kTolbekRecordsRun));
}

TolbekSeriesSeverity SeriesSeverityEntry() {
    return reinterpret_cast<TolbekSeriesSeverity>(Entry(Module::kRecords, kTolbekSeriesSeverity));
}

TolbekQuickRecord QuickRecordEntry() {
    return reinterpret_cast<TolbekQuickRecord>(Entry(Module::kQuick, kTolbekQuickRecord));
}

}  // namespace tolbek_draw
