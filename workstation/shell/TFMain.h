#pragma once

#include "PageFactory.h"
#include "SkinManager.h"
#include "data/DataStoreHost.h"
#include "labels/LabelReport.h"
#include "packing/PackingAlerts.h"
#include "station/PackingContext.h"
#include "station/ScaleState.h"
#include "station/SignedInOperator.h"
#include "station/StartArguments.h"
#include "station/WorkstationConfig.h"

#include <QMainWindow>

#include <functional>
#include <memory>

namespace Ui {
class TFMain;
}
namespace DatabaseWaits {
class LockWaitLine;
}
class AutoPackingPage;
class LabelOutput;
class LabelPrinting;
class PackingPageHost;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class ScaleLink;
struct LabelDesignerSource;
class LookBar;
enum class NavigationSection;
class MainWindowPageHosts;
class TFConfirm;
class TFormConfirmCreateNewE;
class TFramePage;
class TTSqlBD;

// The workstation's main window and the hub of its state: the configuration from settings.ini, the
// signed-in operator, the scale state and the packing context live here in plain groups, and the one
// page on show sits beside the navigation bar.
class TFMain : public QMainWindow, public DataStoreHost {
    Q_OBJECT

public:
    // Reads settings.ini (FormCreate). Nothing touches the database until FormShow.
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // The data-access module and the shared dialogs, created after the window and living as long.
    void attach(TTSqlBD& sqlBD, TFConfirm& confirm, TFormConfirmCreateNewE& confirmCreateNew);
    TTSqlBD& SqlBD() const { return *sqlBD; }
    TFConfirm& FConfirm() const { return *confirm; }
    TFormConfirmCreateNewE& FormConfirmCreateNewE() const { return *confirmCreateNew; }

    WorkstationConfig config;
    SignedInOperator user;
    ScaleState scale;
    PackingContext packing;
    // The packing page's alert area shows these; they outlive the page, so a fault told while another
    // page is shown is still there when the operator comes back.
    const PackingAlerts& alerts() const { return packingAlerts; }
    const QString& settingsFilePath() const { return settingsFile; }

    // DataStoreHost
    QString GlobalUserId() const override { return user.GlobalUserId; }
    QDateTime containerClosingTime() const override;
    void writeDbPath(const QString& path) override;
    // Runs the preparation of a large file on a thread of its own behind a progress window.
    void prepareDatabase(const PreparationWork& work) override;

    void SaveToIni(const QString& section, const QString& param, const QString& value);
    // Writes every setting the window holds to settings.ini now (the settings page's "Сохранить", and the
    // close); throws when the file cannot be written.
    void saveSettings();
    int ReadFromIniInteger(const QString& section, const QString& param, int defValue);

    // Start-up once the window is on screen: database, version, sign-in, scale port, first page.
    void FormShow();
    // A database or label template the program was started with (a file manager's "open with"): the
    // database takes the place of the settings' one, the template opens in the designer after sign-in.
    void openAtStart(const StartArguments& start) { startArguments = start; }
    // True once a failed or cancelled sign-in has ended the program.
    bool programEnded() const { return ended; }

    // Sign-in and rights
    void Login();
    // "Изменить оператора": the page goes, the container is let go, and the sign-in dialog opens.
    void changeOperator();
    // The operator signed in is no longer in the database: reason goes to the status bar and the sign-in
    // dialog opens after the current handler, once however many presses asked for it meanwhile.
    void requestSignIn(const QString& reason);
    bool IfPermissionWriteScales(qint32 pMask) const { return user.IfPermissionWriteScales(pMask); }

    // Database menu
    void openDatabase();
    void createEmptyDatabase();
    void createDatabaseWithCatalogue();
    void showDatabasePath();
    // "Подключиться к серверу…": the dialog, the connection, and on success the settings (and the
    // password file when asked).
    void connectToServer();
    void popupDatabaseMenu();
    QMenu* databaseMenu() const { return menuDB; }

    // Pages
    TFramePage* currentPage() const { return currentFrame; }
    // The page the one on show replaces, while the switch runs; null otherwise.
    TFramePage* pageBeingReplaced() const { return previousFrame; }
    PageFactory& pageFactory() { return pages; }
    // The click handler of a navigation-bar button.
    void OpenPage(PageKind kind);
    LookBar* navigationBar() const { return sFrameLookBar1; }
    QWidget* workArea() const;
    // Where the page on show sits, in the place the page takes beside the navigation bar.
    QScrollArea* pageArea() const;
    // Opens the "Фасовка" section and presses its "Фасовка" button.
    void openFirstPage();

    // Skins
    SkinManager& skins() { return skinManager; }

    // The "Весы" tab
    void closeScalePort();
    // The net/gross link opens its list in its place.
    void openWeightKindList();
    // The serial link to the scale: port, polling, weight display and the automatic trigger.
    ScaleLink& scaleLink() const { return *scaleLinkPort; }
    // The day new items are packed on: today, or the tab's date while the system date is not used.
    QDate packingDate() const;
    // "брутто" chosen: the scale weighs the good with its packaging, whose tare comes off.
    bool weighsGross() const;

    // Labels: the item label of a packed item and the summary label of a container. The report keeps
    // the label values (print fields) and the template loaded last.
    LabelReport& labelReport() { return report; }
    // Labels go to the label queue, printed on its own thread; a failure to queue one throws.
    void PrintEtiketka(const QString& pId, int pCopy);
    void PrintSummEtiketka(const QString& pId, int pCopy);
    // The item label from the values the packing press read back in its transaction, held in the queue
    // until the item is committed.
    qint64 holdItemLabel(const ItemPrintFields& fields, int pCopy);
    void releaseItemLabel(qint64 job, bool itemStored, bool pressedByHand);
    LabelPrinting& labelPrinting() const { return *labels; }
    // Opens the label designer modally on the template named by a card's label field.
    void RunLabelDesigner(const QString& templateField, const LabelDesignerSource& source);
    // The label report's value request: print values, or the designer's while it is open.
    QString labelValue(const QString& name) const;
    // "Редактор этикеток…" of the main menu: the designer on a chosen template, with sample values.
    void openLabelDesigner();
    // The designer on the template FILE with sample values, for an operator allowed to edit goods.
    void openLabelDesignerOn(const QString& file);

    // The packing page while it is shown, for the automatic trigger; null otherwise.
    AutoPackingPage* autoPackingPage() const;
    // What the packing page may reach of this window.
    std::unique_ptr<PackingPageHost> packingPageHost();
    // What the other pages and their dialogs may reach of this window, each through its own interface.
    MainWindowPageHosts& pageHosts() const { return *hosts; }
    // Opens the goods card of a good for editing; returns once the card has closed.
    void EditGoodCard(const QString& goodId);
    // The station's open container in settings.ini, and at a start (sign-in, change of database) that
    // container made current again while it is still open in the same database.
    void rememberOpenContainer();
    void reopenRememberedContainer();
    // Follows the writes of every station on the open database: the page on show reads its totals again.
    void followDatabaseWrites();

    QLabel* statusPanel(int index) const;
    Ui::TFMain* form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void showCurrentPage();
    // Tells the packing page it goes, so it stores what it holds.
    void notifyPageClosing(TFramePage* page);
    void listSkins();
    void applyChosenSkin();
    void setSkinsActive(bool active);
    void listSerialPorts();
    // The scale type and port chosen on the tab: the port is opened again with them, or closed.
    void applyScaleChoice();
    void showChosenWeightKind();
    // The packing date source: the tab's date field shows only while the system date is not used.
    void updatePackingDateField();
    void arrangeForSmallScreen();
    void connectControls();
    void connectScaleLink();
    void FormClose();
    void createStatusBar();
    void createDatabaseMenu();
    QAction* createLabelDesignerAction();
    void createNavigationBar();
    // The button panel of a navigation-bar section, each button wired to its page.
    QWidget* createSectionPanel(NavigationSection section, QWidget* parent);
    void showPage(TFramePage* page);
    void destroyCurrentFrame();
    void endProgram();
    // Runs an open or creation of a database; on failure reports it and returns false.
    bool changeDatabase(const std::function<void()>& change);
    // What every change of database does before signing in again.
    void afterDatabaseChange(bool checkVersion);
    bool outdatedDatabaseRefused();
    // The database of the settings at start: the server of [DB] Server when Engine says so (retried or
    // given up for the local file at the operator's choice), else the file of PathToDB.
    void openStartDatabase();
    // The database file given at start, recorded as the menu's "open" records it; when it cannot be
    // opened the operator is told and the settings' database is opened instead.
    void openGivenDatabase(const QString& file);
    // True when the server database just connected to has no table yet.
    bool serverDatabaseEmpty();
    // The database menu's entries that change the database, and the packing date of the "Весы" tab,
    // need the settings right; refused means the status bar says so.
    bool mayChangeSettings() const;
    void applySettingsRight();
    bool settingsRightRefused();
    // Empties the status panels of the last action (all but the operator's).
    void clearActionStatus();
    void placeNavigationAndPage();
    // Where a key pressed in this window arrives first.
    QWidget* firstKeyReceiver() const;

    std::unique_ptr<Ui::TFMain> ui;
    QString settingsFile;
    TFramePage* currentFrame = nullptr;
    TFramePage* previousFrame = nullptr;
    LabelReport report;
    PackingAlerts packingAlerts;
    std::unique_ptr<ScaleLink> scaleLinkPort;
    std::unique_ptr<MainWindowPageHosts> hosts;
    TTSqlBD* sqlBD = nullptr;
    TFConfirm* confirm = nullptr;
    TFormConfirmCreateNewE* confirmCreateNew = nullptr;
    SkinManager skinManager;
    PageFactory pages;
    LookBar* sFrameLookBar1 = nullptr;
    static constexpr int NavigationWidth = 190;
    static constexpr int CompactNavigationWidth = 170; // in the small-screen mode
    int navigationWidth = NavigationWidth;
    QScrollArea* pageHost = nullptr;
    QMenu* menuDB = nullptr;
    QAction* serverConnectAction = nullptr;
    QLabel* statusPanels[4] = {};
    // A wait for another workstation's lock is shown in the first status panel.
    std::unique_ptr<DatabaseWaits::LockWaitLine> lockWaitLine;
    // The net/gross list's popup view: its hiding closes the list back into the link.
    QObject* grossListView = nullptr;
    bool skinListUpdating = false;
    bool formShown = false;
    StartArguments startArguments;
    bool ended = false;
    bool signInRequested = false;
    int lastTabIndex = 1;
    std::unique_ptr<LabelPrinting> labels;
    LabelReport::Target labelTarget() const;
    void queueLabel(const std::optional<LabelJob>& job);
    // Where a test print of the designer goes: where labels go.
    std::unique_ptr<LabelOutput> labelOutput() const;
    std::unique_ptr<class DatabaseWriteWatch> writeWatch;
    QString watchedBase;
    bool writeRefreshPending = false;
    // The page hears of writes once no dialog or menu is open: a refresh under a question would change
    // what the question is about.
    void databaseWritten();
    qint64 rememberedContainer = -1;
    QString rememberedContainerBase;
};
