/*
 * A fixed-size yes/no dialog where «ДА» accepts and «НЕТ» rejects, run through Messages so a test
 * can answer it.
 */
#include "TFConfirm.h"
#include "ui_TFConfirm.h"

#include "Messages.h"

#include <QStyle>

TFConfirm::TFConfirm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TFConfirm>()) {
    ui->setupUi(this);
    ui->Picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    connect(ui->ButtonYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ButtonNo, &QPushButton::clicked, this, &QDialog::reject);
}

TFConfirm::~TFConfirm() = default;

void TFConfirm::setQuestion(const QString& text) {
    ui->Label1->setText(text);
}

// Reads back the label, so a caller sees the last question set.
QString TFConfirm::question() const {
    return ui->Label1->text();
}

bool TFConfirm::ask() {
    Messages::current().beep();
    // Enter answers "НЕТ": a focused auto-default button takes Enter from the dialog's default one.
    ui->ButtonNo->setFocus();
    // Only accept, from «ДА», counts as yes; reject and any other result code answer no.
    return Messages::current().execDialog(*this) == QDialog::Accepted;
}
