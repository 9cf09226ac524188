/*
 * Finds what a person would see wrong in a window. It walks every child widget but skips windows,
 * Qt's internal parts, hidden widgets and the pieces of compound controls. It reports a frame
 * outside the screen's free area, widgets with no room, widgets outside their parent (except
 * scroll contents the area can scroll to), text cut short by kind of widget, and named siblings
 * that overlap. Each problem is one line that starts with describe(). problemsOnEveryTab repeats
 * the check with each other visible tab shown, then restores the tabs that were current.
 */
#include "ScreenCheck.h"

#include "widgets/ColumnFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// Position is mapped into the window's coordinates, e.g. "QPushButton sBitBtn2 at 412,230 150x20".
QString describe(const QWidget& w, const QWidget& window) {
    const QRect at(w.mapTo(&window, QPoint(0, 0)), w.size());
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w.metaObject()->className()), w.objectName())
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height());
}

bool internal(const QWidget& w) {
    // Qt names the child widgets it creates itself with a "qt_" prefix, so these are skipped.
    return w.objectName().startsWith(QLatin1String("qt_"));
}

// Controls drawn from parts of their own: the control is looked at as a whole, not its parts.
bool compound(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// A widget is checked only if it is not a window, not internal, visible within `window`, and has
// no compound ancestor below the window.
bool looked(const QWidget& w, const QWidget& window) {
    if (w.isWindow() || internal(w) || !w.isVisibleTo(&window))
        return false;
    for (const QWidget* up = w.parentWidget(); up && up != &window; up = up->parentWidget())
        if (compound(up))
            return false;
    return true;
}

// A scroll area's contents sit on its viewport and may be larger than it: they are reached by scrolling.
bool scrolledContents(const QWidget& w) {
    // Contents sit on the viewport, which is the child of the scroll area, so the grandparent must
    // be the area and its viewport must be the parent.
    const QWidget* parent = w.parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// '&' marks a mnemonic and is not drawn, so it must not count toward the width.
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// The room a text of one or more lines takes in a font.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    // Width is the widest line; height is one line plus lineSpacing for each further line. For
    // example, 3 lines with height 16 and spacing 18 give 16 + 2*18 = 52.
    int width = 0;
    const QStringList lines = plain(text).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return QSize(width, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing());
}

// Returns an empty string when the widget's text fits, otherwise the reason with the size it
// needs. Each widget kind is measured its own way, and an unlisted kind always passes.
QString cutText(const QWidget& w) {
    const QFontMetrics fm = w.fontMetrics();
    const QSize size = w.size();
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty())
            return {};
        // A wrapping label can grow downward only, so only its height for the current width is
        // compared.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(size.width());
            return size.height() < needed
                       ? QStringLiteral("wrapped text needs %1 pixels of height").arg(needed)
                       : QString();
        }
        const QSize needed = label->minimumSizeHint();
        if (size.width() < needed.width() || size.height() < needed.height())
            return QStringLiteral("text needs %1x%2").arg(needed.width()).arg(needed.height());
        return {};
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
        const QSize needed = w.sizeHint();
        // Width is compared with the full size hint, but height only with one empty line of the
        // font.
        if (size.width() < needed.width() || size.height() < textSize(fm, {}).height())
            return QStringLiteral("text needs %1x%2").arg(needed.width()).arg(needed.height());
        return {};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        if (button->text().isEmpty())
            return {};
        // An icon-only tool button with an icon shows no text, so nothing can be cut.
        if (const auto* tool = qobject_cast<const QToolButton*>(&w);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // 6 by 2 pixels of margin are added; text of 40x16 needs 46x18.
        const QSize needed = textSize(fm, button->text()) + QSize(6, 2);
        if (size.width() < needed.width() || size.height() < needed.height())
            return QStringLiteral("text needs %1x%2").arg(needed.width()).arg(needed.height());
        return {};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w)) {
        // The title needs its drawn width plus 10 pixels; the height check applies even without a
        // title.
        const int needed = fm.horizontalAdvance(plain(group->title())) + 10;
        if (!group->title().isEmpty() && size.width() < needed)
            return QStringLiteral("title needs %1 pixels of width").arg(needed);
        const int height = group->minimumSizeHint().height();
        if (size.height() < height)
            return QStringLiteral("group needs %1 pixels of height").arg(height);
        return {};
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        // The style adds frame and arrow to the current text's size. The height is compared only
        // with one line plus 2 pixels.
        const QSize contents(fm.horizontalAdvance(combo->currentText()), fm.height());
        const QSize needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo);
        if (size.width() < needed.width() || size.height() < fm.height() + 2)
            return QStringLiteral("\"%1\" needs %2x%3")
                .arg(combo->currentText())
                .arg(needed.width())
                .arg(needed.height());
        return {};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // A field shows as many characters as it takes, up to ten (a path or a name then scrolls).
        const int width =
            fm.horizontalAdvance(QString(std::min(edit->maxLength(), 10), QLatin1Char('0'))) + 8;
        if (size.width() < width || size.height() < fm.height() + 2)
            return QStringLiteral("field needs %1x%2").arg(width).arg(fm.height() + 2);
        return {};
    }
    if (qobject_cast<const QAbstractSpinBox*>(&w)) {
        if (size.height() < fm.height() + 2)
            return QStringLiteral("text needs %1 pixels of height").arg(fm.height() + 2);
        return {};
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&w)) {
        const QHeaderView* header = nullptr;
        if (const auto* table = qobject_cast<const QTableView*>(view))
            header = table->horizontalHeader();
        else if (const auto* tree = qobject_cast<const QTreeView*>(view); tree && !tree->isHeaderHidden())
            header = tree->header();
        // A view with no horizontal header or no model has no columns to check.
        if (!header || !view->model())
            return {};
        QStringList cut;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                continue;
            // The last column of a stretching header takes what is left; it may be narrower than its cells.
            const bool last = c == header->count() - 1 && header->stretchLastSection();
            // The need is the larger of the header's hint and the cells' hint, capped at
            // ColumnFit::WidestColumn. A stretched last column uses the header's hint only.
            const int needed =
                std::min(ColumnFit::WidestColumn,
                         std::max(header->sectionSizeHint(c), last ? 0 : view->sizeHintForColumn(c)));
            if (header->sectionSize(c) < needed)
                cut << QStringLiteral("column %1 \"%2\" needs %3, has %4")
                           .arg(c)
                           .arg(view->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(needed)
                           .arg(header->sectionSize(c));
        }
        // All cut columns go into one line, joined with "; ", and the line is empty when every
        // column fits.
        return cut.join(QStringLiteral("; "));
    }
    return {};
}

} // namespace

QStringList ScreenCheck::problems(QWidget& window) {
    QStringList found;
    // A window with no screen skips the frame check; otherwise the frame must lie inside the
    // screen's available geometry.
    if (const QScreen* screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        if (!available.contains(window.frameGeometry()))
            found << QStringLiteral("window frame %1,%2 %3x%4 is not inside the screen's %5x%6")
                         .arg(window.frameGeometry().x())
                         .arg(window.frameGeometry().y())
                         .arg(window.frameGeometry().width())
                         .arg(window.frameGeometry().height())
                         .arg(available.width())
                         .arg(available.height());
    }
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!looked(*w, window))
            continue;
        // A widget with no room gets just this one problem, and no further checks run on it.
        if (w->size().isEmpty()) {
            found << describe(*w, window) + QStringLiteral(": has no room");
            continue;
        }
        const QWidget* parent = w->parentWidget();
        // parent->rect() and w->geometry() are both in the parent's coordinates, so containment is
        // a plain rectangle test.
        if (!scrolledContents(*w) && !parent->rect().contains(w->geometry()))
            found << describe(*w, window) + QStringLiteral(": cut off by ") + describe(*parent, window);
        // Scrolled contents are reached by scrolling, where the area lets them be scrolled.
        if (scrolledContents(*w)) {
            // scrolledContents() has just confirmed that the grandparent is a QAbstractScrollArea.
            const auto* area = static_cast<const QAbstractScrollArea*>(parent->parentWidget());
            // Overflow counts only in a direction whose scroll bar is ScrollBarAlwaysOff.
            if ((w->width() > parent->width() &&
                 area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                (w->height() > parent->height() && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff))
                found << describe(*w, window) + QStringLiteral(": cut off by ") + describe(*area, window) +
                             QStringLiteral(", which does not scroll that way");
        }
        // Unnamed widgets are checked only for room and placement, not for text or overlaps.
        if (w->objectName().isEmpty())
            continue;
        if (const QString cut = cutText(*w); !cut.isEmpty())
            found << describe(*w, window) + QStringLiteral(": ") + cut;
        for (QObject* sibling : parent->children()) {
            auto* other = qobject_cast<QWidget*>(sibling);
            // Comparing pointers with `other <= w` visits each pair of siblings once, so an
            // overlap is reported once, not twice.
            if (!other || other <= w || other->objectName().isEmpty() || !looked(*other, window))
                continue;
            if (w->geometry().intersects(other->geometry()))
                found << describe(*w, window) + QStringLiteral(" overlaps ") + describe(*other, window);
        }
    }
    return found;
}

// Starts from the tabs as they are shown, then visits each other visible tab of every visible tab
// widget.
QStringList ScreenCheck::problemsOnEveryTab(QWidget& window, const std::function<void(int)>& shown) {
    QStringList found = problems(window);
    int tabNumber = 0;
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&window))
            continue;
        const int before = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // The current tab was already covered by the first problems() call; hidden tabs are
            // never shown.
            if (i == before || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            // Events are processed so the newly shown page is laid out before it is measured.
            QApplication::processEvents();
            if (shown)
                shown(++tabNumber);
            // Problems already found with the starting tabs shown are not repeated; new ones get
            // the tab's text as a prefix.
            for (const QString& problem : problems(window))
                if (!found.contains(problem))
                    found << QStringLiteral("tab \"%1\": ").arg(tabs->tabText(i)) + problem;
        }
        // Each tab widget is set back to its starting tab before the next one is walked.
        tabs->setCurrentIndex(before);
        QApplication::processEvents();
    }
    return found;
}
