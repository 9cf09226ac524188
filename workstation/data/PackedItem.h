#pragma once

#include "ContainerState.h"
#include "PrintFields.h"

#include <QString>

#include <functional>

// One press of "Создать и печать": what the packing page hands the data store, and what comes back from
// the one transaction that stores the item.
struct PackedItemInput {
    QString boxId; // the container, "0" outside containers
    QString goodId;
    QString qtty; // net weight, kg
    QString tara;
    QString priceOut;
    QString date; // packing day serial
    QString dateExpire;
    QString note;
    // The barcode when it was composed before the item existed; empty to have barCodeForId compose it
    // from the new item's number (templates that carry it).
    QString barCode;
    std::function<QString(qint64 id)> barCodeForId;
    // Called with the stored item just before the commit, inside the transaction (the label queue's job).
    std::function<void(const struct PackedItem& item)> beforeCommit;
};

struct PackedItem {
    qint64 id = 0;
    QString barCode; // as stored
    // The running numbers given inside the item's transaction, so two workstations packing into one file
    // never give the same number twice.
    QString num1;
    QString num2;
    // What the next item would get now: the page shows it, the next press gives its own.
    QString nextNum1;
    QString nextNum2;
    // The totals with this item: the container's, or outside containers the good's items of the operator.
    ContainerState state;
    // The label values as stored: the label prints these.
    ItemPrintFields label;
};
