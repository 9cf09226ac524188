#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFPasw;
}
class TTSqlBD;

// The sign-in dialog: an operator from the list and a password. It closes on the first accepted pair,
// on "Закрыть", or after the fifth press of "OK".
class TFPasw : public QDialog {
    Q_OBJECT

public:
    explicit TFPasw(TTSqlBD& sqlBD, QWidget* parent = nullptr);
    ~TFPasw() override;

    bool Enter = false;
    int CountError = 0;
    QString sUserId;
    QString sLogin;
    QString sRights = QStringLiteral("0");

    void Button1Click();
    void Button2Click();

    Ui::TFPasw* form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    std::unique_ptr<Ui::TFPasw> ui;
    TTSqlBD& sqlBD;
};
