// The floor of the desktop start benchmark: a bare main window of Vantrel's first size, shown at once.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1400, 860);
    window.show();
    return QApplication::exec();
}
