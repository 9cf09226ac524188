#pragma once

class QCoreApplication;
class QObject;
class QTranslator;

// The workstation speaks Russian whatever the environment it is started in.

// Before the application object is made: Qt reads the system locale from the environment once, and its
// standard dialogs take file sizes and dates from it, whatever the default locale is.
void prepareRussianLocale();

// Qt's own Russian texts (file dialogs, message box buttons, context menus of edit fields), with the few
// its translation lacks (the file types "Папка", "Диск"), so the standard dialogs speak the language of
// the rest of the program. Returns the installed translator, owned by app, or null when the translation
// files are not installed (Qt's English texts then stay).
QTranslator* installQtRussianTranslations(QCoreApplication& app);

// Once the application object is made: the Russian locale for everything that asks for the default one
// (calendars, file type names, the program's own dates), while numbers keep "." where they are typed or
// exchanged: the C library's number formats stay C, and number boxes are given the C locale as they are
// polished. Returns the object that does the latter, owned by app.
QObject* useRussianLocale(QCoreApplication& app);
