// The baseline of the start-up benchmark: a bare Qt window of the input window's size and
// colour, and nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(411, 191);
    window.show();
    return QApplication::exec();
}
