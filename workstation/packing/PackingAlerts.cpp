/*
 * Keeps at most Kept alerts, newest first and at most one per source, and emits changed only when
 * the list actually changes.
 */
#include "PackingAlerts.h"

bool PackingAlerts::raise(const QString& source, const QString& text) {
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        if (alerts[i].source != source)
            continue;
        if (alerts[i].text == text)
            return false;
        // A new text replaces the source's line and restarts its time; the same text returns false
        // above and keeps its original time.
        alerts.removeAt(i);
        break;
    }
    alerts.prepend(Alert{source, text, QDateTime::currentDateTime()});
    // A line for a sixth source pushes out the oldest one.
    while (alerts.size() > Kept)
        alerts.removeLast();
    emit changed();
    return true;
}

void PackingAlerts::clear(const QString& source) {
    const qsizetype removed =
        alerts.removeIf([&source](const Alert& alert) { return alert.source == source; });
    if (removed > 0)
        emit changed();
}

bool PackingAlerts::has(const QString& source) const {
    for (const Alert& alert : alerts)
        if (alert.source == source)
            return true;
    return false;
}
