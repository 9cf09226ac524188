#pragma once

#include "ScriptedMessages.h"
#include "shell/Workstation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QDialog;
class QWidget;
class TFMain;

// The whole workstation on this run's screen, as an operator finds it on a packing line: a database
// with goods whose label template paths are long, a few containers with items, the shipped label
// templates. On the 800x480 screen the small-screen mode is on, as such a line has it.
class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture();
    ~ScreensFixture() override;

    // The screen of this run and whether it is the small panel.
    static QSize screen();
    static bool smallScreen();
    // A short name of the screen for screenshots: "800x480".
    static QString screenName();

    QString path(const QString& name) const { return dir.filePath(name); }
    // settings.ini before start(): the small-screen mode follows the screen; more lines may follow.
    void writeSettings(const QByteArray& more = {});
    // Builds the workstation and shows its window as the program does; Admin signs in by himself.
    TFMain& start(const QByteArray& moreSettings = {});
    TFMain& main() const;

    // Everything wrong with the window on every tab; the window is kept as a screenshot either way.
    QStringList look(QWidget& window, const QString& shotName);
    // The same for a dialog shown as it would be over the main window; it is closed again afterwards.
    QStringList lookAtDialog(QDialog& dialog, const QString& shotName);

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedFileDialogs fileDialogs;
    std::unique_ptr<Workstation> workstation;
    QString goodId;       // a good with every field filled
    qint64 openBox = 0;   // a container with items, still open
    qint64 closedBox = 0; // a closed one
};
