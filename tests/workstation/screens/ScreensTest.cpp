/*
 * Layout checks for the workstation on the screen that the offscreen platform reports. Each test
 * starts the main window through the fixture, sometimes after writing settings first. It then
 * opens a page or builds a dialog and passes it to look or lookAtDialog. Those calls return a list
 * of problems, so an empty list is a pass. The window tests instead check that the frame lies
 * wholly inside the primary screen's available geometry.
 */
#include "ScreensFixture.h"

#include "ScreenCheck.h"
#include "admin/TFAddConteyner.h"
#include "admin/TFChangePassword.h"
#include "admin/TFGoodEdit.h"
#include "labels/designer/LabelPageDialog.h"
#include "labels/designer/TFLabelDesigner.h"
#include "shell/LookBar.h"
#include "shell/MainWindowPageHosts.h"
#include "shell/TFMain.h"
#include "shell/TFPasw.h"
#include "views/TFormConteynerEdit.h"
#include "views/TFrameOverview.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"
#include "widgets/TFramePage.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <ostream>

// GoogleTest picks up this overload when it prints a QStringList in a failed expectation. Each
// problem then appears on its own indented line instead of as an opaque value.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "\n  " << list.join(QStringLiteral("\n  ")).toStdString();
}

namespace {

using ScreensTest = ScreensFixture;

// This is the primary screen's geometry less any area the platform reserves. Under the offscreen
// configuration it is the whole configured panel.
QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(ScreensTest, AFirstStartPutsTheWindowWhollyOnTheScreen) {
    TFMain& main = start();
    EXPECT_TRUE(available().contains(main.frameGeometry()))
        << main.frameGeometry().x() << "," << main.frameGeometry().y() << " " << main.frameGeometry().width()
        << "x" << main.frameGeometry().height();
}

// Each stored size or position must be clamped, shrunk or moved so that the window ends up wholly
// on the screen.
TEST_F(ScreensTest, BoundsStoredOnALargerScreenAreBroughtOntoThisOne) {
    const struct {
        const char* what;
        QByteArray bounds;
    } cases[] = {
        {"left of and above the screen", "Left=-300\nTop=-200\nWidth=700\nHeight=400\n"},
        {"larger than the screen", "Left=10\nTop=10\nWidth=1900\nHeight=1100\n"},
        {"beyond the right and bottom edges", "Left=1500\nTop=900\nWidth=640\nHeight=400\n"},
    };
    // Each case writes only a UIPOS section and starts a fresh main window. Cases run one after
    // another in the same fixture, so each must clean up after itself.
    for (const auto& c : cases) {
        writeSettings("[UIPOS]\n" + c.bounds);
        TFMain& main = start();
        EXPECT_TRUE(available().contains(main.frameGeometry()))
            << c.what << ": " << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
            << main.frameGeometry().width() << "x" << main.frameGeometry().height();
        // Dropping the workstation and its settings file makes the next case start from its own
        // bounds alone, not from bounds saved by this run.
        workstation.reset();
        QFile::remove(path(QStringLiteral("settings.ini")));
    }
}

// The name labels both the test instance and the look output. withContainers picks the
// workWithoutConteyner setting and gives the packing state an open box.
struct PageCase {
    const char* name;
    PageKind kind;
    bool withContainers;
};

class EveryPage : public ScreensFixture, public ::testing::WithParamInterface<PageCase> {};

// Every control of every page in its place, whole and readable, with every navigation section open.
TEST_P(EveryPage, FitsTheScreen) {
    const PageCase& page = GetParam();
    // The setting line passed to start decides whether packing works with containers.
    TFMain& main = start(page.withContainers ? "workWithoutConteyner=0\n" : "workWithoutConteyner=1\n");
    for (int section = 0; section < main.navigationBar()->sectionCount(); ++section)
        main.navigationBar()->openSection(section);
    // The packing page is shown at start; it is opened anew so it lists what was stored since.
    main.OpenPage(page.kind == PageKind::Packing ? PageKind::Settings : PageKind::Packing);
    // Opening another page first means the target is always built anew, even for the packing page
    // that start already shows.
    main.OpenPage(page.kind);
    // The container is set after the page opens, so the packing state points at the fixture's open
    // box while the page is checked.
    if (page.withContainers)
        main.packing.ConteinerID = openBox;
    ASSERT_NE(main.currentPage(), nullptr);
    // The journal lists nothing until asked.
    if (page.kind == PageKind::Journal)
        main.currentPage()->findChild<QPushButton*>(QStringLiteral("sBitBtn2"))->click();
    // The overview draws its charts once its sums are in.
    if (auto* overview = qobject_cast<TFrameOverview*>(main.currentPage())) {
        // The wait is capped at 20 seconds. Past that the assertion fails instead of hanging the
        // run.
        ASSERT_TRUE(QTest::qWaitFor([overview] { return !overview->computing(); }, 20000));
    }
    // An empty problem list means every control fits.
    EXPECT_EQ(look(main, QString::fromLatin1(page.name)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EveryPage,
    ::testing::Values(
        PageCase{"packing", PageKind::Packing, false},
        PageCase{"packing-containers", PageKind::Packing, true},
        PageCase{"containers", PageKind::ContainerList, false}, PageCase{"journal", PageKind::Journal, false},
        PageCase{"overview", PageKind::Overview, false}, PageCase{"goods", PageKind::Goods, false},
        PageCase{"container-types", PageKind::ContainerTypes, false},
        PageCase{"operators", PageKind::Users, false}, PageCase{"settings", PageKind::Settings, false},
        PageCase{"access-denied", PageKind::AccessDenied, false}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // "packing-containers" becomes "packing_containers".
        return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

TEST_F(ScreensTest, TheGoodsCardFits) {
    TFMain& main = start();
    // The card shares the main window's page hosts and is parented to it.
    TFGoodEdit card(main.pageHosts(), &main);
    card.GoodID = goodId;
    card.setWindowTitle(QStringLiteral("Редактирование товара"));
    // FormShow fills the card from the good set just above, so the good id must be set first.
    card.FormShow();
    EXPECT_EQ(lookAtDialog(card, QStringLiteral("goods-card")), QStringList());
}

TEST_F(ScreensTest, TheContainerTypeEditorFits) {
    TFMain& main = start();
    TFAddConteyner editor(main.pageHosts(), &main);
    TFAddConteyner::Values values;
    values.name = QStringLiteral("Ящик пластиковый большой (40 кг)");
    values.description = QStringLiteral("Многооборотная тара");
    values.labelTemplate =
        QStringLiteral("C:\\Program Files (x86)\\Quorvel\\Formats\\Молочные продукты\\box-format-60x40.fr3");
    values.barcodeTemplate = QStringLiteral("26AAAAAAAAAA");
    // The values go in through load, as a stored container type would, before the editor is
    // checked.
    editor.load(values);
    EXPECT_EQ(lookAtDialog(editor, QStringLiteral("container-type")), QStringList());
}

TEST_F(ScreensTest, TheContentsWindowFits) {
    TFMain& main = start();
    // Parenting to the current page places the window as it is placed when opened from a page. The
    // closed flag is set before the check.
    TFormConteynerEdit window(main.pageHosts(), main.currentPage());
    window.setWindowTitle(QStringLiteral("Контейнер №%1").arg(closedBox));
    window.fIdConteyner = closedBox;
    window.fConteynerClosed = true;
    EXPECT_EQ(lookAtDialog(window, QStringLiteral("contents")), QStringList());
}

TEST_F(ScreensTest, TheSmallDialogsFit) {
    TFMain& main = start();
    // The sign-in dialog needs the database connection. The confirm dialogs are the main window's
    // own instances.
    TFPasw signIn(main.SqlBD(), &main);
    EXPECT_EQ(lookAtDialog(signIn, QStringLiteral("sign-in")), QStringList());
    TFChangePassword password(&main);
    EXPECT_EQ(lookAtDialog(password, QStringLiteral("password")), QStringList());
    EXPECT_EQ(lookAtDialog(main.FConfirm(), QStringLiteral("confirm")), QStringList());
    EXPECT_EQ(lookAtDialog(main.FormConfirmCreateNewE(), QStringLiteral("confirm-create")), QStringList());
}

TEST_F(ScreensTest, TheLabelDesignerFitsWithItsPropertiesAndTestPrintAtHand) {
    TFMain& main = start();
    // The identity function hands each name back unchanged.
    TFLabelDesigner designer([](const QString& name) { return name; }, &main);
    designer.openFile(path(QStringLiteral("Formats/good-format-60x40.fr3")));
    designer.document().setSelection({QStringLiteral("BarCode1")});
    designer.show();
    // Events are processed once so the shown window is laid out before look inspects it.
    QApplication::processEvents();
    EXPECT_EQ(look(designer, QStringLiteral("designer")), QStringList());
    // Reachable without hunting: the property panel shows, "Пробная печать" is a button of its own.
    EXPECT_TRUE(designer.findChild<QWidget*>(QStringLiteral("PropertyLeft"))->isVisible());
    auto* tools = designer.findChild<QToolBar*>("FileTools");
    ASSERT_NE(tools, nullptr);
    // widgetForAction returns the toolbar button bound to the test-print action, or null if that
    // action is not on the FileTools bar.
    QWidget* testPrint = tools->widgetForAction(designer.action(QStringLiteral("ActionTestPrint")));
    ASSERT_NE(testPrint, nullptr);
    EXPECT_TRUE(testPrint->isVisible());
    // The button's rectangle, mapped into designer coordinates, must lie wholly inside the
    // designer. It must not sit in an overflow area or off the edge.
    EXPECT_TRUE(designer.rect().contains(QRect(testPrint->mapTo(&designer, QPoint()), testPrint->size())));

    // The page dialog takes the open report's page layout, with the designer as its parent.
    LabelPageDialog pageSetup(designer.document().report().pageLayout(), &designer);
    EXPECT_EQ(lookAtDialog(pageSetup, QStringLiteral("designer-page")), QStringList());
    // Rejecting closes the designer without saving the opened template.
    designer.reject();
}

} // namespace
