/*
 * Appends timestamped entries to errors.log in a folder set at run time, with one mutex
 * serializing folder changes and writes. Once the file passes MaxBytes, it is renamed to a single
 * ".1" copy that replaces any older one.
 */
#include "FaultLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <mutex>

namespace {

// Function-local statics are constructed on first use, which is safe across threads.
std::mutex& guard() {
    static std::mutex mutex;
    return mutex;
}

QString& folderName() {
    static QString folder;
    return folder;
}

} // namespace

namespace FaultLog {

void setFolder(const QString& folder) {
    const std::lock_guard<std::mutex> lock(guard());
    folderName() = folder;
}

QString path() {
    const std::lock_guard<std::mutex> lock(guard());
    return folderName().isEmpty() ? QString() : QDir(folderName()).filePath(QStringLiteral("errors.log"));
}

void write(const QString& shown, const QString& details) {
    // path() takes the lock itself, so it is called before this function locks; the mutex is not
    // recursive.
    const QString file = path();
    if (file.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(guard());
    if (QFile(file).size() > MaxBytes) {
        QFile::remove(file + QStringLiteral(".1"));
        QFile::rename(file, file + QStringLiteral(".1"));
    }
    QFile log(file);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QString entry = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral("  ") + shown;
    // Details equal to the shown line are not repeated, and each line of the details is indented
    // under the entry.
    if (!details.isEmpty() && details != shown)
        entry += QStringLiteral("\n    ") + QString(details).replace(u'\n', QStringLiteral("\n    "));
    log.write((entry + u'\n').toUtf8());
}

} // namespace FaultLog
