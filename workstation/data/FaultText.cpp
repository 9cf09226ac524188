/*
 * Turns database failure codes and messages into Russian lines for the operator. PostgreSQL
 * SQLSTATE codes go through a table, exact code first and then the two-character class. libpq
 * connection messages are read for a state code or for known English phrases. SQLite result codes
 * are looked up by extended code and then by primary code, and errno values through a table of
 * their own. Each function has a generic line for input that matches nothing, so the caller always
 * gets some text.
 */
#include "FaultText.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <cerrno>
#include <utility>

namespace {

// One table row: a SQLSTATE code or class as the key, and the UTF-8 text shown for it.
struct Line {
    const char* key;
    const char* text;
};

// Exact codes first, then the classes (two characters).
constexpr Line ServerStates[] = {
    {"28P01", "Неверный пароль пользователя базы данных."},
    {"28000",
     "Сервер базы данных не пускает этого пользователя: проверьте имя пользователя и права на сервере."},
    {"57P03", "Сервер базы данных запускается, подождите немного."},
    {"57P01", "Сервер базы данных остановлен администратором."},
    {"57P02", "Сервер базы данных перезапускается после сбоя."},
    {"57014", "Сервер базы данных не ответил вовремя, действие отменено."},
    {"53100", "На сервере базы данных закончилось место на диске."},
    {"53200", "На сервере базы данных не хватает памяти."},
    {"53300", "На сервере базы данных заняты все подключения."},
    {"3D000", "На сервере нет такой базы данных."},
    {"25006", "База данных на сервере открыта только для чтения."},
    {"42501", "У пользователя базы данных нет прав на это действие."},
    {"55P03", "Данные заняты другим рабочим местом, повторите действие чуть позже."},
    {"23505", "Такая запись в базе данных уже есть."},
    {"08", "Нет связи с сервером базы данных."},
    {"53", "На сервере базы данных не хватает ресурсов."},
    {"57", "Сервер базы данных прервал работу."},
    {"40", "Действие столкнулось с действием другого рабочего места, повторите его."},
    {"23", "Данные нарушают правила базы данных."},
    {"42", "Запрос к базе данных не подходит к её таблицам."},
    {"XX", "Внутренняя ошибка сервера базы данных."},
};

// Linear scan with exact comparison, so a two-character class matches only when the key passed in
// is itself two characters. An unknown key gives an empty string.
QString lookUp(const QByteArray& key) {
    for (const Line& line : ServerStates)
        if (key == line.key)
            return QString::fromUtf8(line.text);
    return {};
}

// Shown for a SQLSTATE that has no row for either its code or its class.
const char* const ServerRefused = "Сервер базы данных отказал в действии.";

} // namespace

namespace FaultText {

// Example: "23503" has no exact row, so its class "23" gives the constraint line; "22001" matches
// neither and gets ServerRefused. A key that is not five characters long skips the class lookup.
QString serverState(const QByteArray& sqlstate) {
    QString text = lookUp(sqlstate);
    if (text.isEmpty() && sqlstate.size() == 5)
        text = lookUp(sqlstate.left(2));
    return text.isEmpty() ? QString::fromUtf8(ServerRefused) : text;
}

QString serverConnection(const QString& libpqMessage) {
    // A connection pooler passes the server's refusal of a database on under its own state 08P01 (a
    // protocol fault, read as "no connection"); the server's words still name the cause.
    static const QRegularExpression missingDatabase(QStringLiteral("\\bdatabase \"[^\"]*\" does not exist"));
    if (missingDatabase.match(libpqMessage).hasMatch())
        return serverState("3D000");
    // "FATAL:  57P03:  the database system is starting up" in verbose form.
    static const QRegularExpression state(
        QStringLiteral("\\b(?:FATAL|ERROR|ВАЖНО|ОШИБКА):\\s+([0-9A-Z]{5}):"));
    // The pattern takes the five-character code after an English or Russian severity word, and the
    // code then goes through the same table as serverState.
    const QRegularExpressionMatch match = state.match(libpqMessage);
    if (match.hasMatch())
        return serverState(match.captured(1).toLatin1());
    // libpq's own words for the ways a server is not reached.
    static const std::pair<const char*, const char*> clientSide[] = {
        {"Connection refused", "Сервер базы данных не запущен или не принимает подключения."},
        {"No such file or directory", "Сервер базы данных не запущен или не принимает подключения."},
        {"timeout expired", "Сервер базы данных не ответил на подключение вовремя."},
        {"could not translate host name", "Имя сервера базы данных не найдено."},
        {"No route to host", "Сервер базы данных недоступен по сети."},
        {"Network is unreachable", "Сервер базы данных недоступен по сети."},
        {"password", "Для подключения к серверу базы данных нужен пароль."},
        {"server closed the connection", "Связь с сервером базы данных прервалась."},
        {"terminating connection", "Связь с сервером базы данных прервалась."},
        {"SSL", "Не удалось установить защищённое подключение к серверу базы данных."},
    };
    // Phrases are compared without regard to case, in table order, and the first one found
    // decides. For example, a message with both "Connection refused" and "password" gets the
    // refused line.
    for (const auto& [words, text] : clientSide)
        if (libpqMessage.contains(QLatin1String(words), Qt::CaseInsensitive))
            return QString::fromUtf8(text);
    // Any other connection failure is reported as no connection.
    return QStringLiteral("Нет связи с сервером базы данных.");
}

QString sqliteCode(int code) {
    // The extended codes that have lines of their own are compared whole first.
    switch (code) {
    case SQLITE_READONLY_DBMOVED:
        return QStringLiteral("Файл базы данных удалён или заменён другим, пока программа с ним работала.");
    case SQLITE_IOERR_DELETE_NOENT:
        return QStringLiteral("Файл базы данных исчез с диска, пока программа с ним работала.");
    default:
        break;
    }
    // The low byte of an extended code is its primary result code, so any other extended code
    // shares its primary code's line; SQLITE_BUSY_SNAPSHOT, for example, shows the busy line.
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("Диск заполнен: изменения не сохранены. Освободите место на диске.");
    case SQLITE_READONLY:
        return QStringLiteral(
            "Файл базы данных доступен только для чтения: изменения не могут быть сохранены.");
    case SQLITE_IOERR:
        return QStringLiteral(
            "Файл базы данных не читается или не пишется: диск или сетевая папка недоступны.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл не является базой данных или повреждён.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Не удалось открыть или создать файл базы данных: проверьте, что папка "
                              "существует и что есть права на запись в неё.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет прав на файл базы данных.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("База данных занята другим рабочим местом. Повторите действие чуть позже.");
    case SQLITE_PROTOCOL:
        return QStringLiteral("Файл базы данных не удалось заблокировать: он лежит в сетевой папке, "
                              "которая не даёт блокировок.");
    case SQLITE_NOMEM:
        return QStringLiteral("Не хватает памяти.");
    case SQLITE_NOLFS:
    case SQLITE_TOOBIG:
        return QStringLiteral("Файл базы данных слишком велик.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Данные нарушают правила базы данных.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Действие с базой данных прервано.");
    default:
        // Every code not listed, SQLITE_ERROR included, gets the line about a query that does not
        // fit the tables.
        return QStringLiteral("Запрос к базе данных не подходит к её таблицам.");
    }
}

QString programFault() {
    return QStringLiteral("Внутренняя ошибка программы при обращении к базе данных.");
}

// Maps an errno value to a short Russian phrase; 0 has its own row.
QString systemError(int errorNumber) {
    static const std::pair<int, const char*> texts[] = {
        {0, "причина не названа"},
        {EPERM, "операция не разрешена"},
        {ENOENT, "файл или папка не найдены"},
        {EINTR, "прервано"},
        {EIO, "ошибка ввода-вывода"},
        {ENXIO, "устройство не найдено"},
        {EBADF, "соединение уже закрыто"},
        {EAGAIN, "ресурс временно недоступен"},
        {ENOMEM, "не хватает памяти"},
        {EACCES, "нет доступа"},
        {EBUSY, "устройство или файл заняты"},
        {EEXIST, "файл уже существует"},
        {ENODEV, "устройство не найдено"},
        {ENOTDIR, "это не папка"},
        {EISDIR, "это папка"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "открыто слишком много файлов"},
        {EFBIG, "файл слишком велик"},
        {ENOSPC, "диск заполнен"},
        {EROFS, "диск доступен только для чтения"},
        {EPIPE, "соединение закрыто другой стороной"},
        {EDQUOT, "превышена квота на диске"},
        {ESTALE, "сетевая папка больше недоступна"},
        {ENOTCONN, "нет соединения"},
        {ECONNREFUSED, "подключение отвергнуто: программа на той стороне не запущена"},
        {ECONNRESET, "соединение сброшено другой стороной"},
        {ECONNABORTED, "соединение прервано"},
        {ETIMEDOUT, "нет ответа, время ожидания истекло"},
        {EHOSTUNREACH, "узел недоступен по сети"},
        {EHOSTDOWN, "узел выключен"},
        {ENETUNREACH, "сеть недоступна"},
        {ENETDOWN, "сеть отключена"},
        {EADDRINUSE, "адрес уже занят"},
        {EADDRNOTAVAIL, "адрес недоступен"},
    };
    // Linear search in table order; the first row with an equal number wins.
    for (const auto& [number, text] : texts)
        if (number == errorNumber)
            return QString::fromUtf8(text);
    // An unlisted number is shown as itself, e.g. 71 gives "системная ошибка 71".
    return QStringLiteral("системная ошибка %1").arg(errorNumber);
}

} // namespace FaultText
