// The yardsticks for the tool's start: an empty Qt window of the start window's size and, built
// with WITH_TEXT, the same window showing one line of text, which is what the font system costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(541, 283);
#ifdef WITH_TEXT
    auto* text = new QLabel(QStringLiteral("Weapon Generator"), &window);
    text->move(176, 216);
#endif
    window.show();
    return QApplication::exec();
}
