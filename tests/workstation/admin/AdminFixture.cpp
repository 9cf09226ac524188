/*
 * Builds a workstation whose program folder is a temporary directory with an empty Formats
 * subfolder and whose database is a new packing.sl3 there. It signs in operator 1 as Admin with
 * every right, and teardown destroys the workstation before clearing the base folder.
 */
#include "AdminFixture.h"

#include "station/AppPaths.h"
#include "widgets/TFConfirm.h"

#include <QDir>

AdminFixture::AdminFixture() {
    // Set before the Workstation is made, so it is created with paths in the temporary folder.
    AppPaths::setBaseDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Formats"));
    workstation = std::make_unique<Workstation>();
    db().CreateClearBD(dir.filePath(QStringLiteral("packing.sl3")));
    main().user.GlobalUserId = QStringLiteral("1");
    main().user.GlobalUserLogin = QStringLiteral("Admin");
    main().user.GlobalMask = UserRights::AllRights;
}

void AdminFixture::packOne(const QString& goodId) {
    PackedItemInput input;
    input.boxId = QStringLiteral("0");
    input.goodId = goodId;
    input.qtty = QStringLiteral("1");
    input.tara = QStringLiteral("0");
    input.priceOut = QStringLiteral("1");
    input.date = QStringLiteral("45000");
    // The expiry value is the packing value plus 5.
    input.dateExpire = QStringLiteral("45005");
    db().InsertPackedItem(input);
}

AdminFixture::~AdminFixture() {
    workstation.reset();
    AppPaths::setBaseDir(QString());
}

QString AdminFixture::formatsDir() const {
    return AppPaths::formatsDir();
}

void AdminFixture::confirmNext(bool yes) {
    onNextDialog<TFConfirm>(
        [yes](TFConfirm&) { return yes ? int(QDialog::Accepted) : int(QDialog::Rejected); });
}
