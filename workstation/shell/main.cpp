#include "RedoKey.h"
#include "RussianInterface.h"
#include "TFMain.h"
#include "WidgetGeometryDump.h"
#include "Workstation.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    const QString geometryFile = WidgetGeometryDump::takeFileArgument(argc, argv);
    prepareRussianLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Ties the windows to the menu entry and its icon when the program is installed.
    QApplication::setDesktopFileName(QStringLiteral("Quorvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("Quorvel")));
    installQtRussianTranslations(app);
    useRussianLocale(app);
    installRedoKey(app);
    if (!geometryFile.isEmpty())
        new WidgetGeometryDump(geometryFile, &app);
    Workstation workstation;
    workstation.main().show();
    return QApplication::exec();
}
