#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormConfirmCreateNewE;
}

// Asks whether to create an item although the scale was not unloaded since the last one. Lives for the
// whole run, so "Больше не показывать это окно" holds until the program ends.
class TFormConfirmCreateNewE : public QDialog {
    Q_OBJECT

public:
    explicit TFormConfirmCreateNewE(QWidget* parent = nullptr);
    ~TFormConfirmCreateNewE() override;

    // Beeps and shows the question with the focus on "Нет"; true only for "Да".
    bool ask();
    bool notShowAgain() const;

    Ui::TFormConfirmCreateNewE* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFormConfirmCreateNewE> ui;
};
