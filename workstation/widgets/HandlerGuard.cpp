/*
 * Catches from the most specific exception down: a DbError is logged with its full text and shown
 * with details, while other exceptions only show an error box.
 */
#include "HandlerGuard.h"

#include "Messages.h"
#include "data/DbError.h"
#include "data/FaultLog.h"

#include <exception>

bool runHandler(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const DbError& e) {
        FaultLog::write(e.shownText(), e.text());
        Messages::current().errorWithDetails(e.shownText(), e.text());
    } catch (const std::exception& e) {
        Messages::current().error(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::current().error(QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}
