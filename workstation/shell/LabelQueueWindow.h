#pragma once

#include <QDialog>

class LabelQueue;
class QPushButton;
class QTableWidget;

// "Очередь этикеток": the label jobs from the newest, each with its state and reason. «Повторить» sends
// the chosen jobs again (the operator's word is the only way a label prints twice), «Отменить» keeps
// the chosen waiting or failed ones from printing. It never waits on a printer: the jobs go out on the
// queue's own thread.
class LabelQueueWindow : public QDialog {
    Q_OBJECT

public:
    LabelQueueWindow(LabelQueue& queue, QWidget* parent = nullptr);

    void refresh();

signals:
    void queueChanged();

private:
    void retry();
    void cancel();
    QList<qint64> chosenJobs() const;

    LabelQueue& queue;
    QTableWidget* table = nullptr;
    QPushButton* retryButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
