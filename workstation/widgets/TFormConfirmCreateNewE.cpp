/*
 * Follows the same yes/no flow as the shared confirmation, plus a checkbox the caller reads after
 * ask to stop asking again.
 */
#include "TFormConfirmCreateNewE.h"
#include "ui_TFormConfirmCreateNewE.h"

#include "Messages.h"

TFormConfirmCreateNewE::TFormConfirmCreateNewE(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFormConfirmCreateNewE>()) {
    ui->setupUi(this);
    connect(ui->ButtonYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ButtonNo, &QPushButton::clicked, this, &QDialog::reject);
}

TFormConfirmCreateNewE::~TFormConfirmCreateNewE() = default;

bool TFormConfirmCreateNewE::ask() {
    Messages::current().beep();
    ui->ButtonNo->setFocus();
    return Messages::current().execDialog(*this) == QDialog::Accepted;
}

// Reads the checkbox whatever the answer was, so a ticked box is reported after «Нет» too.
bool TFormConfirmCreateNewE::notShowAgain() const {
    return ui->CheckBoxNotShow->isChecked();
}
