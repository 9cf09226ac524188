// Printing labels and opening the label designer.
#include "TFMain.h"

#include "AppPaths.h"
#include "data/TTSqlBD.h"
#include "labels/LabelDesignerSource.h"
#include "labels/PdfLabelOutput.h"
#include "labels/PrinterLabelOutput.h"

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

void TFMain::printLabel(const std::function<LabelReport::Outcome(const LabelReport::Target&)>& print) {
    const LabelPrintSettings& settings = config.print;
    // A folder in the settings writes PDFs; a machine without any printer writes them to "Labels".
    std::unique_ptr<LabelOutput> output;
    QString fallbackNote;
    if (!settings.PdfFolder.isEmpty()) {
        output = std::make_unique<PdfLabelOutput>(settings.PdfFolder);
    } else if (!settings.PrinterName.isEmpty() || PrinterLabelOutput::available(QString())) {
        output = std::make_unique<PrinterLabelOutput>(settings.PrinterName);
    } else {
        const QString folder = QDir(AppPaths::baseDir()).filePath(QStringLiteral("Labels"));
        output = std::make_unique<PdfLabelOutput>(folder);
        if (!labelsFallbackReported)
            fallbackNote = QStringLiteral("Принтер не найден: этикетки сохраняются в папку %1")
                               .arg(QDir::toNativeSeparators(folder));
    }

    LabelReport::Target target;
    target.output = output.get();
    target.offsetMm = settings.offsetMm();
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

void TFMain::PrintSummEtiketka(const QString& pId, int pCopy) {
    printLabel([&](const LabelReport::Target& target) {
        return frReport1.PrintSummEtiketka(SqlBD(), pId, pCopy, target, packing.lastInsertContID);
    });
}

void TFMain::RunLabelDesigner(const QString&, const LabelDesignerSource&) {}
