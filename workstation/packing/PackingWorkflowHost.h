#pragma once

#include "data/Weight.h"

#include <QString>

class PackingAlerts;
struct ItemPrintFields;

// What the packing workflow needs from the window around it: the settings of the moment, the operator's
// messages and questions, the status panels and the labels. The packing page answers it in the program,
// a recording fake in the tests.
class PackingWorkflowHost {
public:
    virtual ~PackingWorkflowHost() = default;

    virtual bool withoutContainer() const = 0;
    // "брутто" chosen: the scale weighs the good with its packaging, whose tare comes off.
    virtual bool weighsGross() const = 0;
    virtual int printCount() const = 0;
    virtual bool mayDeleteFromOpenContainer() const = 0;
    virtual QString operatorId() const = 0;

    virtual void beep() = 0;
    virtual void attention(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    virtual void showStatus(int panel, const QString& text) = 0;
    // The page's alert area: what went wrong without anyone to answer (a label the printer refused …),
    // raised and cleared by its source.
    virtual PackingAlerts& alerts() = 0;
    // A yes/no box; true for yes.
    virtual bool question(const QString& text) = 0;
    // The confirmation dialog with the given question; true for yes.
    virtual bool confirm(const QString& text) = 0;
    // Another item although the scale was not unloaded since the last one: true to store it (always
    // true once the operator has turned the question off).
    virtual bool confirmItemWithoutUnloading() = 0;

    // Labels go to the label queue and print on its own thread; a failure to queue one throws, and what
    // was stored stays stored. An item's label is made a job inside the item's transaction (held) and
    // released once the item is committed, so a crash between the two neither loses the label nor
    // prints it twice. 0: no label to print.
    virtual qint64 holdItemLabel(const ItemPrintFields& label, int copies) = 0;
    virtual void releaseItemLabel(qint64 job, bool itemStored) = 0;
    virtual void printItemLabel(const QString& itemId, int copies) = 0;
    virtual void printSummaryLabel(const QString& containerId) = 0;

    // The signed-in operator no longer exists (deleted elsewhere): nothing was stored, and the window asks
    // for a sign-in; text says why.
    virtual void operatorGone(const QString& text) = 0;

    // Automatic packing was switched on or off; its count of equal readings starts again.
    virtual void automaticPackingChanged(bool on) = 0;
    // The count of equal readings starts again while automatic packing stays on.
    virtual void autoCountRestarted() = 0;

    // What the scale link hears back. The load on the scale went into an item: the next item wants the
    // scale unloaded first, and a scale that weighs on its own arms again only on a weight that differs
    // from this one.
    virtual void loadPacked(Weight scaleWeight) = 0;
    // A command keyed into the scale's price field was taken: the field is sent to the scale again, and
    // the load on it makes no item.
    virtual void scaleCommandTaken() = 0;
    // The code the scale's price field shows in place of the good's (0: the good's own again).
    virtual void showOnScale(int code) = 0;
};
