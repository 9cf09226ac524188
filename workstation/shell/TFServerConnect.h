#pragma once

#include "station/ServerLogin.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFServerConnect;
}

// "Подключиться к серверу…": the server, database and user to work on, and the password for the
// connection, kept in libpq's password file only when the operator ticks the box.
class TFServerConnect : public QDialog {
    Q_OBJECT

public:
    explicit TFServerConnect(const ServerLogin& start, QWidget* parent = nullptr);
    ~TFServerConnect() override;

    ServerLogin login() const;
    QString password() const;
    bool keepPassword() const;

    Ui::TFServerConnect* form() const { return ui.get(); }

private:
    void ButtonConnectClick();

    std::unique_ptr<Ui::TFServerConnect> ui;
    QStringList otherKeys; // of the recorded connection, kept through the dialog
};
