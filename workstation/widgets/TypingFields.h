#pragma once

class QKeyEvent;
class QWidget;

// The fields an operator types text into. A window-wide hot key must leave their own editing keys to
// them and never take the focus away from them: the next keys typed belong to the field.
namespace TypingFields {

// A line edit, a date or number box, an editable list or a text area that takes typing now.
bool isTypingField(const QWidget* widget);
// The field's own editing chord (select all, copy, cut, paste, undo, redo).
bool isEditingKey(const QKeyEvent& key);

} // namespace TypingFields
