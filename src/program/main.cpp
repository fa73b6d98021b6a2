// Entry point of the main program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("TWR4_608K");
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
