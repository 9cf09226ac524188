#include "views/TFrameJurnal.h"

#include "data/DateSerial.h"
#include "data/NumberText.h"

#include "ViewsFixture.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "ui_TFrameJurnal.h"
#include "views/JournalModel.h"
#include <QApplication>

namespace {

class TFrameJurnalTest : public ViewsFixture {
protected:
    TFrameJurnal& open() {
        page = std::make_unique<TFrameJurnal>(bd());
        page->OnCreated();
        return *page;
    }
    Ui::TFrameJurnal& ui() const { return *page->form(); }
    const JournalModel& grid() const { return page->gridModel(); }

    std::unique_ptr<TFrameJurnal> page;
};

TEST_F(TFrameJurnalTest, StartsEmptyWithTheHeadersAndTodayInBothDates) {
    open();
    EXPECT_EQ(ui().eDateFrom->date(), QDate::currentDate());
    EXPECT_EQ(ui().eDateTo->date(), QDate::currentDate());
    EXPECT_EQ(grid().rowCount(), 0);
    ASSERT_EQ(grid().columnCount(), 22);
    EXPECT_EQ(grid().headerData(0, Qt::Horizontal).toString(), QStringLiteral("№"));
    EXPECT_EQ(grid().headerData(17, Qt::Horizontal).toString(), QStringLiteral("Реальное время фасовки"));
    EXPECT_EQ(grid().headerData(21, Qt::Horizontal).toString(), QStringLiteral("Штрих-код контейнера"));
    EXPECT_EQ(ui().StringGrid1->columnWidth(4), 107);
}

TEST_F(TFrameJurnalTest, ListsTheDaysItemsInAndOutsideContainers) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const qint64 box = addBox();
    const qint64 inBox = pack(box, good, QStringLiteral("1.25"), QStringLiteral("0.1"), QStringLiteral("25"),
                              QStringLiteral("ряд; верх"));
    const qint64 loose = pack(0, good, QStringLiteral("2"));
    open();
    ui().sBitBtn2->click();
    ASSERT_EQ(grid().rowCount(), 2);
    const auto rowOf = [&](qint64 id) {
        for (int r = 0; r < grid().rowCount(); ++r) {
            if (grid().text(r, 0) == QString::number(id))
                return grid().row(r);
        }
        return QStringList();
    };
    const QStringList boxed = rowOf(inBox);
    EXPECT_EQ(boxed.mid(9, 5), (QStringList{"1,25", "1,35", "0,1", "25,0", "31,25"}));
    EXPECT_EQ(boxed.at(5), QStringLiteral("открыт"));
    const QStringList outside = rowOf(loose);
    EXPECT_EQ(outside.mid(2, 4), (QStringList{"0", {}, {}, "открыт"}));

    // The note with ";" keeps its line together in the export.
    fileDialogs.names.push_back(path(QStringLiteral("journal")));
    ui().sBitBtn1->click();
    EXPECT_EQ(messages.texts, QStringList{"Сохранено удачно!"});
    EXPECT_EQ(messages.captions, QStringList{"Сохранено!"});
    const QList<QStringList> lines = readCsv(path(QStringLiteral("journal.csv")));
    ASSERT_EQ(lines.size(), 3);
    for (const QStringList& line : lines)
        EXPECT_EQ(line.size(), 23);
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines.at(r).mid(0, 22), grid().row(r - 1));
}

TEST_F(TFrameJurnalTest, APeriodOfSeveralDaysListsEveryOperationWrittenInItOnce) {
    const QString good = addGood(QStringLiteral("Сыр"));
    const QDate first(2024, 3, 14);
    const struct {
        QDateTime written;
        bool listed;
    } moments[] = {
        {QDateTime(first.addDays(-1), QTime(23, 59, 59)), false},
        {QDateTime(first, QTime(0, 0)), true},
        {QDateTime(first, QTime(23, 59, 59, 500)), true},
        {QDateTime(first.addDays(1), QTime(0, 0)), true},
        {QDateTime(first.addDays(2), QTime(12, 0)), true},
        {QDateTime(first.addDays(2), QTime(23, 59, 30)), true},
        {QDateTime(first.addDays(3), QTime(0, 0)), false},
    };
    QStringList expected;
    for (const auto& m : moments) {
        const qint64 id = pack(0, good, QStringLiteral("1"));
        raw.exec(QStringLiteral("UPDATE tblOperations SET fUserRealTime = ? WHERE fId = ?"),
                 {NumberText::toSqlSerial(m.written), id});
        if (m.listed)
            expected << QString::number(id);
    }
    open();
    ui().eDateFrom->setDate(first);
    ui().eDateTo->setDate(first.addDays(2));
    ui().sBitBtn2->click();
    // Days are read as many at a time as a frame allows; the export waits for the last.
    while (page->loading()) {
        EXPECT_FALSE(ui().sBitBtn1->isEnabled());
        QApplication::processEvents();
    }
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    QStringList listed;
    for (int r = 0; r < grid().rowCount(); ++r)
        listed << grid().text(r, 0);
    EXPECT_EQ(listed, expected);

    // Pressing "Обновить" again starts afresh.
    ui().sBitBtn2->click();
    ui().sBitBtn2->click();
    while (page->loading())
        QApplication::processEvents();
    EXPECT_EQ(grid().rowCount(), expected.size());
}

TEST_F(TFrameJurnalTest, ADayWithoutOperationsOrAReversedRangeShowsOneEmptyRow) {
    const QString good = addGood(QStringLiteral("Сыр"));
    pack(0, good, QStringLiteral("2"));
    open();
    const QDate today = QDate::currentDate();
    for (const auto& [from, to] :
         {std::pair{today.addDays(-3), today.addDays(-3)}, std::pair{today, today.addDays(-1)}}) {
        ui().eDateFrom->setDate(from);
        ui().eDateTo->setDate(to);
        ui().sBitBtn2->click();
        EXPECT_EQ(grid().rowCount(), 1);
        EXPECT_EQ(grid().row(0).join(QString()), QString());
    }
    EXPECT_TRUE(messages.texts.isEmpty());

    fileDialogs.names.push_back(path(QStringLiteral("empty.csv")));
    ui().sBitBtn1->click();
    const QByteArray bytes = fileBytes(path(QStringLiteral("empty.csv")));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QByteArray(22, ';') + '\r');
    EXPECT_TRUE(lines.at(2).isEmpty());
}

TEST_F(TFrameJurnalTest, AFailingReadIsReportedOnceAndLeavesTheExportUsable) {
    open();
    raw.exec(QStringLiteral("DROP TABLE tblOperTypes"));
    ui().eDateFrom->setDate(QDate::currentDate().addDays(-5));
    ui().sBitBtn2->click();
    while (page->loading())
        QApplication::processEvents();
    EXPECT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(ui().sBitBtn1->isEnabled());
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(TFrameJurnalTest, AFailedExportNamesTheFileAndTheReason) {
    open();
    const QString folder = path(QStringLiteral("no-such-folder"));
    fileDialogs.names.push_back(folder + QStringLiteral("/journal.csv"));
    ui().sBitBtn1->click();
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(messages.texts.first().startsWith(
        QStringLiteral("Не удалось сохранить файл \"%1/journal.csv\":\r\n").arg(folder)));
    EXPECT_GT(messages.texts.first().size(),
              QStringLiteral("Не удалось сохранить файл \"%1/journal.csv\":\r\n").arg(folder).size());
    EXPECT_TRUE(ui().StringGrid1->isEnabled());
    EXPECT_TRUE(ui().sProgressBar1->isHidden());
}

} // namespace
