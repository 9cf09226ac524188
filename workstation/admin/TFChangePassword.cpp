#include "TFChangePassword.h"
#include "ui_TFChangePassword.h"

#include "widgets/Messages.h"
#include "widgets/PasswordField.h"

#include <QKeyEvent>

TFChangePassword::TFChangePassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFChangePassword>()) {
    ui->setupUi(this);
    for (QLineEdit* field : {ui->sEdit1, ui->sEdit2})
        makePasswordField(field);
    connect(ui->sButton1, &QPushButton::clicked, this, &TFChangePassword::sButton1Click);
    connect(ui->sButton2, &QPushButton::clicked, this, &TFChangePassword::sButton2Click);
    isCancel = true;
}

TFChangePassword::~TFChangePassword() {
    clearFields();
}

void TFChangePassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFChangePassword::FormShow() {
    isCancel = true;
    clearFields();
    ui->sEdit1->setFocus();
}

void TFChangePassword::sButton1Click() {
    isCancel = false;
    accept();
}

void TFChangePassword::sButton2Click() {
    isCancel = true;
    reject();
}

void TFChangePassword::keyPressEvent(QKeyEvent* event) {
    // Esc answers as "Отмена" does, also after "OK" was refused; otherwise it would meet the refusal
    // again and leave the operator no key to get out.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        sButton2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFChangePassword::done(int result) {
    if (!isCancel && ui->sEdit1->text() != ui->sEdit2->text()) {
        Messages::current().error(QStringLiteral("Пароли не совпадают!"));
        ui->sEdit1->setFocus();
        return;
    }
    QDialog::done(result);
    if (result != QDialog::Accepted)
        clearFields();
}

QString TFChangePassword::takePassword() {
    QString password = ui->sEdit1->text();
    clearFields();
    return password;
}

void TFChangePassword::clearFields() {
    // Setting the text also drops the fields' undo history, which would keep the typed keys.
    ui->sEdit1->setText(QString());
    ui->sEdit2->setText(QString());
}
