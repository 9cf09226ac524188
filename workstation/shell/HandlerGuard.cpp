/*
 * Runs a handler body and turns any exception into an error message, returning false; DbError is
 * caught first so its shown text is used.
 */
#include "HandlerGuard.h"

#include "Messages.h"
#include "data/DbError.h"

#include <exception>

bool runHandler(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const DbError& e) {
        Messages::current().error(e.shownText());
    } catch (const std::exception& e) {
        Messages::current().error(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::current().error(QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}
