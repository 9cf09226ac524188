#include "PlainTextLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void limitPlainTextLength(QPlainTextEdit* field, int maxChars) {
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxChars] {
        const int excess = int(field->toPlainText().size()) - maxChars;
        if (excess <= 0)
            return;
        // What was just typed or pasted lies before the cursor; a text set whole is cut at its end.
        QTextCursor cursor = field->textCursor();
        const int from = cursor.position() >= excess ? cursor.position() - excess : maxChars;
        cursor.setPosition(from);
        cursor.setPosition(from + excess, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        field->setTextCursor(cursor);
    });
}
