#include "PasswordField.h"

#include <QLineEdit>

void makePasswordField(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    // The style's own mask character is a bullet in most styles.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}
