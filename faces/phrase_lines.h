#pragma once

// Japanese text laid into lines between its phrases: Qt may break Japanese between any two
// characters, which cuts "不良 3 個まで合格" or "不合格判定個数" in two.

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace faces {

// `phrases` joined into lines of at most `width` in `metrics`, broken only between phrases; a
// phrase wider than a line gets one of its own, where its reader may still wrap it.
QString BetweenPhrases(const QStringList& phrases, const QFontMetricsF& metrics, qreal width);

}  // namespace faces
