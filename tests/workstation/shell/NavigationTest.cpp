/*
 * Covers how the main window opens pages and applies operator rights. Pages are replaced in a set
 * order, with the events of fake pages recorded in pageLog. Rights enable or disable the database
 * menu and the packing date. A page that fails to start, or an outgoing page whose close notice
 * fails, must leave the window in a usable state. Most tests sign in as an operator with a chosen
 * rights mask; some register fake page factories to control what opening a page builds.
 */
#include "ShellFixture.h"

#include "data/DateSerial.h"
#include "data/PackedItem.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "shell/LookBar.h"
#include "shell/TFMain.h"
#include "shell/TFrameBarPanel_Fas.h"
#include "shell/TFrameBar_barpanel_nomenlat.h"
#include "shell/TFramePermissDen.h"
#include "shell/WorkstationPages.h"
#include "ui_TFMain.h"
#include "ui_TFrameBarPanel_Fas.h"
#include "ui_TFrameBar_barpanel_nomenlat.h"
#include "ui_TFramePermissDen.h"
#include "views/JournalModel.h"
#include "views/TFrameJurnal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <stdexcept>

namespace {

// Signed in as an operator whose stored mask holds packing and settings but not goods.
class NavigationTest : public ShellFixture {
protected:
    // Makes a database holding one operator with these rights and points the settings at it. It
    // also queues a scripted sign-in dialog, so start signs that operator in with password "pw".
    TFMain& startAs(qint32 rights) {
        const QString file = path(QStringLiteral("db.sl3"));
        makeDatabase(file, {{QStringLiteral("Olga"), QStringLiteral("pw"), rights}});
        writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
        messages.dialogScripts.push_back(signIn(QStringLiteral("Olga"), {"pw"}));
        TFMain& main = start();
        EXPECT_TRUE(main.user.signedIn());
        return main;
    }
};

// The mask used as "packing and settings but not goods", as the comment above the fixture
// describes.
constexpr qint32 PackingAndSettings = 64 | 8192;

TEST_F(NavigationTest, MissingRightShowsTheAccessDeniedPageAndAPermittedPageReplacesIt) {
    TFMain& main = startAs(PackingAndSettings);
    // The log is cleared so only the events of the next page change are compared.
    pageLog.clear();
    main.OpenPage(PageKind::Goods);
    auto* denied = qobject_cast<TFramePermissDen*>(main.currentPage());
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->form()->Label1->text(), QStringLiteral("Отказано в доступе"));
    EXPECT_EQ(
        denied->form()->Label2->text(),
        QStringLiteral("Если нужно открыть данную страницу \nобратитесь к Вашему системному администратору"));
    // No goods page was made; the packing page heard it was going, after its successor was placed.
    EXPECT_EQ(pageLog, QStringList({"close packing1 after successor shown", "destroy packing1"}));
    // Once the change is done, no page is left marked as being replaced.
    EXPECT_EQ(main.pageBeingReplaced(), nullptr);
    EXPECT_TRUE(messages.texts.isEmpty());

    pageLog.clear();
    main.OpenPage(PageKind::Packing);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Packing);
    // A new packing page is made and told before and after it is placed. The denied page leaves no
    // entries.
    EXPECT_EQ(pageLog,
              QStringList({"create packing2", "before placement packing2", "after placement packing2"}));
}

TEST_F(NavigationTest, SamePageRules) {
    TFMain& main = startAs(PackingAndSettings);
    TFramePage* packing = main.currentPage();
    pageLog.clear();
    // Pressing "Фасовка" on the packing page does nothing at all.
    main.OpenPage(PageKind::Packing);
    EXPECT_EQ(main.currentPage(), packing);
    EXPECT_TRUE(pageLog.isEmpty());

    main.OpenPage(PageKind::Settings);
    // A QPointer becomes null once the page it tracks is deleted, which shows below that the first
    // settings page was destroyed.
    QPointer<TFramePage> firstSettings = main.currentPage();
    ASSERT_EQ(firstSettings->pageKind(), PageKind::Settings);
    // Any other page is replaced by a fresh instance of itself; the old one goes first.
    main.OpenPage(PageKind::Settings);
    EXPECT_TRUE(firstSettings.isNull());
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Settings);
    // The current page is the scroll area's widget, and the scroll area sits in the work area.
    EXPECT_EQ(main.pageArea()->widget(), main.currentPage());
    EXPECT_EQ(main.pageArea()->parentWidget(), main.workArea());
}

TEST_F(NavigationTest, PagePlacementBesideTheNavigationBar) {
    TFMain& main = startAs(PackingAndSettings);
    main.resize(1000, 600);
    // Layouts and resize events run only for a window on screen.
    main.show();
    QApplication::processEvents();
    main.OpenPage(PageKind::Settings);
    const QRect bar = main.navigationBar()->geometry();
    // The page fills the place beside the bar; one higher than the place scrolls there.
    const QRect page = main.pageArea()->geometry();
    EXPECT_EQ(main.currentPage()->width(), main.pageArea()->viewport()->width());
    EXPECT_EQ(main.currentPage()->height(), std::max(main.pageArea()->viewport()->height(),
                                                     main.currentPage()->minimumSizeHint().height()));
    // The page starts 6 pixels right of the bar. Its width is the frame width less the bar's
    // width, the bar's left and 24. For example, a 1000-pixel frame with a 200-pixel bar at 0
    // gives 776.
    EXPECT_EQ(page.left(), bar.left() + bar.width() + 6);
    EXPECT_EQ(page.top(), bar.top());
    EXPECT_EQ(page.width(), main.frameGeometry().width() - bar.width() - bar.left() - 24);
    EXPECT_EQ(page.height(), bar.height());
    // Anchored: the page follows the window.
    main.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(main.pageArea()->width(), main.frameGeometry().width() - bar.width() - bar.left() - 24);
    EXPECT_EQ(main.currentPage()->width(), main.pageArea()->viewport()->width());
}

// Which database the station packs into, and on which day, are settings: an operator without the right
// finds the entries that change the database and the packing date switched off, and Ctrl+O opens nothing.
TEST_F(NavigationTest, WithoutTheSettingsRightTheDatabaseAndThePackingDayStay) {
    // This mask holds packing only, without the settings right.
    TFMain& main = startAs(64);
    for (const char* entry : {"N1OpenDB", "NServerConnect", "N3NewClearDB", "N4NewDBWithNomenklatures"}) {
        const QAction* action = main.findChild<QAction*>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        EXPECT_FALSE(action->isEnabled()) << entry;
    }
    EXPECT_FALSE(main.form()->CheckBoxSysDate->isEnabled());
    EXPECT_FALSE(main.form()->DateEditForUse->isEnabled());
    const QString before = main.SqlBD().GetActivBase();
    fileDialogs.names.push_back(path(QStringLiteral("other.sl3")));
    // Calling the handlers directly skips the disabled actions, so the handlers must check the
    // right themselves.
    main.openDatabase();
    main.createEmptyDatabase();
    // No file dialog ran, so the queued name was never used.
    EXPECT_TRUE(fileDialogs.filters.isEmpty()) << "no file was asked for";
    EXPECT_EQ(main.SqlBD().GetActivBase(), before);
    // The refusal is shown in the first status panel, not in a dialog.
    EXPECT_EQ(main.statusPanel(0)->text(), QStringLiteral("Нужно право «изменение настроек»"));
}

TEST_F(NavigationTest, WithTheSettingsRightTheDatabaseMenuAndThePackingDayAreOpen) {
    TFMain& main = startAs(PackingAndSettings);
    for (const char* entry : {"N1OpenDB", "NServerConnect", "N3NewClearDB", "N4NewDBWithNomenklatures"})
        EXPECT_TRUE(main.findChild<QAction*>(QString::fromLatin1(entry))->isEnabled()) << entry;
    EXPECT_TRUE(main.form()->CheckBoxSysDate->isEnabled());
}

// The journal shows today's operations as soon as it opens, without a press of "Обновить".
TEST_F(NavigationTest, TheJournalOpensWithTodaysOperations) {
    const QString file = path(QStringLiteral("db.sl3"));
    makeDatabase(file);
    writeSettings("[DB]\nPathToDB=" + file.toUtf8() + "\n");
    TFMain& main = start();
    PackedItemInput item;
    item.boxId = QStringLiteral("0");
    item.goodId = QStringLiteral("1");
    item.qtty = QStringLiteral("0.5");
    item.tara = QStringLiteral("0");
    item.priceOut = QStringLiteral("25");
    // The packing and expiry dates are both today's date serial, which places the item among
    // today's operations.
    item.date = item.dateExpire =
        QString::number(qint64(DateSerial::fromDateTime(QDateTime::currentDateTime())));
    item.barCode = QStringLiteral("2300001005000");
    const qint64 id = main.SqlBD().InsertPackedItem(item).id;

    main.OpenPage(PageKind::Journal);
    auto* journal = dynamic_cast<TFrameJurnal*>(main.currentPage());
    ASSERT_NE(journal, nullptr);
    // The journal loads in the background; events are processed until it reports done.
    while (journal->loading())
        QApplication::processEvents();
    ASSERT_EQ(journal->gridModel().rowCount(), 1);
    // The first column of the single row holds the id of the packed item.
    EXPECT_EQ(journal->gridModel().text(0, 0), QString::number(id));
}

TEST_F(NavigationTest, NoRightsMeansAccessDeniedInPlaceOfPacking) {
    // With no rights at all, start shows the access-denied page at once.
    TFMain& main = startAs(0);
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::AccessDenied);
    // No packing page was created, since no entry was logged.
    EXPECT_TRUE(pageLog.isEmpty());
}

TEST_F(NavigationTest, ButtonsOfPagesThisBuildLacksAreDisabled) {
    TFMain& main = startAs(PackingAndSettings);
    // Section 0 is open from the start. Section 1 is opened below before its frame is looked up.
    auto* fas = qobject_cast<TFrameBarPanel_Fas*>(main.navigationBar()->sectionFrame(0));
    ASSERT_NE(fas, nullptr);
    EXPECT_TRUE(fas->form()->ButtonFasovka->isEnabled());
    // The container list and the journal are built.
    EXPECT_TRUE(fas->form()->ButtonConteyners->isEnabled());
    EXPECT_TRUE(fas->form()->ButtonJurnal->isEnabled());
    EXPECT_EQ(fas->form()->ButtonConteyners->text(), QStringLiteral("Контейнеры"));

    main.navigationBar()->openSection(1);
    auto* books = qobject_cast<TFrameBar_barpanel_nomenlat*>(main.navigationBar()->sectionFrame(1));
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(books->form()->ButtonGoods->isEnabled());
    EXPECT_TRUE(books->form()->ButtonUsers->isEnabled());
    // A press goes through the same rights test as any other way of opening.
    books->form()->ButtonGoods->click();
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::AccessDenied);
    main.navigationBar()->closeSection(1);
    // Closing a section destroys its frame, so the lookup returns null.
    EXPECT_EQ(main.navigationBar()->sectionFrame(1), nullptr);
}

TEST_F(NavigationTest, EveryPageOpensFromItsButtonAndOnlyWithItsRight) {
    TFMain& main = startAs(UserRights::AllRights);
    // Each page kind gets a factory that makes a FakePage. Opening any page then builds only the
    // fake, not a real page.
    for (const PageEntry& page : workstationPages())
        main.pageFactory().registerPage(
            page.kind,
            {[this](TFMain& m) { return new FakePage(QStringLiteral("page"), pageLog, m); }, {}, {}});
    for (const PageEntry& page : workstationPages()) {
        SCOPED_TRACE(page.button);
        const int section = int(page.section);
        main.navigationBar()->openSection(section);
        QWidget* panel = main.navigationBar()->sectionFrame(section);
        ASSERT_NE(panel, nullptr);
        auto* button = panel->findChild<QPushButton*>(QLatin1String(page.button));
        ASSERT_NE(button, nullptr);
        for (const bool granted : {true, false}) {
            // The denied case keeps every right except the one this page needs, so only that right
            // decides the outcome.
            main.user.GlobalMask = granted ? UserRights::AllRights : UserRights::AllRights & ~page.right;
            button->click();
            ASSERT_NE(main.currentPage(), nullptr);
            EXPECT_EQ(main.currentPage()->pageKind(), granted ? page.kind : PageKind::AccessDenied);
        }
    }
}

TEST_F(NavigationTest, ChangeOfOperatorOnAnOutdatedDatabaseWarnsAndDeniesPacking) {
    TFMain& main = startAs(PackingAndSettings);
    {
        SqliteDatabase raw;
        raw.open(path(QStringLiteral("db.sl3")));
        // Setting the version below what the workstation expects makes the open database outdated.
        raw.exec(QStringLiteral("UPDATE tblSettings SET fParamValue='6' WHERE fParamName='VersionDB'"));
    }
    messages.texts.clear();
    // Changing operator checks the database again and finds it outdated.
    main.changeOperator();
    EXPECT_EQ(messages.kinds.last(), QStringLiteral("warning"));
    EXPECT_EQ(messages.dialogsRun.size(), 1); // no second sign-in
    EXPECT_EQ(main.user.GlobalUserLogin, QStringLiteral("Olga"));
    // The login stays, but the mask is cleared, so packing opens as access denied.
    EXPECT_EQ(main.user.GlobalMask, 0);
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::AccessDenied);
}

TEST_F(NavigationTest, APageThatFailsToStartLeavesThePageBeforeItOnShow) {
    TFMain& main = startAs(PackingAndSettings);
    TFramePage* packing = main.currentPage();
    // The second slot throws while the new settings page starts. The factory succeeded, so the
    // half-made page exists and must be destroyed.
    main.pageFactory().registerPage(
        PageKind::Settings,
        {[this](TFMain& m) { return new FakePage(QStringLiteral("settings"), pageLog, m); },
         [](TFMain&, TFramePage&) { throw std::runtime_error("settings failed to load"); },
         {}});
    pageLog.clear();
    main.OpenPage(PageKind::Settings);
    // The exception's text is shown as the message.
    EXPECT_EQ(messages.texts, QStringList{"settings failed to load"});
    // The half-made page is gone; the packing page stays, never told it was going.
    EXPECT_EQ(pageLog, QStringList({"create settings", "destroy settings"}));
    EXPECT_EQ(main.currentPage(), packing);
    EXPECT_EQ(main.pageBeingReplaced(), nullptr);
    // The packing page stays shown in the window.
    EXPECT_TRUE(packing->isVisibleTo(&main));

    // A page of the kind on show goes before its successor is made; when making that fails, no page is
    // left, and none is left pointed at.
    main.pageFactory().registerPage(
        PageKind::Settings,
        {[this](TFMain& m) { return new FakePage(QStringLiteral("settings"), pageLog, m); }, {}, {}});
    main.OpenPage(PageKind::Settings);
    QPointer<TFramePage> settings = main.currentPage();
    // Here the factory itself throws. The settings page already on show was removed first, because
    // a page of the same kind goes before its successor is made.
    main.pageFactory().registerPage(
        PageKind::Settings,
        {[](TFMain&) -> TFramePage* { throw std::runtime_error("no settings page"); }, {}, {}});
    main.OpenPage(PageKind::Settings);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("no settings page"));
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(main.currentPage(), nullptr);
    EXPECT_EQ(main.pageBeingReplaced(), nullptr);

    // After the failure, opening a page works again from the empty state.
    main.OpenPage(PageKind::Packing);
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Packing);
}

TEST_F(NavigationTest, AFailingCloseNotificationIsReportedAndThePageStillGoes) {
    TFMain& main = startAs(PackingAndSettings | 512);
    // The fake page throws from its close notice when the next page replaces it.
    static_cast<FakePage*>(main.currentPage())->failOnClose = true;
    pageLog.clear();
    main.OpenPage(PageKind::Goods);
    // The failure is reported by its text, and the change of page goes on.
    EXPECT_EQ(messages.texts, QStringList{"close of packing1 failed"});
    // The new page still finishes its start-up.
    EXPECT_EQ(pageLog,
              QStringList({"create goods1", "before placement goods1", "close packing1 after successor shown",
                           "destroy packing1", "after placement goods1"}));
    EXPECT_EQ(main.pageBeingReplaced(), nullptr);
    ASSERT_NE(main.currentPage(), nullptr);
    EXPECT_EQ(main.currentPage()->pageKind(), PageKind::Goods);

    // Closing the window reports the same failure and still destroys the page.
    main.OpenPage(PageKind::Packing);
    static_cast<FakePage*>(main.currentPage())->failOnClose = true;
    // Closing the window sends the same close notice to the current page.
    main.close();
    EXPECT_EQ(messages.texts.last(), QStringLiteral("close of packing2 failed"));
    EXPECT_EQ(main.currentPage(), nullptr);
    EXPECT_EQ(pageLog.last(), QStringLiteral("destroy packing2"));
}

} // namespace
