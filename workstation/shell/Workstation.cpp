#include "Workstation.h"

#include "SignalPipe.h"
#include "TFMain.h"
#include "data/TTSqlBD.h"
#include "widgets/TFConfirm.h"
#include "widgets/TFormConfirmCreateNewE.h"

#include <QApplication>

#include <csignal>

Workstation::Workstation()
    : window(std::make_unique<TFMain>())
    , dataModule(std::make_unique<TTSqlBD>())
    , confirm(std::make_unique<TFConfirm>(window.get()))
    , confirmCreateNew(std::make_unique<TFormConfirmCreateNewE>(window.get())) {
    dataModule->setHost(window.get());
    window->attach(*dataModule, *confirm, *confirmCreateNew);
}

void Workstation::endOnTerminationSignals() {
    terminationSignals =
        std::make_unique<SignalPipe>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP}, [this] {
            // A dialog waiting for an answer would hold the close back; it goes unanswered, as after Esc.
            while (QWidget* dialog = QApplication::activeModalWidget()) {
                if (!dialog->close())
                    break;
            }
            window->close();
            QCoreApplication::quit();
        });
}

Workstation::~Workstation() {
    terminationSignals.reset();
    // The dialogs are the window's children as far as Qt knows; they go first so Qt does not delete
    // them a second time.
    confirmCreateNew.reset();
    confirm.reset();
    dataModule->setHost(nullptr);
    dataModule->setLockWaitObserver({});
    window.reset();
    dataModule.reset();
}
