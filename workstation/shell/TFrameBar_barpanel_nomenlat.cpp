/*
 * Builds this navigation-bar section from its designer form; form() gives its widgets afterwards.
 */
#include "TFrameBar_barpanel_nomenlat.h"
#include "ui_TFrameBar_barpanel_nomenlat.h"

TFrameBar_barpanel_nomenlat::TFrameBar_barpanel_nomenlat(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::TFrameBar_barpanel_nomenlat>()) {
    ui->setupUi(this);
}

TFrameBar_barpanel_nomenlat::~TFrameBar_barpanel_nomenlat() = default;
