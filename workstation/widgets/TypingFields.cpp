/*
 * Tells a window-wide hot-key handler whether the focused widget takes typed text now, and whether
 * a key chord belongs to that widget's own editing. A widget counts only while enabled and not
 * read-only; a combo box counts only when editable, and its read-only state is not checked.
 */
#include "TypingFields.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TypingFields {

bool isTypingField(const QWidget* widget) {
    if (!widget || !widget->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget))
        return !box->isReadOnly();
    if (const auto* list = qobject_cast<const QComboBox*>(widget))
        return list->isEditable();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

bool isEditingKey(const QKeyEvent& key) {
    // Each standard key is matched through the platform's own binding rather than a fixed chord.
    for (const QKeySequence::StandardKey editing :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(editing))
            return true;
    return false;
}

} // namespace TypingFields
