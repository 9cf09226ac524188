#pragma once

#include <QListWidget>

class PackingAlerts;

// The packing page's alert area: the problems of the moment, newest first, each with the time it began.
// It never takes the focus or asks anything, and it hides itself when there is nothing to tell.
class PackingAlertArea : public QListWidget {
    Q_OBJECT

public:
    PackingAlertArea(PackingAlerts& alerts, QWidget* parent = nullptr);

private:
    void showAlerts();

    PackingAlerts& alerts;
};
