#include "ShellFixture.h"

#include "shell/TFMain.h"
#include "ui_TFMain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace {

using WindowFitTest = ShellFixture;

// Visible controls that do not lie wholly inside the window; what a scroll area shows is its own
// business, so its inside is not looked at.
QStringList outside(QWidget& window) {
    QStringList names;
    const QRect bounds = window.rect();
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        bool scrolled = false;
        for (QWidget* up = child->parentWidget(); up && up != &window; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        if (scrolled)
            continue;
        const QRect placed(child->mapTo(&window, QPoint(0, 0)), child->size());
        if (!bounds.contains(placed))
            names << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                         .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                         .arg(placed.x())
                         .arg(placed.y())
                         .arg(placed.width())
                         .arg(placed.height());
    }
    return names;
}

// The shop floor's screens: 1024x768 in the normal mode, 800x480 in the small-screen mode.
TEST_F(WindowFitTest, EveryControlFitsTheScreensOfThePackingLine) {
    const struct {
        const char* what;
        QSize screen;
        bool smallScreen;
    } cases[] = {
        {"1024x768", {1024, 768}, false},
        {"800x480 small-screen mode", {800, 480}, true},
    };
    for (const auto& c : cases) {
        writeSettings(QByteArray("[GLOBAL]\nisEkran800480=") + (c.smallScreen ? "1" : "0") + "\n");
        TFMain& main = start();
        ASSERT_NE(main.currentPage(), nullptr) << c.what;
        main.form()->sPageControl1->setCurrentWidget(main.form()->sTabSheetVes);
        main.resize(c.screen);
        main.show();
        QApplication::processEvents();
        EXPECT_LE(main.minimumSizeHint().width(), c.screen.width()) << c.what;
        EXPECT_LE(main.minimumSizeHint().height(), c.screen.height()) << c.what;
        EXPECT_EQ(main.size(), c.screen) << c.what;
        EXPECT_EQ(outside(main), QStringList()) << c.what;
        workstation.reset();
    }
}

// The net/gross link opens its list in its own place and closes back into it, by mouse or keyboard.
TEST_F(WindowFitTest, NetGrossLinkOpensInPlaceAndIsReachedByTheKeyboard) {
    TFMain& main = start();
    Ui::TFMain& ui = *main.form();
    ui.sPageControl1->setCurrentWidget(ui.sTabSheetVes);
    main.show();
    QApplication::processEvents();
    const int rowWidth = ui.sTabSheetVes->minimumSizeHint().width();
    const QRect linkPlace = ui.VesKindStack->geometry();

    // Tab from the control before it reaches the link; Space opens it.
    QApplication::setActiveWindow(&main);
    ui.sComboBoxCOMPort->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui.LabelVesType);
    ui.LabelVesType->setFocus();
    QTest::keyClick(ui.LabelVesType, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(ui.ComboBoxIsGross->isVisible());
    EXPECT_FALSE(ui.LabelVesType->isVisible()) << "the list stands in place of the link, not beside it";
    EXPECT_EQ(ui.VesKindStack->geometry(), linkPlace);
    EXPECT_EQ(ui.sTabSheetVes->minimumSizeHint().width(), rowWidth);

    // Choosing closes the list back into the link, which keeps the focus.
    ui.ComboBoxIsGross->hidePopup();
    ui.ComboBoxIsGross->setCurrentIndex(0);
    emit ui.ComboBoxIsGross->activated(0);
    QApplication::processEvents();
    EXPECT_EQ(ui.LabelVesType->text(), QStringLiteral("нетто"));
    EXPECT_TRUE(ui.LabelVesType->isVisible());
    EXPECT_FALSE(ui.ComboBoxIsGross->isVisible());
    EXPECT_TRUE(ui.LabelVesType->hasFocus());

    // Closing the list without a choice (Escape) goes back into the link too.
    QTest::keyClick(ui.LabelVesType, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(ui.ComboBoxIsGross->isVisible());
    ui.ComboBoxIsGross->hidePopup();
    QApplication::processEvents();
    EXPECT_TRUE(ui.LabelVesType->isVisible());
    EXPECT_EQ(ui.LabelVesType->text(), QStringLiteral("нетто"));
}

} // namespace
