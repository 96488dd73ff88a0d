#pragma once

// Lets GoogleTest print Qt's strings readably in failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// For messages streamed into an assertion.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.join(QStringLiteral(", ")).toStdString();
}
