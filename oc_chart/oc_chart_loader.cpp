#include <QCoreApplication>
#include <QLibrary>

#include "oc_chart/oc_chart_view.h"

namespace {

QFunctionPointer Entry(const char* name) {
    // Beside the program in a build, in its library folder when installed, or on the library
    // path; the module stays loaded once it is.
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& place :
         {folder + QStringLiteral("/tolbek-oc-chart"),
          folder + QStringLiteral("/" TOLBEK_MODULE_FROM_BIN "/tolbek-oc-chart"),
          QStringLiteral("tolbek-oc-chart")}) {
        QLibrary module(place);
        if (const QFunctionPointer entry = module.resolve(name)) return entry;
    }
    return nullptr;
}

}  // namespace

OcChartView* LoadOcChart(QWidget* parent) {
    const auto make = reinterpret_cast<OcChartViewMaker>(Entry(kOcChartViewEntry));
    return make != nullptr ? make(parent) : nullptr;
}

bool PaintOcChart(const OcFigure& figure, QPainter& painter, const QRectF& target) {
    const auto paint = reinterpret_cast<OcChartPainter>(Entry(kOcChartPaintEntry));
    return paint != nullptr && paint(&figure, &painter, &target);
}
