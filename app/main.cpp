#include "core/ProgramVersion.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo2"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvo2"));
    auto* label = new QLabel(QStringLiteral("Tarvo2 %1").arg(GetProgramVersionStr()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
