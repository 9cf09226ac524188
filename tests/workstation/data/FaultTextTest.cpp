/*
 * Checks that FaultText turns several kinds of error into Russian lines with no Latin letters:
 * server SQLSTATE codes, libpq connection messages, SQLite result codes and system error numbers.
 * It also checks that FaultLog writes each line together with its details, and starts a new file
 * once the log grows too big. The folder set for FaultLog stays in effect across calls until it is
 * set again.
 */
#include "data/FaultText.h"
#include "data/FaultLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

namespace {

// Any ASCII letter counts as a sign that English text reached the operator.
bool hasLatin(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Each code an operator can meet reads as its own plain Russian line: an exact code where it says more
// than its class, the class otherwise, and a line of its own for codes nobody listed.
TEST(FaultText, EveryCodeReadsAsPlainRussian) {
    // Each case pairs a description, the text produced and the Russian line expected.
    const struct {
        const char* what;
        QString shown;
        const char* expected;
    } cases[] = {
        {"wrong password", FaultText::serverState("28P01"), "Неверный пароль пользователя базы данных."},
        {"server starting", FaultText::serverState("57P03"),
         "Сервер базы данных запускается, подождите немного."},
        {"statement timeout", FaultText::serverState("57014"),
         "Сервер базы данных не ответил вовремя, действие отменено."},
        {"connection failure class", FaultText::serverState("08006"), "Нет связи с сервером базы данных."},
        {"out of resources class", FaultText::serverState("53000"),
         "На сервере базы данных не хватает ресурсов."},
        {"too many connections", FaultText::serverState("53300"),
         "На сервере базы данных заняты все подключения."},
        {"an unlisted state", FaultText::serverState("P0001"), "Сервер базы данных отказал в действии."},
        {"server refuses at connect, verbose form",
         FaultText::serverConnection(
             "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  "
             "57P03:  the database system is starting up"),
         "Сервер базы данных запускается, подождите немного."},
        {"a pooler relays a missing database",
         FaultText::serverConnection(
             "connection to server on socket \"/tmp/p/.s.PGSQL.5432\" failed: FATAL:  "
             "08P01:  database \"shop\" does not exist"),
         "На сервере нет такой базы данных."},
        {"nobody listens",
         FaultText::serverConnection("connection to server at \"10.0.0.5\", port 5432 failed: "
                                     "Connection refused\n\tIs the server running on that host?"),
         "Сервер базы данных не запущен или не принимает подключения."},
        {"unknown host", FaultText::serverConnection("could not translate host name \"shop\" to address"),
         "Имя сервера базы данных не найдено."},
        {"libpq gave up waiting", FaultText::serverConnection("timeout expired"),
         "Сервер базы данных не ответил на подключение вовремя."},
        {"disk full", FaultText::sqliteCode(SQLITE_FULL),
         "Диск заполнен: изменения не сохранены. Освободите место на диске."},
        {"not a database", FaultText::sqliteCode(SQLITE_NOTADB),
         "Файл не является базой данных или повреждён."},
        {"locked", FaultText::sqliteCode(SQLITE_LOCKED),
         "База данных занята другим рабочим местом. Повторите действие чуть позже."},
        {"read-only", FaultText::sqliteCode(SQLITE_READONLY),
         "Файл базы данных доступен только для чтения: изменения не могут быть сохранены."},
        {"moved while open is not merely read-only", FaultText::sqliteCode(SQLITE_READONLY_DBMOVED),
         "Файл базы данных удалён или заменён другим, пока программа с ним работала."},
        {"share gone", FaultText::sqliteCode(SQLITE_IOERR_READ),
         "Файл базы данных не читается или не пишется: диск или сетевая папка недоступны."},
        {"refused connection", FaultText::systemError(ECONNREFUSED),
         "подключение отвергнуто: программа на той стороне не запущена"},
        {"closed descriptor", FaultText::systemError(EBADF), "соединение уже закрыто"},
        {"no error number at all", FaultText::systemError(0), "причина не названа"},
        {"no room", FaultText::systemError(ENOSPC), "диск заполнен"},
        {"an unlisted number", FaultText::systemError(EXDEV), "системная ошибка 18"},
    };
    // 08006 and 53000 fall back to their class lines, while 53300 has a line of its own. In the
    // connection messages, the code after FATAL is the one read. Even so, 08P01 with "does not
    // exist" reads as a missing database rather than as class 08's lost connection.
    // SQLITE_READONLY_DBMOVED reads differently from plain read-only, and EXDEV's line shows its
    // number, 18.
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.what;
        EXPECT_FALSE(hasLatin(c.shown)) << c.what;
    }
}

// Whatever the engine answers, the operator never reads English: every primary SQLite code, and every
// system error number the C library knows.
TEST(FaultText, NoCodeFallsThroughToEnglish) {
    // Primary SQLite codes run from 1 up to SQLITE_DONE. Each one needs a Russian line, whether or
    // not it is listed.
    for (int code = 1; code <= SQLITE_DONE; ++code)
        EXPECT_FALSE(hasLatin(FaultText::sqliteCode(code))) << code;
    // Every number from 0 to 133 is checked, so any unlisted number must fall back to the numbered
    // Russian line.
    for (int number = 0; number < 134; ++number)
        EXPECT_FALSE(hasLatin(FaultText::systemError(number))) << number;
}

// The log an administrator reads: the operator's line with its details, one entry after another, and a
// log grown too big is started again with the earlier one kept beside it.
TEST(FaultLog, KeepsTheDetailsBehindEachLineAndStartsAgainWhenBig) {
    QTemporaryDir dir;
    FaultLog::setFolder(dir.path());
    // The details are written under the line, with each of their lines indented by four spaces.
    FaultLog::write(QStringLiteral("Диск заполнен."),
                    QStringLiteral("Error [13]: database or disk is full.\n\"INSERT …\""));
    QFile log(FaultLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    log.close();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Диск заполнен.\n    Error [13]: database or disk is full.\n    \"INSERT …\"")))
        << text.toStdString();

    ASSERT_TRUE(log.open(QIODevice::Append));
    // Appending MaxBytes of filler pushes the log past its limit. The next write therefore moves
    // the log aside as path + ".1" and starts a new file holding only the new entry.
    log.write(QByteArray(FaultLog::MaxBytes, 'x'));
    log.close();
    FaultLog::write(QStringLiteral("Нет связи с сервером базы данных."), QString());
    EXPECT_TRUE(QFile::exists(FaultLog::path() + ".1"));
    EXPECT_LT(QFile(FaultLog::path()).size(), 200);
    // Clears the folder before the temporary directory is removed at the end of the test.
    FaultLog::setFolder(QString());
}

} // namespace
