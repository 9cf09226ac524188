#include "AppPaths.h"
#include "Messages.h"
#include "RedoKey.h"
#include "RussianInterface.h"
#include "SingleCopy.h"
#include "TFMain.h"
#include "WidgetGeometryDump.h"
#include "Workstation.h"

#include <QApplication>
#include <QIcon>
#include <QLockFile>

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
    QString secondCopy;
    const std::unique_ptr<QLockFile> onlyCopy = SingleCopy::take(AppPaths::baseDir(), &secondCopy);
    if (!onlyCopy) {
        Messages::current().warning(secondCopy);
        return 1;
    }
    Workstation workstation;
    workstation.endOnTerminationSignals();
    workstation.main().show();
    return QApplication::exec();
}
