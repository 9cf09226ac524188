// label-render TEMPLATE.fr3 --out FILE.pdf [--set NAME=VALUE]... [--barcode TEXT] [--copies N] [--dpi N]
//
// Renders a label template with the given variable values (Latin or Russian names) exactly as the
// workstation prints it, for technicians checking a template and for tests. Names that are no label
// variable print as their own name, as at the workstation. Exit code 0 when the PDF is written;
// otherwise 1 and one line saying why.
#include "labels/Fr3Reader.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(const QString& why) {
    std::fprintf(stderr, "label-render: %s\n", why.toUtf8().constData());
    return 1;
}

const char* usage = "usage: label-render TEMPLATE.fr3 --out FILE.pdf [--set NAME=VALUE]... [--barcode TEXT] "
                    "[--copies N] [--dpi N]";

// Qt's own start-up remarks (a missing runtime folder and the like) are not for the technician: the
// tool's output is its own lines only.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "label-render: %s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietQt);
    // Fonts need a GUI application, but a technician's terminal may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString templatePath, outPath, barcode;
    bool hasBarcode = false;
    int copies = 1;
    int dpi = PdfLabelOutput::DefaultDpi;
    ItemPrintFields item;
    ContainerPrintFields box;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--out") && hasValue) {
            outPath = args[++i];
        } else if (arg == QLatin1String("--barcode") && hasValue) {
            barcode = args[++i];
            hasBarcode = true;
        } else if ((arg == QLatin1String("--copies") || arg == QLatin1String("--dpi")) && hasValue) {
            bool ok = false;
            const int number = args[++i].toInt(&ok);
            if (!ok || number < 1 || number > (arg == QLatin1String("--dpi") ? 2400 : 1000))
                return fail(QStringLiteral("%1: недопустимое значение «%2»").arg(arg, args[i]));
            (arg == QLatin1String("--dpi") ? dpi : copies) = number;
        } else if (arg == QLatin1String("--set") && hasValue) {
            const QString assignment = args[++i];
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return fail(QStringLiteral("--set ждёт ИМЯ=ЗНАЧЕНИЕ, а не «%1»").arg(assignment));
            if (!LabelVariables::setPrintValue(item, box, assignment.left(eq), assignment.mid(eq + 1)))
                std::fprintf(stderr, "label-render: «%s» не переменная этикетки, печатается её имя\n",
                             assignment.left(eq).toUtf8().constData());
        } else if (!arg.startsWith(QLatin1String("--")) && templatePath.isEmpty()) {
            templatePath = arg;
        } else {
            return fail(QString::fromLatin1(usage));
        }
    }
    if (templatePath.isEmpty() || outPath.isEmpty())
        return fail(QString::fromLatin1(usage));

    QString error;
    const auto report = Fr3Reader::readFile(templatePath, &error);
    if (!report)
        return fail(QStringLiteral("«%1»: %2").arg(templatePath, error));
    LabelRenderer renderer(*report);
    for (const QString& warning : renderer.warnings())
        std::fprintf(stderr, "label-render: %s\n", warning.toUtf8().constData());
    if (hasBarcode && !renderer.setBarcodeText(QStringLiteral("BarCode1"), barcode))
        std::fprintf(stderr, "label-render: в шаблоне нет объекта BarCode1\n");

    const LabelVariables variables(item, box);
    LabelOutput::Job job;
    job.paperMm = renderer.paperSizeMm();
    job.copies = copies;
    job.title = QFileInfo(templatePath).fileName();
    PdfFileLabelOutput output(outPath, dpi);
    error = renderer.print(output, job, [&](const QString& name) { return variables.value(name); });
    if (!error.isEmpty())
        return fail(QStringLiteral("«%1»: %2").arg(templatePath, error));
    return 0;
}
