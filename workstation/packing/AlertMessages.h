#pragma once

#include "widgets/Messages.h"

class PackingAlerts;

// The messages of whatever a scale reading, a timer or the automatic trigger starts: lines in the packing
// page's alert area, never a box. A question is answered "no" (or "Отмена") without being put, a dialog
// is rejected without being shown, so nothing here waits on a person; a beep sounds only with news.
class AlertMessages : public Messages {
public:
    // `source` names the lines these messages raise in `alerts`.
    AlertMessages(PackingAlerts& alerts, const QString& source);

    void error(const QString& text) override { tell(text); }
    void warning(const QString& text) override { tell(text); }
    void information(const QString& text) override { tell(text); }
    void attention(const QString& text) override { tell(text); }
    bool question(const QString& text) override;
    Choice questionYesNoCancel(const QString& text) override;
    // The beep that comes before a message sounds once its line is known to be news.
    void beep() override {}
    int execDialog(QDialog& dialog) override;

    // Whether anything was told since this was made.
    bool told() const { return anything; }

private:
    void tell(const QString& text);

    PackingAlerts& alerts;
    QString source;
    bool anything = false;
};
