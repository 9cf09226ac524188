#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class TFrameBarPanel_Fas;
}

// A navigation-bar section's buttons; the main window wires them to its pages.
class TFrameBarPanel_Fas : public QFrame {
    Q_OBJECT

public:
    explicit TFrameBarPanel_Fas(QWidget* parent = nullptr);
    ~TFrameBarPanel_Fas() override;

    Ui::TFrameBarPanel_Fas* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFrameBarPanel_Fas> ui;
};
