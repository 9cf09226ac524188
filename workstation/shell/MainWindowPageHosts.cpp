/*
 * Answers each host call by forwarding to the main window's data store, confirmation dialog,
 * signed-in operator, configuration and packing state; nothing is cached, so every call reads the
 * window as it stands at that moment.
 */
#include "MainWindowPageHosts.h"

#include "TFMain.h"

TTSqlBD& MainWindowPageHosts::dataStore() {
    return main.SqlBD();
}

TFConfirm& MainWindowPageHosts::confirmation() {
    return main.FConfirm();
}

const SignedInOperator& MainWindowPageHosts::signedInOperator() const {
    return main.user;
}

// The -1 makes the check use the mask in force now (GlobalMask), not a mask stored for some
// operator.
bool MainWindowPageHosts::mayEditGoods() const {
    return main.user.IfPermissionWriteGoods(-1);
}

bool MainWindowPageHosts::smallScreen() const {
    return main.config.isEkran800480;
}

void MainWindowPageHosts::runLabelDesigner(const QString& templateField, const LabelDesignerSource& source) {
    main.RunLabelDesigner(templateField, source);
}

void MainWindowPageHosts::printItemLabel(const QString& itemId, int copies) {
    main.PrintEtiketka(itemId, copies);
}

void MainWindowPageHosts::printSummaryLabel(const QString& containerId) {
    main.PrintSummEtiketka(containerId, 1);
}

void MainWindowPageHosts::makeContainerCurrent(qint64 containerId) {
    main.packing.ConteinerID = containerId;
}
