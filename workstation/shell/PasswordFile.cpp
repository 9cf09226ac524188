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

// libpq looks for "localhost" when no host is given.
QString hostField(const ServerLogin& login) {
    return login.host.isEmpty() ? QStringLiteral("localhost") : login.host;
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
    const QStringList key{hostField(login), QString::number(login.port), login.database, login.user};
    QByteArray text;
    QFile existing(fileName);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            fail(fileName, existing.errorString());
        text = existing.readAll();
    }

    QStringList fields;
    for (const QString& field : key)
        fields << escaped(field);
    fields << escaped(password);
    const QByteArray line = fields.join(u':').toUtf8();

    // Lines are replaced in place, so the order the owner gave them (libpq takes the first match) holds.
    QList<QByteArray> lines = text.split('\n');
    bool replaced = false;
    for (QByteArray& old : lines) {
        QByteArray body = old;
        const bool cr = body.endsWith('\r');
        if (cr)
            body.chop(1);
        if (!body.startsWith('#') && leadingFields(QString::fromUtf8(body)) == key) {
            old = line + (cr ? "\r" : "");
            replaced = true;
            break;
        }
    }
    if (replaced) {
        text = lines.join('\n');
    } else {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        text += line + '\n';
    }

    // The mode is set on the new file before the password is in it.
    const QString failure = replaceFile(fileName, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty())
        fail(fileName, failure);
}
