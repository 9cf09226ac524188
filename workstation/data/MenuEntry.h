#pragma once

#include <QString>

// One entry of a pop-up menu built from the data store: its caption and the number it carries as tag.
struct MenuEntry {
    QString caption;
    qint64 tag = 0;
};
