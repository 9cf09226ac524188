/*
 * Shows each message as a modal QMessageBox parented to the active window, so the call blocks
 * until the operator answers. The plain kinds go through one helper and differ only by icon and
 * caption. The questions add their own Russian-labelled buttons and learn the answer by comparing
 * the clicked button with them.
 */
#include "BoxMessages.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// With no active window the box has no parent and opens on its own.
void show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void BoxMessages::error(const QString& text) {
    show(QMessageBox::Critical, QStringLiteral("Ошибка"), text);
}

void BoxMessages::errorWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDetailedText(details);
    // The box's own button is named by Qt's translation and renamed at every click; ours keeps one name.
    for (QAbstractButton* button : box.buttons()) {
        // Only the details toggle that setDetailedText adds carries the action role, so Ok keeps
        // its text.
        if (box.buttonRole(button) != QMessageBox::ActionRole)
            continue;
        button->setText(QStringLiteral("Подробнее…"));
        // Qt sets the toggle's text itself after the click, so the rename is queued to run after
        // Qt's own.
        QObject::connect(button, &QAbstractButton::clicked, button, [button] {
            QMetaObject::invokeMethod(
                button, [button] { button->setText(QStringLiteral("Подробнее…")); }, Qt::QueuedConnection);
        });
    }
    box.exec();
}

void BoxMessages::warning(const QString& text) {
    show(QMessageBox::Warning, QStringLiteral("Предупреждение"), text);
}

void BoxMessages::information(const QString& text) {
    show(QMessageBox::Information, QStringLiteral("Информация"), text);
}

void BoxMessages::informationCaptioned(const QString& caption, const QString& text) {
    show(QMessageBox::Information, caption, text);
}

void BoxMessages::attention(const QString& text) {
    show(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text);
}

bool BoxMessages::question(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Any answer other than «Да», closing the box included, gives false.
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

Messages::Choice BoxMessages::questionYesNoCancel(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter picks «Да». Escape and closing the box then leave clickedButton as the escape button
    // or null, and both fall through to Cancel.
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Choice::Yes;
    return box.clickedButton() == no ? Choice::No : Choice::Cancel;
}

void BoxMessages::beep() {
    QApplication::beep();
}

int BoxMessages::execDialog(QDialog& dialog) {
    // Runs the dialog's own modal loop and hands back its result code unchanged.
    return dialog.exec();
}
