/*
 * Paints a QLineEdit's text elided in the middle when it does not fit, as an event filter that
 * lives as the field's child. On a paint event while the field lacks focus, it draws the panel and
 * the shortened text itself and swallows the event. When the text fits or the field has focus,
 * QLineEdit paints normally. The tooltip follows the full text.
 */
#include "ElidedPathField.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Builds the frame option to match the field's own panel painting, so the replacement panel looks
// the same. Without a frame the line width is 0.
QStyleOptionFrame frameOption(const QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// Where the field draws its text: the style's contents rectangle less the field's own margins.
QRect textArea(const QLineEdit& field) {
    const QStyleOptionFrame option = frameOption(field);
    // Example: a 200-pixel contents rectangle with no text margins leaves 196 pixels for the text.
    constexpr int LineEditMargin = 2; // QLineEdit keeps this much free beside its text
    return field.style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
        .marginsRemoved(field.textMargins())
        .adjusted(LineEditMargin, 0, -LineEditMargin, 0);
}

} // namespace

ElidedPathField::ElidedPathField(QLineEdit* field)
    : QObject(field)
    , field(field) {
    field->installEventFilter(this);
    field->setToolTip(field->text());
    // update() repaints, so the elision is recomputed for the new text.
    connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        field->setToolTip(text);
        field->update();
    });
}

ElidedPathField* ElidedPathField::install(QLineEdit* field) {
    return new ElidedPathField(field);
}

QString ElidedPathField::shownText(const QLineEdit& field) {
    return field.fontMetrics().elidedText(field.text(), Qt::ElideMiddle, textArea(field).width());
}

bool ElidedPathField::eventFilter(QObject* watched, QEvent* event) {
    // While the field has the focus it is an ordinary field that can be scrolled and selected.
    if (watched != field || event->type() != QEvent::Paint || field->hasFocus())
        return QObject::eventFilter(watched, event);
    const QString shown = shownText(*field);
    // A text that fits leaves QLineEdit to paint itself.
    if (shown == field->text())
        return QObject::eventFilter(watched, event);
    QPainter painter(field);
    const QStyleOptionFrame option = frameOption(*field);
    field->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, field);
    painter.setPen(
        field->palette().color(field->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(*field), Qt::AlignVCenter | Qt::AlignLeft, shown);
    // Returning true keeps QLineEdit's own painting from drawing the full text over the elided
    // one.
    return true;
}
