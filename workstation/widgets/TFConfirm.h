#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFConfirm;
}

// The shared yes/no question of the catalogue, operators and packing pages. One instance lives for the
// whole run; its question is whatever the last caller set.
class TFConfirm : public QDialog {
    Q_OBJECT

public:
    explicit TFConfirm(QWidget* parent = nullptr);
    ~TFConfirm() override;

    void setQuestion(const QString& text);
    QString question() const;
    // Beeps, shows the dialog centred on its parent with the focus on "НЕТ", and answers true for "ДА".
    // Escape and closing the window answer "НЕТ".
    bool ask();

    Ui::TFConfirm* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFConfirm> ui;
};
