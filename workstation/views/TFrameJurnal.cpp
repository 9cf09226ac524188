#include "TFrameJurnal.h"
#include "ui_TFrameJurnal.h"

#include "GridCsvExport.h"
#include "GridTable.h"
#include "JournalModel.h"
#include "JournalReadAhead.h"
#include "ViewPeriod.h"
#include "data/DisplayText.h"
#include "data/SqlDatabase.h"
#include "data/TTSqlBD.h"
#include "widgets/HandlerGuard.h"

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

// The window takes the days read so far once in this time while they come in, and appends and repaints
// them at once; between two takes it answers the operator.
constexpr std::chrono::milliseconds Frame{15};

// A column is as wide as the texts of the first screens of rows need: measuring a cell lays its text out,
// and a thousand rows of 22 columns would keep the window from answering for a long moment.
constexpr int MeasuredRows = 100;

} // namespace

TFrameJurnal::TFrameJurnal(TTSqlBD& sqlBD, QWidget* parent)
    : TFramePage(parent)
    , sqlBD(sqlBD)
    , openConnection([&sqlBD] { return sqlBD.openSecondConnection(); })
    , ui(std::make_unique<Ui::TFrameJurnal>())
    , model(new JournalModel(Headers, this)) {
    ui->setupUi(this);
    ui->eDateFrom->setDisplayFormat(DisplayText::shortDateFormat());
    ui->eDateTo->setDisplayFormat(DisplayText::shortDateFormat());
    // The header and the rows are as high as the font plus 8 pixels.
    const int rowHeight = ui->StringGrid1->fontMetrics().height() + 8;
    GridTable::setUp(*ui->StringGrid1, *model, {41, 76, 98, 95, 107}, rowHeight);
    ui->StringGrid1->horizontalHeader()->setFixedHeight(rowHeight);
    ui->StringGrid1->horizontalHeader()->setResizeContentsPrecision(MeasuredRows);
    connect(ui->sBitBtn2, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn2Click(); }); });
    dayTimer.setInterval(Frame);
    connect(&dayTimer, &QTimer::timeout, this, [this] { showReadDays(); });
    connect(ui->sBitBtn1, &QPushButton::clicked, this, [this] { runHandler([this] { sBitBtn1Click(); }); });
}

TFrameJurnal::~TFrameJurnal() = default;

void TFrameJurnal::OnCreated() {
    ui->eDateFrom->setDate(QDate::currentDate());
    ui->eDateTo->setDate(QDate::currentDate());
    model->clear();
}

// A month holds about a hundred thousand operations. The period is read a day at a time on a connection
// of the page's own in another thread, so the next days' statements run while the window shows the rows
// it has: the first rows show at once, the window stays responsive and repaints once a frame rather than
// once a day. Rows come in the order of the days.
void TFrameJurnal::sBitBtn2Click() {
    dayTimer.stop();
    // The reading of the previous press ends first, so none of its rows appear in this one.
    readAhead.reset();
    model->clear();
    ui->sBitBtn1->setEnabled(false);
    std::unique_ptr<SqlDatabase> connection;
    if (!runHandler([&] { connection = takeConnection(); })) {
        finishLoading();
        return;
    }
    readAhead = std::make_unique<JournalReadAhead>(
        std::move(connection), ViewPeriod::from(ui->eDateFrom->date()), ViewPeriod::to(ui->eDateTo->date()));
    readAhead->waitForDay();
    showReadDays();
}

void TFrameJurnal::showReadDays() {
    // Takes without waiting: a window thread that waits for the reader, even a frame's time, is woken
    // late on a busy machine and answers nobody meanwhile.
    JournalReadAhead::Taken taken = readAhead->take(JournalReadAhead::Clock::now());
    for (JournalRows& day : taken.days)
        model->appendRows(std::move(day));
    if (!taken.finished) {
        dayTimer.start();
        return;
    }
    // A failure ends the reading with the days read so far, which can still be exported.
    if (taken.failure)
        runHandler([&] { std::rethrow_exception(taken.failure); });
    finishLoading();
}

void TFrameJurnal::setConnectionOpener(ConnectionOpener opener) {
    openConnection = std::move(opener);
    spareConnection.reset();
}

// Connecting to a server and preparing the journal's statement there costs as much as reading a day, on
// every press of "Обновить" without this.
std::unique_ptr<SqlDatabase> TFrameJurnal::takeConnection() {
    std::unique_ptr<SqlDatabase> kept = std::move(spareConnection);
    if (kept && sqlBD.IsOpen() && spareFor == sqlBD.GetActivBase())
        return kept;
    kept.reset();
    spareFor = sqlBD.GetActivBase();
    return openConnection();
}

void TFrameJurnal::finishLoading() {
    dayTimer.stop();
    if (readAhead)
        spareConnection = readAhead->connectionWhenDone();
    readAhead.reset();
    model->showEmptyRow();
    ui->sBitBtn1->setEnabled(true);
}

void TFrameJurnal::sBitBtn1Click() {
    exportGridToCsv(*ui->StringGrid1, *ui->sProgressBar1, model->csvSource(),
                    QStringLiteral("Сохранено удачно!"));
}
