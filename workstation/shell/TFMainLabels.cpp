// Printing labels and opening the label designer.
#include "TFMain.h"

#include "LabelPrinting.h"
#include "data/TTSqlBD.h"
#include "labels/LabelDesignerSource.h"
#include "labels/LabelOutput.h"
#include "labels/LabelTemplatePath.h"
#include "labels/designer/TFLabelDesigner.h"
#include "station/AppPaths.h"
#include "widgets/Messages.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace {

// The short note shown while a label goes out; it closes by itself and never takes the focus.
void showPrintingNote(QWidget* parent) {
    auto* note = new QLabel(QStringLiteral("Печать этикетки..."), parent,
                            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setMargin(12);
    note->setFrameStyle(QFrame::Box);
    note->adjustSize();
    note->move(parent->geometry().center() - note->rect().center());
    note->show();
    QTimer::singleShot(1500, note, &QWidget::close);
}

} // namespace

std::unique_ptr<LabelOutput> TFMain::labelOutput() const {
    return LabelPrinting::outputFor(config.print, nullptr);
}

LabelReport::Target TFMain::labelTarget() const {
    LabelReport::Target target;
    target.offsetMm = config.print.offsetMm();
    target.formatsDir = AppPaths::formatsDir();
    target.ifRunEditor = packing.ifRunEditor;
    target.ifRunEditorBox = packing.ifRunEditorBox;
    target.operatorLogin = user.GlobalUserLogin;
    return target;
}

void TFMain::queueLabel(const std::optional<LabelJob>& job) {
    if (!job)
        return;
    labels->add(*job, config.print);
    if (!config.AvtomatON)
        showPrintingNote(this);
}

void TFMain::PrintEtiketka(const QString& pId, int pCopy) {
    queueLabel(report.itemJob(SqlBD(), pId, pCopy, labelTarget()));
}

qint64 TFMain::holdItemLabel(const ItemPrintFields& fields, int pCopy) {
    const std::optional<LabelJob> job = report.itemJob(fields, pCopy, labelTarget());
    return job ? labels->hold(*job, config.print) : 0;
}

void TFMain::releaseItemLabel(qint64 job, bool itemStored, bool pressedByHand) {
    labels->release(job, itemStored);
    if (job != 0 && itemStored && pressedByHand && !config.AvtomatON)
        showPrintingNote(this);
}

void TFMain::PrintSummEtiketka(const QString& pId, int pCopy) {
    queueLabel(report.summaryJob(SqlBD(), pId, pCopy, labelTarget(), packing.lastInsertContID));
}

QString TFMain::labelValue(const QString& name) const {
    return report.variables(packing.ifRunEditor, packing.ifRunEditorBox, user.GlobalUserLogin).value(name);
}

namespace {

// While the designer is open: its flags set and the skins off; afterwards both as they were, also when
// the designer ends with an error.
class DesignerSession {
public:
    DesignerSession(TFMain& main, const LabelDesignerSource& source)
        : main(main)
        , skinsWereActive(main.skins().active()) {
        main.skins().setActive(false);
        main.packing.ifRunEditor = source.kind != LabelDesignerSource::Kind::SummaryLabel;
        main.packing.ifRunEditorBox = source.kind != LabelDesignerSource::Kind::GoodLabel;
    }
    ~DesignerSession() {
        main.packing.ifRunEditor = false;
        main.packing.ifRunEditorBox = false;
        main.skins().setActive(skinsWereActive);
    }
    DesignerSession(const DesignerSession&) = delete;
    DesignerSession& operator=(const DesignerSession&) = delete;

private:
    TFMain& main;
    bool skinsWereActive;
};

} // namespace

void TFMain::RunLabelDesigner(const QString& templateField, const LabelDesignerSource& source) {
    const QString path = LabelTemplatePath::forDesigner(templateField, AppPaths::formatsDir());
    const DesignerSession session(*this, source);
    report.designerSource = source;

    TFLabelDesigner designer([this](const QString& name) { return labelValue(name); }, this);
    // A test print goes where labels go, with the printer's calibration offsets; the page shows and
    // saves are checked at the resolution the settings name.
    designer.setPrinting([this] { return labelOutput(); }, config.print.offsetMm(), config.print.PrinterDpi);
    designer.openFile(path, templateField);
    Messages::current().execDialog(designer);
}
