/*
 * Gives a label job its display title and gives each state its Russian name for the queue window.
 */
#include "LabelJob.h"

QString LabelJob::title() const {
    // Any kind other than "box" gets the item wording.
    return kind == QLatin1String("box") ? QStringLiteral("Итоговая этикетка контейнера №%1").arg(subject)
                                        : QStringLiteral("Этикетка №%1").arg(subject);
}

QString LabelJob::stateName(State state) {
    switch (state) {
    case State::Held:
        return QStringLiteral("ждёт записи товара");
    case State::Waiting:
        return QStringLiteral("ожидает");
    case State::Sending:
        return QStringLiteral("печатается");
    case State::Sent:
        return QStringLiteral("отправлена");
    case State::Confirmed:
        return QStringLiteral("напечатана");
    case State::Failed:
        return QStringLiteral("ошибка");
    case State::Cancelled:
        return QStringLiteral("отменена");
    }
    // Reached only by a value outside the listed enumerators, which then shows as an empty name.
    return {};
}
