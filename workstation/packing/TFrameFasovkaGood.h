#pragma once

#include "PackingWorkflow.h"
#include "PackingWorkflowHost.h"
#include "packing/PackingPageHost.h"
#include "scalelink/AutoPackingPage.h"
#include "widgets/TFramePage.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTimer>

#include <memory>

namespace Ui {
class TFrameFasovkaGood;
}
class QMenu;
class QAction;
class QTreeWidgetItem;

// The packing page: pick a good, let the scale or a typed value give the weight, create and print the
// item, and open and close the containers it goes into. The rules are the packing workflow's: the page
// shows its state and forwards clicks, keys and typed values. The selected good, the current container
// and the scale state live in the main window, which outlives the page and is reached only through the
// host it hands the page.
class TFrameFasovkaGood : public TFramePage, public AutoPackingPage, private PackingWorkflowHost {
    Q_OBJECT

public:
    TFrameFasovkaGood(std::unique_ptr<PackingPageHost> host, QWidget* parent = nullptr);
    ~TFrameFasovkaGood() override;

    // Start-up before and after the page is placed in the main window.
    void OnBeforeCreateForm();
    void OnCreateForm();
    // Stores the goods list's column widths.
    void OnCloseAndDestroy() override;
    // The page's hot keys; the key is never consumed, so the focused control receives it too.
    bool FormKeyDown(QKeyEvent* event) override;
    // On the small touch panel the goods rows stay high enough for a finger.
    void arrangeForSmallScreen() override;
    // Another station packed: the totals shown are read again.
    void databaseWritten() override;

    void RefreshGoodList(qint64 pId);
    void RefreshGoodParemeters();
    void RefreshConteinerState();
    void UpdateNexNumbers();

    // The page's actions, each connected to its control in the form (named in the comment).
    void createAndPrint();                            // sBitBtn1
    void reprintLastLabel();                          // sBitBtn2
    void deleteLastLabel();                           // sBitBtn3
    void openNewContainer();                          // sButtonOpenCont
    void openContainerOfChosenType(qint64 boxNameId); // an entry of the container type menu
    void closeContainerAndPrintSummary();             // sButtonCloseCont
    void toggleAutomaticPacking();                    // sBitBtnAvtoFas
    void applyEqualReadingsCount();                   // sTrackBar1
    void toggleManualPanel();                         // CheckBoxAcess
    void toggleDateField();                           // CheckBoxDate
    void selectNextGood();                            // sSpeedButton1
    void selectPreviousGood();                        // sSpeedButton2
    void endNumberSearch();                           // the pause after the last typed digit
    void editGood();                                  // the list's "edit" menu entry
    void rememberListWidth();                         // Splitter1

    // AutoPackingPage. The scale link reaches the page only through these; each runs its work through
    // runAutomatically, so none can open a box or wait on a person.
    bool automaticPackingOn() const override;
    void FindAutoGood(int priceCode) override;
    void pressCreateAndPrint() override;
    void setAutoProgress(int position) override;
    int autoProgressMaximum() const override;

    Ui::TFrameFasovkaGood* form() const { return ui.get(); }
    QMenu* boxNameMenu() const { return PopupMenuBoxName; }
    QAction* editAction() const { return N2_Edit; }
    const PackingWorkflow& workflow() const { return packingWorkflow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void buildBoxNameMenu();
    void showContainer();
    void focusRule();
    // Tells in tooltips which of the chords a field keeps for itself.
    void showFieldKeys();
    void moveSelection(int step);
    void selectRow(int row);
    int selectedRow() const;
    void openGoodCard();
    bool searchKey(QKeyEvent* event);
    PackingWorkflow::Created createItem();
    // A failed automatic press is tried again at a later reading, after a pause that doubles with each
    // failure up to RetryMaxMs, so a long outage costs the window little.
    void automaticPressFailed();
    static constexpr int RetryFirstMs = 500;
    static constexpr int RetryMaxMs = 4000;
    int rowOfGood(const QString& id) const;
    // The row of the good whose code is the typed text, else of the good numbered so; -1 for none.
    int rowOfCodeOrNumber(const QString& typed) const;

    // PackingWorkflowHost
    bool withoutContainer() const override;
    bool weighsGross() const override;
    int printCount() const override;
    bool mayDeleteFromOpenContainer() const override;
    QString operatorId() const override;
    void beep() override;
    void attention(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    void showStatus(int panel, const QString& text) override;
    PackingAlerts& alerts() override;
    bool question(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmItemWithoutUnloading() override;
    qint64 holdItemLabel(const ItemPrintFields& label, int copies) override;
    void releaseItemLabel(qint64 job, bool itemStored) override;
    void printItemLabel(const QString& itemId, int copies) override;
    void printSummaryLabel(const QString& containerId) override;
    void operatorGone(const QString& text) override;
    void automaticPackingChanged(bool on) override;
    void autoCountRestarted() override;
    void loadPacked(Weight scaleWeight) override;
    void scaleCommandTaken() override;
    void showOnScale(int code) override;

    std::unique_ptr<Ui::TFrameFasovkaGood> ui;
    std::unique_ptr<PackingPageHost> window;
    PackingWorkflow packingWorkflow;
    QMenu* PopupMenuBoxName = nullptr;
    QMenu* PopupMenuList = nullptr;
    QAction* N2_Edit = nullptr;
    QTimer Timer1;
    // An action of the operator's is under way (it may be waiting on his answer): the automatic trigger
    // leaves the page alone until it is over.
    bool handActionRunning = false;
    int retryDelayMs = 0;
    QDeadlineTimer retryAt{0};
    // The goods' codes with their numbers, loaded with the list.
    QHash<QString, QString> goodCodes;
    // The good selected when the typed number or code began.
    QString goodBeforeSearch;
};
