/*
 * Gives pages their defaults: a forwarded key goes unused unless a page overrides it.
 */
#include "TFramePage.h"

TFramePage::TFramePage(QWidget* parent)
    : QFrame(parent) {}

bool TFramePage::FormKeyDown(QKeyEvent*) {
    return false;
}
