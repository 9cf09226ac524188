#include "QtTranslations.h"
#include "TFMain.h"
#include "Workstation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    installQtRussianTranslations(app);
    Workstation workstation;
    workstation.main().show();
    return QApplication::exec();
}
