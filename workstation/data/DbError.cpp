#include "DbError.h"

namespace {

QString causeLine(DbError::Cause cause) {
    switch (cause) {
    case DbError::Cause::NotADatabase:
        return QStringLiteral("Файл не является базой данных или повреждён.");
    case DbError::Cause::CannotOpen:
        return QStringLiteral("Не удалось открыть или создать файл базы данных: проверьте, что папка "
                              "существует и что есть права на запись в неё.");
    case DbError::Cause::ReadOnly:
        return QStringLiteral("Файл базы данных доступен только для чтения: изменения не могут быть "
                              "сохранены.");
    case DbError::Cause::Busy:
        return QStringLiteral("База данных занята другим рабочим местом. Повторите действие чуть позже.");
    case DbError::Cause::EmptyFile:
        return QStringLiteral(
            "Файл базы данных пуст. Создайте новую базу через «Меню» или выберите другой файл.");
    case DbError::Cause::MissingFile:
        return QStringLiteral(
            "Файл базы данных не найден. Если он лежит в сетевой папке, проверьте, что она "
            "подключена, и откройте базу данных через «Меню» (или перезапустите программу).");
    // The text says it already, in Russian, with the server's reason.
    case DbError::Cause::OperatorGone:
    case DbError::Cause::ServerUnavailable:
    case DbError::Cause::Duplicate:
    case DbError::Cause::Other:
        break;
    }
    return {};
}

} // namespace

QString DbError::shownText() const {
    const QString line = causeLine(reason);
    return line.isEmpty() ? message : line + QStringLiteral("\n\n") + message;
}
