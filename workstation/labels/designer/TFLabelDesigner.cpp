/*
 * Builds the label designer dialog around one LabelDesignerDocument, doc, which every part shares:
 * the canvas draws and edits it, the property panel edits its selection, the variable tree offers
 * names to drop or insert, and menu and tool bar actions call into doc, whose undo stack backs
 * Undo and Redo. Document signals drive the window title, the rulers and the property panel's
 * width, while zoom and scroll bar changes re-place the rulers. Opening resets doc from a file or
 * a blank page, saving first checks that the template still prints, and test and calibration
 * prints go through the output factory that setPrinting stores.
 */
#include "TFLabelDesigner.h"

#include "LabelCalibration.h"
#include "LabelCanvas.h"
#include "LabelPageDialog.h"
#include "LabelPreviewImage.h"
#include "LabelPropertyPanel.h"
#include "LabelRuler.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelUnits.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"
#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"
#include "widgets/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One filter serves both the open and the save dialog.
const QString TemplateFilter = QObject::tr("Файлы этикеток (*.fr3)");
// Clipboard format for copied objects; paste only acts on clipboard data that carries it, so text
// copied from other programs is ignored.
const QString ObjectsMimeType = QStringLiteral("application/x-quorvel-label-objects");
constexpr double PreviewScreenDpi = 192; // twice the true size on a 96-dpi screen, so small digits read

// The variable list hands out its names for dropping on the page.
class VariableTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only a child item, a variable under its category, gives drag data; a category row gives
    // none, so no drag starts from it. Only the first item counts: the drag carries its bare name
    // for the canvas and the bracketed name as plain text for other drop targets.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto* data = new QMimeData;
        const QString name = items.first()->text(0);
        data->setData(LabelCanvas::VariableMimeType, name.toUtf8());
        data->setText(QLatin1Char('[') + name + QLatin1Char(']'));
        return data;
    }
};

// Starting size in millimetres for a new object; insertObject multiplies it by
// LabelUnits::PixelsPerMm. A line gets zero height, so it starts as a 30 mm horizontal stroke;
// shapes and any other kind fall to 20 × 10 mm.
QSizeF defaultSizeMm(LabelObjectKind kind) {
    switch (kind) {
    case LabelObjectKind::Memo:
        return {30, 5};
    case LabelObjectKind::BarCode:
        return {38, 16};
    case LabelObjectKind::Picture:
        return {15, 15};
    case LabelObjectKind::Line:
        return {30, 0};
    case LabelObjectKind::Shape:
    case LabelObjectKind::Unsupported:
        break;
    }
    return {20, 10};
}

} // namespace

// values is kept for the variable list, the preview, the print check and printing, and is also
// handed to the canvas; it may be empty, which fillVariables checks before calling it.
TFLabelDesigner::TFLabelDesigner(const LabelExpression::Lookup& values, QWidget* parent)
    : QDialog(parent)
    , values(values) {
    setObjectName(QStringLiteral("TFLabelDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    // doc is a member and so is constructed before this body runs, ahead of the canvas and panel
    // that are built on it.
    pageCanvas = new LabelCanvas(doc);
    pageCanvas->setLookup(values);
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("LabelScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setWidget(pageCanvas);
    horizontalRuler = new LabelRuler(Qt::Horizontal);
    verticalRuler = new LabelRuler(Qt::Vertical);
    auto* pageArea = new QWidget;
    // No margins and no spacing, so the horizontal ruler shares the scroll area's column and the
    // vertical one its row, edge to edge, and ruler pixels line up with the page view.
    auto* grid = new QGridLayout(pageArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(horizontalRuler, 0, 1);
    grid->addWidget(verticalRuler, 1, 0);
    grid->addWidget(scroll, 1, 1);

    variables = new VariableTree;
    variables->setObjectName(QStringLiteral("VariableList"));
    variables->setHeaderLabels({tr("Переменная"), tr("Значение")});
    variables->setDragEnabled(true);
    variables->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fillVariables();

    properties = new LabelPropertyPanel(doc);
    auto* propertyScroll = new QScrollArea;
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setWidget(properties);

    auto* splitter = new QSplitter;
    splitter->addWidget(variables);
    splitter->addWidget(pageArea);
    splitter->addWidget(propertyScroll);
    // Only the page area grows when the dialog widens; the variable list and the property panel
    // keep their widths.
    splitter->setStretchFactor(1, 1);
    // The property panel is never narrower than its fields, whichever object it shows; only its height
    // scrolls.
    const auto fitProperties = [propertyScroll, this] {
        // The larger of the panel's minimum and preferred widths, plus a vertical scroll bar and
        // both frame edges, so a scroll bar appearing never covers a field.
        propertyScroll->setMinimumWidth(
            std::max(properties->minimumSizeHint().width(), properties->sizeHint().width()) +
            propertyScroll->verticalScrollBar()->sizeHint().width() + 2 * propertyScroll->frameWidth());
    };
    fitProperties();
    // Recomputed on each selection change, since another kind of object shows other rows;
    // propertyScroll as the receiver ends the connection with it.
    connect(&doc, &LabelDesignerDocument::selectionChanged, propertyScroll, fitProperties);

    status = new QLabel;
    status->setObjectName(QStringLiteral("DesignerStatus"));
    // Shown only by openFile when the template file does not exist; notice() reads its text back.
    missingNotice = new QLabel;
    missingNotice->setObjectName(QStringLiteral("DesignerNotice"));
    missingNotice->setWordWrap(true);
    missingNotice->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; padding: 4px; }"));
    missingNotice->hide();
    menuBar = new QMenuBar;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setMenuBar(menuBar);
    // Must run after the layout exists: it appends the two tool bars to layout(), so they sit
    // under the menu bar and above the notice, the splitter and the status line added next.
    createActions();
    layout->addWidget(missingNotice);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);

    connect(&doc, &LabelDesignerDocument::changed, this, &TFLabelDesigner::updateTitle);
    connect(pageCanvas, &LabelCanvas::zoomChanged, this, &TFLabelDesigner::updateRulers);
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFLabelDesigner::updateRulers);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFLabelDesigner::updateRulers);
    // A document change can resize the page and so move the canvas, so the rulers follow it as
    // well.
    connect(&doc, &LabelDesignerDocument::changed, this, &TFLabelDesigner::updateRulers);
    connect(pageCanvas, &LabelCanvas::cursorMoved, this, [this](const QPointF& mm) {
        status->setText(tr("X: %1 мм  Y: %2 мм").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    // An empty problem text leaves the status line as it was instead of clearing it.
    connect(pageCanvas, &LabelCanvas::renderProblem, this, [this](const QString& text) {
        if (!text.isEmpty())
            status->setText(text);
    });
    // Double-clicking a category does nothing; only a variable under it is inserted.
    connect(variables, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent())
            insertVariable(item->text(0));
    });

    // The dialog starts on a blank page with no file path, so the first save goes through saveAs
    // and asks where to write.
    doc.reset(LabelTemplate::blank(BlankWidthMm, BlankHeightMm), {});
    updateRulers();
    // Roomy where the screen allows, never larger than the screen it opens on; the page takes what the
    // variable list and the property panel leave.
    resize(ScreenFit::fittingSize(*this, QSize(1100, 700)));
    // The variable list gets at most 250 px or a quarter of the width, the panel its minimum
    // width, the page the rest; e.g. a 1100 px wide dialog gives min(250, 275) = 250 to the list.
    const int variablesWidth = std::min(250, width() / 4);
    splitter->setSizes({variablesWidth, width() - variablesWidth - propertyScroll->minimumWidth(),
                        propertyScroll->minimumWidth()});
}

TFLabelDesigner::~TFLabelDesigner() = default;

// Keeps the factory and the millimetre offset that printTemplate uses; a dpi of zero or less falls
// back to PdfLabelOutput::DefaultDpi, and the canvas's print dpi is what preview and the save
// check render at.
void TFLabelDesigner::setPrinting(const std::function<std::unique_ptr<LabelOutput>()>& labelOutput,
                                  const QPointF& printerOffsetMm, int dpi) {
    output = labelOutput;
    offsetMm = printerOffsetMm;
    pageCanvas->setPrintDpi(dpi > 0 ? dpi : PdfLabelOutput::DefaultDpi);
}

// The action goes both into its menu and onto the dialog, so its shortcut belongs to the dialog
// too; QWidget:: is spelled out because this class's own addAction hides the base overloads. The
// objectName lets action() find it again.
QAction* TFLabelDesigner::addAction(QMenu* menu, const QString& objectName, const QString& text,
                                    const QKeySequence& shortcut, const std::function<void()>& run) {
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, run);
    menu->addAction(action);
    QWidget::addAction(action);
    return action;
}

// Looks the action up by object name among the dialog's children; null when no child has that
// name.
QAction* TFLabelDesigner::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void TFLabelDesigner::createActions() {
    QMenu* file = menuBar->addMenu(tr("Файл"));
    addAction(file, QStringLiteral("ActionOpen"), tr("Открыть…"), QKeySequence::Open, [this] { open(); });
    addAction(file, QStringLiteral("ActionSave"), tr("Сохранить"), QKeySequence::Save, [this] { save(); });
    addAction(file, QStringLiteral("ActionSaveAs"), tr("Сохранить как…"), QKeySequence::SaveAs,
              [this] { saveAs(); });
    file->addSeparator();
    addAction(file, QStringLiteral("ActionPageSetup"), tr("Параметры страницы…"), {},
              [this] { pageSetup(); });
    addAction(file, QStringLiteral("ActionPreview"), tr("Предварительный просмотр"), Qt::CTRL | Qt::Key_P,
              [this] { preview(); });
    addAction(file, QStringLiteral("ActionTestPrint"), tr("Пробная печать"), {}, [this] { testPrint(); });
    addAction(file, QStringLiteral("ActionCalibrationPrint"), tr("Печать для калибровки смещения"), {},
              [this] { calibrationPrint(); });
    file->addSeparator();
    addAction(file, QStringLiteral("ActionClose"), tr("Закрыть"), {}, [this] { close(); });

    QMenu* edit = menuBar->addMenu(tr("Правка"));
    // Undo and redo come from the document's undo stack, which keeps their enabled state and text
    // in step with it.
    QAction* undo = doc.undoStack().createUndoAction(this, tr("Отменить"));
    undo->setObjectName(QStringLiteral("ActionUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = doc.undoStack().createRedoAction(this, tr("Повторить"));
    redo->setObjectName(QStringLiteral("ActionRedo"));
    // Ctrl+Y as well: the key operators know from the stations' other programs. A key listed twice
    // would be an ambiguous shortcut and do nothing.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts(redoKeys);
    edit->addActions({undo, redo});
    QWidget::addActions({undo, redo});
    // The menu entries grow with the step they undo ("Отменить Перемещение"); the tool bar keeps a
    // fixed caption and names the step in its tooltip, so no button after them ever shifts.
    const auto toolFor = [this](QAction* menuAction, const QString& name, const QString& caption) {
        auto* tool = new QAction(caption, this);
        tool->setObjectName(name);
        // The tool copies the menu action's enabled state, and its text as a tooltip, on every
        // change; the call to follow() below sets both before the first change arrives.
        const auto follow = [tool, menuAction] {
            tool->setEnabled(menuAction->isEnabled());
            tool->setToolTip(menuAction->text());
        };
        connect(menuAction, &QAction::changed, tool, follow);
        connect(tool, &QAction::triggered, menuAction, &QAction::trigger);
        follow();
        return tool;
    };
    QAction* undoTool = toolFor(undo, QStringLiteral("ToolUndo"), tr("Отменить"));
    QAction* redoTool = toolFor(redo, QStringLiteral("ToolRedo"), tr("Повторить"));
    edit->addSeparator();
    addAction(edit, QStringLiteral("ActionCut"), tr("Вырезать"), QKeySequence::Cut, [this] { cut(); });
    addAction(edit, QStringLiteral("ActionCopy"), tr("Копировать"), QKeySequence::Copy, [this] { copy(); });
    addAction(edit, QStringLiteral("ActionPaste"), tr("Вставить"), QKeySequence::Paste, [this] { paste(); });
    addAction(edit, QStringLiteral("ActionDuplicate"), tr("Дублировать"), Qt::CTRL | Qt::Key_D,
              [this] { doc.duplicateSelection(); });
    addAction(edit, QStringLiteral("ActionDelete"), tr("Удалить"), {}, [this] { doc.deleteSelection(); });
    // Objects without a Name attribute are left out, since the selection goes by name.
    addAction(edit, QStringLiteral("ActionSelectAll"), tr("Выделить всё"), QKeySequence::SelectAll, [this] {
        QStringList names;
        for (const ConstLabelObjectRef& o : doc.report().objects())
            if (const QString name = o.element->attribute(QStringLiteral("Name")); !name.isEmpty())
                names.append(name);
        doc.setSelection(names);
    });

    QMenu* insert = menuBar->addMenu(tr("Вставка"));
    // Two rows of tools, so each fits a small screen: the objects to insert, then file and edit.
    QToolBar* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("InsertTools"));
    // Captures the local insert menu and tool bar by reference, which is sound only while
    // createActions runs; the action's own lambda copies kind and extra, so it stays valid after.
    const auto inserter = [&](const QString& name, const QString& text, LabelObjectKind kind,
                              const QList<Fr3Element::Attribute>& extra = {}) {
        QAction* a = addAction(insert, name, text, {}, [this, kind, extra] {
            // The extra attributes, such as the ellipse's Shape, are set only once an object
            // really was inserted; a cancelled picture dialog leaves added empty and sets nothing.
            const QString added = insertObject(kind);
            if (!added.isEmpty() && !extra.isEmpty())
                doc.setAttributes({added}, extra, tr("Вставка объекта"), LabelDesignerDocument::NoMerge);
        });
        tools->addAction(a);
    };
    inserter(QStringLiteral("ActionInsertText"), tr("Текст"), LabelObjectKind::Memo);
    inserter(QStringLiteral("ActionInsertBarcode"), tr("Штрих-код"), LabelObjectKind::BarCode);
    inserter(QStringLiteral("ActionInsertPicture"), tr("Рисунок…"), LabelObjectKind::Picture);
    inserter(QStringLiteral("ActionInsertLine"), tr("Линия"), LabelObjectKind::Line);
    inserter(QStringLiteral("ActionInsertRectangle"), tr("Прямоугольник"), LabelObjectKind::Shape);
    inserter(QStringLiteral("ActionInsertEllipse"), tr("Эллипс"), LabelObjectKind::Shape,
             {{QStringLiteral("Shape"), QStringLiteral("skEllipse")}});
    addAction(insert, QStringLiteral("ActionInsertVariable"), tr("Поле переменной"), {}, [this] {
        // The menu entry needs a variable row, not a category, to be current in the tree;
        // otherwise the status line says how to pick one.
        if (QTreeWidgetItem* item = variables->currentItem(); item && item->parent())
            insertVariable(item->text(0));
        else
            status->setText(tr("Выберите переменную в списке слева (или перетащите её на этикетку)."));
    });

    QMenu* object = menuBar->addMenu(tr("Объект"));
    using A = LabelDesignerDocument::Alignment;
    const QList<std::tuple<QString, QString, A>> alignments = {
        {QStringLiteral("ActionAlignLeft"), tr("Выровнять по левому краю"), A::Left},
        {QStringLiteral("ActionAlignRight"), tr("Выровнять по правому краю"), A::Right},
        {QStringLiteral("ActionAlignTop"), tr("Выровнять по верхнему краю"), A::Top},
        {QStringLiteral("ActionAlignBottom"), tr("Выровнять по нижнему краю"), A::Bottom},
        {QStringLiteral("ActionAlignHCentre"), tr("Выровнять центры по горизонтали"), A::HorizontalCentre},
        {QStringLiteral("ActionAlignVCentre"), tr("Выровнять центры по вертикали"), A::VerticalCentre},
        {QStringLiteral("ActionSameWidth"), tr("Одинаковая ширина"), A::SameWidth},
        {QStringLiteral("ActionSameHeight"), tr("Одинаковая высота"), A::SameHeight},
    };
    // alignment = alignment copies the structured binding into the lambda, since before C++20 a
    // lambda cannot capture a structured binding by name.
    for (const auto& [name, text, alignment] : alignments)
        addAction(object, name, text, {}, [this, alignment = alignment] { doc.align(alignment); });
    object->addSeparator();
    addAction(object, QStringLiteral("ActionToFront"), tr("На передний план"), {},
              [this] { doc.bringToFront(); });
    addAction(object, QStringLiteral("ActionToBack"), tr("На задний план"), {}, [this] { doc.sendToBack(); });

    QMenu* view = menuBar->addMenu(tr("Вид"));
    addAction(view, QStringLiteral("ActionZoomFit"), tr("По размеру окна"), {},
              [this] { pageCanvas->setZoom(pageCanvas->fitZoom(scroll->viewport()->size())); });
    // Gives the actions ActionZoom100, ActionZoom200 and ActionZoom400.
    for (const int percent : {100, 200, 400})
        addAction(view, QStringLiteral("ActionZoom%1").arg(percent), tr("Масштаб %1 %").arg(percent), {},
                  [this, percent] { pageCanvas->setZoom(percent / 100.0); });
    // The factors 1.25 and 0.8 undo each other, so zooming in then out returns to the same scale.
    addAction(view, QStringLiteral("ActionZoomIn"), tr("Увеличить"), QKeySequence::ZoomIn,
              [this] { pageCanvas->setZoom(pageCanvas->zoom() * 1.25); });
    addAction(view, QStringLiteral("ActionZoomOut"), tr("Уменьшить"), QKeySequence::ZoomOut,
              [this] { pageCanvas->setZoom(pageCanvas->zoom() * 0.8); });
    view->addSeparator();
    // Triggering runs nothing; the toggled signal drives the canvas, and the check starts from the
    // canvas's current setting.
    QAction* snap = addAction(view, QStringLiteral("ActionSnap"), tr("Привязка к сетке 1 мм"), {}, [] {});
    snap->setCheckable(true);
    snap->setChecked(pageCanvas->snapToGrid());
    connect(snap, &QAction::toggled, pageCanvas, &LabelCanvas::setSnapToGrid);

    auto* fileTools = new QToolBar;
    fileTools->setObjectName(QStringLiteral("FileTools"));
    // Save, Preview and Test print are found by object name, so they must be created above this
    // point; null would be passed for any that is not.
    fileTools->addActions({action(QStringLiteral("ActionSave")), undoTool, redoTool,
                           action(QStringLiteral("ActionPreview")), action(QStringLiteral("ActionTestPrint")),
                           snap});
    // layout() is the QVBoxLayout set in the constructor before createActions is called, so the
    // cast holds; the file tools go above the insert tools.
    static_cast<QVBoxLayout*>(layout())->addWidget(fileTools);
    static_cast<QVBoxLayout*>(layout())->addWidget(tools);
}

// Categories become top-level rows flagged only as enabled, so they can be neither selected nor
// dragged; each variable row shows its current value, or stays blank when no lookup was given.
void TFLabelDesigner::fillVariables() {
    variables->clear();
    for (const LabelVariables::Category& category : LabelVariables::designerCategories()) {
        auto* top = new QTreeWidgetItem(variables, {category.name.trimmed()});
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& name : category.variables)
            new QTreeWidgetItem(top, {name, values ? values(name) : QString()});
        top->setExpanded(true);
    }
}

// The [*] placeholder shows the modified mark that setWindowModified turns on; a template without
// a path is named as a new label.
void TFLabelDesigner::updateTitle() {
    const QString file =
        doc.filePath().isEmpty() ? tr("новая этикетка") : QFileInfo(doc.filePath()).fileName();
    setWindowTitle(tr("Редактор этикеток - %1[*]").arg(file));
    setWindowModified(doc.modified());
}

// On-screen pixels per millimetre are the canvas scale times LabelUnits::PixelsPerMm; the origin
// is the canvas's position in the scroll viewport plus its border, and that position moves as the
// view scrolls.
void TFLabelDesigner::updateRulers() {
    const double perMm = pageCanvas->scale() * LabelUnits::PixelsPerMm;
    const QPoint at = pageCanvas->pos();
    horizontalRuler->setScale(at.x() + LabelCanvas::Border + verticalRuler->width() * 0, perMm);
    verticalRuler->setScale(at.y() + LabelCanvas::Border, perMm);
}

// Returns true only when a template was read; on a missing file or a read failure doc is still
// reset to a blank page, so there is always something to edit. A missing file is told in the
// notice, naming storedName if given, else the file name; a read failure in an error message with
// the reader's reason.
bool TFLabelDesigner::openFile(const QString& path, const QString& storedName) {
    // Cleared so the first new object is not placed beside one from the previous template.
    lastInserted.clear();
    const LabelTemplate blank = LabelTemplate::blank(BlankWidthMm, BlankHeightMm);
    missingNotice->hide();
    missingNotice->clear();
    if (!QFileInfo::exists(path)) {
        doc.reset(blank, {});
        missingNotice->setText(tr("Шаблон «%1» не найден (%2). Начата новая этикетка; «Сохранить» спросит, "
                                  "куда её записать.")
                                   .arg(storedName.isEmpty() ? QFileInfo(path).fileName() : storedName,
                                        QDir::toNativeSeparators(path)));
        missingNotice->show();
        return false;
    }
    QString reason;
    const std::optional<LabelTemplate> report = Fr3Reader::readFile(path, &reason);
    if (!report) {
        Messages::current().error(tr("Файл \"%1\" не удалось открыть как шаблон этикетки: %2\r\nРедактор "
                                     "начинает с пустой этикетки.")
                                      .arg(path, reason));
        doc.reset(blank, {});
        return false;
    }
    doc.reset(*report, path);
    return true;
}

// Empty unless the last openFile found no file.
QString TFLabelDesigner::notice() const {
    return missingNotice->text();
}

// Asks about unsaved changes first; a cancelled file dialog leaves the current template open and
// unchanged.
void TFLabelDesigner::open() {
    if (!confirmDiscard())
        return;
    const QString path = FileDialogs::current().openFileName(this, TemplateFilter);
    if (!path.isEmpty())
        openFile(path);
}

bool TFLabelDesigner::save() {
    if (doc.filePath().isEmpty())
        return saveAs();
    return saveTo(doc.filePath());
}

// A name without a suffix gets .fr3, e.g. "box" is saved as "box.fr3"; a name with any suffix is
// kept as it is.
bool TFLabelDesigner::saveAs() {
    QString path = FileDialogs::current().saveFileName(this, TemplateFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    return saveTo(path);
}

// Returns false when the operator declines the warning or writing fails; the refusal is checked at
// the canvas's print dpi, the same resolution the preview uses.
bool TFLabelDesigner::saveTo(const QString& path) {
    // Saved as it is, such a template would make every later press print no label.
    const QString refusal = LabelPreviewImage::printRefusal(doc.report(), values, pageCanvas->printDpi());
    if (!refusal.isEmpty() &&
        !Messages::current().question(tr("По этому шаблону этикетка не будет напечатана (%1 dpi): %2.\r\n"
                                         "Сохранить шаблон всё равно?")
                                          .arg(pageCanvas->printDpi())
                                          .arg(refusal)))
        return false;
    QString error;
    if (doc.save(path, &error))
        return true;
    Messages::current().error(tr("Шаблон не сохранён в файл \"%1\": %2").arg(path, error));
    return false;
}

// Returns the new object's name, or empty when nothing was inserted; a picture asks for a file
// first, and cancelling inserts nothing. Bounds are in the report's units, millimetres times
// LabelUnits::PixelsPerMm, the same units as the snapped corner.
QString TFLabelDesigner::insertObject(LabelObjectKind kind) {
    QList<Fr3Element::Attribute> attributes;
    if (kind == LabelObjectKind::Picture) {
        const QString data = LabelPropertyPanel::choosePicture(this);
        if (data.isEmpty())
            return {};
        attributes = {{QStringLiteral("Picture.PropData"), data},
                      {QStringLiteral("KeepAspectRatio"), QStringLiteral("True")},
                      {QStringLiteral("Stretched"), QStringLiteral("True")}};
    }
    const QPointF corner = newObjectCorner();
    const QRectF bounds(QPointF(pageCanvas->snapped(corner.x()), pageCanvas->snapped(corner.y())),
                        defaultSizeMm(kind) * LabelUnits::PixelsPerMm);
    const QString name = doc.insert(kind, bounds, attributes);
    if (!name.isEmpty())
        lastInserted = name;
    return name;
}

// Gives a top-left corner in report units: 2 mm inside the visible part of the printable area, or
// 2 mm down and right of the last inserted object while that stays in view.
QPointF TFLabelDesigner::newObjectCorner() const {
    const double step = 2 * LabelUnits::PixelsPerMm;
    const LabelPage paper = doc.report().pageLayout();
    // The printable area is the paper less its margins; normalized flips a negative width or
    // height.
    const QRectF printable =
        QRectF(QPointF(0, 0), paper.paperSizeMm()).marginsRemoved(paper.marginsMm()).normalized();
    const QRectF printablePx(printable.topLeft() * LabelUnits::PixelsPerMm,
                             printable.size() * LabelUnits::PixelsPerMm);
    // The part of the printable area the scroll area shows (all of it when none is shown).
    const QWidget* viewport = scroll->viewport();
    const QRectF seen(pageCanvas->toPaper(pageCanvas->mapFrom(viewport, QPointF(0, 0))),
                      pageCanvas->toPaper(pageCanvas->mapFrom(
                          viewport, QPointF(viewport->size().width(), viewport->size().height()))));
    // When less than 2 mm of the printable area is in view either way, the whole printable area is
    // used, so the object still lands in it.
    QRectF area = printablePx.intersected(seen);
    if (area.width() < step || area.height() < step)
        area = printablePx;
    // The next one beside the last, while that stays where it is seen.
    if (const QRectF last = doc.bounds(lastInserted); !last.isNull()) {
        const QPointF beside = last.topLeft() + QPointF(step, step);
        if (area.adjusted(0, 0, -step, -step).contains(beside))
            return beside;
    }
    return area.topLeft() + QPointF(step, step);
}

// Inserts a text object whose text is the bracketed variable, X giving [X]; the text is set only
// after a successful insert, and the new name, or empty, is returned.
QString TFLabelDesigner::insertVariable(const QString& variable) {
    const QString name = insertObject(LabelObjectKind::Memo);
    if (!name.isEmpty())
        doc.setAttributes({name}, {{QStringLiteral("Text"), QLatin1Char('[') + variable + QLatin1Char(']')}},
                          tr("Вставка объекта"), LabelDesignerDocument::NoMerge);
    return name;
}

// The page changes only when the dialog is accepted.
void TFLabelDesigner::pageSetup() {
    LabelPageDialog dialog(doc.report().pageLayout(), this);
    if (Messages::current().execDialog(dialog) == QDialog::Accepted)
        doc.setPage(dialog.page());
}

// The image is shown even when rendering reports an error; the error text goes under the picture.
void TFLabelDesigner::preview() {
    QString error;
    // Drawn at the print resolution, so its barcodes are as wide as printed.
    const double dpi = pageCanvas->printDpi();
    const QImage image = LabelPreviewImage::render(doc.report(), values, dpi, &error);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LabelPreview"));
    dialog.setWindowTitle(tr("Предварительный просмотр"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* picture = new QLabel;
    // Shown at twice the true size on a 96-dpi screen, the printer's dots as blocks when it is larger.
    const QSize shown = (QSizeF(image.size()) * (PreviewScreenDpi / dpi)).toSize();
    picture->setPixmap(QPixmap::fromImage(
        image.scaled(shown, Qt::KeepAspectRatio,
                     shown.width() < image.width() ? Qt::SmoothTransformation : Qt::FastTransformation)));
    layout->addWidget(picture);
    if (!error.isEmpty())
        layout->addWidget(new QLabel(error));
    Messages::current().execDialog(dialog);
}

// Shared by test and calibration prints; fails with a message when setPrinting gave no output
// factory. Each print makes a fresh output, titles the job with the open file's name or fileStem
// when unsaved, and applies the printer offset from setPrinting.
bool TFLabelDesigner::printTemplate(const LabelTemplate& report, const QString& fileStem) {
    if (!output) {
        Messages::current().error(tr("Печать этикеток не настроена."));
        return false;
    }
    const LabelRenderer renderer(report);
    const std::unique_ptr<LabelOutput> target = output();
    LabelOutput::Job job;
    job.paperMm = renderer.paperSizeMm();
    job.title = doc.filePath().isEmpty() ? fileStem : QFileInfo(doc.filePath()).fileName();
    job.fileStem = fileStem;
    const QString error = renderer.print(*target, job, values, offsetMm);
    if (!error.isEmpty()) {
        Messages::current().error(tr("Этикетка не напечатана: %1").arg(error));
        return false;
    }
    // An empty destination means the label went to a printer; otherwise it names where the label
    // was written.
    const QString destination = target->lastDestination();
    status->setText(destination.isEmpty() ? tr("Этикетка отправлена на принтер.")
                                          : tr("Этикетка записана: %1").arg(destination));
    return true;
}

bool TFLabelDesigner::testPrint() {
    return printTemplate(doc.report(), QStringLiteral("test"));
}

// Prints a calibration template sized to the current page's paper instead of the template being
// edited.
bool TFLabelDesigner::calibrationPrint() {
    const LabelPage paper = doc.report().pageLayout();
    return printTemplate(LabelCalibration::makeTemplate(paper.paperWidthMm, paper.paperHeightMm),
                         QStringLiteral("calibration"));
}

// Nothing reaches the clipboard when copySelection gives no bytes, so what was there stays; the
// clipboard takes ownership of the QMimeData.
void TFLabelDesigner::copy() {
    const QByteArray copied = doc.copySelection();
    if (copied.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(ObjectsMimeType, copied);
    QApplication::clipboard()->setMimeData(data);
}

// Copies first, so the objects deleted next are on the clipboard.
void TFLabelDesigner::cut() {
    copy();
    doc.deleteSelection();
}

// Pasted objects get a step of 2 mm in report units, passed along with the copied data.
void TFLabelDesigner::paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasFormat(ObjectsMimeType)) {
        const double step = 2 * LabelUnits::PixelsPerMm;
        doc.paste(data->data(ObjectsMimeType), {step, step});
    }
}

// True when the caller may drop the current template: it was unmodified, the user chose not to
// save, or chose to save and the save succeeded; a declined or failed save keeps it.
bool TFLabelDesigner::confirmDiscard() {
    if (!doc.modified())
        return true;
    switch (Messages::current().questionYesNoCancel(tr("Шаблон этикетки изменён. Сохранить изменения?"))) {
    case Messages::Choice::Yes:
        return save();
    case Messages::Choice::No:
        return true;
    case Messages::Choice::Cancel:
        break;
    }
    return false; // back to editing, every change kept
}

// Escape, "Закрыть" and the window's close button all come here (a dialog's close event rejects), so
// the question is asked once.
void TFLabelDesigner::reject() {
    // The dialog closes only when confirmDiscard allows it.
    if (confirmDiscard())
        QDialog::reject();
}
