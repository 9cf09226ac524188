#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString& overriddenDir() {
    static QString dir;
    return dir;
}

// QFileInfo::isWritable answers from the permission bits, which lie for read-only mounts and for root;
// creating a file is the only honest test.
bool canCreateFilesIn(const QString& dir) {
    QTemporaryFile probe(dir + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

// Copies each shipped file that the user's folder lacks, so that a template added by a new version
// reaches existing users. A file the user has is never replaced, changed or not; one the user deleted
// comes back. Subfolders too: a template may take its pictures from a folder beside it.
void copyMissingFiles(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.exists())
        return;
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

} // namespace

QString AppPaths::shippedDir(const QString& executableDir) {
    const QString installed = QDir::cleanPath(executableDir + QStringLiteral("/../share/quorvel"));
    return QFileInfo(installed).isDir() ? installed : executableDir;
}

QString AppPaths::siteDir(const QString& executableDir) {
    const QString prefix = QDir::cleanPath(executableDir + QStringLiteral("/.."));
    if (prefix.endsWith(QLatin1String("/usr")))
        return QDir::cleanPath(prefix + QStringLiteral("/../etc/quorvel"));
    return prefix + QStringLiteral("/etc/quorvel");
}

QString AppPaths::chooseBaseDir(const QString& executableDir, const QString& userDataDir) {
    const QString shipped = shippedDir(executableDir);
    if (shipped == executableDir && canCreateFilesIn(executableDir))
        return executableDir;
    QDir().mkpath(userDataDir);
    const QString site = shipped == executableDir ? QString() : siteDir(executableDir);
    const QString settings = userDataDir + QStringLiteral("/settings.ini");
    if (!site.isEmpty() && !QFileInfo::exists(settings))
        QFile::copy(site + QStringLiteral("/settings.ini"), settings);
    // The site's templates first: a shipped one of the same name is then present and not copied.
    if (!site.isEmpty())
        copyMissingFiles(site + QStringLiteral("/Formats"), userDataDir + QStringLiteral("/Formats"));
    copyMissingFiles(shipped + QStringLiteral("/Formats"), userDataDir + QStringLiteral("/Formats"));
    return userDataDir;
}

QString AppPaths::fallbackNote(const QString& executableDir, const QString& chosenDir) {
    if (chosenDir == executableDir || shippedDir(executableDir) != executableDir)
        return {};
    return QStringLiteral(
               "Папка программы %1 закрыта для записи: настройки, база данных и шаблоны хранятся в %2")
        .arg(QDir::toNativeSeparators(executableDir), QDir::toNativeSeparators(chosenDir));
}

QString AppPaths::fallbackNote() {
    if (!overriddenDir().isEmpty())
        return {};
    return fallbackNote(QCoreApplication::applicationDirPath(), baseDir());
}

QString AppPaths::baseDir() {
    if (!overriddenDir().isEmpty())
        return overriddenDir();
    static const QString chosen =
        chooseBaseDir(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return chosen;
}

void AppPaths::setBaseDir(const QString& dir) {
    overriddenDir() = dir;
}

QString AppPaths::settingsFile() {
    return baseDir() + QStringLiteral("/settings.ini");
}

QString AppPaths::defaultDatabase() {
    return baseDir() + QStringLiteral("/sqldbquorvel.sl3");
}

QString AppPaths::formatsDir() {
    return baseDir() + QStringLiteral("/Formats");
}

QString AppPaths::skinsDir() {
    if (!overriddenDir().isEmpty())
        return overriddenDir() + QStringLiteral("/Skins");
    return shippedDir(QCoreApplication::applicationDirPath()) + QStringLiteral("/Skins");
}
