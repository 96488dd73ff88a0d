#include "core/verdict.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

std::optional<QString> Kept(const char* field, const std::string& text) {
    std::string trimmed = text;
    if (const auto refusal = core::KeepText(field, trimmed)) {
        Tell(*refusal);
        return std::nullopt;
    }
    return QString::fromStdString(trimmed);
}

std::optional<records::SeriesKey> SeriesKeyOrSayWhyNot(const std::string& item,
                                                       const std::string& level,
                                                       const std::string& aql,
                                                       const std::string& className) {
    const std::optional<QString> kept = Kept("品目", item);
    const std::optional<QString> klass = Kept("欠点の区分", className);
    if (!kept || !klass) return std::nullopt;
    const std::optional<core::InspectionLevel> levelRead = core::LevelOf(level);
    const std::optional<int> aqlRead = core::AqlColumnOf(aql);
    if (kept->isEmpty() || !levelRead || !aqlRead) {
        Usage("系列は品目、検査水準（S-1 … III）、表の AQL で指定します",
              "a series is an ITEM, a LEVEL (S-1 ... III) and an AQL of the table");
        return std::nullopt;
    }
    return records::SeriesKey{*kept, QString::fromLatin1(core::LevelText(*levelRead)),
                              QString::fromLatin1(core::AqlText(*aqlRead)), *klass};
}

std::string ClassAsked(const Request& request) {
    return request.classes.empty() ? std::string() : request.classes.front();
}

}  // namespace tolbek_draw
