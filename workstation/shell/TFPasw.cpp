#include "TFPasw.h"
#include "ui_TFPasw.h"

#include "data/TTSqlBD.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"
#include "widgets/PasswordField.h"

#include <QDateTime>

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
    const SignInResult result =
        sqlBD.signIn(ui->PassEdit->currentText(), ui->EdirPassw->text(), QDateTime::currentSecsSinceEpoch());
    if (result.outcome == SignInResult::Outcome::Waiting) {
        // No password was tried, so the attempt does not count towards ending the program.
        Messages::current().error(
            QStringLiteral("Вход оператора «%1» временно закрыт после %2 неверных паролей подряд.\n"
                           "Повторите через %3 с.")
                .arg(ui->PassEdit->currentText())
                .arg(result.failures)
                .arg(result.waitSeconds));
        return;
    }
    Enter = result.outcome == SignInResult::Outcome::Accepted;
    if (Enter) {
        sUserId = result.userId;
        sLogin = result.login;
        sRights = result.rights;
        accept();
    } else {
        QString text = QStringLiteral("Ошибка при вводе пароля!");
        if (result.waitSeconds > 0)
            text += QStringLiteral("\nСледующая попытка — через %1 с.").arg(result.waitSeconds);
        Messages::current().error(text);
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
