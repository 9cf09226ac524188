/*
 * Runs a body with alert-line messages installed for its duration. Any exception that escapes
 * becomes one fault-log entry and one alert line, with a beep only when that line is news.
 */
#include "AutomaticRun.h"

#include "AlertMessages.h"
#include "data/DbError.h"
#include "data/FaultLog.h"
#include "packing/PackingAlerts.h"

#include <QApplication>

#include <exception>

bool runAutomatically(PackingAlerts& alerts, const std::function<void()>& body) {
    AlertMessages lines(alerts, PackingAlerts::Packing);
    const Messages::Scope noBoxes(lines);
    QString failure;
    QString details;
    QString source = PackingAlerts::Packing;
    try {
        body();
        return true;
    } catch (const DbError& e) {
        failure = e.shownText();
        details = e.text();
        // A database failure goes under its own source, and its full text goes only to the log as
        // details.
        source = PackingAlerts::Database;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Неизвестная ошибка.");
    }
    FaultLog::write(failure, details);
    if (alerts.raise(source, failure))
        QApplication::beep();
    return false;
}
