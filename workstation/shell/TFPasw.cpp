#include "TFPasw.h"
#include "ui_TFPasw.h"

#include "HandlerGuard.h"
#include "Messages.h"
#include "PasswordField.h"
#include "data/TTSqlBD.h"

TFPasw::TFPasw(TTSqlBD& sqlBD, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFPasw>())
    , sqlBD(sqlBD) {
    ui->setupUi(this);
    makePasswordField(ui->EdirPassw);
    // "OK" decides itself when the dialog closes, so it must not also accept through the default button.
    connect(ui->Button1, &QPushButton::clicked, this, [this] { runHandler([this] { Button1Click(); }); });
    connect(ui->Button2, &QPushButton::clicked, this, &TFPasw::Button2Click);
    FormCreate();
}

TFPasw::~TFPasw() = default;

void TFPasw::FormCreate() {
    sUserId.clear();
    sLogin.clear();
    CountError = 0;
    sRights = QStringLiteral("0");
    Enter = false;
    ui->PassEdit->clear();
    ui->PassEdit->addItems(sqlBD.selectUsersToListComboBox(0));
    ui->PassEdit->setCurrentIndex(ui->PassEdit->count() > 0 ? 0 : -1);
    FormShow();
}

void TFPasw::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFPasw::FormShow() {
    // With one operator there is nothing to choose: start in the password.
    if (ui->PassEdit->count() < 2)
        ui->EdirPassw->setFocus();
    else
        ui->PassEdit->setFocus();
}

void TFPasw::Button1Click() {
    sRights = QStringLiteral("0");
    Enter = sqlBD.isValidUser(ui->PassEdit->currentText(), ui->EdirPassw->text(), sUserId, sLogin, sRights);
    if (Enter) {
        accept();
    } else {
        Messages::current().error(QStringLiteral("Ошибка при вводе пароля!"));
        // Selected, so the next try replaces the wrong text instead of being appended to it.
        ui->EdirPassw->setFocus();
        ui->EdirPassw->selectAll();
    }
    ++CountError;
    if (CountError > 4)
        done(Enter ? QDialog::Accepted : QDialog::Rejected);
}

void TFPasw::Button2Click() {
    sUserId.clear();
    sLogin.clear();
    sRights = QStringLiteral("0");
    Enter = false;
    reject();
}
