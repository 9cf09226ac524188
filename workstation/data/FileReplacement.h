#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// A file replaced whole: the new bytes go to a temporary file beside it, which takes the file's name only
// once every byte is on the disk; any failure removes the temporary file and leaves the earlier file as
// it was.
//
// Writes are unbuffered and the file is synced before it is renamed. A buffered QSaveFile keeps small
// writes in memory, and when flushing them fails at commit (a full disk) Qt 6.4 still renames the
// short file into place and reports success: settings, exports and templates became empty files.
class FileReplacement {
public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file; permissions, when given, are set before any byte is written (a
    // password file must never be readable by others, not even for a moment).
    bool open(QFileDevice::Permissions permissions = {});
    // All the bytes or a failure; after a failure every later call fails too.
    bool write(const QByteArray& bytes);
    // Syncs and renames; false when any byte is not on the disk.
    bool commit();
    // Why the last call failed.
    QString errorText() const { return error; }

private:
    bool fail();

    QSaveFile file;
    QString error;
};

// The whole file in one call: empty on success, else why the file was not written (the earlier file
// stays as it was).
QString replaceFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});
