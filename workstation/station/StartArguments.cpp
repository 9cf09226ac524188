/*
 * Reads the command line in two passes. answerInformationOption scans the raw argv for --version,
 * --help or -h before any Qt application exists, and returns 0 once it has printed the answer.
 * parse then checks the arguments Qt left: it accepts at most one file and takes its kind from the
 * lowercased suffix. It stops at the first problem with an error line, and kind may already be set
 * by then, so callers must look at error before kind.
 */
#include "StartArguments.h"

#include "ProgramVersion.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

const char* const Help = "Использование: quorvel [ФАЙЛ]\n"
                         "Рабочее место фасовщика весового товара.\n"
                         "\n"
                         "  ФАЙЛ.sl3   открыть эту базу данных фасовки (она становится активной базой)\n"
                         "  ФАЙЛ.fr3   открыть этот шаблон этикетки в редакторе этикеток после входа\n"
                         "  --version  показать версию пакета и выйти\n"
                         "  --help     показать эту справку и выйти\n"
                         "\n"
                         "Подробнее: man quorvel.\n";

} // namespace

std::optional<int> StartArguments::answerInformationOption(int argc, char** argv) {
    // The first information option wins wherever it stands, even after a file name or an unknown
    // option: "a.sl3 --help" prints the help and exits with 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            printProgramVersion("quorvel");
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Help, stdout);
            return 0;
        }
    }
    return std::nullopt;
}

StartArguments StartArguments::parse(const QStringList& arguments) {
    StartArguments start;
    for (const QString& argument : arguments) {
        // Any leading dash counts as an option, so a file whose name begins with "-" is refused as
        // an unknown parameter.
        if (argument.startsWith(QLatin1Char('-'))) {
            start.error =
                QStringLiteral("quorvel: неизвестный параметр %1 (см. quorvel --help)").arg(argument);
            return start;
        }
        // A second file is refused whatever its suffix: for "a.sl3 b.fr3" the message names the
        // first file by its absolute path and "b.fr3" as it was typed.
        if (start.kind != Kind::None) {
            start.error = QStringLiteral("quorvel: открывается только один файл, а не %1 и %2")
                              .arg(start.file, argument);
            return start;
        }
        const QFileInfo file(argument);
        // The suffix is the text after the last dot, lowercased: "Base.SL3" is a database and
        // "a.tar.fr3" a template. A name without a dot gives an empty suffix and the error below.
        const QString suffix = file.suffix().toLower();
        if (suffix == QLatin1String("sl3"))
            start.kind = Kind::Database;
        else if (suffix == QLatin1String("fr3"))
            start.kind = Kind::LabelTemplate;
        else {
            start.error = QStringLiteral("quorvel: %1 — не база данных (.sl3) и не шаблон этикетки (.fr3)")
                              .arg(argument);
            return start;
        }
        // The engine would make a missing database file; an empty one is nothing to work on.
        if (!file.isFile()) {
            start.error = QStringLiteral("quorvel: файл %1 не найден").arg(argument);
            return start;
        }
        // Only a file that passed every check is stored, made absolute against the current
        // directory.
        start.file = file.absoluteFilePath();
    }
    return start;
}
