#pragma once

#include "PackedItemValues.h"
#include "data/ContainerState.h"
#include "data/Weight.h"

#include <QDate>
#include <QString>

#include <optional>

class PackingWorkflowHost;
class TTSqlBD;
struct PackingContext;
struct Reading;

// What the operator typed beside the scale, read when an item is created.
struct ItemEntry {
    bool manual = false; // typed values are on: a typed weight wins over the scale, tare and price count
    QString weight;
    QString tara;
    QString price;
    QString note;
    QDate packingDate;
};

// The packing workflow without its widgets: the good chosen, the container filled and its totals, the
// last item, automatic packing, and the rules of creating, reprinting and deleting items and of opening
// and closing containers. The chosen good, the container and the last item live in the packing context
// of the main window, which other pages read and set; the scale's reading comes with each item asked
// for, and what the scale link must hear goes through the host.
class PackingWorkflow {
public:
    PackingWorkflow(TTSqlBD& dataStore, PackingContext& packingContext, PackingWorkflowHost& workflowHost);

    const PackingContext& context() const { return packing; }
    // The totals as last read; they stay as they were when the container is unknown.
    const ContainerState& container() const { return shown; }
    bool automaticPackingOn() const { return automatic; }
    // A scale command is being acted on: its question and messages are left out.
    bool actingForScale() const { return forScale; }
    // The last scale command acted on; 0 after any other code.
    int lastScaleCommand() const { return lastCommand; }

    // Loads the good chosen in the list (none for an empty or unknown id); false when none is chosen.
    bool selectGood(const QString& goodId);
    void refreshContainer();
    void updateNextNumbers();

    enum class Created { Yes, No, ManualWeightWanted };
    // Stores one item of the chosen good in one transaction, then prints its label. ManualWeightWanted:
    // there was no weight and the operator chose to type one.
    Created createAndPrint(const ItemEntry& entry, const Reading& scale);
    void reprintLast();
    void deleteLast();
    // Opens a container of the current type; false when there is none yet and the operator must choose
    // one (openContainerOfType follows).
    bool openNewContainer();
    void openContainerOfType(qint64 boxNameId);
    // Closes the open container and prints its summary; without containers, packs the operator's loose
    // items of the good into a new closed container (or reprints the last summary when there are none).
    void closeContainer();
    void toggleAutomaticPacking();
    void setAutomaticPacking(bool on);
    // A code keyed into the scale's price field. Commands act once while the code stays on the scale;
    // false for any other code (a good's scale code, which the page looks up).
    bool scaleCommand(int code);

private:
    bool containerMissing();
    template <class Value> std::optional<Value> accepted(const PackedItemValues::Checked<Value>& checked);
    Weight tareOfGood() const;
    void takeContainerState(const ContainerState& state);
    void printItem(const QString& id, int copies);
    void printSummary(const QString& id);
    void closeContainerOfGood();

    TTSqlBD& data;
    PackingContext& packing;
    PackingWorkflowHost& host;
    ContainerState shown;
    bool automatic = false;
    bool forScale = false;
    int lastCommand = 0;
};
