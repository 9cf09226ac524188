#include "ShellFixture.h"

#include "shell/StatusPanel.h"
#include "shell/TFMain.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolTip>

namespace {

using StatusPanelTest = ShellFixture;

// What the panel's tooltip shows when the mouse rests on it.
QString tooltipOf(QLabel* panel) {
    QToolTip::hideText();
    const QPoint inside(5, 5);
    QHelpEvent help(QEvent::ToolTip, inside, panel->mapToGlobal(inside));
    QApplication::sendEvent(panel, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The reason a label was not printed is long; it must neither run under the operator's panel nor be
// lost: it ends in "…" within its own panel and shows whole as the tooltip.
TEST_F(StatusPanelTest, ALongMessageStaysBesideTheOperatorAndShowsWholeAsTooltip) {
    TFMain& main = start();
    main.resize(1024, 700);
    main.show();
    const QString reason = QStringLiteral("Этикетка не напечатана: «good-format-60x40.fr3»: принтер "
                                          "«NoSuchPrinterAtThisPackingTable» не найден; проверьте "
                                          "настройки печати на странице «Основные»");
    main.statusPanel(0)->setText(QStringLiteral("Создана этикетка №14"));
    main.statusPanel(1)->setText(QStringLiteral("2300015005003"));
    main.statusPanel(2)->setText(reason);
    QApplication::processEvents();

    QLabel* message = main.statusPanel(2);
    QLabel* operatorPanel = main.statusPanel(3);
    EXPECT_LT(message->geometry().right(), operatorPanel->geometry().left());
    EXPECT_LE(operatorPanel->geometry().right(), main.statusBar()->width());
    EXPECT_LT(message->width(), message->fontMetrics().horizontalAdvance(reason));
    EXPECT_EQ(tooltipOf(message), reason);
    // A text that fits is drawn as a plain label draws it.
    auto* result = dynamic_cast<StatusPanel*>(main.statusPanel(0));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->textFits());
    main.hide();
}

} // namespace
