#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFChangePassword;
}

// A new password typed twice. It closes only when both fields agree or "Отмена" (or Esc) was pressed; the
// fields are emptied when it closes without "OK" and when the password has been taken, so the text lives no
// longer than the change itself.
class TFChangePassword : public QDialog {
    Q_OBJECT

public:
    explicit TFChangePassword(QWidget* parent = nullptr);
    ~TFChangePassword() override;

    // False from a press of "OK" until "Отмена" is pressed.
    bool isCancel = true;

    void FormShow();
    void sButton1Click();
    void sButton2Click();
    // The confirmed password, read once: both fields are emptied.
    QString takePassword();

    // Every attempt to close: refused while "OK" was pressed and the fields differ.
    void done(int result) override;

    Ui::TFChangePassword* form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearFields();

    std::unique_ptr<Ui::TFChangePassword> ui;
};
