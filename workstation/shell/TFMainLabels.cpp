// Printing labels and opening the label designer.
#include "TFMain.h"

#include "AppPaths.h"
#include "Messages.h"
#include "data/TTSqlBD.h"
#include "labels/DirectLabelOutput.h"
#include "labels/LabelDesignerSource.h"
#include "labels/LabelTemplatePath.h"
#include "labels/PdfLabelOutput.h"
#include "labels/PrinterLabelOutput.h"
#include "labels/designer/TFLabelDesigner.h"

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

std::unique_ptr<LabelOutput> TFMain::labelOutput(QString* fallbackNote) const {
    const LabelPrintSettings& settings = config.print;
    if (!settings.PdfFolder.isEmpty())
        return std::make_unique<PdfLabelOutput>(
            settings.PdfFolder, settings.PrinterDpi > 0 ? settings.PrinterDpi : PdfLabelOutput::DefaultDpi);
    if (settings.PrinterLanguage != LabelPrintSettings::Language::Cups)
        return std::make_unique<DirectLabelOutput>(settings.PrinterLanguage, settings.PrinterUri,
                                                   settings.PrinterDpi, settings.Darkness);
    if (!settings.PrinterName.isEmpty() || PrinterLabelOutput::available(QString()))
        return std::make_unique<PrinterLabelOutput>(settings.PrinterName, settings.PrinterDpi);
    const QString folder = QDir(AppPaths::baseDir()).filePath(QStringLiteral("Labels"));
    if (fallbackNote)
        *fallbackNote = QStringLiteral("Принтер не найден: этикетки сохраняются в папку %1")
                            .arg(QDir::toNativeSeparators(folder));
    return std::make_unique<PdfLabelOutput>(folder);
}

void TFMain::printLabel(const std::function<LabelReport::Outcome(const LabelReport::Target&)>& print) {
    QString fallbackNote;
    const std::unique_ptr<LabelOutput> output = labelOutput(&fallbackNote);
    if (labelsFallbackReported)
        fallbackNote.clear();

    LabelReport::Target target;
    target.output = output.get();
    target.offsetMm = config.print.offsetMm();
    target.formatsDir = AppPaths::formatsDir();
    target.ifRunEditor = packing.ifRunEditor;
    target.ifRunEditorBox = packing.ifRunEditorBox;
    target.operatorLogin = user.GlobalUserLogin;
    target.onPrinting = [this] {
        if (!config.AvtomatON)
            showPrintingNote(this);
    };
    const LabelReport::Outcome outcome = print(target);
    if (outcome.printed && !fallbackNote.isEmpty()) {
        labelsFallbackReported = true;
        statusPanel(2)->setText(
            outcome.status.isEmpty() ? fallbackNote : fallbackNote + QStringLiteral("; ") + outcome.status);
    } else if (!outcome.status.isEmpty()) {
        statusPanel(2)->setText(outcome.status);
    }
}

void TFMain::PrintEtiketka(const QString& pId, int pCopy) {
    printLabel([&](const LabelReport::Target& target) {
        return frReport1.PrintEtiketka(SqlBD(), pId, pCopy, target);
    });
}

void TFMain::PrintEtiketka(const ItemPrintFields& fields, int pCopy) {
    printLabel(
        [&](const LabelReport::Target& target) { return frReport1.PrintEtiketka(fields, pCopy, target); });
}

void TFMain::PrintSummEtiketka(const QString& pId, int pCopy) {
    printLabel([&](const LabelReport::Target& target) {
        return frReport1.PrintSummEtiketka(SqlBD(), pId, pCopy, target, packing.lastInsertContID);
    });
}

QString TFMain::frReport1GetValue(const QString& ParName) const {
    return frReport1.variables(packing.ifRunEditor, packing.ifRunEditorBox, user.GlobalUserLogin)
        .value(ParName);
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
    frReport1.designerSource = source;

    TFLabelDesigner designer([this](const QString& name) { return frReport1GetValue(name); }, this);
    // A test print goes where labels go, with the printer's calibration offsets; the page shows and
    // saves are checked at the resolution the settings name.
    designer.setPrinting([this] { return labelOutput(); }, config.print.offsetMm(), config.print.PrinterDpi);
    designer.openFile(path, templateField);
    Messages::current().execDialog(designer);
}
