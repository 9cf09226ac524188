#pragma once

#include <memory>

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

private:
    std::unique_ptr<TFMain> window;
    std::unique_ptr<TTSqlBD> dataModule;
    std::unique_ptr<TFConfirm> confirm;
    std::unique_ptr<TFormConfirmCreateNewE> confirmCreateNew;
};
