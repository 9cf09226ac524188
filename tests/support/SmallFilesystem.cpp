#include "SmallFilesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFilesystem::SmallFilesystem(int kilobytes) {
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0)
        isMounted = true;
    else
        whyNot = QStringLiteral("a small tmpfs cannot be mounted here (%1); run as root")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallFilesystem::~SmallFilesystem() {
    // Detached even when a file on it is still open; the folder itself then goes with QTemporaryDir.
    if (isMounted)
        ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
}

bool SmallFilesystem::makeReadOnly() {
    return ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void SmallFilesystem::fill() {
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // What is left is less than a block: one byte at a time until none fits.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}
