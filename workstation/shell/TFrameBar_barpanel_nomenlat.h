#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class TFrameBar_barpanel_nomenlat;
}

// A navigation-bar section's buttons; the main window wires them to its pages.
class TFrameBar_barpanel_nomenlat : public QFrame {
    Q_OBJECT

public:
    explicit TFrameBar_barpanel_nomenlat(QWidget* parent = nullptr);
    ~TFrameBar_barpanel_nomenlat() override;

    Ui::TFrameBar_barpanel_nomenlat* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFrameBar_barpanel_nomenlat> ui;
};
