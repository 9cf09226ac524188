#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of the test's own (tmpfs, in memory), so that a full disk is real: the kernel
// refuses the writes, and a write that the program believes went through is visible in what the files
// hold afterwards. Mounting needs root, which CI has; without it mounted() is false and reason() says why.
class SmallFilesystem {
public:
    explicit SmallFilesystem(int kilobytes = 256);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return isMounted; }
    QString reason() const { return whyNot; }
    QString path() const { return dir.path(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

    // Takes every free block with a file of its own: the next write that needs a block fails with
    // ENOSPC, while files already there can still be read, renamed and removed.
    void fill();
    // Remounts it read-only, as a share mounted without write access: even root's writes fail.
    bool makeReadOnly();

private:
    QTemporaryDir dir;
    bool isMounted = false;
    QString whyNot;
};
