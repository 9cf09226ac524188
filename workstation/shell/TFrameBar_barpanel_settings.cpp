/*
 * Builds this navigation-bar section from its designer form; form() gives its widgets afterwards.
 */
#include "TFrameBar_barpanel_settings.h"
#include "ui_TFrameBar_barpanel_settings.h"

TFrameBar_barpanel_settings::TFrameBar_barpanel_settings(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::TFrameBar_barpanel_settings>()) {
    ui->setupUi(this);
}

TFrameBar_barpanel_settings::~TFrameBar_barpanel_settings() = default;
