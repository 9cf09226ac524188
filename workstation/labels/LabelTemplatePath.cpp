/*
 * Turns a stored template reference into a file path, preferring a file in the formats folder
 * matched without regard to letter case.
 */
#include "LabelTemplatePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file of that name in the folder, its letter case as stored on disk; empty when there is none.
QString findInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
    // An exact name is tried first; otherwise the first entry equal up to case wins, in
    // entryList's order.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

QString LabelTemplatePath::resolve(const QString& stored, const QString& formatsDir) {
    if (stored.isEmpty())
        return {};
    if (stored.contains(QLatin1Char('\\'))) {
        // For C:\labels\a.fr3 only a.fr3 is looked up, and if it is absent the result is
        // C:/labels/a.fr3.
        const QString here = findInFolder(formatsDir, stored.section(QLatin1Char('\\'), -1));
        return here.isEmpty() ? QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')) : here;
    }
    if (stored.contains(QLatin1Char('/')))
        return stored;
    const QString here = findInFolder(formatsDir, stored);
    // A bare name that is not found still yields a path inside the folder, so the caller gets a
    // missing file and not an empty string.
    return here.isEmpty() ? QDir(formatsDir).filePath(stored) : here;
}

QString LabelTemplatePath::forDesigner(const QString& field, const QString& formatsDir) {
    return resolve(field.isEmpty() ? QStringLiteral("clear.fr3") : field, formatsDir);
}
