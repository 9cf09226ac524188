#include "TFrameJurnal.h"
#include "ui_TFrameJurnal.h"

#include "GridCsvExport.h"
#include "GridTable.h"
#include "StringGridModel.h"
#include "ViewPeriod.h"
#include "data/DisplayText.h"
#include "data/TTSqlBD.h"
#include "shell/HandlerGuard.h"

#include <QHeaderView>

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
    , model(new StringGridModel(this)) {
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
    StringGrid grid(Headers.size());
    grid.appendRow(Headers);
    model->setGrid(std::move(grid));
}

// A month holds about a hundred thousand operations, which take seconds to read. The period is read a
// day at a time, the first day at once and each further one when the window has handled its events, so
// the first rows show at once and the window stays responsive. Rows come in the order of the days.
void TFrameJurnal::sBitBtn2Click() {
    dayTimer.stop();
    periodFrom = ViewPeriod::from(ui->eDateFrom->date());
    periodTo = ViewPeriod::to(ui->eDateTo->date());
    nextDay = periodFrom.date();
    StringGrid header(Headers.size());
    header.appendRow(Headers);
    model->setGrid(std::move(header));
    ui->sBitBtn1->setEnabled(false);
    ShowNextDay();
}

void TFrameJurnal::ShowNextDay() {
    const QDate day = nextDay;
    nextDay = nextDay.addDays(1);
    const bool lastDay = day >= periodTo.date();
    if (day <= periodTo.date()) {
        // The day ends at its last millisecond, where the next one begins; the period's own bounds win.
        const QDateTime from = std::max(periodFrom, QDateTime(day, QTime(0, 0)));
        const QDateTime to = lastDay ? periodTo : QDateTime(day, QTime(23, 59, 59, 999));
        StringGrid rows(Headers.size());
        rows.appendRow(Headers);
        // A failure ends the reading with the days read so far, which can still be exported.
        if (!runHandler([&] { sqlBD.ShowJurnal(rows, from, to); })) {
            finishLoading();
            return;
        }
        // A day without operations comes back as one empty row.
        if (rows.rowCount() > 1 && !rows.cell(1, 0).isEmpty())
            model->appendRows(rows);
    }
    if (lastDay)
        finishLoading();
    else
        dayTimer.start();
}

void TFrameJurnal::finishLoading() {
    dayTimer.stop();
    if (model->rowCount() == 0) {
        StringGrid empty = model->grid();
        empty.appendRow({});
        model->setGrid(std::move(empty));
    }
    ui->sBitBtn1->setEnabled(true);
}

void TFrameJurnal::sBitBtn1Click() {
    exportGridToCsv(*ui->StringGrid1, *ui->sProgressBar1, model->grid(), QStringLiteral("Сохранено удачно!"));
}
