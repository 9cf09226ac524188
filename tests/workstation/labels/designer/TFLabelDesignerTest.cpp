/*
 * Drives a shown label designer through simulated mouse, key, drag-and-drop and dialog input, then
 * checks the document, its undo stack, the saved .fr3 file and the PDF output. Each test gets a
 * fresh fixture: a temporary directory, scripted message boxes and file dialogs that record what
 * the designer asked and hand back prepared answers, and a designer sized 1100 × 700 at zoom 2
 * that takes its variable values from sampleValue. Positions are written in paper millimetres and
 * turned into canvas pixels by onScreen, so grid snapping can be checked in millimetres. Tests
 * that save first copy the shipped 60 × 40 template into the temporary directory and work on that
 * copy.
 */
#include "labels/designer/TFLabelDesigner.h"
#include "ScriptedMessages.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelUnits.h"
#include "labels/PdfLabelOutput.h"
#include "labels/designer/LabelCanvas.h"
#include "labels/designer/LabelPageDialog.h"
#include "labels/designer/LabelPreviewImage.h"
#include "widgets/BoxMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Document bounds are in pixels at zoom 1, so dividing by this gives millimetres and multiplying a
// millimetre point by it gives document units.
constexpr double Mm = LabelUnits::PixelsPerMm;
// The shipped 60 × 40 mm template that contains an object named BarCode1; tests that must write a
// file copy it into the temporary directory rather than saving over it.
const QString GoodTemplate = QStringLiteral(QUORVEL_FORMATS_DIR "/good-format-60x40.fr3");

// Stands in for the variable values the designer shows and prints: "Доп.2" has a distinct sample
// so the variable list and the printed PDF can be checked for it, and every other name simply
// shows itself.
QString sampleValue(const QString& name) {
    if (name == QStringLiteral("Доп.2"))
        return QStringLiteral("Партия 42");
    return name;
}

// Runs the external pdftotext tool with "-" as the output so the extracted text arrives on
// standard output, waiting at most 30 s; if the tool cannot run, the result is an empty string and
// the contains() checks that use it fail.
QString pdfText(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class TFLabelDesignerTest : public ::testing::Test {
protected:
    // The designer is shown and given a fixed size so that grab(), geometry and scroll-bar ranges
    // are real; zoom 2 makes one screen pixel half as many millimetres as at zoom 1, which the
    // drag tolerances rely on.
    TFLabelDesignerTest()
        : designer(&sampleValue) {
        designer.resize(1100, 700);
        designer.show();
        designer.canvas().setZoom(2);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Maps a paper position in millimetres to a canvas pixel for QTest; toPoint() rounds, so an
    // event can land up to half a pixel off the exact millimetre.
    QPoint onScreen(const QPointF& paperMm) const {
        return designer.canvas().toWidget(paperMm * Mm).toPoint();
    }
    // Left edge of the named object in millimetres, read back from the document rather than from
    // the screen.
    double leftMm(const QString& name) { return designer.document().bounds(name).left() / Mm; }

    QTemporaryDir dir;
    // Members are built in declaration order, so the scripted messages and file dialogs already
    // exist when the designer is constructed below and are destroyed after it.
    ScriptedMessages messages;
    ScriptedFileDialogs fileDialogs;
    TFLabelDesigner designer;
};

} // namespace

// Each press–move–release gesture must leave exactly one undo entry, whether it moves or resizes,
// and the resulting edges must lie on whole millimetres while snapping is on.
TEST_F(TFLabelDesignerTest, DraggingMovesAndResizesOnTheGridAsOneUndoStepEach) {
    const QString memo = designer.insertObject(LabelObjectKind::Memo); // 30 x 5 mm at 2, 2
    LabelCanvas& canvas = designer.canvas();
    const int steps = designer.document().undoStack().count();

    // The new memo spans 2–32 × 2–7 mm, so (10, 4) is inside its body and the gesture moves it
    // rather than resizing it.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onScreen({10, 4}));
    QTest::mouseMove(&canvas, onScreen({13.4, 6.3}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onScreen({13.4, 6.3}));
    const QRectF moved = designer.document().bounds(memo);
    EXPECT_NEAR(moved.left() / Mm, 5, 0.01); // 2 + 3.4 snapped to 5
    EXPECT_NEAR(moved.top() / Mm, 4, 0.01);  // 2 + 2.3 snapped to 4
    EXPECT_EQ(designer.document().undoStack().count(), steps + 1);

    // The bottom-right handle: the far corner lands on the grid, the near one stays.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onScreen({35, 9}));
    // After the move the memo spans 5–35 × 4–9 mm, so the press at (35, 9) grabbed its
    // bottom-right handle; 40.3 snaps to 40 and 12.8 to 13, while the left edge at 5 is untouched.
    QTest::mouseMove(&canvas, onScreen({40.3, 12.8}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onScreen({40.3, 12.8}));
    const QRectF resized = designer.document().bounds(memo);
    EXPECT_NEAR(resized.left() / Mm, 5, 0.01);
    EXPECT_NEAR(resized.right() / Mm, 40, 0.01);
    EXPECT_NEAR(resized.bottom() / Mm, 13, 0.01);
    EXPECT_EQ(designer.document().undoStack().count(), steps + 2);

    // Without snapping the object follows the mouse to the screen pixel.
    designer.action("ActionSnap")->trigger();
    // The snap action is a toggle, and this trigger switches snapping off; press and release
    // alone, with no move event between them, still drag the memo 1.3 mm from its left edge of 5,
    // giving 6.3.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onScreen({10, 6}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onScreen({11.3, 6}));
    EXPECT_NEAR(leftMm(memo), 6.3, 0.15); // within a screen pixel at 200 %
}

// A click only selects: an object off the grid stays where it is, no undo step, the file unchanged.
TEST_F(TFLabelDesignerTest, APlainClickSelectsAndMovesNothing) {
    QFile::copy(GoodTemplate, path("good.fr3"));
    // The copy may be read-only like its source, so the owner is given write permission before the
    // designer tries to save to it.
    QFile::setPermissions(path("good.fr3"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(designer.openFile(path("good.fr3")));
    // 0.8 and 20.3 mm are not whole millimetres, so any snapping triggered by a click would
    // visibly move the barcode.
    const QRectF offGrid(QPointF(0.8, 20.3) * Mm, designer.document().bounds("BarCode1").size());
    designer.document().setBounds("BarCode1", offGrid);
    const QRectF placed = designer.document().bounds("BarCode1");
    // Saving here makes the off-grid position the unmodified baseline, so the checks at the end
    // show that the click did not mark the document as changed.
    ASSERT_TRUE(designer.save());
    designer.document().setSelection({});
    const int steps = designer.document().undoStack().count();
    LabelCanvas& canvas = designer.canvas();

    const QPoint inside = onScreen(offGrid.center() / Mm);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, inside);
    EXPECT_EQ(designer.document().selection(), QStringList{"BarCode1"});
    // A hand that trembles by a pixel or two between press and release does not drag either.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, inside);
    // A one-pixel shift between press and release must stay below the drag threshold, otherwise
    // snapping would pull the barcode onto the grid.
    QTest::mouseMove(&canvas, inside + QPoint(1, 1));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, inside + QPoint(1, 1));

    EXPECT_EQ(designer.document().bounds("BarCode1"), placed);
    EXPECT_EQ(designer.document().undoStack().count(), steps);
    EXPECT_FALSE(designer.isWindowModified());
    EXPECT_FALSE(designer.document().modified());
}

// The save question can be put off: "Отмена" and Escape go back to editing with every change kept.
TEST_F(TFLabelDesignerTest, CancellingTheSaveQuestionKeepsTheDesignerOpenWithItsEdits) {
    QFile::copy(GoodTemplate, path("good.fr3"));
    QFile::setPermissions(path("good.fr3"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(designer.openFile(path("good.fr3")));
    designer.document().setSelection({"BarCode1"});
    designer.document().moveSelection(QPointF(0, -Mm));
    const QRectF moved = designer.document().bounds("BarCode1");

    // Escape on the designer asks; Escape on the question (no answer given) is "Отмена".
    QTest::keyClick(&designer, Qt::Key_Escape);
    // The first Escape asks, and the scripted box, having no choice queued, answers Cancel; the
    // second Escape asks again and is cancelled the same way, and close() then asks a third time.
    QTest::keyClick(&designer, Qt::Key_Escape);
    designer.close();
    EXPECT_TRUE(designer.isVisible());
    // One question per attempt shows that a cancelled question leaves the designer open, unsaved
    // and ready to ask again.
    EXPECT_EQ(messages.kinds, QStringList({"question", "question", "question"}));
    EXPECT_EQ(messages.texts.first(), "Шаблон этикетки изменён. Сохранить изменения?");
    EXPECT_TRUE(designer.document().modified());
    EXPECT_EQ(designer.document().bounds("BarCode1"), moved);

    // With Yes queued, close() saves to the template's own path before hiding, so reading the file
    // afterwards shows the moved barcode.
    messages.choices = {Messages::Choice::Yes};
    designer.close();
    EXPECT_FALSE(designer.isVisible());
    const auto saved = Fr3Reader::readFile(path("good.fr3"));
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->objectBounds(saved->findObject("BarCode1")).top(), moved.top(), 1e-3);
}

// The real question box: three answers, and Escape is "Отмена".
TEST(SaveQuestionBox, OffersYesNoCancelAndEscapeCancels) {
    BoxMessages boxes;
    QStringList buttons;
    // The zero-delay timer fires only after questionYesNoCancel has opened its modal box and
    // entered that box's event loop, so the box can be found as the active modal widget and
    // pressed from there.
    QTimer::singleShot(0, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(boxes.questionYesNoCancel("Шаблон этикетки изменён. Сохранить изменения?"),
              Messages::Choice::Cancel);
    // Button order follows the platform's layout rules, so the texts are sorted before being
    // compared.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Да", "Нет", "Отмена"}));
}

// The undo entry names the step it undoes ("Отменить Перемещение"); on the tool bar that name is only a
// tooltip, so the buttons after it never move under the pointer.
TEST_F(TFLabelDesignerTest, ToolBarButtonsStayPutWhateverTheUndoStepIsCalled) {
    auto* tools = designer.findChild<QToolBar*>("FileTools");
    ASSERT_NE(tools, nullptr);
    // The Preview button sits after Undo on the File tool bar, so its geometry shows whether the
    // undo button's width changed.
    QWidget* preview = tools->widgetForAction(designer.action("ActionPreview"));
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    const QRect before = preview->geometry();

    const QString memo = designer.insertObject(LabelObjectKind::Memo);
    designer.document().setSelection({memo});
    designer.document().moveSelection(QPointF(Mm, Mm));
    QApplication::processEvents();
    EXPECT_EQ(preview->geometry(), before);
    QAction* undo = designer.findChild<QAction*>("ToolUndo");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    // The tool-bar action keeps a fixed one-word text, so its button width is the same after any
    // edit.
    EXPECT_EQ(undo->text(), "Отменить");
    // section(' ', 1) drops the first word of the menu action's text, leaving the step name, for
    // example "Перемещение" from "Отменить Перемещение", and that name must appear in the tooltip.
    EXPECT_TRUE(undo->toolTip().contains(designer.action("ActionUndo")->text().section(' ', 1)))
        << undo->toolTip().toStdString();
    undo->trigger();
    // Undoing the move takes the memo back from 3 to its inserted left edge of 2 mm.
    EXPECT_NEAR(leftMm(memo), 2, 1e-4);
    EXPECT_EQ(preview->geometry(), before);
}

TEST_F(TFLabelDesignerTest, ArrowKeysNudgeByATenthOrAMillimetreAndDeleteRemoves) {
    const QString memo = designer.insertObject(LabelObjectKind::Memo);
    LabelCanvas& canvas = designer.canvas();
    canvas.setFocus();
    // A plain arrow nudges the selected memo by 0.1 mm, so two of them move its left edge from 2
    // to 2.2; Shift+Right adds a whole millimetre, giving 3.2.
    QTest::keyClick(&canvas, Qt::Key_Right);
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_NEAR(leftMm(memo), 2.2, 1e-4);
    QTest::keyClick(&canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(leftMm(memo), 3.2, 1e-4);
    // A single undo brings back 2 mm, which means all three consecutive nudges were merged into
    // one undo step.
    designer.document().undoStack().undo();
    EXPECT_NEAR(leftMm(memo), 2, 1e-4);
    // The memo is still selected from its insertion, so Delete removes it and the new document has
    // no objects left.
    QTest::keyClick(&canvas, Qt::Key_Delete);
    EXPECT_TRUE(designer.document().report().objects().isEmpty());
}

TEST_F(TFLabelDesignerTest, VariablesShowTheirValuesAndBecomeFieldsByDoubleClickOrDrop) {
    QTreeWidget& list = designer.variableList();
    // The tree has exactly two top-level groups; the first is titled with the template set's name
    // and the variables sit beneath, hence the recursive search.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "Этикетка товара (Quorvel) RU");
    const QList<QTreeWidgetItem*> found = list.findItems("Доп.2", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // Column 1 shows the value supplied by sampleValue, not the variable's name.
    EXPECT_EQ(found.first()->text(1), "Партия 42");

    // A double-click inserts a memo whose text is the variable name in square brackets and selects
    // it, so the new object's name is read from the selection.
    emit list.itemDoubleClicked(found.first(), 0);
    const QString field = designer.document().selection().value(0);
    EXPECT_EQ(designer.document().report().findObject(field).element->attribute("Text"), "[Доп.2]");

    QMimeData data;
    data.setData(LabelCanvas::VariableMimeType, QByteArray("Цена"));
    // 20.2 and 30.4 mm are off the grid, so the check below also shows that dropped fields snap:
    // the left edge becomes 20.
    const QPointF at = designer.canvas().toWidget(QPointF(20.2, 30.4) * Mm);
    // The enter event precedes the drop, as in a real drag; both carry the variable name under the
    // canvas's own MIME type.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&designer.canvas(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&designer.canvas(), &drop);
    const QString dropped = designer.document().selection().value(0);
    EXPECT_NE(dropped, field);
    EXPECT_EQ(designer.document().report().findObject(dropped).element->attribute("Text"), "[Цена]");
    EXPECT_NEAR(designer.document().bounds(dropped).left() / Mm, 20, 0.01);
}

TEST_F(TFLabelDesignerTest, AFileThatIsNoTemplateIsNamedAndLeftAloneAndAMissingOneOpensEmpty) {
    const QByteArray junk = "<html>not a label</html>";
    QFile file(path("broken.fr3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();

    // A file that cannot be read as a template returns false, reports one error naming the path,
    // keeps the empty document without a path and leaves the file's bytes as they were.
    EXPECT_FALSE(designer.openFile(path("broken.fr3")));
    ASSERT_EQ(messages.kinds, QStringList{"error"});
    EXPECT_TRUE(messages.texts.first().contains(path("broken.fr3")));
    EXPECT_TRUE(designer.document().report().objects().isEmpty());
    EXPECT_TRUE(designer.document().filePath().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);

    // A missing file also returns false, but the message count stays at one: no error is shown for
    // it, and the document keeps having no path.
    EXPECT_FALSE(designer.openFile(path("missing.fr3")));
    EXPECT_EQ(messages.kinds.size(), 1);
    EXPECT_TRUE(designer.document().filePath().isEmpty());
}

// Without a queued answer the scripted question would cancel, so each close() below sets
// messages.answers first to pick Yes or No.
TEST_F(TFLabelDesignerTest, ClosingWithChangesAsksAndAFailedSaveKeepsItOpen) {
    ASSERT_TRUE(designer.openFile(GoodTemplate));
    designer.document().setSelection({"BarCode1"});
    designer.document().moveSelection(QPointF(Mm, 0));
    EXPECT_TRUE(designer.isWindowModified());

    // Yes, but the template now lives where nothing can be written.
    QFile blocker(path("file"));
    // A plain file named "file" makes "file/label.fr3" impossible to create, because its parent
    // would have to be a directory.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // reset() keeps the loaded report but points the document at the unwritable path; the barcode
    // is selected and moved again so there are unsaved changes to ask about.
    designer.document().reset(designer.document().report(), path("file/label.fr3"));
    designer.document().setSelection({"BarCode1"});
    designer.document().moveSelection(QPointF(Mm, 0));
    messages.answers = {true};
    designer.close();
    EXPECT_TRUE(designer.isVisible());
    // Yes leads to a save that fails; the failure is reported as an error and the window stays
    // open rather than losing the edits.
    EXPECT_EQ(messages.kinds, QStringList({"question", "error"}));

    messages.answers = {false};
    designer.close();
    EXPECT_FALSE(designer.isVisible());
    // No closes the window without saving, so nothing is written to the unwritable path.
    EXPECT_FALSE(QFile::exists(path("file/label.fr3")));
}

// What a new user does first: move the barcode, add a field, save, print a test label to PDF.
TEST_F(TFLabelDesignerTest, AnEditedShippedTemplateSavesAndPrintsTheChangeToPdf) {
    QFile::copy(GoodTemplate, path("good.fr3"));
    QFile::setPermissions(path("good.fr3"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(designer.openFile(path("good.fr3")));
    const QRectF barcode = designer.document().bounds("BarCode1");
    designer.document().setSelection({"BarCode1"});
    designer.document().moveSelection(QPointF(0, -Mm));
    // insertVariable creates a memo bound to "Доп.2"; setBounds then places it at the memo's
    // default 2, 2 mm and 30 × 5 mm.
    const QString field = designer.insertVariable("Доп.2");
    designer.document().setBounds(field, QRectF(QPointF(2, 2) * Mm, QSizeF(30, 5) * Mm));
    ASSERT_TRUE(designer.save());
    EXPECT_FALSE(designer.isWindowModified());

    const auto saved = Fr3Reader::readFile(path("good.fr3"));
    ASSERT_TRUE(saved);
    // The saved file is read back with Fr3Reader, independently of the designer, so the comparison
    // covers the written format: the barcode's top is 1 mm higher than before.
    EXPECT_NEAR(saved->objectBounds(saved->findObject("BarCode1")).top(), barcode.top() - Mm, 1e-3);
    EXPECT_EQ(saved->findObject(field).element->attribute("Text"), "[Доп.2]");

    // The factory returns a PdfLabelOutput that writes into the "pdf" subdirectory; the second
    // argument is passed as given, and the checks below look only at file names and extracted
    // text.
    designer.setPrinting([this] { return std::make_unique<PdfLabelOutput>(path("pdf")); },
                         QPointF(0.5, -0.5));
    ASSERT_TRUE(designer.testPrint());
    const QStringList pdfs = QDir(path("pdf")).entryList({"test-*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    // The test print fills variables through sampleValue, so the PDF text contains the sample
    // value rather than the variable name.
    EXPECT_TRUE(pdfText(path("pdf/") + pdfs.first()).contains("Партия 42"));

    ASSERT_TRUE(designer.calibrationPrint());
    const QStringList calibration = QDir(path("pdf")).entryList({"calibration-*.pdf"});
    ASSERT_EQ(calibration.size(), 1);
    // The calibration print goes to its own "calibration-" file, which must contain the line
    // "Рамка: 2 мм".
    EXPECT_TRUE(pdfText(path("pdf/") + calibration.first()).contains("Рамка: 2 мм"));
}

TEST_F(TFLabelDesignerTest, ScreenshotWithTheShippedItemTemplate) {
    ASSERT_TRUE(designer.openFile(GoodTemplate));
    designer.document().setSelection({"BarCode1"});
    // Pending layout and paint events are processed so grab() captures the window with the
    // barcode's selection drawn.
    QApplication::processEvents();
    EXPECT_TRUE(designer.grab().save(QStringLiteral(QUORVEL_SCREENSHOT_DIR "/label-designer.png")));
}

TEST_F(TFLabelDesignerTest, ThePropertyPanelWritesTheSelectedObjectOneUndoStepPerEdit) {
    const QString memo = designer.insertObject(LabelObjectKind::Memo);
    const auto attribute = [this, &memo](const char* name) {
        return designer.document().report().findObject(memo).element->attribute(QString::fromUtf8(name));
    };
    // index() rather than count() is used because the edits below are counted by the stack's
    // current position.
    const int steps = designer.document().undoStack().index();
    designer.findChild<QCheckBox*>("PropertyBold")->setChecked(true);
    // The spin box takes the size as typed, but the template stores a different number: 12 becomes
    // a Font.Height of -16.
    designer.findChild<QDoubleSpinBox*>("PropertyFontSize")->setValue(12);
    designer.findChild<QCheckBox*>("PropertyFrameTop")->setChecked(true);
    designer.findChild<QDoubleSpinBox*>("PropertyLeft")->setValue(7.5);
    EXPECT_EQ(attribute("Font.Style"), "1");
    EXPECT_EQ(attribute("Font.Height"), "-16");
    EXPECT_EQ(attribute("Frame.Typ"), "4");
    EXPECT_NEAR(leftMm(memo), 7.5, 1e-4);
    // Each of the four panel edits leaves its own undo step: bold, font size, top frame and left
    // edge.
    EXPECT_EQ(designer.document().undoStack().index(), steps + 4);

    const QString barcode = designer.insertObject(LabelObjectKind::BarCode);
    auto* types = designer.findChild<QComboBox*>("PropertyBarType");
    // setCurrentIndex alone does not emit QComboBox::activated, which fires only on user choice,
    // so the signal is emitted by hand to make the panel apply the barcode type.
    types->setCurrentIndex(types->findData("bcCode128"));
    emit types->activated(types->currentIndex());
    EXPECT_EQ(designer.document().report().findObject(barcode).element->attribute("BarType"), "bcCode128");
    // Undoing every step, including both insertions, empties the document, which shows that
    // inserts and property edits all go through the undo stack.
    while (designer.document().undoStack().canUndo())
        designer.document().undoStack().undo();
    EXPECT_TRUE(designer.document().report().objects().isEmpty());
}

TEST_F(TFLabelDesignerTest, PicturesComeFromPngOrJpegFilesAndOtherFilesAreRefused) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path("logo.jpg"), "JPEG"));
    QFile text(path("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();

    // The scripted file dialog hands out these names in order: the first insertion gets the text
    // file disguised as PNG, the second the real JPEG.
    fileDialogs.names = {path("notes.png"), path("logo.jpg")};
    // A file that is not a PNG or JPEG image is refused with one error and insertObject returns an
    // empty name, adding nothing.
    EXPECT_TRUE(designer.insertObject(LabelObjectKind::Picture).isEmpty());
    EXPECT_EQ(messages.kinds, QStringList{"error"});
    const QString picture = designer.insertObject(LabelObjectKind::Picture);
    ASSERT_FALSE(picture.isEmpty());
    // The picture's data is stored in the template as hexadecimal text that must begin with this
    // fixed prefix.
    EXPECT_TRUE(designer.document()
                    .report()
                    .findObject(picture)
                    .element->attribute("Picture.PropData")
                    .startsWith("0A544A504547496D616765"));
    // An empty render error means the canvas could draw the embedded JPEG.
    EXPECT_TRUE(designer.canvas().renderError().isEmpty());
}

TEST_F(TFLabelDesignerTest, PageSetupPresetsAndOrientationReachTheTemplateAndTheCanvasSize) {
    // The scripted dialog runs when pageSetup opens the page dialog: it picks preset 4, emits
    // activated as a user would, switches to the second orientation and accepts.
    messages.dialogScripts.push_back([](QDialog& dialog) {
        auto& page = static_cast<LabelPageDialog&>(dialog);
        page.presetBox()->setCurrentIndex(4); // 100 x 150 mm
        emit page.presetBox()->activated(4);
        page.orientationBox()->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    designer.pageSetup();
    const LabelPage page = designer.document().report().pageLayout();
    // Landscape swaps the preset's 100 × 150 mm into 150 wide by 100 high.
    EXPECT_EQ(page.paperSizeMm(), QSizeF(150, 100));
    EXPECT_TRUE(page.landscape);
    // The page change is one undo step; undoing it brings back the template's 60 × 40 mm.
    designer.document().undoStack().undo();
    EXPECT_EQ(designer.document().report().pageLayout().paperSizeMm(), QSizeF(60, 40));

    // True size: a millimetre of paper is a millimetre of screen at every zoom.
    LabelCanvas& canvas = designer.canvas();
    for (const double zoom : {1.0, 2.0, 4.0}) {
        canvas.setZoom(zoom);
        // Pixels per millimetre on screen are the widget's logical DPI over 25.4 mm per inch,
        // times the zoom; at zoom 2 and 96 DPI that is about 7.56, so 60 mm is about 453 pixels.
        const double perMm = canvas.logicalDpiX() / 25.4 * zoom;
        // The canvas adds a Border on each side of the paper, so twice that is taken off before
        // comparing, within one pixel.
        EXPECT_NEAR(canvas.width() - 2 * LabelCanvas::Border, 60 * perMm, 1) << zoom;
    }
    designer.action("ActionZoomFit")->trigger();
    // Zoom-to-fit must make the whole canvas no wider than the scroll area's viewport.
    EXPECT_LE(canvas.width(), designer.findChild<QScrollArea*>("LabelScroll")->viewport()->width());
}

// Enter ends a typed size; it never presses a colour or picture button the focus once passed.
TEST_F(TFLabelDesignerTest, EnterInASizeFieldTakesTheSizeAndOpensNoChooser) {
    const QString memo = designer.insertObject(LabelObjectKind::Memo);
    auto* left = designer.findChild<QDoubleSpinBox*>("PropertyLeft");
    ASSERT_NE(left, nullptr);
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, "7");
    // Return is pressed in the focused spin box; the typed 7 must reach the memo's left edge, and
    // no chooser dialog may run and no window close.
    QTest::keyClick(left, Qt::Key_Return);
    EXPECT_NEAR(leftMm(memo), 7, 1e-4);
    // dialogsRun records every dialog the scripted messages ran, so its contents are printed if
    // one was opened.
    EXPECT_TRUE(messages.dialogsRun.isEmpty()) << messages.dialogsRun.join(' ').toStdString();
    EXPECT_TRUE(designer.isVisible());
}

// Ctrl+Y next to the platform's own redo keys; named twice, a key would be ambiguous and do nothing.
// (Where the platform lacks Ctrl+Y, a real window shows it: the acceptance suite's goods card scenario.)
TEST_F(TFLabelDesignerTest, CtrlYRedoesWhatCtrlZUndid) {
    const QString memo = designer.insertObject(LabelObjectKind::Memo);
    // Shortcuts fire only in the active window, so the test waits until the window manager has
    // actually activated the designer.
    designer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
    LabelCanvas& canvas = designer.canvas();
    canvas.setFocus();
    // Ctrl+Z undoes the insertion, so the document is empty again.
    QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(designer.document().report().objects().isEmpty());
    QTest::keyClick(&canvas, Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+Y redoes it; a non-null bounds rectangle means the memo exists again.
    EXPECT_FALSE(designer.document().bounds(memo).isNull());
}

// A new object lands where the page is seen, each next one two millimetres on from the one before.
TEST_F(TFLabelDesignerTest, NewObjectsLandInViewEachBesideTheLast) {
    LabelCanvas& canvas = designer.canvas();
    // At zoom 4 the 60 × 40 mm page is larger than the viewport, so scrolling to the far
    // bottom-right leaves the page's top-left corner out of view.
    canvas.setZoom(4);
    auto* scroll = designer.findChild<QScrollArea*>("LabelScroll");
    QApplication::processEvents();
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // An object counts as seen when its top-left corner, mapped from document units to canvas
    // pixels and then into the viewport, lies inside the viewport's rectangle.
    const auto seen = [&](const QString& name) {
        const QPointF corner = designer.document().bounds(name).topLeft();
        return scroll->viewport()->rect().contains(
            canvas.mapTo(scroll->viewport(), canvas.toWidget(corner).toPoint()));
    };

    const QString first = designer.insertObject(LabelObjectKind::Memo);
    EXPECT_TRUE(seen(first));
    // Placement follows the scrolled view: more than 10 mm from the left edge, where the default 2
    // mm would be hidden.
    EXPECT_GT(designer.document().bounds(first).left() / Mm, 10); // not at the page's corner, out of view
    const QString second = designer.insertObject(LabelObjectKind::BarCode);
    const QPointF step =
        (designer.document().bounds(second).topLeft() - designer.document().bounds(first).topLeft()) / Mm;
    // The next object is offset 2 mm right and 2 mm down from the previous one.
    EXPECT_NEAR(step.x(), 2, 1e-4);
    EXPECT_NEAR(step.y(), 2, 1e-4);

    // Back at the page's corner, the last one is out of view: the next starts in view again.
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QString third = designer.insertObject(LabelObjectKind::Line);
    EXPECT_TRUE(seen(third));
    // With the view back at the corner, the previous object is out of view, so the next one starts
    // again at the default 2, 2 mm.
    EXPECT_NEAR(designer.document().bounds(third).left() / Mm, 2, 1e-4);
    EXPECT_NEAR(designer.document().bounds(third).top() / Mm, 2, 1e-4);
}

namespace {

// The width in pixels of the black run through a row of an image (first to last dark pixel).
int darkWidth(const QImage& image, int row) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, row)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    // The run includes the light gaps between the first and last dark pixels, so for a barcode it
    // measures the whole bar area; a row with no dark pixel gives 0.
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// What the canvas shows is what prints: the barcode is as wide on screen as on a 203-dpi label.
TEST_F(TFLabelDesignerTest, TheCanvasDrawsTheBarcodeAsWideAsItPrints) {
    const QString code = designer.insertObject(LabelObjectKind::BarCode);
    // The barcode fills 50 × 20 mm from 5, 5 mm, so a row 8 mm down crosses its bars.
    designer.document().setBounds(code, QRectF(QPointF(5, 5) * Mm, QSizeF(50, 20) * Mm));
    // Clearing the selection keeps the selection frame and handles from adding dark pixels to the
    // measured row.
    designer.document().setSelection({});
    const double rowMm = 8; // through the bars, above the digits
    const QImage printed =
        LabelPreviewImage::render(designer.document().report(), &sampleValue, 203, nullptr);
    // The label is rendered at 203 dots per inch; the 8 mm row is int(8 × 203 / 25.4) = row 63,
    // and the pixel width is turned back into millimetres by multiplying by 25.4 / 203.
    const double printedMm = darkWidth(printed, int(rowMm * 203 / 25.4)) * 25.4 / 203;
    ASSERT_GT(printedMm, 20);
    LabelCanvas& canvas = designer.canvas();
    for (const double zoom : {1.0, 1.5, 2.0, 3.0}) {
        canvas.setZoom(zoom);
        QApplication::processEvents();
        const QImage shown = canvas.grab().toImage();
        // canvas.scale() times Mm gives screen pixels per paper millimetre at this zoom.
        const double perMm = canvas.scale() * Mm;
        const int row = int(canvas.toWidget(QPointF(0, rowMm) * Mm).y());
        // The tolerance is 1.5 screen pixels converted to millimetres, so it shrinks as the zoom
        // grows.
        EXPECT_NEAR(darkWidth(shown, row) / perMm, printedMm, 1.5 / perMm) << "zoom " << zoom;
    }
}

// A template printing would refuse is not saved without a word: the question names the object.
TEST_F(TFLabelDesignerTest, SavingATemplatePrintingWouldRefuseAsksNamingTheObject) {
    QFile::copy(GoodTemplate, path("good.fr3"));
    QFile::setPermissions(path("good.fr3"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(designer.openFile(path("good.fr3")));
    // The file's bytes are read before editing so they can be compared after the refused save.
    QFile original(path("good.fr3"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    const QRectF barcode = designer.document().bounds("BarCode1");
    // Moving the barcode 30 mm right on a 60 mm wide label takes it past the edge; the canvas then
    // reports a render error naming the object.
    designer.document().setBounds("BarCode1", barcode.translated(30 * Mm, 0));
    EXPECT_TRUE(designer.canvas().renderError().contains("BarCode1"))
        << designer.canvas().renderError().toStdString();

    messages.answers = {false};
    // With No queued, save() returns false after one question naming the object, the file keeps
    // its earlier bytes and the document stays modified.
    EXPECT_FALSE(designer.save());
    ASSERT_EQ(messages.kinds, QStringList{"question"});
    EXPECT_TRUE(messages.texts.last().contains("«BarCode1» выходит за край"))
        << messages.texts.last().toStdString();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    original.close();
    EXPECT_TRUE(designer.document().modified());

    // Yes saves despite the problem and clears the modified flag.
    messages.answers = {true};
    EXPECT_TRUE(designer.save());
    EXPECT_FALSE(designer.document().modified());

    // Moved back onto the label, it saves without a question.
    designer.document().setBounds("BarCode1", barcode);
    EXPECT_TRUE(designer.save());
    // Back within the label, save() asks nothing, so the count stays at the two questions asked
    // before.
    EXPECT_EQ(messages.kinds.size(), 2);
}
