/*
 * A status label that lets its bar shrink it below its text. When the text no longer fits, it
 * draws each line elided at the right and shows the full text as a tooltip, unless a tooltip of
 * its own is set.
 */
#include "StatusPanel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

StatusPanel::StatusPanel(QWidget* parent)
    : QLabel(parent) {
    // Measuring the raw text line by line matches what is drawn only when markup is never
    // interpreted.
    setTextFormat(Qt::PlainText);
}

QSize StatusPanel::minimumSizeHint() const {
    // A plain label's minimum is its whole text, which a status bar cannot shrink below.
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

bool StatusPanel::textFits() const {
    const int room = contentsRect().width();
    for (const QString& line : text().split(QLatin1Char('\n')))
        if (fontMetrics().horizontalAdvance(line) > room)
            return false;
    return true;
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    if (textFits()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect();
    QStringList lines = text().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), lines.join(u'\n'),
                          foregroundRole());
}

bool StatusPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (textFits())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text(), this);
        // Handled either way, so the label's own tooltip handling never runs while its tooltip is
        // empty.
        return true;
    }
    return QLabel::event(event);
}
