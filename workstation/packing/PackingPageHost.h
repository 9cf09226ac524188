#pragma once

#include <QDate>
#include <QString>

class PackingAlerts;
class TFConfirm;
class TFormConfirmCreateNewE;
class TTSqlBD;
struct ItemPrintFields;
struct PackingContext;
struct ScaleState;
struct SignedInOperator;
struct WorkstationConfig;

// What the packing page needs of the main window, and no more: the data store, the state groups it
// shares with the rest of the window (other pages choose the container, the scale link counts readings),
// the scale tab's choices, the status panels, the shared dialogs, the labels and the goods card.
class PackingPageHost {
public:
    virtual ~PackingPageHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual PackingContext& packingContext() = 0;
    virtual ScaleState& scaleState() = 0;
    virtual WorkstationConfig& config() = 0;
    virtual const SignedInOperator& signedInOperator() const = 0;

    // "брутто" chosen on the scale tab.
    virtual bool weighsGross() const = 0;
    // The day new items are packed on, as the scale tab gives it.
    virtual QDate packingDate() const = 0;
    virtual void showStatus(int panel, const QString& text) = 0;
    // The problems of the moment, which the page shows in its alert area.
    virtual PackingAlerts& alerts() = 0;
    virtual TFConfirm& confirmation() = 0;
    virtual TFormConfirmCreateNewE& unloadedScaleConfirmation() = 0;

    // Labels; a failure throws.
    virtual qint64 holdItemLabel(const ItemPrintFields& label, int copies) = 0;
    // `pressedByHand`: the short printing note is shown only for a press the operator made; under
    // automatic packing nothing pops up at the table.
    virtual void releaseItemLabel(qint64 job, bool itemStored, bool pressedByHand) = 0;
    virtual void printItemLabel(const QString& itemId, int copies) = 0;
    virtual void printSummaryLabel(const QString& containerId) = 0;
    // Opens the goods card of a good for editing; returns once it has closed.
    virtual void editGoodCard(const QString& goodId) = 0;

    // The page has shown the current container: an open one is the station's to reopen at the next start.
    virtual void containerShown() = 0;
    // The signed-in operator is gone: the window says why and asks for a sign-in once the page's handler
    // has returned (the sign-in replaces the page).
    virtual void requestSignIn(const QString& reason) = 0;

    // The page's layout in the settings file.
    virtual int readIniInteger(const QString& section, const QString& key, int fallback) = 0;
    virtual void saveToIni(const QString& section, const QString& key, const QString& value) = 0;
};
