#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// What the data store needs from the main window. The shell implements it; tests fake it.
class DataStoreHost {
public:
    virtual ~DataStoreHost() = default;

    // The signed-in operator's tblUsers.fId as decimal text (GlobalUserId); empty when nobody is signed in.
    virtual QString GlobalUserId() const = 0;
    // When a container is closed: now when "использовать системную дату" is checked, otherwise the
    // main window's date box at midnight.
    virtual QDateTime containerClosingTime() const = 0;
    // Records the active database as DB/PathToDB in the settings file.
    virtual void writeDbPath(const QString& path) = 0;

    // Work that prepares the opened file for work on a connection of its own: seconds on a large file
    // written without our indexes. The shell runs it off the window's thread and shows its progress
    // (percent); by default it simply runs here. Its exceptions reach the caller.
    using PreparationWork = std::function<void(const std::function<void(int percent)>& progress)>;
    virtual void prepareDatabase(const PreparationWork& work) { work({}); }
};
