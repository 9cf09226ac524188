// The database menu, the sign-in and the change of operator.
#include "TFMain.h"
#include "ui_TFMain.h"

#include "TFPasw.h"
#include "TFServerConnect.h"
#include "data/DbError.h"
#include "data/FaultLog.h"
#include "data/IniFile.h"
#include "data/TTSqlBD.h"
#include "station/AppPaths.h"
#include "station/DatabaseEngineIni.h"
#include "station/DbFileName.h"
#include "station/DisplayFormats.h"
#include "station/PasswordFile.h"
#include "widgets/FileDialogs.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/TFramePage.h"

#include <QLabel>
#include <QMenu>
#include <QTabBar>

namespace {

const QString DatabaseFilter = QStringLiteral("База данных Quorvel (*.sl3)");
const QString ServerConnectTip =
    QStringLiteral("Работа с общей базой данных на сервере PostgreSQL, одной для нескольких столов");
const QString SettingsRightNeeded = QStringLiteral("Нужно право «изменение настроек»");
const QString NoDatabaseText =
    QStringLiteral("База данных не открыта. Откройте или создайте базу данных через «Меню».");

} // namespace

void TFMain::createDatabaseMenu() {
    menuDB = new QMenu(this);
    menuDB->setObjectName(QStringLiteral("PopupMenuDB"));
    menuDB->setToolTipsVisible(true);
    menuDB->addAction(ui->N1OpenDB);
    serverConnectAction = menuDB->addAction(QStringLiteral("Подключиться к серверу…"));
    serverConnectAction->setObjectName(QStringLiteral("NServerConnect"));
    serverConnectAction->setToolTip(ServerConnectTip);
    menuDB->addSeparator();
    menuDB->addAction(ui->N3NewClearDB);
    menuDB->addAction(ui->N4NewDBWithNomenklatures);
    menuDB->addAction(ui->N5ShowPath);
    menuDB->addSeparator();
    menuDB->addAction(createLabelDesignerAction());
    menuDB->addSeparator();
    menuDB->addAction(ui->N9LockUser);
    menuDB->addSeparator();
    menuDB->addAction(ui->N11Exit);
    // On the window too, so the shortcuts work while the menu is closed, before any page sees the keys.
    addActions({ui->N1OpenDB, ui->N11Exit, ui->N0PopupMenu});
    for (QAction* action : {ui->N1OpenDB, ui->N11Exit, ui->N0PopupMenu})
        action->setShortcutContext(Qt::WindowShortcut);

    connect(ui->N1OpenDB, &QAction::triggered, this, [this] { runHandler([this] { openDatabase(); }); });
    connect(serverConnectAction, &QAction::triggered, this,
            [this] { runHandler([this] { connectToServer(); }); });
    connect(ui->N3NewClearDB, &QAction::triggered, this,
            [this] { runHandler([this] { createEmptyDatabase(); }); });
    connect(ui->N4NewDBWithNomenklatures, &QAction::triggered, this,
            [this] { runHandler([this] { createDatabaseWithCatalogue(); }); });
    connect(ui->N5ShowPath, &QAction::triggered, this,
            [this] { runHandler([this] { showDatabasePath(); }); });
    connect(ui->N9LockUser, &QAction::triggered, this, [this] { runHandler([this] { changeOperator(); }); });
    connect(ui->N11Exit, &QAction::triggered, this, &QWidget::close);
    connect(ui->N0PopupMenu, &QAction::triggered, this, &TFMain::popupDatabaseMenu);

    // The "Меню" tab is a button for the menu, never a page of its own.
    connect(ui->sPageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == 0)
            popupDatabaseMenu();
    });
    connect(ui->sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            ui->sPageControl1->setCurrentIndex(lastTabIndex);
        else
            lastTabIndex = index;
    });
}

void TFMain::popupDatabaseMenu() {
    QTabBar* tabs = ui->sPageControl1->tabBar();
    menuDB->popup(tabs->mapToGlobal(tabs->tabRect(0).bottomLeft()));
}

void TFMain::afterDatabaseChange(bool checkVersion) {
    packing.resetContainer();
    // A good's number means another good, or none, in another database.
    packing.sGoodId.clear();
    // Their numbers belong to the database left behind; reprinting or deleting by them here would reach
    // another item or container.
    packing.lastInsertID.clear();
    packing.lastInsertContID = QStringLiteral("0");
    clearActionStatus();
    if (checkVersion) {
        user.GlobalUserId.clear();
        statusPanels[3]->clear();
    }
    destroyCurrentFrame();
    if (checkVersion && outdatedDatabaseRefused())
        return;
    Login();
    if (user.signedIn())
        openFirstPage();
}

void TFMain::clearActionStatus() {
    // The last label, barcode and weight belong to the database left behind.
    for (int i = 0; i < 3; ++i)
        statusPanels[i]->clear();
}

bool TFMain::changeDatabase(const std::function<void()>& change) {
    try {
        change();
        return true;
    } catch (const DbError& e) {
        FaultLog::write(e.shownText(), e.text());
        // The data store is back on the database open before, or on none: say which, and with none
        // nobody stays signed in on pages that could not work.
        QString text = e.shownText() + QStringLiteral("\n\n");
        if (sqlBD->IsOpen()) {
            text +=
                QStringLiteral("Работа продолжается с прежней базой данных:\n") + sqlBD->activeDescription();
        } else {
            packing.resetContainer();
            packing.sGoodId.clear();
            destroyCurrentFrame();
            user.GlobalUserId.clear();
            user.GlobalUserLogin.clear();
            user.GlobalMask = 0;
            statusPanels[3]->clear();
            clearActionStatus();
            applySettingsRight();
            text += NoDatabaseText;
        }
        Messages::current().error(text);
        return false;
    }
}

void TFMain::openDatabase() {
    if (settingsRightRefused())
        return;
    const QString path = FileDialogs::current().openFileName(this, DatabaseFilter);
    if (path.isEmpty())
        return;
    if (changeDatabase([&] { sqlBD->OpenBD(path); })) {
        DatabaseEngineIni::writeFile(settingsFile);
        afterDatabaseChange(true);
    }
}

void TFMain::createEmptyDatabase() {
    if (settingsRightRefused())
        return;
    const QString name = FileDialogs::current().saveFileName(this, DatabaseFilter);
    if (name.isEmpty())
        return;
    if (changeDatabase([&] { sqlBD->CreateClearBD(withDatabaseExtension(name)); })) {
        DatabaseEngineIni::writeFile(settingsFile);
        afterDatabaseChange(false);
    }
}

void TFMain::createDatabaseWithCatalogue() {
    if (settingsRightRefused())
        return;
    const QString name = FileDialogs::current().saveFileName(this, DatabaseFilter);
    if (name.isEmpty())
        return;
    if (changeDatabase([&] { sqlBD->CreateClearBDWithNomenklatures(withDatabaseExtension(name)); })) {
        DatabaseEngineIni::writeFile(settingsFile);
        afterDatabaseChange(false);
    }
}

void TFMain::showDatabasePath() {
    Messages::current().information(sqlBD->IsOpen() ? sqlBD->activeDescription() : NoDatabaseText);
}

void TFMain::openStartDatabase() {
    const DatabaseEngineSettings engine = DatabaseEngineIni::read(settingsFile);
    sqlBD->setEngineSettings(engine);
    if (engine.engine == DatabaseEngineSettings::Engine::Postgres) {
        for (;;) {
            try {
                sqlBD->OpenServer(engine.server);
                return;
            } catch (const DbError& e) {
                FaultLog::write(e.shownText(), e.text());
                // The settings keep the server: the local file serves this run only, and the next start
                // tries the server again.
                if (!Messages::current().question(
                        e.shownText() +
                        QStringLiteral("\n\nПовторить подключение к серверу?\n«Да» — повторить, «Нет» — "
                                       "работать с локальным файлом базы данных.")))
                    break;
            }
        }
    }
    const QString path = IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), settingsFile);
    if (!path.isEmpty())
        sqlBD->OpenBD(path);
    else
        sqlBD->CreateClearBD(AppPaths::defaultDatabase());
}

void TFMain::openGivenDatabase(const QString& file) {
    const QString stored = IniReadString(QStringLiteral("DB"), QStringLiteral("PathToDB"), settingsFile);
    try {
        sqlBD->OpenBD(file);
        DatabaseEngineIni::writeFile(settingsFile);
        return;
    } catch (const DbError& e) {
        // Opening records the file before it is tried; the settings keep naming their own database.
        writeDbPath(stored);
        Messages::current().error(e.shownText() +
                                  QStringLiteral("\n\nОткрывается база данных из настроек программы."));
    }
    openStartDatabase();
}

void TFMain::connectToServer() {
    if (settingsRightRefused())
        return;
    const DatabaseEngineSettings engine = DatabaseEngineIni::read(settingsFile);
    TFServerConnect dialog(ServerLogin::fromConnectionString(engine.server), this);
    // What was active is where a new server database can take its catalogues from.
    const QString previous = sqlBD->IsOpen() ? sqlBD->GetActivBase() : QString();
    const bool previousOnServer = sqlBD->IsServer();
    const QString previousShown = sqlBD->activeDescription();
    ServerLogin login;
    // A refused connection brings the dialog back with everything as typed, so one wrong letter costs
    // one correction, not the whole form.
    for (;;) {
        if (Messages::current().execDialog(dialog) != QDialog::Accepted)
            return;
        login = dialog.login();
        sqlBD->setEngineSettings(engine);
        // The password goes to the server with this connection only; the settings get the string without
        // it.
        if (changeDatabase([&] { sqlBD->OpenServer(login.connectionString(dialog.password())); }))
            break;
    }
    DatabaseEngineIni::writeServer(settingsFile, login.connectionString());
    if (dialog.keepPassword()) {
        // The connection stands; a password file that cannot be written costs only the next typing.
        try {
            PasswordFile::store(PasswordFile::defaultPath(), login, dialog.password());
        } catch (const std::exception& e) {
            Messages::current().warning(QString::fromStdString(e.what()));
        }
    }
    if (serverDatabaseEmpty() &&
        Messages::current().question(
            QStringLiteral("База данных «%1» на сервере пуста.\nСоздать в ней таблицы новой базы?")
                .arg(login.database))) {
        const bool withCatalogues =
            !previous.isEmpty() &&
            Messages::current().question(
                QStringLiteral("Перенести в неё справочники (товары, операторы, типы контейнеров, объекты) "
                               "из базы данных\n%1?\n«Нет» — начать со служебного товара и оператора Admin.")
                    .arg(previousShown));
        // A failed copy leaves the server's database empty; the version check below then says so.
        const bool created = changeDatabase([&] {
            if (withCatalogues)
                sqlBD->CopyNomenklaturesFrom(previous, previousOnServer);
            else
                sqlBD->CreateClearBD(QString());
        });
        afterDatabaseChange(!created);
        return;
    }
    afterDatabaseChange(true);
}

bool TFMain::serverDatabaseEmpty() {
    try {
        sqlBD->getVersionDB();
        return false;
    } catch (const DbError& e) {
        // Any other failure is reported by the version check that follows.
        return e.cause() == DbError::Cause::EmptyFile;
    }
}

void TFMain::changeOperator() {
    destroyCurrentFrame();
    packing.resetContainer();
    if (!outdatedDatabaseRefused())
        Login();
    if (user.signedIn())
        openFirstPage();
}

void TFMain::requestSignIn(const QString& reason) {
    statusPanels[2]->setText(reason);
    if (signInRequested)
        return;
    signInRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            signInRequested = false;
            runHandler([this] { changeOperator(); });
        },
        Qt::QueuedConnection);
}

void TFMain::Login() {
    user.GlobalUserId.clear();
    user.GlobalUserLogin.clear();
    if (const std::optional<UserLogin> only = sqlBD->IsAutoLogin()) {
        user.GlobalUserId = only->id;
        user.GlobalUserLogin = only->login;
        user.GlobalMask = SignedInOperator::AllRightsMask;
    } else {
        user.GlobalMask = 0;
        try {
            TFPasw pasw(*sqlBD, this);
            Messages::current().execDialog(pasw);
            if (pasw.Enter) {
                user.GlobalUserId = pasw.sUserId;
                user.GlobalUserLogin = pasw.sLogin;
                // Through 64 bits, so a stored mask above the signed range keeps its bit pattern.
                user.GlobalMask = static_cast<qint32>(pasw.sRights.toLongLong());
            }
        } catch (...) {
            if (!user.signedIn())
                endProgram();
            throw;
        }
        if (!user.signedIn()) {
            endProgram();
            return;
        }
    }
    QString status = user.GlobalUserLogin + QStringLiteral(" (") +
                     DisplayFormats::shortDateLongTime(QDateTime::currentDateTime()) + QLatin1Char(')');
    // An old-style digest lets any password of the same short length in; the operator is told to set a
    // new one, on a line of its own so the panel keeps its width.
    if (sqlBD->hasLegacyPassword(user.GlobalUserId))
        status += QStringLiteral("\nпароль устаревшего вида — задайте новый");
    statusPanels[3]->setText(status);
    const bool mayChangeScale = IfPermissionWriteScales(-1);
    ui->sComboBoxVesType->setEnabled(mayChangeScale);
    ui->sComboBoxCOMPort->setEnabled(mayChangeScale);
    applySettingsRight();
}

bool TFMain::mayChangeSettings() const {
    // With nobody signed in (no database, or one too old to sign in to) there is nothing to guard, and
    // opening or creating a database is the only way on.
    return !user.signedIn() || user.IfPermissionWriteSettings(-1);
}

void TFMain::applySettingsRight() {
    // Which database the station packs into, and on which day, are settings: an operator without the
    // right can neither switch the database nor backdate labels.
    const bool may = mayChangeSettings();
    for (QAction* action :
         {ui->N1OpenDB, serverConnectAction, ui->N3NewClearDB, ui->N4NewDBWithNomenklatures}) {
        action->setEnabled(may);
        action->setToolTip(may ? QString() : SettingsRightNeeded);
    }
    serverConnectAction->setToolTip(may ? ServerConnectTip : SettingsRightNeeded);
    for (QWidget* control :
         {static_cast<QWidget*>(ui->CheckBoxSysDate), static_cast<QWidget*>(ui->DateEditForUse)}) {
        control->setEnabled(may);
        control->setToolTip(may ? QString() : SettingsRightNeeded);
    }
}

bool TFMain::settingsRightRefused() {
    if (mayChangeSettings())
        return false;
    statusPanels[0]->setText(SettingsRightNeeded);
    return true;
}
