/*
 * Each test gets its own temporary folder, set as the application's base directory, where it can
 * write settings.ini and build SQLite databases before start() builds a Workstation. start()
 * registers logging fake pages for packing and goods and, by default, runs the window's FormShow.
 * Every FakePage and every placement hook writes into the one shared pageLog, so a test can read
 * the order of creation, placement, close and destruction from a single list. signIn turns a login
 * and a list of passwords into a script for the password dialog. The destructor drops the
 * workstation before it clears the base directory.
 */
#include "ShellFixture.h"

#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "shell/TFMain.h"
#include "shell/TFPasw.h"
#include "shell/Workstation.h"
#include "station/AppPaths.h"
#include "ui_TFPasw.h"

#include <QFile>

#include <stdexcept>

FakePage::FakePage(QString name, QStringList& log, TFMain& main)
    : name(std::move(name))
    , log(log)
    , main(main) {
    // The parameter `name` has been moved from by now, so the log must read the member through
    // this->name.
    log << QStringLiteral("create ") + this->name;
}

FakePage::~FakePage() {
    log << QStringLiteral("destroy ") + name;
}

void FakePage::OnCloseAndDestroy() {
    // The successor must already be on screen when a page is told it is going.
    const bool successorShown =
        main.currentPage() && main.currentPage() != this && main.currentPage()->isVisibleTo(&main);
    log << QStringLiteral("close ") + name +
               (successorShown ? QStringLiteral(" after successor shown") : QString());
    // The close is logged before the throw, so a test sees that the failing page was told it was
    // closing.
    if (failOnClose)
        throw std::runtime_error("close of " + name.toStdString() + " failed");
}

ShellFixture::ShellFixture() {
    AppPaths::setBaseDir(dir.path());
}

ShellFixture::~ShellFixture() {
    // The workstation is destroyed while the base directory still points at the temporary folder,
    // and only then is the path cleared.
    workstation.reset();
    AppPaths::setBaseDir(QString());
}

void ShellFixture::writeSettings(const QByteArray& text) {
    QFile file(path(QStringLiteral("settings.ini")));
    // Inside this void helper, a failed ASSERT_TRUE only returns from the helper; the file is
    // closed when QFile leaves scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void ShellFixture::makeDatabase(const QString& file, const std::vector<Operator>& extra,
                                const QString& adminPassword) {
    TTSqlBD db;
    db.CreateClearBD(file);
    // Account id "1" gets the admin password; an empty adminPassword leaves that account as
    // CreateClearBD made it.
    if (!adminPassword.isEmpty())
        db.SetUserPassword(QStringLiteral("1"), adminPassword);
    for (const Operator& op : extra) {
        // Each extra operator takes a fresh id from CreateNewUser, and its login, rights and
        // password are then set under that id.
        const QString id = QString::number(db.CreateNewUser());
        db.SetUserParams(id, op.login, op.rights);
        db.SetUserPassword(id, op.password);
    }
}

TFMain& ShellFixture::start(bool runFormShow) {
    workstation = std::make_unique<Workstation>();
    TFMain& main = workstation->main();
    int serial = 0;
    for (PageKind kind : {PageKind::Packing, PageKind::Goods}) {
        const QString name = kind == PageKind::Packing ? QStringLiteral("packing") : QStringLiteral("goods");
        main.pageFactory().registerPage(
            kind, {[this, name, serial](TFMain& m) mutable {
                       return new FakePage(name + QString::number(++serial), pageLog, m);
                   },
                   [this](TFMain&, TFramePage& page) {
                       // The static_cast holds because every page of these kinds comes from the
                       // factory above.
                       pageLog << QStringLiteral("before placement ") + static_cast<FakePage&>(page).name;
                   },
                   [this](TFMain&, TFramePage& page) {
                       pageLog << QStringLiteral("after placement ") + static_cast<FakePage&>(page).name;
                   }});
    }
    // Passing false lets a test change the window before its start-up runs.
    if (runFormShow)
        main.FormShow();
    return main;
}

ScriptedMessages::DialogScript ShellFixture::signIn(const QString& login, const QStringList& passwords) {
    return [login, passwords](QDialog& dialog) {
        auto& pasw = static_cast<TFPasw&>(dialog);
        pasw.form()->PassEdit->setCurrentText(login);
        for (const QString& password : passwords) {
            // The loop stops once the dialog has a result or more than four errors are counted.
            // With "a".."e" then "secret123", CountError reaches 5 and the right password is never
            // typed; with four wrong passwords it is typed.
            if (pasw.result() != 0 || pasw.CountError > 4)
                break;
            pasw.form()->EdirPassw->setText(password);
            pasw.form()->Button1->click();
        }
        return pasw.result();
    };
}
