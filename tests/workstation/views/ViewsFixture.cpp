/*
 * Builds a fresh workstation for each view test inside a temporary folder, with helpers that
 * create users, goods, containers and packed items through the application's database. A second
 * raw connection to the same file rewrites values the application sets itself, such as timestamps.
 * Signing in only changes the session fields on the main window, so tests can switch operators and
 * rights between steps. readCsv and fileBytes read exported files back for comparison.
 */
#include "ViewsFixture.h"

#include "data/DateSerial.h"
#include "data/NumberText.h"
#include "data/TTSqlBD.h"
#include "data/UserRights.h"
#include "shell/TFMain.h"
#include "station/AppPaths.h"
#include "support/TestGood.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

ViewsFixture::ViewsFixture() {
    // The base folder is set before the Workstation exists and is cleared only after it is gone.
    AppPaths::setBaseDir(dir.path());
    workstation = std::make_unique<Workstation>();
    bd().CreateClearBD(path(QStringLiteral("packing.sl3")));
    // The raw connection opens the file only after CreateClearBD has created it.
    raw.open(path(QStringLiteral("packing.sl3")));
    signInAs(QStringLiteral("1"), UserRights::AllRights);
}

ViewsFixture::~ViewsFixture() {
    // Teardown runs in reverse of construction: the raw connection closes first, then the
    // workstation goes, then the base folder is reset.
    raw.close();
    workstation.reset();
    AppPaths::setBaseDir(QString());
}

TFMain& ViewsFixture::main() const {
    return workstation->main();
}

TTSqlBD& ViewsFixture::bd() const {
    return workstation->sqlBD();
}

void ViewsFixture::signInAs(const QString& userId, qint32 mask) {
    main().user.GlobalUserId = userId;
    // The login is looked up by id through the raw connection; value(0, 0) is row 0, column 0.
    main().user.GlobalUserLogin =
        raw.query(QStringLiteral("SELECT fLogin FROM tblUsers WHERE fId = ?"), {userId.toLongLong()})
            .value(0, 0);
    main().user.GlobalMask = mask;
}

QString ViewsFixture::addOperator(const QString& login) {
    const QString id = QString::number(bd().CreateNewUser());
    bd().SetUserParams(id, login, UserRights::AllRights);
    return id;
}

QString ViewsFixture::addGood(const QString& name, const QString& code) {
    return QString::number(bd().NewGoodParameters(testGood(name, code)));
}

qint64 ViewsFixture::addBox(const QDateTime& created) {
    // createBox always makes type 1; its own timestamp is then overwritten with `created`.
    const qint64 id = bd().createBox(QStringLiteral("1"));
    raw.exec(QStringLiteral("UPDATE tblBox SET fDateTime = ? WHERE fId = ?"),
             {NumberText::toSqlSerial(created), id});
    return id;
}

qint64 ViewsFixture::pack(qint64 box, const QString& goodId, const QString& qtty, const QString& tara,
                          const QString& price, const QString& note) {
    // Production and expiry dates are both fixed to 15 March 2024 at midnight, whatever the
    // caller; tests that need another time rewrite it afterwards.
    const QString day =
        NumberText::generalForm(DateSerial::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime())));
    PackedItemInput input;
    input.boxId = QString::number(box);
    input.goodId = goodId;
    input.qtty = qtty;
    input.tara = tara;
    input.priceOut = price;
    input.date = day;
    input.dateExpire = day;
    input.note = note;
    input.barCode = QStringLiteral("2300015012500");
    return bd().InsertPackedItem(input).id;
}

QList<QStringList> readCsv(const QString& file) {
    QProcess python;
    // Python's csv module parses the file and prints the rows as JSON, so quoting and ";"
    // separators follow its rules.
    python.start(QStringLiteral(PYTHON3_PROGRAM),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='cp1251', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                  file});
    python.waitForFinished();
    // A failed run is reported with its standard error; its output is then not valid JSON, and an
    // empty list comes back.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

QByteArray fileBytes(const QString& file) {
    QFile in(file);
    // "<missing>" tells an unreadable file apart from an empty one.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}
