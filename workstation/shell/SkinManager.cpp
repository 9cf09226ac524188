/*
 * Chooses the application style and style sheet from a skin name. A name the style factory knows
 * becomes the style; any other name is read as a style sheet from the skin folder and drawn over
 * the style the program had at construction. setSkinName accepts only names from skinNames() and
 * reapplies while the skin is on; setActive always reapplies, and when off it restores the
 * starting style with an empty sheet.
 */
#include "SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

QString sheetFile(const QString& directory, const QString& name) {
    return directory + QLatin1Char('/') + name + QStringLiteral(".qss");
}

} // namespace

QString SkinManager::designedSkin() {
    return QStringLiteral("Fusion");
}

SkinManager::SkinManager(const QString& skinDirectory)
    : directory(skinDirectory)
    , defaultStyle(QApplication::style() ? QApplication::style()->name() : QString())
    , name(designedSkin()) {}

QStringList SkinManager::skinNames() const {
    QStringList names = QStyleFactory::keys();
    for (const QString& sheet :
         QDir(directory).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name)) {
        // chopped(4) drops ".qss". A sheet named like a style is left out, for example fusion.qss
        // beside Fusion, because that name would select the style.
        const QString base = sheet.chopped(4);
        if (!names.contains(base, Qt::CaseInsensitive))
            names << base;
    }
    return names;
}

QString SkinManager::shownName(const QString& skinName) {
    if (skinName.compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Стандартное");
    if (skinName.compare(QStringLiteral("Windows"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Классическое");
    if (QStyleFactory::keys().contains(skinName, Qt::CaseInsensitive))
        return QStringLiteral("Системное «%1»").arg(skinName);
    return skinName;
}

bool SkinManager::setSkinName(const QString& skinName) {
    const QStringList names = skinNames();
    const auto at = std::find_if(names.begin(), names.end(), [&](const QString& candidate) {
        return candidate.compare(skinName, Qt::CaseInsensitive) == 0;
    });
    if (at == names.end())
        return false;
    // Stores the list's own spelling, so "fusion" is kept as "Fusion".
    name = *at;
    if (on)
        apply();
    return true;
}

void SkinManager::setActive(bool active) {
    on = active;
    apply();
}

void SkinManager::apply() const {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const bool isStyle = QStyleFactory::keys().contains(name, Qt::CaseInsensitive);
    if (!on || !isStyle) {
        if (!defaultStyle.isEmpty())
            QApplication::setStyle(defaultStyle);
    } else {
        QApplication::setStyle(name);
    }
    QString sheet;
    if (on && !isStyle) {
        QFile file(sheetFile(directory, name));
        if (file.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(file.readAll());
    }
    app->setStyleSheet(sheet);
}
