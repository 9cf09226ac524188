#include "SingleCopy.h"

#include <QDir>
#include <QLockFile>

std::unique_ptr<QLockFile> SingleCopy::take(const QString& folder, QString* refusal) {
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral(".Quorvel.lock")));
    // A folder where no lock can be made (read-only) does not stop the program: only a lock held by a
    // running copy does.
    if (lock->tryLock(0) || lock->error() != QLockFile::LockFailedError)
        return lock;
    qint64 pid = 0;
    QString host;
    QString application;
    lock->getLockInfo(&pid, &host, &application);
    if (refusal) {
        *refusal =
            QStringLiteral("Программа уже запущена с папкой\n%1\n(процесс %2). Работайте в открытом окне; "
                           "вторая копия не запускается.")
                .arg(QDir::toNativeSeparators(folder))
                .arg(pid);
    }
    return nullptr;
}
