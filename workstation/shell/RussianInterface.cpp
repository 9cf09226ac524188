#include "RussianInterface.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace {

// Texts Qt's Russian translation does not hold.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        static const QHash<QByteArray, QString> fileTypes = {
            {"Drive", QStringLiteral("Диск")},
            {"Folder", QStringLiteral("Папка")},
            {"Shortcut", QStringLiteral("Ярлык")},
            {"Unknown", QStringLiteral("Неизвестный")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        return fileTypes.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return false; }
};

class DecimalPointBoxes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polished once, before a box is first shown; the box redraws its value in the new locale.
        if (event->type() == QEvent::Polish)
            if (auto* box = qobject_cast<QDoubleSpinBox*>(watched))
                box->setLocale(QLocale::c());
        return false;
    }
};

} // namespace

void prepareRussianLocale() {
    // LC_ALL overrides every other category the environment may set; LANGUAGE, the list of message
    // languages, comes before all of them in Qt's choice of the system locale.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANGUAGE", "ru_RU:ru");
}

QTranslator* installQtRussianTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    // The translator installed last is asked first: the supplement goes in before the translation, and
    // goes away with it.
    QCoreApplication::installTranslator(new MissingQtTexts(translator));
    QCoreApplication::installTranslator(translator);
    return translator;
}

QObject* useRussianLocale(QCoreApplication& app) {
    // The application object has set the C library's locale from the environment; "%f" and strtod must
    // go on using ".".
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* boxes = new DecimalPointBoxes(&app);
    app.installEventFilter(boxes);
    return boxes;
}
