#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class TFrameBar_barpanel_settings;
}

// A navigation-bar section's buttons; the main window wires them to its pages.
class TFrameBar_barpanel_settings : public QFrame {
    Q_OBJECT

public:
    explicit TFrameBar_barpanel_settings(QWidget* parent = nullptr);
    ~TFrameBar_barpanel_settings() override;

    Ui::TFrameBar_barpanel_settings* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFrameBar_barpanel_settings> ui;
};
