/*
 * Keeps a line edit to a per-kind set of characters by filtering only the part each edit inserts,
 * so text already in the field is left alone. The constructor keeps a copy of the field's text,
 * refreshed on each textChanged, and validate() compares the new input with that copy. load()
 * raises a flag around setText() so that one change passes whole.
 */
#include "TypedTextFilter.h"

#include <QLineEdit>

namespace {

bool isDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// The decimal keys that stand for the point on a Russian keyboard or with Shift held.
QChar decimalKey(QChar ch) {
    static const QString pointKeys = QStringLiteral(",/?бБюЮ");
    return pointKeys.contains(ch) ? QLatin1Char('.') : ch;
}

bool accepted(TypedTextFilter::Kind kind, QChar ch) {
    switch (kind) {
    case TypedTextFilter::Kind::Decimal:
        return isDigit(ch) || ch == QLatin1Char('.');
    case TypedTextFilter::Kind::Digits:
        return isDigit(ch);
    case TypedTextFilter::Kind::GoodsTemplate:
        return isDigit(ch) || QStringLiteral("*ACPSW").contains(ch);
    case TypedTextFilter::Kind::BoxTemplate:
        return isDigit(ch) || QStringLiteral("*ASW").contains(ch);
    }
    return false;
}

bool isNumberKind(TypedTextFilter::Kind kind) {
    return kind == TypedTextFilter::Kind::Decimal || kind == TypedTextFilter::Kind::Digits;
}

} // namespace

TypedTextFilter::TypedTextFilter(QLineEdit* field, Kind kind)
    : QValidator(field)
    , kind(kind)
    , previous(field->text()) {
    field->setValidator(this);
    // validate() finds the inserted part by comparing with this copy, so the copy must follow
    // every change, loaded ones included.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { previous = text; });
}

QString TypedTextFilter::filtered(Kind kind, const QString& typed) {
    QString kept;
    for (QChar ch : typed) {
        // The mapping comes before the test, so a comma counts as the point it stands for.
        if (kind == Kind::Decimal)
            ch = decimalKey(ch);
        if (accepted(kind, ch))
            kept += ch;
    }
    return kept;
}

QValidator::State TypedTextFilter::validate(QString& input, int& pos) const {
    if (loading || wholeTexts.contains(input))
        return Acceptable;
    // The edit replaced what lies between the parts the old and new texts share at both ends.
    const qsizetype shortest = std::min(previous.size(), input.size());
    qsizetype head = 0;
    while (head < shortest && previous.at(head) == input.at(head))
        ++head;
    qsizetype tail = 0;
    // Capping tail at shortest - head keeps the shared ends from overlapping: old "11" and new
    // "111" give head 2, tail 0 and inserted "1".
    while (tail < shortest - head &&
           previous.at(previous.size() - 1 - tail) == input.at(input.size() - 1 - tail))
        ++tail;
    // Old "12" and new "1a2" in a Digits field give head 1, tail 1, inserted "a" and kept "", so
    // the input goes back to "12".
    const QString inserted = input.mid(head, input.size() - head - tail);
    QString kept = filtered(kind, inserted);
    if (isNumberKind(kind) && inserted.size() > 1) {
        // Blanks around a pasted number (a copied table cell) say nothing; anything else dropped would.
        const QString number = inserted.trimmed();
        kept = filtered(kind, number);
        if (kept.size() != number.size())
            return Acceptable;
    }
    if (kept == inserted)
        return Acceptable;
    input = input.left(head) + kept + input.right(tail);
    // A cursor past the insertion moves back by the number of dropped characters; a cursor inside
    // it stops at the end of what was kept.
    if (pos >= head + inserted.size())
        pos -= int(inserted.size() - kept.size());
    else if (pos > head + kept.size())
        pos = int(head + kept.size());
    return Acceptable;
}

void TypedTextFilter::load(QLineEdit* field, const QString& text) {
    auto* filter = const_cast<TypedTextFilter*>(qobject_cast<const TypedTextFilter*>(field->validator()));
    if (filter)
        filter->loading = true;
    field->setText(text);
    if (filter)
        filter->loading = false;
}
