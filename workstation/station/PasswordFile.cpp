#include "PasswordFile.h"

#include "data/FileReplacement.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

QString escaped(const QString& field) {
    QString text = field;
    return text.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
}

// The first four fields of a line, unescaped; fewer when the line is not a password line.
QStringList leadingFields(const QString& line) {
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size() && fields.size() <= 4; ++i) {
        if (line[i] == u'\\' && i + 1 < line.size())
            fields.last() += line[++i];
        else if (line[i] == u':')
            fields << QString();
        else
            fields.last() += line[i];
    }
    return fields.mid(0, 4);
}

// One line for each server of the login: libpq looks the password up for the host it connects to, which
// after a failover is the standby. No host is "localhost" to libpq.
QStringList hostFields(const ServerLogin& login) {
    QStringList hosts;
    for (const QString& host : login.host.split(u','))
        hosts << (host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed());
    return hosts;
}

// Replaces the key's line where it stands (libpq takes the first line that matches), or adds it.
void putLine(QList<QByteArray>& lines, const QStringList& key, const QByteArray& line) {
    for (QByteArray& old : lines) {
        QByteArray body = old;
        const bool cr = body.endsWith('\r');
        if (cr)
            body.chop(1);
        if (!body.startsWith('#') && leadingFields(QString::fromUtf8(body)) == key) {
            old = line + (cr ? "\r" : "");
            return;
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.last() = line;
    else
        lines << line;
    lines << QByteArray();
}

[[noreturn]] void fail(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Не удалось сохранить пароль в файле %1: %2").arg(fileName, reason).toStdString());
}

} // namespace

QString PasswordFile::defaultPath() {
    const QString fromEnvironment = qEnvironmentVariable("PGPASSFILE");
    return fromEnvironment.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : fromEnvironment;
}

void PasswordFile::store(const QString& fileName, const ServerLogin& login, const QString& password) {
    QByteArray text;
    QFile existing(fileName);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            fail(fileName, existing.errorString());
        text = existing.readAll();
    }
    QList<QByteArray> lines = text.split('\n');
    for (const QString& host : hostFields(login)) {
        const QStringList key{host, QString::number(login.port), login.database, login.user};
        QStringList fields;
        for (const QString& field : key)
            fields << escaped(field);
        fields << escaped(password);
        putLine(lines, key, fields.join(u':').toUtf8());
    }
    text = lines.join('\n');

    // The mode is set on the new file before the password is in it.
    const QString failure = replaceFile(fileName, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty())
        fail(fileName, failure);
}
