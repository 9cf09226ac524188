#pragma once

#include <QString>
#include <QStringList>

// The workstation's look: a skin is one of the Qt styles the machine offers, or a style sheet ("*.qss")
// in the skin folder drawn over the default style. Switched off, the program shows the default style.
class SkinManager {
public:
    // The skin the window is designed with, used until the settings name another.
    static QString designedSkin();

    explicit SkinManager(const QString& skinDirectory);

    QString skinDirectory() const { return directory; }
    QStringList skinNames() const;
    // The name an operator reads for a skin: Russian for the styles Qt brings, a style sheet's file name
    // as it is. The settings keep skinNames()' own name.
    static QString shownName(const QString& skinName);

    QString skinName() const { return name; }
    // False, and nothing changes, for a name that is not among skinNames().
    bool setSkinName(const QString& skinName);

    bool active() const { return on; }
    void setActive(bool active);

private:
    void apply() const;

    QString directory;
    QString defaultStyle;
    QString name;
    bool on = false;
};
