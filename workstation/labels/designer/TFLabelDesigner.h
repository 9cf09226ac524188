#pragma once

#include "LabelDesignerDocument.h"
#include "labels/LabelExpression.h"
#include "labels/LabelOutput.h"

#include <QDialog>
#include <QPointF>

#include <functional>
#include <memory>

class LabelCanvas;
class LabelPropertyPanel;
class LabelRuler;
class QAction;
class QLabel;
class QScrollArea;
class QTreeWidget;

// The label designer: the page with rulers, the variable list with the values they show now, the
// property panel, and the menus for files, editing, objects, view and printing. Shown modally; closing
// with unsaved changes asks first.
class TFLabelDesigner : public QDialog {
    Q_OBJECT

public:
    // The size a label starts from when there is no template to open.
    static constexpr double BlankWidthMm = 60;
    static constexpr double BlankHeightMm = 40;

    explicit TFLabelDesigner(const LabelExpression::Lookup& values, QWidget* parent = nullptr);
    ~TFLabelDesigner() override;

    // Where test and calibration labels go, the printer's offset in millimetres and the resolution
    // labels print at (the page is drawn and saves are checked at it; 0 keeps the common 203 dpi).
    void setPrinting(const std::function<std::unique_ptr<LabelOutput>()>& output, const QPointF& offsetMm,
                     int dpi = 0);

    // Opens a template. A missing file gives an empty page and a notice above it naming the template
    // (as `storedName` when given, the name a card stored); a file that is no template is named in an
    // error message and the designer starts on an empty page, the file untouched.
    bool openFile(const QString& path, const QString& storedName = {});
    // The notice over the page; empty while none is shown.
    QString notice() const;

    // File commands; false when nothing was saved (cancelled or failed, the failure told).
    bool save();
    bool saveAs();
    void open();
    // Inserts a new object of this kind where it is seen: two millimetres below and right of the object
    // inserted last while that spot is in view, else near the top-left corner of the printable area in
    // view.
    QString insertObject(LabelObjectKind kind);
    QString insertVariable(const QString& variable);
    void pageSetup();
    void preview();
    // Prints the template, or the calibration label, through the configured output; false on failure.
    bool testPrint();
    bool calibrationPrint();
    void copy();
    void cut();
    void paste();

    LabelDesignerDocument& document() { return doc; }
    LabelCanvas& canvas() const { return *pageCanvas; }
    QTreeWidget& variableList() const { return *variables; }
    QAction* action(const QString& objectName) const;

    void reject() override;

private:
    void createActions();
    void fillVariables();
    void updateTitle();
    void updateRulers();
    // True when the document may be closed (saved, or the user chose not to).
    bool confirmDiscard();
    bool saveTo(const QString& path);
    // The top-left corner, in paper pixels, for the next inserted object.
    QPointF newObjectCorner() const;
    bool printTemplate(const LabelTemplate& report, const QString& fileStem);
    QAction* addAction(class QMenu* menu, const QString& objectName, const QString& text,
                       const QKeySequence& shortcut, const std::function<void()>& run);

    LabelDesignerDocument doc;
    LabelExpression::Lookup values;
    std::function<std::unique_ptr<LabelOutput>()> output;
    QPointF offsetMm;
    QString lastInserted; // the object inserted last, the next one goes beside it
    LabelCanvas* pageCanvas = nullptr;
    QScrollArea* scroll = nullptr;
    LabelRuler* horizontalRuler = nullptr;
    LabelRuler* verticalRuler = nullptr;
    QTreeWidget* variables = nullptr;
    LabelPropertyPanel* properties = nullptr;
    QLabel* status = nullptr;
    QLabel* missingNotice = nullptr;
    class QMenuBar* menuBar = nullptr;
};
