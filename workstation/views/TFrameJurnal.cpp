#include "TFrameJurnal.h"
#include "ui_TFrameJurnal.h"

#include "GridCsvExport.h"
#include "GridTable.h"
#include "JournalModel.h"
#include "ViewPeriod.h"
#include "data/DisplayText.h"
#include "data/TTSqlBD.h"
#include "shell/HandlerGuard.h"

#include <QHeaderView>

#include <chrono>

namespace {

const QStringList Headers = {QStringLiteral("№"),
                             QStringLiteral("Тип операции"),
                             QStringLiteral("№ контейнера"),
                             QStringLiteral("Имя контейнера"),
                             QStringLiteral("Дата открытия"),
                             QStringLiteral("Дата закрытия"),
                             QStringLiteral("Имя товара"),
                             QStringLiteral("Описание товара"),
                             QStringLiteral("Код товара"),
                             QStringLiteral("Вес нетто"),
                             QStringLiteral("Вес брутто"),
                             QStringLiteral("Вес тары"),
                             QStringLiteral("Цена"),
                             QStringLiteral("Стоимость"),
                             QStringLiteral("Дата фасовки"),
                             QStringLiteral("Годен до"),
                             QStringLiteral("Примечание"),
                             QStringLiteral("Реальное время фасовки"),
                             QStringLiteral("Штрих-код"),
                             QStringLiteral("Код оператора"),
                             QStringLiteral("Имя оператора"),
                             QStringLiteral("Штрих-код контейнера")};

} // namespace

TFrameJurnal::TFrameJurnal(TTSqlBD& sqlBD, QWidget* parent)
    : TFramePage(parent)
    , sqlBD(sqlBD)
    , ui(std::make_unique<Ui::TFrameJurnal>())
    , model(new JournalModel(Headers, this)) {
    ui->setupUi(this);
    ui->eDateFrom->setDisplayFormat(DisplayText::shortDateFormat());
    ui->eDateTo->setDisplayFormat(DisplayText::shortDateFormat());
    // The header and the rows are as high as the font plus 8 pixels.
    const int rowHeight = ui->StringGrid1->fontMetrics().height() + 8;
    GridTable::setUp(*ui->StringGrid1, *model, {41, 76, 98, 95, 107}, rowHeight);
    ui->StringGrid1->horizontalHeader()->setFixedHeight(rowHeight);
    connect(ui->sBitBtn2, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn2Click(); }); });
    dayTimer.setInterval(0);
    connect(&dayTimer, &QTimer::timeout, this, &TFrameJurnal::ShowNextDay);
    connect(ui->sBitBtn1, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn1Click(); }); });
}

TFrameJurnal::~TFrameJurnal() = default;

void TFrameJurnal::OnCreated() {
    ui->eDateFrom->setDate(QDate::currentDate());
    ui->eDateTo->setDate(QDate::currentDate());
    model->clear();
}

// A month holds about a hundred thousand operations. The period is read a day at a time, as many days
// as fit in one frame before the window gets its turn, so the first rows show at once, the window stays
// responsive, and it repaints once a frame rather than once a day. Rows come in the order of the days.
void TFrameJurnal::sBitBtn2Click() {
    dayTimer.stop();
    periodFrom = ViewPeriod::from(ui->eDateFrom->date());
    periodTo = ViewPeriod::to(ui->eDateTo->date());
    nextDay = periodFrom.date();
    model->clear();
    ui->sBitBtn1->setEnabled(false);
    ShowNextDay();
}

void TFrameJurnal::ShowNextDay() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point frameEnd = Clock::now() + std::chrono::milliseconds(15);
    JournalRows rows;
    bool lastDay = false;
    bool failed = false;
    do {
        const QDate day = nextDay;
        nextDay = nextDay.addDays(1);
        lastDay = day >= periodTo.date();
        if (day > periodTo.date())
            break;
        // The day ends at its last millisecond, where the next one begins; the period's own bounds win.
        const QDateTime from = std::max(periodFrom, QDateTime(day, QTime(0, 0)));
        const QDateTime to = lastDay ? periodTo : QDateTime(day, QTime(23, 59, 59, 999));
        // A failure ends the reading with the days read so far, which can still be exported; the rows of
        // the day it stopped in are left out.
        JournalRows dayRows;
        failed = !runHandler([&] { sqlBD.ReadJurnal(dayRows, from, to); });
        if (!failed)
            rows.append(std::move(dayRows));
    } while (!lastDay && !failed && Clock::now() < frameEnd);
    model->appendRows(std::move(rows));
    if (lastDay || failed)
        finishLoading();
    else
        dayTimer.start();
}

void TFrameJurnal::finishLoading() {
    dayTimer.stop();
    model->showEmptyRow();
    ui->sBitBtn1->setEnabled(true);
}

void TFrameJurnal::sBitBtn1Click() {
    exportGridToCsv(*ui->StringGrid1, *ui->sProgressBar1, model->csvSource(),
                    QStringLiteral("Сохранено удачно!"));
}
