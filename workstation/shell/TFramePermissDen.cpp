/*
 * Builds the page from its designer form, reachable through form().
 */
#include "TFramePermissDen.h"
#include "ui_TFramePermissDen.h"

TFramePermissDen::TFramePermissDen(QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFramePermissDen>()) {
    ui->setupUi(this);
}

TFramePermissDen::~TFramePermissDen() = default;
