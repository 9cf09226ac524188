// quorvel-import FILE.sl3 --server "CONNINFO" [--merge]: moves a station's database file onto a database
// server, printing its progress and the rows of each table. Exit status: 0 done, 1 refused or failed
// (nothing written), 2 wrong arguments.
#include "DatabaseImport.h"
#include "ProgramVersion.h"

#include "data/DbError.h"
#include "data/PostgresDatabase.h"
#include "data/SqliteDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

namespace {

void print(FILE* stream, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const QString Synopsis =
    QStringLiteral("Использование: quorvel-import ФАЙЛ.sl3 --server \"host=… dbname=… user=…\" [--merge]");

int usage() {
    print(stderr, Synopsis);
    return 2;
}

int help() {
    print(stdout,
          Synopsis + QStringLiteral("\n\n"
                                    "Переносит файл базы данных рабочего места на сервер PostgreSQL.\n"
                                    "  --server СТРОКА  строка подключения libpq или service=ИМЯ\n"
                                    "  --merge          добавить файл к базе, где уже есть данные\n"
                                    "  --version        показать версию пакета\n"
                                    "Подробнее: man quorvel-import."));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString fileName;
    QString server;
    bool merge = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return help();
        if (args[i] == QLatin1String("--version")) {
            printProgramVersion("quorvel-import");
            return 0;
        }
        if (args[i] == QLatin1String("--server") && i + 1 < args.size())
            server = args[++i];
        else if (args[i] == QLatin1String("--merge"))
            merge = true;
        else if (!args[i].startsWith(QLatin1String("--")) && fileName.isEmpty())
            fileName = args[i];
        else
            return usage();
    }
    if (fileName.isEmpty() || server.isEmpty())
        return usage();

    try {
        // The engine would make a missing file, and an empty database is nothing to move.
        if (!QFileInfo(fileName).isFile())
            throw DbError(QStringLiteral("Файл %1 не найден.").arg(fileName));
        const QString fingerprint = DatabaseImport::fingerprintOf(fileName);
        SqliteDatabase file;
        try {
            file.open(fileName);
            // The first read is where a file that is no database says so.
            file.tableExists(QStringLiteral("tblSettings"));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("%1: %2").arg(fileName, e.shownText()));
        }
        PostgresDatabase target;
        // No time limit: the indexes and totals over a large shop's items take as long as they take, and
        // the one transaction is the whole work, so stopping it at a limit would only throw it away.
        target.open(server, 0);
        const bool terminal = ::isatty(fileno(stdout));
        DatabaseImport import(file, fingerprint, target, [terminal](const QString& table, qint64 rows) {
            // On a terminal the line is rewritten in place; in a log each step is a line of its own.
            const QString line = QStringLiteral("%1: %2").arg(table).arg(rows);
            std::fputs((terminal ? "\r" + line + "   " : line + '\n').toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
        });
        const DatabaseImport::Summary summary = merge ? import.merge() : import.copy();
        if (terminal)
            std::fputc('\n', stdout);
        print(stdout,
              merge ? QStringLiteral("Файл %1 добавлен в базу %2:").arg(fileName, target.description())
                    : QStringLiteral("Файл %1 перенесён в базу %2:").arg(fileName, target.description()));
        for (const DatabaseImport::TableCount& table : summary.tables) {
            QString line = QStringLiteral("  %1 %2").arg(table.table + u':', -16).arg(table.added);
            if (merge && table.matched > 0)
                line += QStringLiteral(" (уже были на сервере: %1)").arg(table.matched);
            print(stdout, line);
        }
        for (const QString& note : summary.notes)
            print(stdout, note);
        return 0;
    } catch (const DbError& e) {
        // A known cause is said in its one line; an unforeseen failure keeps the engine's words for the
        // technician.
        print(stderr, e.shownText());
        if (e.cause() == DbError::Cause::Other && e.text() != e.shownText())
            print(stderr, e.text());
        print(stderr, QStringLiteral("Ничего не записано."));
        return 1;
    }
}
