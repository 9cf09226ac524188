#pragma once

#include <QString>

// Where the workstation keeps settings.ini, its default database and the label templates: the folder of
// the executable, or the user's data folder when the program is installed or its folder cannot be
// written. Tests point it at a temporary folder.
class AppPaths {
public:
    // The folder holding settings.ini, the default database and "Formats", without a trailing separator.
    static QString baseDir();
    // Overrides the folder (tests); an empty text returns to the automatic choice.
    static void setBaseDir(const QString& dir);

    static QString settingsFile();    // baseDir + "/settings.ini"
    static QString defaultDatabase(); // baseDir + "/sqldbquorvel.sl3"
    static QString formatsDir();      // baseDir + "/Formats"
    static QString skinsDir();        // shippedDir + "/Skins"

    // The folder of the files shipped with the program ("Formats", "Skins"): share/quorvel beside the
    // bin folder of an installed program, otherwise the executable's folder itself (a build, a copied
    // folder).
    static QString shippedDir(const QString& executableDir);
    // The site's folder of an installed program, where an administrator keeps the site's own templates
    // ("Formats") and the settings of a user's first start ("settings.ini"): /etc/quorvel for a program
    // in /usr/bin (also below a private root), PREFIX/etc/quorvel for one in PREFIX/bin elsewhere.
    static QString siteDir(const QString& executableDir);

    // The choice itself, for a given executable folder and user data folder. An installed program never
    // writes beside its executable, even when it could (run as root). When the data folder is used, each
    // template of the site's and then of the shipped "Formats" that its "Formats" lacks is copied there
    // (at every start, so a new version's templates arrive; the site's win over shipped ones of the same
    // name); a template already there is never replaced. A data folder without settings.ini gets a copy
    // of the site's.
    static QString chooseBaseDir(const QString& executableDir, const QString& userDataDir);

    // One line for the status bar when the program's own folder was meant to hold its files but could not
    // be written, so that the technician looking for settings.ini or the database finds them; empty when
    // the files are where they belong (an installed program keeps them in the user's folder by design).
    static QString fallbackNote();
    static QString fallbackNote(const QString& executableDir, const QString& chosenDir);
};
