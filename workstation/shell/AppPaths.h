#pragma once

#include <QString>

// Where the workstation keeps settings.ini, its default database and the label templates: the folder of
// the executable, or the user's data folder when the executable's folder cannot be written (an installed
// program). Tests point it at a temporary folder.
class AppPaths {
public:
    // The folder holding settings.ini, the default database and "Formats", without a trailing separator.
    static QString baseDir();
    // Overrides the folder (tests); an empty text returns to the automatic choice.
    static void setBaseDir(const QString& dir);

    static QString settingsFile();    // baseDir + "/settings.ini"
    static QString defaultDatabase(); // baseDir + "/sqldbquorvel.sl3"
    static QString formatsDir();      // baseDir + "/Formats"
    static QString skinsDir();        // the folder of the executable + "/Skins"

    // The choice itself, for a given executable folder and user data folder. When the data folder is
    // used and holds no "Formats" yet, the shipped templates are copied there so they can be edited.
    static QString chooseBaseDir(const QString& executableDir, const QString& userDataDir);
};
