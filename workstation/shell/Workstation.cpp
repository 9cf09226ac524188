#include "Workstation.h"

#include "TFConfirm.h"
#include "TFMain.h"
#include "TFormConfirmCreateNewE.h"
#include "data/TTSqlBD.h"

Workstation::Workstation()
    : window(std::make_unique<TFMain>())
    , dataModule(std::make_unique<TTSqlBD>())
    , confirm(std::make_unique<TFConfirm>(window.get()))
    , confirmCreateNew(std::make_unique<TFormConfirmCreateNewE>(window.get())) {
    dataModule->setHost(window.get());
    window->attach(*dataModule, *confirm, *confirmCreateNew);
}

Workstation::~Workstation() {
    // The dialogs are the window's children as far as Qt knows; they go first so Qt does not delete
    // them a second time.
    confirmCreateNew.reset();
    confirm.reset();
    dataModule->setHost(nullptr);
    dataModule->setLockWaitObserver({});
    window.reset();
    dataModule.reset();
}
