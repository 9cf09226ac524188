/*
 * Turns a ServerLogin into a libpq connection string and back. Building adds host, port, dbname
 * and user, each only when non-empty, quotes values where needed and appends the hand-written
 * other keys unchanged. Parsing walks key=value pairs, fills the four known fields, drops any
 * password and requotes the rest into otherKeys.
 */
#include "ServerLogin.h"

#include <QStringList>

#include <algorithm>

namespace {

// libpq reads a value up to the next space unless it is in single quotes, inside which \ escapes.
QString quoted(const QString& value) {
    // An empty value is never plain, so it becomes ''. Likewise "my db" becomes 'my db' and a'b
    // becomes 'a\'b'.
    const bool plain = !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
        return c.isSpace() || c == u'\'' || c == u'\\' || c == u'=';
    });
    if (plain)
        return value;
    QString text = value;
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + text + u'\'';
}

void add(QStringList& parts, const char* key, const QString& value) {
    if (!value.isEmpty())
        parts << QString::fromLatin1(key) + u'=' + quoted(value);
}

} // namespace

QString ServerLogin::connectionString() const {
    QStringList parts;
    add(parts, "host", host);
    // The port is always a number and is therefore always written, even when the host is empty.
    add(parts, "port", QString::number(port));
    add(parts, "dbname", database);
    add(parts, "user", user);
    return (parts + otherKeys).join(u' ');
}

QString ServerLogin::connectionString(const QString& password) const {
    // The password always comes last, after the other keys.
    QStringList parts{connectionString()};
    add(parts, "password", password);
    return parts.join(u' ');
}

ServerLogin ServerLogin::fromConnectionString(const QString& text) {
    ServerLogin login;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        // Parsing stops at the first stretch that has no '=' after it, so a trailing word without
        // a value is dropped.
        const qsizetype eq = text.indexOf(u'=', i);
        if (i >= n || eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == u'\'') {
            // A backslash takes the next character literally. An unterminated quote takes the rest
            // of the text.
            for (++i; i < n && text[i] != u'\''; ++i) {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i];
            }
            // Steps past the closing quote.
            ++i;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        // Keys match case-sensitively, so "HOST" goes to otherKeys. A known key given twice keeps
        // its last value. For example, port=5433,5434 gives 5433, while port=abc or port=0 gives
        // 5432.
        if (key == QLatin1String("host"))
            login.host = value;
        else if (key == QLatin1String("port"))
            // A list of ports (one per host) keeps its first: the dialog gives every host one port.
            login.port = value.section(u',', 0, 0).toInt() > 0 ? value.section(u',', 0, 0).toInt() : 5432;
        else if (key == QLatin1String("dbname"))
            login.database = value;
        else if (key == QLatin1String("user"))
            login.user = value;
        else if (key != QLatin1String("password"))
            login.otherKeys << key + u'=' + quoted(value);
    }
    return login;
}
