#pragma once

class QCoreApplication;
class QTranslator;

// Qt's own Russian texts (file dialogs, message box buttons, context menus of edit fields), so the
// standard dialogs speak the language of the rest of the program. Returns the installed translator,
// owned by app, or null when the translation files are not installed (Qt's English texts then stay).
QTranslator* installQtRussianTranslations(QCoreApplication& app);
