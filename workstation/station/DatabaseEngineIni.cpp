/*
 * Reads and writes the [DB] keys of a settings file through the ini helpers. Reading starts from a
 * default DatabaseEngineSettings and changes the engine or journal only when the keys ask for it.
 * Writing flips Engine between postgresql and sqlite and leaves every other key as it stands.
 */
#include "DatabaseEngineIni.h"

#include "data/IniFile.h"

namespace {

const QString DB = QStringLiteral("DB");
const QString Engine = QStringLiteral("Engine");
const QString Server = QStringLiteral("Server");
const QString StatementTimeout = QStringLiteral("StatementTimeout");
const QString Journal = QStringLiteral("Journal");
constexpr int DefaultTimeoutSeconds = 10;

// Both spellings count, in any letter case. Anything else, the empty text included, means the
// station's file.
bool namesServer(const QString& engine) {
    return engine.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ||
           engine.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
}

} // namespace

DatabaseEngineSettings DatabaseEngineIni::read(const QString& file) {
    DatabaseEngineSettings settings;
    if (namesServer(IniReadString(DB, Engine, file)))
        settings.engine = DatabaseEngineSettings::Engine::Postgres;
    settings.server = IniReadString(DB, Server, file);
    const int timeout = IniReadInteger(DB, StatementTimeout, DefaultTimeoutSeconds, file);
    // For example, 30 stays 30, while 0 or -5 becomes 10.
    settings.statementTimeoutSeconds = timeout >= 1 ? timeout : DefaultTimeoutSeconds;
    // Surrounding spaces are ignored, so " WAL " selects the write-ahead log.
    if (IniReadString(DB, Journal, file).trimmed().compare(u"wal", Qt::CaseInsensitive) == 0)
        settings.journal = DatabaseEngineSettings::Journal::Wal;
    return settings;
}

void DatabaseEngineIni::writeServer(const QString& file, const QString& server) {
    // An engine that already names the server, even as "Postgres", is kept as written.
    if (!namesServer(IniReadString(DB, Engine, file)))
        IniWriteString(DB, Engine, QStringLiteral("postgresql"), file);
    IniWriteString(DB, Server, server, file);
    // Only a missing or empty value is filled. A stored "0" stays, and read still turns it into
    // 10.
    if (IniReadString(DB, StatementTimeout, file).isEmpty())
        IniWriteString(DB, StatementTimeout, QString::number(DefaultTimeoutSeconds), file);
}

void DatabaseEngineIni::writeFile(const QString& file) {
    if (namesServer(IniReadString(DB, Engine, file)))
        IniWriteString(DB, Engine, QStringLiteral("sqlite"), file);
}
