#pragma once

#include "widgets/TFramePage.h"

#include <memory>

namespace Ui {
class TFramePermissDen;
}

// Shown in place of a page whose right the operator lacks.
class TFramePermissDen : public TFramePage {
    Q_OBJECT

public:
    explicit TFramePermissDen(QWidget* parent = nullptr);
    ~TFramePermissDen() override;

    Ui::TFramePermissDen* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFramePermissDen> ui;
};
