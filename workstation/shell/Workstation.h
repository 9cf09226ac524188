#pragma once

#include <memory>

class SignalPipe;
class TFMain;
class TTSqlBD;
class TFConfirm;
class TFormConfirmCreateNewE;

// The program's lasting objects, made in their order: the main window (which reads settings.ini), the
// data-access module, then the two shared dialogs. They go in reverse, so the database is closed after
// the window has written its settings.
class Workstation {
public:
    Workstation();
    ~Workstation();

    TFMain& main() const { return *window; }
    TTSqlBD& sqlBD() const { return *dataModule; }
    // SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, Ctrl+C in a terminal) end the program as closing
    // its window does: settings written, scale port and database closed, also from a modal dialog.
    void endOnTerminationSignals();

private:
    std::unique_ptr<TFMain> window;
    std::unique_ptr<TTSqlBD> dataModule;
    std::unique_ptr<TFConfirm> confirm;
    std::unique_ptr<TFormConfirmCreateNewE> confirmCreateNew;
    std::unique_ptr<SignalPipe> terminationSignals;
};
