/*
 * Starts the workstation. Information options are answered before any window exists. Next come the
 * application's name, desktop file and icon, and then the start arguments: a bad argument prints
 * its error and exits with code 2. Locale, translations and the redo key are installed next. A
 * second running copy is refused with a warning and exit code 1. Otherwise the main window opens
 * as the arguments ask and the event loop runs.
 */
#include "RedoKey.h"
#include "RussianInterface.h"
#include "SingleCopy.h"
#include "TFMain.h"
#include "WidgetGeometryDump.h"
#include "Workstation.h"
#include "station/AppPaths.h"
#include "station/StartArguments.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QIcon>
#include <QLockFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Before QApplication, which aborts without a display.
    if (const std::optional<int> answered = StartArguments::answerInformationOption(argc, argv))
        return *answered;
    const QString geometryFile = WidgetGeometryDump::takeFileArgument(argc, argv);
    prepareRussianLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Ties the windows to the menu entry and its icon when the program is installed.
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.quorvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvel")));
    // mid(1) drops the program's own path, so only the operator's arguments are parsed.
    const StartArguments start = StartArguments::parse(QApplication::arguments().mid(1));
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", start.error.toLocal8Bit().constData());
        return 2;
    }
    installQtRussianTranslations(app);
    useRussianLocale(app);
    installRedoKey(app);
    if (!geometryFile.isEmpty())
        new WidgetGeometryDump(geometryFile, &app);
    QString secondCopy;
    // The lock is held by the unique_ptr until main returns. When it cannot be taken, secondCopy
    // holds the text shown to the operator.
    const std::unique_ptr<QLockFile> onlyCopy = SingleCopy::take(AppPaths::baseDir(), &secondCopy);
    if (!onlyCopy) {
        Messages::current().warning(secondCopy);
        return 1;
    }
    Workstation workstation;
    workstation.endOnTerminationSignals();
    workstation.main().openAtStart(start);
    workstation.main().show();
    return QApplication::exec();
}
