#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/entries.h"
#include "core/sample_draw.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/modules.h"

namespace tolbek_draw {
namespace {

bool Print(const std::vector<std::int16_t>& sample, int columns) {
    std::string text;
    text.reserve(sample.size() * 6);
    for (std::size_t i = 0; i < sample.size(); ++i) {
        text += std::to_string(sample[i]);
        const bool lineEnds =
            (i + 1) % static_cast<std::size_t>(columns) == 0 || i + 1 == sample.size();
        text += lineEnds ? '\n' : '\t';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Flushed();
}

}  // namespace

int DrawCommand(const Request& request) {
    const core::EntryCheck check =
        core::CheckEntries(request.arguments.at(0), request.arguments.at(1));
    if (const auto* rejection = std::get_if<core::Rejection>(&check.outcome)) {
        const core::RejectionBox box = core::BoxOf(*rejection);
        Tell(std::string(box.title) + ": " + std::string(box.message));
        return kRefused;
    }
    const auto entries = std::get<core::Entries>(check.outcome);
    const std::time_t drawnAt = std::time(nullptr);  // whole seconds: no overflow for ages
    const std::vector<std::int16_t> sample =
        core::DrawSample(entries.lotSize, entries.sampleCount, [] {});
    // The numbers come out whatever becomes of the record, and the record is made whatever
    // becomes of the output: the draw is lost only where both fail.
    const bool printed = Print(sample, request.columns);
    if (!request.record) {
        if (printed) return kDone;
        Tell("この抽出は記録しない指定のため、番号はどこにも残っていません");
        return kNotPrinted;
    }
    const TolbekRecordsRun record = RecordsEntry(Module::kRecords);
    if (record == nullptr) {
        Tell("この抽出は記録されませんでした: 記録の部品を読み込めません");
        return printed ? kNotRecorded : kNotPrinted;
    }
    const TolbekDrawnSample drawn{entries.lotSize,
                                  entries.sampleCount,
                                  sample.data(),
                                  sample.size(),
                                  static_cast<long long>(drawnAt),
                                  printed ? 1 : 0};
    return record(&request, &drawn);
}

}  // namespace tolbek_draw
