/*
 * Every message becomes a line in the alert area under one source. The object records that
 * something was told, and beeps only when PackingAlerts reports the line as news. Questions and
 * dialogs get their negative answer at once.
 */
#include "AlertMessages.h"

#include "packing/PackingAlerts.h"

#include <QApplication>
#include <QDialog>

AlertMessages::AlertMessages(PackingAlerts& alerts, const QString& source)
    : alerts(alerts)
    , source(source) {}

void AlertMessages::tell(const QString& text) {
    anything = true;
    if (alerts.raise(source, text))
        QApplication::beep();
}

bool AlertMessages::question(const QString& text) {
    // The question text is still raised as a line, so the operator can see what went unasked.
    tell(text);
    return false;
}

Messages::Choice AlertMessages::questionYesNoCancel(const QString& text) {
    tell(text);
    return Choice::Cancel;
}

int AlertMessages::execDialog(QDialog& dialog) {
    tell(QStringLiteral("Окно «%1» не открыто: автоматическая фасовка не ждёт ответа.")
             .arg(dialog.windowTitle()));
    return QDialog::Rejected;
}
