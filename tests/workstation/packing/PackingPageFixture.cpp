/*
 * Sets up a workstation for packing-page tests inside a temporary folder. The constructor points
 * the application's base folder at that folder and creates an empty database there. start writes a
 * settings.ini that names the database and the label folder, then calls restart, which builds a
 * new Workstation and takes its current page as the packing page. The helpers then drive that
 * page's widgets, fake the scale by writing the main window's scale fields, and read the database
 * through a second, raw connection. start or restart must run before main, ui or the widget
 * helpers, because those use workstation and page.
 */
#include "PackingPageFixture.h"

#include "data/TTSqlBD.h"
#include "labels/LabelQueue.h"
#include "shell/LabelPrinting.h"
#include "shell/TFMain.h"
#include "station/AppPaths.h"
#include "support/TestGood.h"
#include "ui_TFMain.h"
#include "widgets/TypedTextFilter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

PackingPageFixture::PackingPageFixture()
    : dbPath(dir.filePath(QStringLiteral("packing.sl3"))) {
    // The base folder is set before the database is created, and it is cleared in the destructor
    // only after the workstation is gone.
    AppPaths::setBaseDir(dir.path());
    TTSqlBD db;
    db.CreateClearBD(dbPath);
    raw.open(dbPath);
}

PackingPageFixture::~PackingPageFixture() {
    // The workstation is destroyed explicitly, so it is gone before the base folder is cleared.
    workstation.reset();
    AppPaths::setBaseDir(QString());
}

void PackingPageFixture::copyShippedTemplates() {
    QDir().mkpath(dir.filePath(QStringLiteral("Formats")));
    // Copy results are not checked; QFile::copy does not overwrite a file that already exists.
    for (const char* name : {"good-format-60x40.fr3", "box-format-60x40.fr3"})
        QFile::copy(QStringLiteral(QUORVEL_FORMATS_DIR "/") + QLatin1String(name),
                    dir.filePath(QStringLiteral("Formats/")) + QLatin1String(name));
}

TFrameFasovkaGood& PackingPageFixture::start(const Options& options) {
    QFile settings(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    // Each flag is written as 1 or 0; extraSettings is appended last as raw text, after the PRINT
    // section.
    settings.write("[DB]\nPathToDB=" + dbPath.toUtf8() +
                   "\n[GLOBAL]\nworkWithoutConteyner=" + (options.withoutContainer ? "1" : "0") +
                   "\nComboBoxIsGross=" + (options.gross ? "1" : "0") + "\nAvtomatON=" +
                   (options.avtomatOn ? "1" : "0") + "\nisEkran800480=" + (options.smallScreen ? "1" : "0") +
                   "\n[PRINT]\nPdfFolder=" + labelFolder().toUtf8() + "\n" + options.extraSettings);
    settings.close();
    return restart();
}

TFrameFasovkaGood& PackingPageFixture::restart() {
    // page is cleared before the old workstation is destroyed, so it never points into a window
    // that no longer exists.
    page = nullptr;
    workstation.reset();
    workstation = std::make_unique<Workstation>();
    main().FormShow();
    page = dynamic_cast<TFrameFasovkaGood*>(main().currentPage());
    EXPECT_NE(page, nullptr) << "the packing page did not open";
    return *page;
}

QString PackingPageFixture::labelFolder() const {
    return dir.filePath(QStringLiteral("labels"));
}

QStringList PackingPageFixture::labelFiles(const QString& pattern) {
    LabelQueue& queue = main().labelPrinting().queue();
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms while next() reports a job or any job is still Sending, for at most 20000
    // ms; after that it lists whatever files exist.
    while ((queue.next() || queue.count(LabelJob::State::Sending) > 0) && clock.elapsed() < 20000)
        QThread::msleep(10);
    // Files are sorted by name, so the list has the same order on every run.
    return QDir(labelFolder()).entryList({pattern}, QDir::Files, QDir::Name);
}

TFMain& PackingPageFixture::main() const {
    return workstation->main();
}

QString PackingPageFixture::addGood(const QString& name, const QString& weightCode, const QString& price,
                                    const QString& tare, const QString& barcodeTemplate,
                                    const QString& expire) {
    GoodParameters good = testGood(name);
    good.sPrice = price;
    good.sTara = tare;
    good.sExpire = expire;
    good.sEtiketka = QStringLiteral("good-format-60x40.fr3");
    good.sShablonBarCode = barcodeTemplate;
    good.sVesCode = weightCode;
    TTSqlBD db;
    db.OpenBD(dbPath);
    return QString::number(db.NewGoodParameters(good));
}

void PackingPageFixture::selectGood(const QString& id) {
    // The id must match column 0 exactly and exactly once; the ASSERT only leaves this helper, not
    // the calling test.
    const QList<QTreeWidgetItem*> found = ui().sListView1->findItems(id, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << id.toStdString();
    ui().sListView1->setCurrentItem(found.first());
}

void PackingPageFixture::typeManualValues(const QString& weight, const QString& tare, const QString& price) {
    // Each call clicks the checkbox, which toggles it, so a second call would switch manual values
    // off again.
    ui().CheckBoxAcess->click();
    TypedTextFilter::load(ui().EVes, weight);
    TypedTextFilter::load(ui().ETara, tare);
    TypedTextFilter::load(ui().EPrice, price);
}

void PackingPageFixture::load(int grams) {
    main().scale.VesNow = grams;
    main().scale.VesIsNull = true;
}

void PackingPageFixture::createAndPrint() {
    ui().sBitBtn1->click();
}

QString PackingPageFixture::rawValue(const QString& sql, const SqlParams& params) {
    const QueryResult rows = raw.query(sql, params);
    // An empty result gives the text <no row>, so a failed comparison shows that no row was found.
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.value(0, 0);
}

QStringList PackingPageFixture::rawRow(const QString& sql, const SqlParams& params) {
    const QueryResult rows = raw.query(sql, params);
    QStringList cells;
    // Only the first row is read; with no row the list is empty.
    for (int c = 0; !rows.isEmpty() && c < rows.columns().size(); ++c)
        cells << rows.value(0, c);
    return cells;
}

int PackingPageFixture::itemCount() {
    // Counts only the tblOperations rows whose fOperType is 8, read through the raw connection.
    return rawValue(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fOperType = 8")).toInt();
}
