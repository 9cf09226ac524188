#pragma once

#include <QDateTime>
#include <QString>

// What the data store needs from the main window. The shell implements it; tests fake it.
class DataStoreHost {
public:
    virtual ~DataStoreHost() = default;

    // The signed-in operator's tblUsers.fId as decimal text (GlobalUserId); empty when nobody is signed in.
    virtual QString GlobalUserId() const = 0;
    // When a container is closed: now when "использовать системную дату" is checked, otherwise the
    // main window's date box at midnight.
    virtual QDateTime conteynerClosingTime() const = 0;
    // Records the active database as DB/PathToDB in the settings file.
    virtual void writeDbPath(const QString& path) = 0;
    // A statement waits for another workstation's lock on the file: called about every 20 ms while it
    // waits (true) and once when the wait is over (false). The data store must not be used from here.
    virtual void waitingForDatabase(bool waiting) { (void)waiting; }
};
