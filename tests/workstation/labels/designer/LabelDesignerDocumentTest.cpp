/*
 * Exercises LabelDesignerDocument through edits, undo and saving. Every test starts from a blank
 * 60 by 40 template, and positions are written in millimetres and scaled by
 * LabelUnits::PixelsPerMm. Results are checked through report(), bounds() and the undo stack, and
 * saves are read back with Fr3Reader and compared by root element. Other tests cover
 * byte-identical rewriting of a fixture, a save that fails, merged nudges, alignment and stacking
 * order, and copy and paste.
 */
#include "labels/designer/LabelDesignerDocument.h"
#include "labels/Fr3Reader.h"
#include "labels/Fr3Writer.h"
#include "labels/LabelUnits.h"
#include "labels/designer/LabelPictureData.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pixels per millimetre; mm() scales all four values of a frame by it.
constexpr double Mm = LabelUnits::PixelsPerMm;

QRectF mm(double x, double y, double w, double h) {
    return {x * Mm, y * Mm, w * Mm, h * Mm};
}

// An 8 by 4 red image encoded as PNG in memory, used as the picture's data.
QByteArray pngBytes() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A failed read is recorded as a non-fatal expectation and an empty LabelTemplate is returned, so
// the test can run on.
LabelTemplate readFixture(const char* name) {
    QString error;
    const auto report =
        Fr3Reader::readFile(QStringLiteral(QUORVEL_LABEL_FIXTURES "/") + QString::fromUtf8(name), &error);
    EXPECT_TRUE(report) << error.toStdString();
    return report.value_or(LabelTemplate());
}

class LabelDesignerDocumentTest : public ::testing::Test {
protected:
    // The empty second argument to reset leaves no file path.
    LabelDesignerDocumentTest() { document.reset(LabelTemplate::blank(60, 40), {}); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    LabelDesignerDocument document;
};

} // namespace

TEST_F(LabelDesignerDocumentTest, EveryKindInsertedMovedAndResizedUndoesToTheStartAndSavesAsBuilt) {
    const LabelTemplate start = document.report();
    // Names come from the kind plus a counter per kind, so the two Shape inserts become Shape1 and
    // Shape2.
    const QString memo = document.insert(LabelObjectKind::Memo, mm(2, 2, 30, 5), {{"Text", "[Доп.1]"}});
    const QString barcode = document.insert(LabelObjectKind::BarCode, mm(2, 10, 38, 16));
    const QString picture =
        document.insert(LabelObjectKind::Picture, mm(45, 2, 10, 10),
                        {{"Picture.PropData", LabelPictureData::fromImageFile(pngBytes())}});
    const QString line = document.insert(LabelObjectKind::Line, mm(2, 30, 50, 0));
    const QString rectangle = document.insert(LabelObjectKind::Shape, mm(40, 20, 10, 8));
    const QString ellipse =
        document.insert(LabelObjectKind::Shape, mm(50, 20, 8, 8), {{"Shape", "skEllipse"}});
    EXPECT_EQ(QStringList({memo, barcode, picture, line, rectangle, ellipse}),
              QStringList({"Memo1", "BarCode1", "Picture1", "Line1", "Shape1", "Shape2"}));
    // After each insert only the newest object is selected.
    EXPECT_EQ(document.selection(), QStringList{"Shape2"});

    document.setSelection({memo, barcode});
    // Moves both selected objects by 3 mm right and 1 mm down, so the barcode's left edge goes
    // from 2 mm to 5 mm.
    document.moveSelection(QPointF(3 * Mm, 1 * Mm));
    document.setBounds(picture, mm(44, 3, 12, 12));
    document.setAttributes({memo}, {{"Font.Style", "1"}}, "style");
    EXPECT_NEAR(document.bounds(barcode).left(), 5 * Mm, 1e-3);
    EXPECT_TRUE(document.modified());
    const LabelTemplate built = document.report();

    // Undoing every step must restore the start exactly and clear modified, so modified follows
    // the undo stack rather than the edit count.
    while (document.undoStack().canUndo())
        document.undoStack().undo();
    EXPECT_EQ(document.report().root, start.root);
    EXPECT_FALSE(document.modified());
    while (document.undoStack().canRedo())
        document.undoStack().redo();
    EXPECT_EQ(document.report().root, built.root);

    QString error;
    // A successful save clears modified and adopts the saved path.
    ASSERT_TRUE(document.save(path("built.fr3"), &error)) << error.toStdString();
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(document.filePath(), path("built.fr3"));
    const auto readBack = Fr3Reader::readFile(path("built.fr3"), &error);
    ASSERT_TRUE(readBack) << error.toStdString();
    // The file holds what was built, including the ellipse's Shape attribute, which the other
    // shapes lack.
    EXPECT_EQ(readBack->root, built.root);
    EXPECT_EQ(readBack->objects().size(), 6);
    EXPECT_EQ(readBack->findObject(ellipse).element->attribute("Shape"), "skEllipse");
}

TEST_F(LabelDesignerDocumentTest, OneEditKeepsEverythingElseOfATemplateWithUnknownParts) {
    const LabelTemplate original = readFixture("every-kind.fr3");
    // The fixture holds parts the document does not know; moving only BarCode1 must leave them
    // untouched.
    document.reset(original, {});
    document.setSelection({"BarCode1"});
    document.moveSelection(QPointF(Mm, 0));

    // What the file must hold: the original with only that one attribute changed.
    LabelTemplate expected = original;
    const LabelObjectRef barcode = expected.findObject("BarCode1");
    // The expected template is built by applying the same 1 mm move straight to a copy of the
    // original.
    expected.setObjectBounds(barcode, expected.objectBounds(barcode).translated(Mm, 0));

    QString error;
    ASSERT_TRUE(document.save(path("edited.fr3"), &error)) << error.toStdString();
    const auto readBack = Fr3Reader::readFile(path("edited.fr3"), &error);
    ASSERT_TRUE(readBack) << error.toStdString();
    EXPECT_EQ(readBack->root, expected.root);
    // Serialising both through Fr3Writer must give the same bytes, not just equal trees.
    EXPECT_EQ(Fr3Writer::toBytes(*readBack), Fr3Writer::toBytes(expected));
}

TEST_F(LabelDesignerDocumentTest, AFailedSaveLeavesTheDocumentUnsavedAndTheOldFileWhole) {
    document.insert(LabelObjectKind::Memo, mm(1, 1, 10, 5));
    QString error;
    ASSERT_TRUE(document.save(path("label.fr3"), &error));
    const QByteArray saved = Fr3Writer::toBytes(document.report());
    // The memo is still selected from its insert, so this move makes the document modified again.
    document.moveSelection(QPointF(Mm, Mm));

    // A folder that cannot exist: its parent is a file.
    QFile blocker(path("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(document.save(path("not-a-folder/label.fr3"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(document.modified());
    // The failed save keeps the old path and modified state.
    EXPECT_EQ(document.filePath(), path("label.fr3"));
    QFile old(path("label.fr3"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The earlier file still reads back as the version saved before the move.
    EXPECT_EQ(Fr3Reader::read(old.readAll())->root, Fr3Reader::read(saved)->root);
}

TEST_F(LabelDesignerDocumentTest, NudgesFoldIntoOneUndoStepAndNoOpsMakeNone) {
    const QString memo = document.insert(LabelObjectKind::Memo, mm(2, 2, 10, 5));
    const int steps = document.undoStack().count();
    for (int i = 0; i < 5; ++i)
        document.moveSelection(QPointF(0.1 * Mm, 0), LabelDesignerDocument::MergeNudge);
    EXPECT_EQ(document.undoStack().count(), steps + 1);
    EXPECT_NEAR(document.bounds(memo).left(), 2.5 * Mm, 1e-3);
    // A zero move, and a Text value the memo already holds, add no undo step.
    document.moveSelection(QPointF());
    document.setAttributes({memo}, {{"Text", ""}}, "same text");
    EXPECT_EQ(document.undoStack().count(), steps + 1);
    // One undo takes back all five nudges at once.
    document.undoStack().undo();
    EXPECT_NEAR(document.bounds(memo).left(), 2 * Mm, 1e-3);
}

TEST_F(LabelDesignerDocumentTest, AlignmentSizesAndOrderFollowTheSelection) {
    // The frames are a at (5, 2, 20, 5) and b at (10, 12, 10, 8) mm.
    const QString a = document.insert(LabelObjectKind::Memo, mm(5, 2, 20, 5));
    const QString b = document.insert(LabelObjectKind::Memo, mm(10, 12, 10, 8));
    document.setSelection({a, b});
    const struct {
        LabelDesignerDocument::Alignment alignment;
        QRectF a, b; // expected frames in mm
    } cases[] = {
        {LabelDesignerDocument::Alignment::Left, {5, 2, 20, 5}, {5, 12, 10, 8}},
        {LabelDesignerDocument::Alignment::Right, {5, 2, 20, 5}, {15, 12, 10, 8}},
        {LabelDesignerDocument::Alignment::Top, {5, 2, 20, 5}, {10, 2, 10, 8}},
        {LabelDesignerDocument::Alignment::Bottom, {5, 15, 20, 5}, {10, 12, 10, 8}},
        {LabelDesignerDocument::Alignment::HorizontalCentre, {5, 2, 20, 5}, {10, 12, 10, 8}},
        {LabelDesignerDocument::Alignment::VerticalCentre, {5, 8.5, 20, 5}, {10, 7, 10, 8}},
        {LabelDesignerDocument::Alignment::SameWidth, {5, 2, 20, 5}, {10, 12, 20, 8}},
        {LabelDesignerDocument::Alignment::SameHeight, {5, 2, 20, 5}, {10, 12, 10, 5}},
    };
    for (const auto& c : cases) {
        const int steps = document.undoStack().index();
        document.align(c.alignment);
        const auto near = [](const QRectF& actual, const QRectF& expectedMm) {
            const QRectF e(expectedMm.topLeft() * Mm, expectedMm.size() * Mm);
            return std::abs(actual.left() - e.left()) < 1e-3 && std::abs(actual.top() - e.top()) < 1e-3 &&
                   std::abs(actual.width() - e.width()) < 1e-3 &&
                   std::abs(actual.height() - e.height()) < 1e-3;
        };
        EXPECT_TRUE(near(document.bounds(a), c.a)) << int(c.alignment);
        EXPECT_TRUE(near(document.bounds(b), c.b)) << int(c.alignment);
        // Only an alignment that added a step is undone, so a no-op case does not undo an earlier
        // step and every case starts from the same frames.
        if (document.undoStack().index() > steps)
            document.undoStack().undo();
    }

    // Objects in report order, which is back to front: bringToFront moves a to the end of the
    // list.
    const auto order = [this] {
        QStringList names;
        for (const ConstLabelObjectRef& o : document.report().objects())
            names << o.element->attribute("Name");
        return names;
    };
    document.setSelection({a});
    document.bringToFront();
    EXPECT_EQ(order(), QStringList({b, a}));
    document.sendToBack();
    EXPECT_EQ(order(), QStringList({a, b}));
}

TEST_F(LabelDesignerDocumentTest, CopiesPasteUnderNewNamesWithTheirAttributesAndBandObjectsLandOnThePage) {
    document.reset(readFixture("every-kind.fr3"), {});
    document.setSelection({"Memo1", "BarCode1"});
    const QRectF memoFrame = document.bounds("Memo1");
    const QByteArray copied = document.copySelection();
    // The paste lands 2 mm right and down of the copied frames and selects the pasted objects in
    // copy order, so the memo's copy comes first.
    ASSERT_TRUE(document.paste(copied, QPointF(2 * Mm, 2 * Mm)));
    ASSERT_EQ(document.selection().size(), 2);
    const QString memoCopy = document.selection().first();
    EXPECT_NE(memoCopy, "Memo1");
    const QRectF pasted = document.bounds(memoCopy);
    EXPECT_NEAR(pasted.left(), memoFrame.left() + 2 * Mm, 1e-3);
    EXPECT_NEAR(pasted.top(), memoFrame.top() + 2 * Mm, 1e-3);
    EXPECT_EQ(pasted.size(), memoFrame.size());
    const ConstLabelObjectRef copy = document.report().findObject(memoCopy);
    // The copy sits on the page, not in a band, keeping the original's Text and its Formats child.
    EXPECT_EQ(copy.band, nullptr);
    EXPECT_EQ(copy.element->attribute("Text"),
              document.report().findObject("Memo1").element->attribute("Text"));
    EXPECT_NE(copy.element->child("Formats"), nullptr);

    document.duplicateSelection();
    EXPECT_EQ(document.selection().size(), 2);
    // Bytes that are not a copied template are refused and paste returns false.
    EXPECT_FALSE(document.paste("not a template", {}));
}
