/*
 * Shows PackingAlerts as a read-only list that is rebuilt in full on every changed signal. Each
 * line is prefixed with the time its text began, and the full text is kept as a tooltip. The area
 * sizes itself to at most three rows.
 */
#include "PackingAlertArea.h"

#include "PackingAlerts.h"

PackingAlertArea::PackingAlertArea(PackingAlerts& alerts, QWidget* parent)
    : QListWidget(parent)
    , alerts(alerts) {
    setObjectName(QStringLiteral("alertArea"));
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral("QListWidget { color: #a00000; background: #fff4f0; }"));
    connect(&alerts, &PackingAlerts::changed, this, &PackingAlertArea::showAlerts);
    // The first fill shows alerts raised before the area existed.
    showAlerts();
}

void PackingAlertArea::showAlerts() {
    clear();
    for (const PackingAlerts::Alert& alert : alerts.current()) {
        auto* line = new QListWidgetItem(alert.since.toString(QStringLiteral("HH:mm:ss")) +
                                         QStringLiteral("  ") + alert.text);
        line->setToolTip(alert.text);
        addItem(line);
    }
    // Tall enough for what there is to say, up to three lines, the rest scrolled.
    int height = 2 * frameWidth();
    for (int row = 0; row < qMin(count(), 3); ++row)
        height += qMax(sizeHintForRow(row), fontMetrics().height());
    setFixedHeight(height);
    // An empty list is hidden, so it takes no room on the page.
    setVisible(count() > 0);
}
