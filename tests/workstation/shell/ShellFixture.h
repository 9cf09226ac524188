#pragma once

#include "ScriptedMessages.h"
#include "shell/Workstation.h"
#include "widgets/TFramePage.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TFMain;

// A page standing in for the pages other parts of the program build: it logs its life into one list so
// a test sees the order of creation, start-up steps, close notification and destruction.
class FakePage : public TFramePage {
public:
    FakePage(QString name, QStringList& log, TFMain& main);
    ~FakePage() override;
    void OnCloseAndDestroy() override;

    QString name;
    QStringList& log;
    TFMain& main;
    // Makes the close notification fail, as a page whose settings cannot be written would.
    bool failOnClose = false;
};

// A workstation whose "executable folder" is a temporary folder, with scripted messages and file
// dialogs. Settings and databases may be prepared before start() builds the window.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture();
    ~ShellFixture() override;

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeSettings(const QByteArray& text);
    // A version-7 database at path with Admin (empty password, every right) plus the operators given,
    // each as login, password and rights.
    struct Operator {
        QString login;
        QString password;
        qint32 rights;
    };
    void makeDatabase(const QString& file, const std::vector<Operator>& extra = {},
                      const QString& adminPassword = {});
    // Registers fake pages for packing and goods, builds the window and runs its start-up.
    TFMain& start(bool runFormShow = true);
    // A dialog script that picks login and types passwords one press of "OK" each.
    static ScriptedMessages::DialogScript signIn(const QString& login, const QStringList& passwords);

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedFileDialogs fileDialogs;
    QStringList pageLog;
    std::unique_ptr<Workstation> workstation;
};
