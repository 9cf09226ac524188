/*
 * Builds the frame from its designer form, reachable afterwards through form().
 */
#include "TFrameBarPanel_Fas.h"
#include "ui_TFrameBarPanel_Fas.h"

TFrameBarPanel_Fas::TFrameBarPanel_Fas(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::TFrameBarPanel_Fas>()) {
    ui->setupUi(this);
}

// Defined here because the form's type is complete only after its header is included.
TFrameBarPanel_Fas::~TFrameBarPanel_Fas() = default;
