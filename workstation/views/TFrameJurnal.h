#pragma once

#include "widgets/TFramePage.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class TFrameJurnal;
}
class JournalModel;
class JournalReadAhead;
class SqlDatabase;
class TTSqlBD;

// Every packed item written in a period, with its good, container, weights, prices, dates, barcode and
// operator; exported to CSV as shown.
class TFrameJurnal : public TFramePage {
    Q_OBJECT

public:
    explicit TFrameJurnal(TTSqlBD& sqlBD, QWidget* parent = nullptr);
    ~TFrameJurnal() override;

    // Today in both dates and the headers; the rows wait for "Обновить".
    void OnCreated();
    void sBitBtn2Click(); // "Обновить"
    void sBitBtn1Click(); // "Экспорт в *.csv"
    // True while the days after the first are still being read in.
    bool loading() const { return dayTimer.isActive(); }

    // Where the connection the days are read on comes from: a second one to the active database. Tests
    // wrap it to hold or fail the read of a given day.
    using ConnectionOpener = std::function<std::unique_ptr<SqlDatabase>()>;
    void setConnectionOpener(ConnectionOpener opener);

    Ui::TFrameJurnal* form() const { return ui.get(); }
    const JournalModel& gridModel() const { return *model; }

private:
    // Appends the days read ahead so far; the last day shows one empty row when the whole period had none.
    void showReadDays();
    void finishLoading();

    // The connection of the last reading that finished whole, and the database it was opened to: the next
    // press reads on it when that is still the active one.
    std::unique_ptr<SqlDatabase> takeConnection();

    TTSqlBD& sqlBD;
    ConnectionOpener openConnection;
    std::unique_ptr<SqlDatabase> spareConnection;
    QString spareFor;
    QTimer dayTimer;
    std::unique_ptr<Ui::TFrameJurnal> ui;
    JournalModel* model = nullptr;
    std::unique_ptr<JournalReadAhead> readAhead;
};
