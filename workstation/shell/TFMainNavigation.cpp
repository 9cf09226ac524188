// The navigation bar and the one page on show beside it.
#include "TFMain.h"
#include "ui_TFMain.h"

#include "LookBar.h"
#include "TFrameBarPanel_Fas.h"
#include "TFrameBar_barpanel_nomenlat.h"
#include "TFrameBar_barpanel_settings.h"
#include "TFramePermissDen.h"
#include "WorkstationPages.h"
#include "data/DatabaseWriteWatch.h"
#include "data/TTSqlBD.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WidgetScaling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <iterator>
#include <utility>

namespace {

// Space or Enter on the focused net/gross link opens its list, as on a button; Ctrl+Enter stays the
// packing page's.
bool opensTheLink(const QKeyEvent& key) {
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

bool rightHeld(const SignedInOperator& user, PageKind kind) {
    if (kind == PageKind::AccessDenied)
        return true;
    // Nobody is signed in after a start-up or a change of database that failed before the sign-in; the
    // mask then still holds the rights the window starts with, which are nobody's.
    const PageEntry* page = findWorkstationPage(kind);
    return user.signedIn() && page && user.IfPermission(page->right, -1);
}

// The sections of the navigation bar in the order of NavigationSection, each with its button panel.
struct SectionPanel {
    QString caption;
    QWidget* (*create)(QWidget* parent);
};

const SectionPanel SectionPanels[] = {
    {QStringLiteral("Фасовка"),
     [](QWidget* parent) -> QWidget* {
         return new TFrameBarPanel_Fas(parent);
     }},
    {QStringLiteral("Справочники"),
     [](QWidget* parent) -> QWidget* {
         return new TFrameBar_barpanel_nomenlat(parent);
     }},
    {QStringLiteral("Настройки"),
     [](QWidget* parent) -> QWidget* {
         return new TFrameBar_barpanel_settings(parent);
     }},
};

} // namespace

void TFMain::createNavigationBar() {
    // The page is shown through a frameless scroll area: a page that does not fit the window (a small
    // screen) is scrolled, never squeezed until its controls overlap.
    pageHost = new QScrollArea(ui->WorkArea);
    pageHost->setObjectName(QStringLiteral("PageHost"));
    pageHost->setFrameShape(QFrame::NoFrame);
    pageHost->setWidgetResizable(true);
    pageHost->hide();
    sFrameLookBar1 = new LookBar(ui->WorkArea);
    sFrameLookBar1->setObjectName(QStringLiteral("sFrameLookBar1"));
    for (int index = 0; index < int(std::size(SectionPanels)); ++index) {
        const auto section = NavigationSection(index);
        sFrameLookBar1->addSection(SectionPanels[index].caption, [this, section](QWidget* parent) {
            return createSectionPanel(section, parent);
        });
    }
    placeNavigationAndPage();
}

QWidget* TFMain::createSectionPanel(NavigationSection section, QWidget* parent) {
    QWidget* panel = SectionPanels[int(section)].create(parent);
    for (const PageEntry& page : workstationPages()) {
        if (page.section != section)
            continue;
        auto* button = panel->findChild<QPushButton*>(QLatin1String(page.button));
        // A page this build does not have cannot be opened; its right does not matter then.
        button->setEnabled(pages.has(page.kind));
        const PageKind kind = page.kind;
        connect(button, &QPushButton::clicked, this, [this, kind] { OpenPage(kind); });
    }
    return panel;
}

QWidget* TFMain::workArea() const {
    return ui->WorkArea;
}

void TFMain::openFirstPage() {
    runHandler([this] { reopenRememberedContainer(); });
    followDatabaseWrites();
    sFrameLookBar1->openSection(0);
    OpenPage(PageKind::Packing);
}

void TFMain::OpenPage(PageKind kind) {
    runHandler([this, kind] {
        const PageType* type = pages.find(kind);
        const bool permitted = rightHeld(user, kind);
        if (permitted && !type)
            return;
        const PageKind shown = permitted ? kind : PageKind::AccessDenied;
        if (permitted && kind == PageKind::Packing && currentFrame && currentFrame->pageKind() == kind)
            return;
        if (currentFrame)
            previousFrame = currentFrame;
        // Two pages of one kind never exist at once: the old one goes before the new one is made.
        if (previousFrame && previousFrame->pageKind() == shown) {
            delete previousFrame;
            previousFrame = nullptr;
            currentFrame = nullptr;
        }
        TFramePage* page = nullptr;
        try {
            page = permitted ? type->create(*this) : new TFramePermissDen(this);
            page->setPageKind(shown);
            currentFrame = page;
            if (permitted && type->beforePlacement)
                type->beforePlacement(*this, *page);
        } catch (...) {
            // A page that failed to load is never shown; the page before it stays on screen.
            delete page;
            currentFrame = std::exchange(previousFrame, nullptr);
            throw;
        }
        showCurrentPage();
        if (permitted && type->afterPlacement)
            type->afterPlacement(*this, *page);
    });
}

void TFMain::showCurrentPage() {
    if (!currentFrame)
        return;
    TFramePage* page = currentFrame;
    page->hide();
    if (config.isEkran800480 && !page->property("smallScreen").toBool()) {
        if (page->pageKind() == PageKind::Packing) {
            scaleWidgetBy(page, 3, 4);
            // The big packing buttons keep the height of their texts, so the whole page fits the panel.
            lowerButtonsToTheirText(page);
        }
        page->arrangeForSmallScreen();
        page->setProperty("smallScreen", true);
    }
    if (pageHost->widget() != page) {
        // The page on show so far leaves the host without being destroyed: it goes below, once its
        // successor is on screen.
        pageHost->takeWidget();
        pageHost->setWidget(page);
    }
    pageHost->show();
    placeNavigationAndPage();
    if (skinManager.active()) {
        auto* fade = new QGraphicsOpacityEffect(page);
        fade->setOpacity(0);
        page->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", fade);
        animation->setDuration(100);
        animation->setEndValue(1.0);
        connect(animation, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        page->show();
        animation->start();
    } else {
        page->show();
        page->repaint();
    }
    if (previousFrame) {
        // A close notification that fails is reported; the old page goes all the same, and the new one
        // still finishes its start-up.
        runHandler([this] { notifyPageClosing(previousFrame); });
        delete previousFrame;
        previousFrame = nullptr;
    }
}

void TFMain::placeNavigationAndPage() {
    const QRect area = ui->WorkArea->rect();
    sFrameLookBar1->setGeometry(0, 0, navigationWidth, area.height());
    if (!currentFrame)
        return;
    const QRect bar = sFrameLookBar1->geometry();
    pageHost->setGeometry(bar.left() + bar.width() + 6, bar.top(),
                          frameGeometry().width() - bar.width() - bar.left() - 24, bar.height());
}

QScrollArea* TFMain::pageArea() const {
    return pageHost;
}

void TFMain::notifyPageClosing(TFramePage* page) {
    if (page && page->pageKind() == PageKind::Packing)
        page->OnCloseAndDestroy();
}

void TFMain::destroyCurrentFrame() {
    delete currentFrame;
    currentFrame = nullptr;
}

void TFMain::followDatabaseWrites() {
    const QString base = sqlBD->IsOpen() ? sqlBD->GetActivBase() : QString();
    if (writeWatch && base == watchedBase)
        return;
    writeWatch.reset();
    watchedBase = base;
    if (base.isEmpty())
        return;
    writeWatch = std::make_unique<DatabaseWriteWatch>([this] { return sqlBD->openSecondConnection(); },
                                                      sqlBD->IsServer());
    connect(writeWatch.get(), &DatabaseWriteWatch::written, this, &TFMain::databaseWritten);
}

void TFMain::databaseWritten() {
    if (!currentFrame)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        if (!writeRefreshPending) {
            writeRefreshPending = true;
            QTimer::singleShot(DatabaseWriteWatch::FilePollMs, this, [this] {
                writeRefreshPending = false;
                databaseWritten();
            });
        }
        return;
    }
    currentFrame->databaseWritten();
}

QWidget* TFMain::firstKeyReceiver() const {
    // A key the receiver leaves unconsumed travels on to each of its parents up to this window, and an
    // application filter sees it at every stop: only the first stop is the press itself. Keys go to the
    // widget grabbing the keyboard, else to the window's focus widget, else to the window.
    QWidget* grabber = QWidget::keyboardGrabber();
    if (grabber && grabber->window() == this)
        return grabber;
    QWidget* focused = focusWidget();
    return focused ? focused : const_cast<TFMain*>(this);
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->WorkArea && event->type() == QEvent::Resize) {
        placeNavigationAndPage();
    } else if (watched == ui->LabelVesType && event->type() == QEvent::MouseButtonRelease) {
        openWeightKindList();
    } else if (watched == ui->LabelVesType && event->type() == QEvent::KeyPress &&
               opensTheLink(*static_cast<QKeyEvent*>(event))) {
        openWeightKindList();
        return true;
    } else if (watched == grossListView && event->type() == QEvent::Hide) {
        // The list's popup closed, chosen or not: back into the link.
        showChosenWeightKind();
    } else if (watched == ui->ComboBoxIsGross && event->type() == QEvent::FocusOut) {
        // Leaving for the list's own popup is not leaving the list.
        if (!ui->ComboBoxIsGross->view()->isVisible())
            showChosenWeightKind();
    } else if (event->type() == QEvent::KeyPress && watched == firstKeyReceiver() &&
               !ui->N1OpenDB->isEnabled() &&
               QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == ui->N1OpenDB->shortcut()) {
        // A switched-off entry's shortcut does nothing by itself; the operator is told why.
        settingsRightRefused();
        return true;
    } else if (event->type() == QEvent::KeyPress && currentFrame &&
               currentFrame->pageKind() == PageKind::Packing && watched == firstKeyReceiver()) {
        // Keys go to the packing page first, wherever the focus is in this window.
        return currentFrame->FormKeyDown(static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}
