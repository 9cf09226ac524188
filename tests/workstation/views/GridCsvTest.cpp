#include "views/GridCsv.h"
#include "ViewsFixture.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GridCsv, ANameWithoutAnyDotGetsTheCsvExtension) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/home/op/containers", "/home/op/containers.csv"},
        {"/home/op/list.txt", "/home/op/list.txt"},
        {"/home/op/list.csv", "/home/op/list.csv"},
        // The dot of a folder counts: nothing is appended.
        {"/home/op.d/list", "/home/op.d/list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridCsv::fileNameFor(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written))
            << c.chosen;
}

class GridCsvFile : public ::testing::Test {
protected:
    QString write(const StringGrid& grid) {
        failure = GridCsv::write(grid, file, [this](int percent) { percents << percent; });
        return failure;
    }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("out.csv"));
    QString failure;
    QList<int> percents;
};

TEST_F(GridCsvFile, HeaderAndEmptyRowAreTwoLinesOfSeparators) {
    StringGrid grid(3);
    grid.appendRow({QStringLiteral("№"), QStringLiteral("Вес нетто"), QStringLiteral("Цена")});
    grid.appendRow({});
    ASSERT_EQ(write(grid), QString());
    QStringDecoder cp1251("windows-1251");
    EXPECT_EQ(QString(cp1251.decode(fileBytes(file))), QStringLiteral("№;Вес нетто;Цена;\r\n;;;\r\n"));
    EXPECT_EQ(percents, (QList<int>{0, 50}));
}

TEST_F(GridCsvFile, CellsWithSeparatorsQuotesOrLineBreaksReadBackCellForCell) {
    const QStringList cells = {QStringLiteral("1,25"),
                               QStringLiteral("паллета; верхний ряд"),
                               QStringLiteral("сорт \"Экстра\""),
                               QStringLiteral("строка 1\r\nстрока 2"),
                               QStringLiteral("только\nLF"),
                               QStringLiteral("\"")};
    StringGrid grid(cells.size());
    grid.appendRow({QStringLiteral("Вес"), QStringLiteral("Примечание")});
    grid.appendRow(cells);
    ASSERT_EQ(write(grid), QString());

    const QList<QStringList> rows = readCsv(file);
    ASSERT_EQ(rows.size(), 2);
    // Every cell is followed by ";", so a reader sees one more, empty cell at the end of each line.
    EXPECT_EQ(rows.at(0),
              (QStringList{QStringLiteral("Вес"), QStringLiteral("Примечание"), {}, {}, {}, {}, {}}));
    EXPECT_EQ(rows.at(1), cells + QStringList{QString()});
    // Cells without those characters are written exactly as shown.
    QStringDecoder cp1251("windows-1251");
    const QString text = cp1251.decode(fileBytes(file));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Вес;Примечание;;;;;\r\n1,25;\"паллета; верхний ряд\";")))
        << text.toStdString();
}

TEST_F(GridCsvFile, AFailedWriteLeavesTheEarlierFileAsItWas) {
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export\r\n");
    }
    StringGrid grid(1);
    grid.appendRow({QStringLiteral("Имя товара")});
    for (int r = 0; r < 100; ++r)
        grid.appendRow({QStringLiteral("товар %1").arg(r)});
    // A text the code page cannot hold stops the export half-way.
    grid.appendRow({QStringLiteral("товар 中")});
    EXPECT_NE(write(grid), QString());
    EXPECT_EQ(fileBytes(file), QByteArray("earlier export\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});

    file = dir.filePath(QStringLiteral("no such folder/out.csv"));
    EXPECT_NE(write(grid), QString());
}

} // namespace
