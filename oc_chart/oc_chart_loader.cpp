#include <QCoreApplication>
#include <QLibrary>

#include "oc_chart/oc_chart_view.h"

OcChartView* LoadOcChart(QWidget* parent) {
    // Beside the program in a build, in its library folder when installed, or on the library
    // path.
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& place :
         {folder + QStringLiteral("/tolbek-oc-chart"),
          folder + QStringLiteral("/" TOLBEK_MODULE_FROM_BIN "/tolbek-oc-chart"),
          QStringLiteral("tolbek-oc-chart")}) {
        QLibrary module(place);
        if (const auto make =
                reinterpret_cast<OcChartViewMaker>(module.resolve(kOcChartViewEntry))) {
            return make(parent);
        }
    }
    return nullptr;
}
