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

void TFrameJurnal::sBitBtn2Click() {
    StringGrid grid = model->grid();
    sqlBD.ShowJurnal(grid, ViewPeriod::from(ui->eDateFrom->date()), ViewPeriod::to(ui->eDateTo->date()));
    model->setGrid(std::move(grid));
}

void TFrameJurnal::sBitBtn1Click() {
    exportGridToCsv(*ui->StringGrid1, *ui->sProgressBar1, model->grid(), QStringLiteral("Сохранено удачно!"));
}
