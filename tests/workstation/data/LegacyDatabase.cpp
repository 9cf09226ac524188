/*
 * Builds a database file the way a Windows installation writes it: the SQL fixtures are joined,
 * converted from UTF-8 to Windows-1251 by iconv, and fed to the sqlite3 shell in a fresh temporary
 * folder. readFixture and runTool raise std::runtime_error on any failure, so a half-built
 * database never reaches a test.
 */
#include "LegacyDatabase.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

QByteArray readFixture(const QString& name) {
    QFile f(QStringLiteral(DATA_FIXTURES_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    // The appended newline keeps the last line of one fixture from running into the first line of
    // the next once they are joined.
    return f.readAll() + '\n';
}

QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Closing standard input ends the tool's input, so it can finish and waitForFinished can
    // return.
    process.closeWriteChannel();
    // A run longer than 30 seconds, a crash or a nonzero exit code all raise, carrying the tool's
    // standard error.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

} // namespace

LegacyDatabase::LegacyDatabase(const QStringList& moreFixtures)
    : file(dir.filePath(QStringLiteral("legacy.sl3"))) {
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for the legacy database");
    QByteArray sql = readFixture(QStringLiteral("legacy_schema.sql"));
    for (const QString& name : moreFixtures)
        sql += readFixture(name);
    const QByteArray ansi =
        runTool(QStringLiteral(ICONV_PROGRAM), {"-f", "UTF-8", "-t", "WINDOWS-1251"}, sql);
    // With -bail the shell stops at the first failing statement and exits nonzero, which makes
    // runTool throw.
    runTool(QStringLiteral(SQLITE3_SHELL), {"-bail", file}, ansi);
}
