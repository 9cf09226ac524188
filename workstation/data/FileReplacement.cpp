#include "FileReplacement.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

FileReplacement::FileReplacement(const QString& path)
    : file(path) {}

FileReplacement::~FileReplacement() {
    // Not committed: the temporary file goes, the earlier file stays.
    if (file.isOpen())
        file.cancelWriting();
}

bool FileReplacement::fail() {
    if (error.isEmpty())
        error = file.errorString();
    if (file.isOpen())
        file.cancelWriting();
    return false;
}

bool FileReplacement::open(QFileDevice::Permissions permissions) {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions))
        return fail();
    return true;
}

bool FileReplacement::write(const QByteArray& bytes) {
    if (!file.isOpen())
        return false;
    // A short write (the disk filled in the middle) is followed by another, which then fails with the
    // system's reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return fail();
        done += written;
    }
    return true;
}

bool FileReplacement::commit() {
    if (!file.isOpen())
        return false;
    // A file system that allocates late (a network share, delayed allocation) reports a full disk only
    // here.
    if (::fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return fail();
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QString replaceFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    FileReplacement file(path);
    if (file.open(permissions) && file.write(bytes) && file.commit())
        return {};
    return file.errorText();
}
