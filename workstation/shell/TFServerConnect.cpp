/*
 * Shows the server, port, database and user taken from a given ServerLogin and, once accepted,
 * hands back what was typed through login(), password() and keepPassword(). Connect accepts only
 * after its checks pass; Cancel rejects at once.
 */
#include "TFServerConnect.h"
#include "ui_TFServerConnect.h"

#include "station/PasswordFile.h"
#include "widgets/Messages.h"
#include "widgets/PasswordField.h"

TFServerConnect::TFServerConnect(const ServerLogin& start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFServerConnect>()) {
    ui->setupUi(this);
    makePasswordField(ui->EditPassword);
    ui->CheckBoxKeepPassword->setText(
        QStringLiteral("Сохранить пароль в файле паролей (%1)").arg(PasswordFile::defaultPath()));
    ui->EditHost->setText(start.host);
    ui->SpinPort->setValue(start.port);
    ui->EditDatabase->setText(start.database);
    ui->EditUser->setText(start.user);
    // Extra keys of the recorded connection are not shown, only carried back unchanged by login().
    otherKeys = start.otherKeys;
    connect(ui->ButtonConnect, &QPushButton::clicked, this, &TFServerConnect::ButtonConnectClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFServerConnect::~TFServerConnect() = default;

// Host, database and user are trimmed, so " base " comes back as "base"; the password is returned
// exactly as typed.
ServerLogin TFServerConnect::login() const {
    return {ui->EditHost->text().trimmed(), ui->SpinPort->value(), ui->EditDatabase->text().trimmed(),
            ui->EditUser->text().trimmed(), otherKeys};
}

QString TFServerConnect::password() const {
    return ui->EditPassword->text();
}

bool TFServerConnect::keepPassword() const {
    return ui->CheckBoxKeepPassword->isChecked();
}

void TFServerConnect::ButtonConnectClick() {
    const ServerLogin typed = login();
    // When both fields are empty, focus goes to the database field first.
    if (typed.database.isEmpty() || typed.user.isEmpty()) {
        Messages::current().warning(QStringLiteral("Укажите базу данных и пользователя."));
        (typed.database.isEmpty() ? ui->EditDatabase : ui->EditUser)->setFocus();
        return;
    }
    // An empty password is allowed only while the box to keep it is unticked.
    if (keepPassword() && password().isEmpty()) {
        Messages::current().warning(QStringLiteral("Введите пароль, который нужно сохранить."));
        ui->EditPassword->setFocus();
        return;
    }
    accept();
}
