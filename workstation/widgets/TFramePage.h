#pragma once

#include "PageKind.h"

#include <QFrame>

class QKeyEvent;

// A page shown in the main window's working area, one at a time. The main window owns it and replaces
// it when another page is chosen.
class TFramePage : public QFrame {
    Q_OBJECT

public:
    explicit TFramePage(QWidget* parent = nullptr);

    PageKind pageKind() const { return kind; }
    void setPageKind(PageKind pageKind) { kind = pageKind; }

    // Given before the page is replaced or the window closes; only the packing page stores anything.
    virtual void OnCloseAndDestroy() {}
    // Keys the main window forwards while this page is shown (the packing page's shortcuts); true when
    // the key was used.
    virtual bool FormKeyDown(QKeyEvent* event);
    // Rearranges the page for an 800x480 screen (the small-screen mode), once, before it is first shown:
    // a page too wide or too high for it puts its controls in fewer columns or scrolls a part of itself.
    virtual void arrangeForSmallScreen() {}
    // A station (another, or this one) wrote packed items or containers: a page that shows their totals
    // reads them again, without any question or message box.
    virtual void databaseWritten() {}

private:
    PageKind kind = PageKind::AccessDenied;
};
