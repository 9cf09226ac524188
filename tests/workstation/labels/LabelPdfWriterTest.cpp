// The program's own label PDF read back as a person and a printer would: its text, where its shapes,
// clips and pictures land on the printer's dots.
#include "LabelPdfProbe.h"

#include "labels/LabelPdfWriter.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Dpi = 203;

// One 60×40 mm page drawn by `draw`, written to a file of the folder.
QString writePage(const QTemporaryDir& dir, const char* name, const std::function<void(QPainter&)>& draw) {
    LabelPdfWriter writer(QSizeF(60, 40), Dpi);
    QPainter painter(&writer.newPage());
    draw(painter);
    painter.end();
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writer.finish(QStringLiteral("Этикетка"), QStringLiteral("test")));
    return path;
}

QFont face(const char* family, int points) {
    QFont font(QString::fromLatin1(family));
    font.setPointSize(points);
    return font;
}

int darkDots(const QImage& page, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

TEST(LabelPdfWriter, TextReadsBackWithMoreGlyphsOfOneFaceThanOneFontHolds) {
    QTemporaryDir dir;
    // 352 different letters of one face: they take two fonts of the file.
    QString letters;
    for (char16_t c = 0x0100; c < 0x0180; ++c)
        letters += QChar(c);
    for (char16_t c = 0x0410; c < 0x0450; ++c)
        letters += QChar(c);
    for (char16_t c = 0x00C0; c < 0x0100; ++c)
        letters += QChar(c);
    for (char16_t c = 'A'; c <= 'Z'; ++c)
        letters += QChar(c);
    for (char16_t c = 'a'; c <= 'z'; ++c)
        letters += QChar(c);
    const QString pdf = writePage(dir, "letters.pdf", [&](QPainter& painter) {
        painter.setFont(face("DejaVu Sans", 4));
        for (int line = 0; line * 40 < letters.size(); ++line)
            painter.drawText(QPointF(10, 20 + line * 30), letters.mid(line * 40, 40));
    });
    const QString text = LabelPdfProbe::text(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(text, letters);
}

TEST(LabelPdfWriter, LettersTheFaceLacksAreDrawnByTheFaceThatHasThem) {
    QTemporaryDir dir;
    // The snowman is not in the face asked for: the system's other face draws it, and the words around
    // it still read back.
    const auto draw = [](const QString& text) {
        return [text](QPainter& painter) {
            painter.setFont(face("Liberation Sans", 14));
            painter.drawText(QPointF(20, 100), text);
        };
    };
    const QString with = writePage(dir, "with.pdf", draw(QStringLiteral("Сыр ☃ Российский")));
    const QString without = writePage(dir, "without.pdf", draw(QStringLiteral("Сыр   Российский")));
    const QString text = LabelPdfProbe::text(with);
    EXPECT_TRUE(text.contains(QStringLiteral("Сыр"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Российский"))) << text.toStdString();
    const QRect line(0, 40, 480, 80);
    EXPECT_GT(darkDots(LabelPdfProbe::firstPage(with, Dpi), line),
              darkDots(LabelPdfProbe::firstPage(without, Dpi), line) + 20);
}

TEST(LabelPdfWriter, ShapesClipsAndPicturesLandOnTheDotsThePainterGave) {
    QTemporaryDir dir;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString pdf = writePage(dir, "shapes.pdf", [&](QPainter& painter) {
        painter.fillRect(QRect(10, 10, 30, 20), Qt::black);
        painter.save();
        // Clipped to 20×20 dots at (100, 10): the 100×100 square shows only there.
        painter.setClipRect(QRect(100, 10, 20, 20));
        painter.fillRect(QRect(60, 0, 100, 100), Qt::black);
        painter.restore();
        // Turned a quarter about (300, 100): the 40×10 bar stands 10 wide and 40 high.
        painter.save();
        painter.translate(300, 100);
        painter.rotate(90);
        painter.fillRect(QRect(0, 0, 40, 10), Qt::black);
        painter.restore();
        painter.drawImage(QRect(200, 200, 40, 40), red);
    });
    const QImage page = LabelPdfProbe::firstPage(pdf, Dpi);
    ASSERT_EQ(page.size(), QSize(480, 320));
    const struct {
        const char* what;
        QRect area;
        int dark;
    } areas[] = {
        {"filled rectangle", QRect(10, 10, 30, 20), 600},
        {"its edge stays white", QRect(41, 10, 5, 20), 0},
        {"the clip's window", QRect(100, 10, 20, 20), 400},
        {"clipped away", QRect(60, 31, 100, 60), 0},
        {"clipped away, left", QRect(60, 0, 39, 30), 0},
        {"the turned bar", QRect(290, 100, 10, 40), 400},
        {"beside the turned bar", QRect(300, 100, 40, 10), 0},
    };
    for (const auto& a : areas)
        EXPECT_EQ(darkDots(page, a.area), a.dark) << a.what;
    // Red in grey is about 76: dark, and not black.
    const QImage colour = page;
    EXPECT_NEAR(qGray(colour.pixel(220, 220)), 76, 10);
}

} // namespace
