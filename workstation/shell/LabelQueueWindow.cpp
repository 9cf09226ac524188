/*
 * Shows the label queue's recent jobs in a read-only table and lets the operator retry or cancel
 * the selected rows. Each cell carries its job id, so the selection is read and restored by id
 * across rebuilds; after each action the table is rebuilt and queueChanged tells the owner to wake
 * the worker and recount.
 */
#include "LabelQueueWindow.h"

#include "labels/LabelQueue.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QSet>

namespace {

// Columns is the count of the five columns before it and sizes both the table and each row's cell
// array.
enum Column { Number, Label, Made, State, Reason, Columns };

} // namespace

LabelQueueWindow::LabelQueueWindow(LabelQueue& queue, QWidget* parent)
    : QDialog(parent)
    , queue(queue) {
    setObjectName(QStringLiteral("LabelQueueWindow"));
    setWindowTitle(QStringLiteral("Очередь этикеток"));
    // Deleted on close, so LabelPrinting's QPointer then reads null and its next showWindow builds
    // a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    table = new QTableWidget(0, Columns, this);
    table->setObjectName(QStringLiteral("LabelQueueTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Этикетка"),
                                      QStringLiteral("Создана"), QStringLiteral("Состояние"),
                                      QStringLiteral("Причина")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(this);
    retryButton = buttons->addButton(QStringLiteral("Повторить"), QDialogButtonBox::ActionRole);
    retryButton->setObjectName(QStringLiteral("LabelQueueRetry"));
    cancelButton = buttons->addButton(QStringLiteral("Отменить"), QDialogButtonBox::ActionRole);
    cancelButton->setObjectName(QStringLiteral("LabelQueueCancel"));
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(retryButton, &QPushButton::clicked, this, &LabelQueueWindow::retry);
    connect(cancelButton, &QPushButton::clicked, this, &LabelQueueWindow::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(760, 360);
}

void LabelQueueWindow::refresh() {
    // The ids are taken before the rows are rebuilt, since rebuilding replaces every item and the
    // same job can land on another row.
    const QList<qint64> chosenIds = chosenJobs();
    const QSet<qint64> chosen(chosenIds.cbegin(), chosenIds.cend());
    const QList<LabelJob> jobs = queue.recent();
    table->setRowCount(int(jobs.size()));
    for (int row = 0; row < jobs.size(); ++row) {
        const LabelJob& job = jobs[row];
        const QString cells[Columns] = {QString::number(job.id), job.title(),
                                        job.made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                        LabelJob::stateName(job.state), job.reason};
        for (int column = 0; column < Columns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Every column carries the id, so a selected row yields it whatever column the
            // selection model reports.
            item->setData(Qt::UserRole, job.id);
            item->setToolTip(cells[column]);
            table->setItem(row, column, item);
        }
        if (chosen.contains(job.id))
            table->selectRow(row);
    }
    table->resizeColumnsToContents();
}

QList<qint64> LabelQueueWindow::chosenJobs() const {
    QList<qint64> ids;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        ids << index.data(Qt::UserRole).toLongLong();
    return ids;
}

void LabelQueueWindow::retry() {
    for (const qint64 id : chosenJobs()) {
        const std::optional<LabelJob> job = queue.job(id);
        // Any state but Sending, Held or Waiting is put back to Waiting; a job already on its way
        // or waiting is left alone, so it is not sent twice.
        if (job && job->state != LabelJob::State::Sending && job->state != LabelJob::State::Held &&
            job->state != LabelJob::State::Waiting)
            queue.setState(id, LabelJob::State::Waiting, QStringLiteral("повторена оператором"));
    }
    refresh();
    emit queueChanged();
}

void LabelQueueWindow::cancel() {
    for (const qint64 id : chosenJobs()) {
        const std::optional<LabelJob> job = queue.job(id);
        // Only Waiting or Failed jobs become Cancelled; any other job keeps its state.
        if (job && (job->state == LabelJob::State::Waiting || job->state == LabelJob::State::Failed))
            queue.setState(id, LabelJob::State::Cancelled, QStringLiteral("отменена оператором"));
    }
    refresh();
    emit queueChanged();
}
