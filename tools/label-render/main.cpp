// label-render: renders a label template exactly as the workstation prints it, into a PDF file or
// through the workstation's own print path to a printer. See `label-render --help`.
#include "ProgramVersion.h"
#include "labels/Fr3Reader.h"
#include "labels/LabelOutputs.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelVariables.h"
#include "labels/PdfLabelOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// Exit codes: a rerun of a job that ended with PartlyPrinted may print some labels twice.
constexpr int NothingPrinted = 1;
// Status 2 carries over to the process exit code, so a caller can tell a partial job from one that
// printed nothing.
constexpr int PartlyPrinted = 2;

// Prints the line and returns code for main to return, so "return fail(...)" ends the program with
// that status.
int fail(const QString& why, int code = NothingPrinted) {
    std::fprintf(stderr, "label-render: %s\n", why.toUtf8().constData());
    return code;
}

// Same prefix as fail but the program goes on; used for warnings and remarks.
void note(const QString& line) {
    std::fprintf(stderr, "label-render: %s\n", line.toUtf8().constData());
}

// One line, as every failure of the tool is one line; --help gives the whole of it.
const char* usage =
    "usage: label-render TEMPLATE.fr3 (--out FILE.pdf | --printer QUEUE | --language zpl|tspl "
    "--uri URI) [OPTIONS]; label-render --help tells more";
// Printed only together with help, for --help; errors print the one-line usage instead.
const char* synopsis =
    "usage: label-render TEMPLATE.fr3 (--out FILE.pdf | --printer QUEUE | --language zpl|tspl --uri URI)\n"
    "                    [--set NAME=VALUE]... [--barcode TEXT] [--rows FILE.csv] [--copies N] [--dpi N]\n"
    "                    [--darkness N] [--status auto|off]";

const char* help =
    "Renders a label template with the given variable values (Latin or Russian names) exactly as the\n"
    "workstation prints it, for technicians checking a template or a printer, and for batches.\n"
    "\n"
    "  --out FILE.pdf        write a PDF of the label's exact size (drawn on the --dpi grid, 203 by "
    "default)\n"
    "  --printer QUEUE       print through CUPS on that queue at its own resolution (\"\" = the default)\n"
    "  --language zpl|tspl   print in the printer's own language to --uri\n"
    "  --uri URI             tcp://host:port (9100 by default) or a raw CUPS queue name\n"
    "  --set NAME=VALUE      a label variable; names that are none print as their own name\n"
    "  --barcode TEXT        the code of the object BarCode1, used as it stands\n"
    "  --rows FILE.csv       one label per row, the variables named by the header (a column BarCode1\n"
    "                        gives the code); UTF-8, separated by \",\" or \";\"; all labels are one PDF\n"
    "                        or one print job\n"
    "  --copies N            copies of each label (1..1000)\n"
    "  --dpi N               the resolution to draw at; for a printer it overrides the queue's\n"
    "  --darkness N          the printer's darkness (ZPL 0..30, TSPL 0..15); its own setting when absent\n"
    "  --status auto|off     with --language over TCP: ask the printer's state first (auto, the default;\n"
    "                        a printer that does not answer still gets the labels) or never (off)\n"
    "  --version             show the package version and end\n"
    "\n"
    "Exit codes:\n"
    "  0  every byte was written to the file, taken by CUPS, or taken by the printer, which then closed\n"
    "     the connection or stayed quiet\n"
    "  1  nothing printed: one line says why (a wrong argument or template, a printer that refused the\n"
    "     connection or reports a problem, CUPS that refused the job)\n"
    "  2  the printer failed in the middle of the job: the line says how many labels reached it whole\n"
    "     and may have printed; a rerun prints those again\n";

// Qt's own start-up remarks (a missing runtime folder and the like) are not for the technician: the
// tool's output is its own lines only.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped; only critical and fatal ones reach standard
    // error, in the tool's own line form.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        note(message);
}

// RFC 4180 fields: quotes around a field allow the separator, line breaks and doubled quotes inside.
QList<QStringList> readCsv(const QString& text, QChar separator) {
    // Traced with separator ';': the text a;"b;""c""" then CRLF gives one row ["a", "b;\"c\""]:
    // the quoted ';' stays in the field and each doubled quote becomes one quote.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // any records that the current line had a quote, separator or character, so a line such as ";"
    // still yields a row of empty fields while a wholly empty line is dropped.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is a literal quote and both characters are consumed; a
            // single quote ends the quoted part.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF counts as one line break; a lone CR also ends a row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last line without a closing line break is still kept as a row.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

struct Options {
    QString templatePath, outPath, printer, language, uri, rowsPath, barcode;
    bool toPrinter = false;
    bool hasBarcode = false;
    int copies = 1;
    // 0 means no --dpi: the PDF output then falls back to its default, and the printer settings
    // get 0.
    int dpi = 0;
    // -1 means no --darkness; the help says the printer's own setting is used then.
    int darkness = -1;
    bool askStatus = true;
    QList<std::pair<QString, QString>> values;

    // The printer these options name, as the workstation's settings would name it.
    LabelPrintSettings printSettings() const {
        LabelPrintSettings settings;
        settings.PrinterName = printer;
        settings.PrinterUri = uri;
        settings.PrinterDpi = dpi;
        settings.Darkness = darkness;
        settings.AskPrinterStatus = askStatus;
        // Any language that is not "zpl" maps to TSPL; main has already rejected every value but
        // zpl and tspl, and a CUPS queue ignores the language.
        settings.PrinterLanguage = toPrinter                          ? LabelPrintSettings::Language::Cups
                                   : language == QLatin1String("zpl") ? LabelPrintSettings::Language::Zpl
                                                                      : LabelPrintSettings::Language::Tspl;
        return settings;
    }
};

// The values of one label: --set first, then the row's.
struct LabelValues {
    // Filled by LabelVariables::setPrintValue from name/value pairs, then read through
    // LabelVariables when the label is filled.
    ItemPrintFields item;
    ContainerPrintFields box;
};

} // namespace

int main(int argc, char** argv) {
    // Installed before QGuiApplication exists so that its start-up messages already go through
    // quietQt.
    qInstallMessageHandler(quietQt);
    // Fonts need a GUI application, but a technician's terminal may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name; what is left is only options and the template path.
    args.removeFirst();

    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option that needs a value but comes last matches no branch and falls through to the
        // usage failure.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::printf("%s\n\n%s", synopsis, help);
            return 0;
        } else if (arg == QLatin1String("--version")) {
            printProgramVersion("label-render");
            return 0;
        } else if (arg == QLatin1String("--out") && hasValue) {
            o.outPath = args[++i];
        } else if (arg == QLatin1String("--printer") && hasValue) {
            o.printer = args[++i];
            o.toPrinter = true;
        } else if (arg == QLatin1String("--language") && hasValue) {
            o.language = args[++i].toLower();
        } else if (arg == QLatin1String("--uri") && hasValue) {
            o.uri = args[++i];
        } else if (arg == QLatin1String("--rows") && hasValue) {
            o.rowsPath = args[++i];
        } else if (arg == QLatin1String("--barcode") && hasValue) {
            o.barcode = args[++i];
            o.hasBarcode = true;
        } else if ((arg == QLatin1String("--copies") || arg == QLatin1String("--dpi") ||
                    arg == QLatin1String("--darkness")) &&
                   hasValue) {
            bool ok = false;
            const int number = args[++i].toInt(&ok);
            // Ranges checked here: --darkness 0..30, --copies 1..1000, --dpi 1..2400; a non-number
            // gives ok false and fails too.
            const int low = arg == QLatin1String("--darkness") ? 0 : 1;
            const int high = arg == QLatin1String("--dpi")      ? 2400
                             : arg == QLatin1String("--copies") ? 1000
                                                                : 30;
            if (!ok || number < low || number > high)
                return fail(QStringLiteral("%1: недопустимое значение «%2»").arg(arg, args[i]));
            (arg == QLatin1String("--dpi")      ? o.dpi
             : arg == QLatin1String("--copies") ? o.copies
                                                : o.darkness) = number;
        } else if (arg == QLatin1String("--status") && hasValue) {
            const QString mode = args[++i].toLower();
            if (mode != QLatin1String("auto") && mode != QLatin1String("off"))
                return fail(QStringLiteral("--status: «%1» — нужен auto или off").arg(args[i]));
            o.askStatus = mode == QLatin1String("auto");
        } else if (arg == QLatin1String("--set") && hasValue) {
            const QString assignment = args[++i];
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            // indexOf gives -1 without '=' and 0 for an empty name, both refused; "A=" sets an
            // empty value and "A=b=c" gives A the value "b=c".
            if (eq <= 0)
                return fail(QStringLiteral("--set ждёт ИМЯ=ЗНАЧЕНИЕ, а не «%1»").arg(assignment));
            o.values.append({assignment.left(eq), assignment.mid(eq + 1)});
        } else if (!arg.startsWith(QLatin1String("--")) && o.templatePath.isEmpty()) {
            o.templatePath = arg;
        } else {
            return fail(QString::fromLatin1(usage));
        }
    }
    // Exactly one of --out, --printer or --language is needed; --uri alone does not count as a
    // destination.
    const int destinations = int(!o.outPath.isEmpty()) + int(o.toPrinter) + int(!o.language.isEmpty());
    if (o.templatePath.isEmpty() || destinations != 1)
        return fail(QString::fromLatin1(usage));
    if (!o.language.isEmpty() && o.language != QLatin1String("zpl") && o.language != QLatin1String("tspl"))
        return fail(QStringLiteral("--language: «%1» — нужен zpl или tspl").arg(o.language));
    if (!o.language.isEmpty() && o.uri.isEmpty())
        return fail(QStringLiteral("--language ждёт --uri tcp://адрес:порт или имя очереди CUPS"));

    QString error;
    const auto report = Fr3Reader::readFile(o.templatePath, &error);
    if (!report)
        return fail(QStringLiteral("«%1»: %2").arg(o.templatePath, error));
    LabelRenderer renderer(*report);
    // Template warnings are printed but do not stop the render.
    for (const QString& warning : renderer.warnings())
        note(warning);

    // Every label's values: one label without --rows, one per row with it.
    QList<std::pair<QList<std::pair<QString, QString>>, std::optional<QString>>> labels;
    const std::optional<QString> barcode = o.hasBarcode ? std::optional<QString>(o.barcode) : std::nullopt;
    if (o.rowsPath.isEmpty()) {
        labels.append({o.values, barcode});
    } else {
        QFile file(o.rowsPath);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("«%1»: %2").arg(o.rowsPath, file.errorString()));
        QString text = QString::fromUtf8(file.readAll());
        // A UTF-8 byte order mark would otherwise stick to the first header name and hide a match
        // such as BarCode1.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QString headerLine = text.section(QLatin1Char('\n'), 0, 0);
        // The separator is chosen from the header line alone: more ';' than ',' picks ';', a tie
        // (none of either included) picks ','; "Name;Price,Code" has one of each and so uses ','.
        const QChar separator = headerLine.count(QLatin1Char(';')) > headerLine.count(QLatin1Char(','))
                                    ? QLatin1Char(';')
                                    : QLatin1Char(',');
        const QList<QStringList> rows = readCsv(text, separator);
        // A header and at least one data row are needed; a header-only file is refused.
        if (rows.size() < 2)
            return fail(QStringLiteral("«%1»: нет строк после заголовка").arg(o.rowsPath));
        const QStringList& header = rows.first();
        for (qsizetype r = 1; r < rows.size(); ++r) {
            // Each row starts from the --set values and appends its own after them, in header
            // order.
            auto values = o.values;
            std::optional<QString> code = barcode;
            for (qsizetype c = 0; c < header.size(); ++c) {
                const QString name = header[c].trimmed();
                // value(c) yields an empty string when a row has fewer fields than the header.
                const QString value = rows[r].value(c);
                // A BarCode1 column, in any letter case, replaces --barcode for its row, trimmed;
                // it is not passed on as a variable.
                if (name.compare(QLatin1String("BarCode1"), Qt::CaseInsensitive) == 0)
                    code = value.trimmed();
                else if (!name.isEmpty())
                    values.append({name, value});
            }
            labels.append({values, code});
        }
    }

    QList<LabelRenderer::Filled> filled;
    QStringList unknown;
    for (qsizetype n = 0; n < labels.size(); ++n) {
        LabelValues v;
        for (const auto& [name, value] : labels[n].first)
            if (!LabelVariables::setPrintValue(v.item, v.box, name, value) && !unknown.contains(name)) {
                unknown << name;
                note(QStringLiteral("«%1» не переменная этикетки, печатается её имя").arg(name));
            }
        // A missing BarCode1 object is reported for the first label only, since every label uses
        // the same template.
        if (labels[n].second && !renderer.setBarcodeText(QStringLiteral("BarCode1"), *labels[n].second) &&
            n == 0)
            note(QStringLiteral("в шаблоне нет объекта BarCode1"));
        const LabelVariables variables(v.item, v.box);
        auto values = renderer.fill([&](const QString& name) { return variables.value(name); }, &error);
        if (!values)
            return fail(labels.size() > 1
                            ? QStringLiteral("«%1», строка %2: %3").arg(o.rowsPath).arg(n + 2).arg(error)
                            : QStringLiteral("«%1»: %2").arg(o.templatePath, error));
        filled.append(std::move(*values));
    }

    std::unique_ptr<LabelOutput> output;
    if (!o.outPath.isEmpty())
        output =
            std::make_unique<PdfFileLabelOutput>(o.outPath, o.dpi > 0 ? o.dpi : PdfLabelOutput::DefaultDpi);
    else
        output = LabelOutputs::fromSettings(o.printSettings(), QString(), nullptr);
    LabelOutput::Job job;
    job.paperMm = renderer.paperSizeMm();
    job.copies = o.copies;
    job.title = QFileInfo(o.templatePath).fileName();
    QStringList warnings;
    // An empty returned string means the whole job was delivered; the warnings are gathered for
    // printing below.
    error = renderer.print(*output, job, filled, {}, &warnings);
    for (const QString& warning : warnings)
        note(warning);
    // Read after print so the delivery's note and its started flag describe this job.
    const LabelOutput::Delivery& delivery = output->lastDelivery();
    if (!delivery.note.isEmpty())
        note(delivery.note);
    if (!error.isEmpty())
        return fail(QStringLiteral("«%1»: %2").arg(o.templatePath, error),
                    delivery.started ? PartlyPrinted : NothingPrinted);
    return 0;
}
