// The baseline of the start-up and memory figures: a bare Qt main window of the input window's
// size and colour, with a menu bar of two commands, a status bar and one label of Japanese text
// in the tool's two faces, and nothing else: what any such window costs, the faces' own pages
// included.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic")));
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("終了(&Q)"));
    window.menuBar()->addAction(QStringLiteral("ヘルプ(&H)"));
    window.statusBar()->showMessage(QStringLiteral("2026/12/20"));
    auto* label = new QLabel(QStringLiteral("１．最大数を入力してください"));
    label->setFont(QFont(QStringLiteral("IPAPMincho"), 12, QFont::Bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    window.setCentralWidget(label);
    window.resize(411, 211);
    window.show();
    return QApplication::exec();
}
