#pragma once

#include "shell/TFramePage.h"

#include <QDateTime>
#include <QTimer>

#include <memory>

namespace Ui {
class TFrameJurnal;
}
class JournalModel;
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

    Ui::TFrameJurnal* form() const { return ui.get(); }
    const JournalModel& gridModel() const { return *model; }

private:
    // Reads the next days of the period, as many as one frame's time allows, and appends their rows; the
    // last day shows one empty row when the whole period had none.
    void ShowNextDay();
    void finishLoading();

    TTSqlBD& sqlBD;
    QDateTime periodFrom;
    QDateTime periodTo;
    QDate nextDay;
    QTimer dayTimer;
    std::unique_ptr<Ui::TFrameJurnal> ui;
    JournalModel* model = nullptr;
};
