/*
 * Chooses the line an operator is shown for a database error. An explicit operator line wins.
 * Otherwise a fixed Russian line is used for the causes that have one, and the error's own text
 * for every other cause.
 */
#include "DbError.h"

#include "FaultText.h"

#include <sqlite3.h>

namespace {

QString causeLine(DbError::Cause cause) {
    switch (cause) {
    case DbError::Cause::EmptyFile:
        return QStringLiteral(
            "Файл базы данных пуст. Создайте новую базу через «Меню» или выберите другой файл.");
    // The file engine's words serve whichever layer found the cause.
    case DbError::Cause::NotADatabase:
        return FaultText::sqliteCode(SQLITE_NOTADB);
    case DbError::Cause::CannotOpen:
        return FaultText::sqliteCode(SQLITE_CANTOPEN);
    case DbError::Cause::ReadOnly:
        return FaultText::sqliteCode(SQLITE_READONLY);
    case DbError::Cause::Busy:
        return FaultText::sqliteCode(SQLITE_BUSY);
    case DbError::Cause::FileGone:
        return FaultText::sqliteCode(SQLITE_READONLY_DBMOVED);
    case DbError::Cause::MissingFile:
        return QStringLiteral(
            "Файл базы данных не найден. Если он лежит в сетевой папке, проверьте, что она "
            "подключена, и откройте базу данных через «Меню» (или перезапустите программу).");
    // The text says it already, in Russian, with the server's reason.
    case DbError::Cause::OperatorGone:
    case DbError::Cause::ServerUnavailable:
    case DbError::Cause::Duplicate:
    case DbError::Cause::Other:
        break;
    }
    // An empty result makes shownText fall back to the error's own text.
    return {};
}

} // namespace

QString DbError::shownText() const {
    if (!line.isEmpty())
        return line;
    const QString fromCause = causeLine(reason);
    // Example: a Busy error with no operator line shows the SQLite busy line; an Other error shows
    // its message unchanged.
    return fromCause.isEmpty() ? message : fromCause;
}
