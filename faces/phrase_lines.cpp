#include "faces/phrase_lines.h"

namespace faces {

QString BetweenPhrases(const QStringList& phrases, const QFontMetricsF& metrics, qreal width) {
    QStringList lines{QString()};
    for (const QString& phrase : phrases) {
        const QString longer = lines.last() + phrase;
        if (!lines.last().isEmpty() && metrics.horizontalAdvance(longer.trimmed()) > width) {
            lines.last() = lines.last().trimmed();
            lines << phrase;
        } else {
            lines.last() = longer;
        }
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

}  // namespace faces
