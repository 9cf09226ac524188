// The packing workflow against a real database file, with a host that records what the operator would
// see and answers the questions as told.
#include "packing/PackingWorkflow.h"
#include "data/DataStoreHost.h"
#include "data/DbError.h"
#include "data/SqliteDatabase.h"
#include "data/TTSqlBD.h"
#include "packing/PackingAlerts.h"
#include "packing/PackingWorkflowHost.h"
#include "scalelink/Reading.h"
#include "station/PackingContext.h"
#include "support/TestGood.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

// Gives gtest a quoted printout of QString values; it is declared at global scope, as QString is,
// so gtest finds it when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The window around the workflow: its settings, and a log of messages, questions, status lines and
// labels in the order they came.
class RecordingHost : public PackingWorkflowHost, public DataStoreHost {
public:
    // These fields are the window's settings as the workflow reads them through the overrides
    // below; tests change them between presses.
    bool noContainers = false;
    bool gross = false;
    bool mayDelete = true;
    // Every question, confirm and confirmItemWithoutUnloading call returns this one value, so a
    // single press cannot answer two questions differently.
    bool answer = true;
    // When set, releasing a stored item's label throws after its log line is written, as a printer
    // failure would.
    bool printerFails = false;
    SqlDatabase* stored = nullptr; // where a label checks that its item is already committed
    // Each host call appends one line here, and tests compare the whole list, so both the order
    // and the count of calls matter.
    QStringList log;
    PackingAlerts alertArea;

    QString GlobalUserId() const override { return QStringLiteral("1"); }
    QDateTime containerClosingTime() const override { return QDateTime(QDate(2024, 3, 15), QTime(18, 30)); }
    void writeDbPath(const QString&) override {}

    bool withoutContainer() const override { return noContainers; }
    bool weighsGross() const override { return gross; }
    // Two copies, which appear in the logged label lines as x2.
    int printCount() const override { return 2; }
    bool mayDeleteFromOpenContainer() const override { return mayDelete; }
    QString operatorId() const override { return QStringLiteral("1"); }
    void beep() override { log << QStringLiteral("beep"); }
    void attention(const QString& text) override { log << QStringLiteral("attention: ") + text; }
    void error(const QString& text) override { log << QStringLiteral("error: ") + text; }
    void information(const QString& text) override { log << QStringLiteral("information: ") + text; }
    PackingAlerts& alerts() override { return alertArea; }
    void showStatus(int panel, const QString& text) override {
        log << QStringLiteral("status %1: %2").arg(panel).arg(text);
    }
    bool question(const QString& text) override {
        log << QStringLiteral("question: ") + text;
        return answer;
    }
    bool confirm(const QString& text) override {
        log << QStringLiteral("confirm: ") + text;
        return answer;
    }
    bool confirmItemWithoutUnloading() override {
        log << QStringLiteral("confirm another item");
        return answer;
    }
    // The label is held inside the item's transaction and goes out once the item is committed.
    qint64 holdItemLabel(const ItemPrintFields& label, int copies) override {
        held = label;
        heldCopies = copies;
        return ++lastJob;
    }
    void releaseItemLabel(qint64 job, bool itemStored) override {
        if (job == 0) // refused before a label was held
            return;
        // A release for a job other than the last held one is logged instead of printed, which
        // exposes a workflow that releases the wrong label.
        if (job != lastJob) {
            log << QStringLiteral("another job released");
            return;
        }
        // An item that was not stored drops its label and prints nothing.
        if (!itemStored) {
            log << QStringLiteral("label %1 dropped").arg(held.sPrintAutoNum);
            return;
        }
        // For example, a stored item 5 gives "label 5 x2"; if the item's row cannot be found
        // through stored, the suffix shows that the label went out before the commit.
        log << QStringLiteral("label %1 x%2%3")
                   .arg(held.sPrintAutoNum)
                   .arg(heldCopies)
                   .arg(committed(held.sPrintAutoNum) ? QString()
                                                      : QStringLiteral(" before its item is stored"));
        // The throw comes after the log line, so the log records the attempted label before the
        // workflow sees the failure.
        if (printerFails)
            throw std::runtime_error("нет бумаги");
    }
    void printItemLabel(const QString& itemId, int copies) override {
        log << QStringLiteral("label %1 x%2").arg(itemId).arg(copies);
    }
    void printSummaryLabel(const QString& containerId) override {
        log << QStringLiteral("summary %1").arg(containerId);
    }
    void operatorGone(const QString& text) override { log << QStringLiteral("operator gone: ") + text; }
    void automaticPackingChanged(bool on) override {
        log << (on ? QStringLiteral("automatic on") : QStringLiteral("automatic off"));
        // Switching automatic packing resets the equal-reading count, as a count restart does.
        equalReadings = 0;
    }
    void autoCountRestarted() override {
        log << QStringLiteral("count restarted");
        equalReadings = 0;
    }
    // The scale as the link reports it; what the workflow tells the link changes it as the link would.
    Reading scale;
    // Cases may set this to a non-zero value; only automaticPackingChanged and autoCountRestarted
    // bring it back to 0, so an expected 0 shows that the workflow restarted the count.
    int equalReadings = 0;
    std::optional<Weight> packedLoad;
    // Marks the scale as no longer unloaded, so a second press with the same load asks for
    // confirmation first.
    void loadPacked(Weight scaleWeight) override {
        packedLoad = scaleWeight;
        scale.unloaded = false;
    }
    // Clears unloaded in the same way loadPacked does.
    void scaleCommandTaken() override { scale.unloaded = false; }
    void showOnScale(int) override {}

private:
    // The lookup runs through stored, the test's raw connection, not through the workflow's bd.
    bool committed(const QString& itemId) const {
        return stored->query(QStringLiteral("SELECT fId FROM tblOperations WHERE fId = ?"), {itemId})
                   .rowCount() == 1;
    }

    ItemPrintFields held;
    int heldCopies = 0;
    qint64 lastJob = 0;
};

// Public, so that the cases of a table can prepare it.
class PackingWorkflowTest : public testing::Test {
public:
    // Members are built in declaration order, and workflow comes last, so bd, packing and host
    // exist before it and are destroyed after it.
    QTemporaryDir dir;
    RecordingHost host;
    TTSqlBD bd;
    SqliteDatabase raw;
    PackingContext packing;
    PackingWorkflow workflow{bd, packing, host};

    void SetUp() override {
        const QString path = dir.filePath(QStringLiteral("packing.sl3"));
        // The host is attached to bd before CreateClearBD, so bd already has its host while the
        // database is being created.
        bd.setHost(&host);
        bd.CreateClearBD(path);
        raw.open(path);
        // Label checks in the host read the database file through raw.
        host.stored = &raw;
    }

    // The remaining fields come from testGood; the returned text is the good's number from
    // NewGoodParameters.
    QString addGood(const QString& barcodeTemplate, const QString& tare, const QString& shelfLife) {
        GoodParameters good = testGood(QStringLiteral("Сыр"));
        good.sTara = tare;
        good.sExpire = shelfLife;
        good.sEtiketka = QStringLiteral("good.fr3");
        good.sShablonBarCode = barcodeTemplate;
        return QString::number(bd.NewGoodParameters(good));
    }

    // A good chosen, a container of type 1 open and a load on a scale unloaded before; the log empty.
    void readyToPack(const QString& barcodeTemplate = QStringLiteral("23CCCCCWWWWW"),
                     const QString& tare = QStringLiteral("0"),
                     const QString& shelfLife = QStringLiteral("5")) {
        workflow.selectGood(addGood(barcodeTemplate, tare, shelfLife));
        // With noContainers set, no container is opened and items are stored loose.
        if (!host.noContainers)
            workflow.openContainerOfType(1);
        // The scale is given 1234 g and marked unloaded; the log is cleared last, so a case sees
        // only what its own press produces.
        load(1234);
        host.log.clear();
    }
    // The second field, true, is the unloaded state, so the next press does not ask for
    // confirmation.
    void load(int grams) { host.scale = {Weight::fromGrams(grams), true}; }
    static ItemEntry entry() {
        ItemEntry values;
        // A fixed packing date keeps the stored dates and expiries in the cases the same on every
        // run.
        values.packingDate = QDate(2024, 3, 15);
        return values;
    }
    // Typed values on, with the fields as given.
    static ItemEntry typed(const char* weight, const char* tare = "", const char* price = "") {
        ItemEntry values = entry();
        values.manual = true;
        values.weight = QString::fromUtf8(weight);
        values.tara = QString::fromUtf8(tare);
        values.price = QString::fromUtf8(price);
        return values;
    }

    QStringList
    lastItem(const QString& columns = QStringLiteral("fAcct, fQtty, fTara, fPriceOut, fBarCode, fNote")) {
        // The newest row by fId, which after a press is the item just stored; with no row the list
        // is empty.
        const QueryResult rows =
            raw.query(QStringLiteral("SELECT %1 FROM tblOperations ORDER BY fId DESC LIMIT 1").arg(columns));
        QStringList cells;
        for (int c = 0; !rows.isEmpty() && c < rows.columns().size(); ++c)
            cells << rows.value(0, c);
        return cells;
    }
    int items() {
        // Counts every row in tblOperations, whatever its type.
        return raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations")).value(0, 0).toInt();
    }
};

TEST_F(PackingWorkflowTest, RefusalsStoreNothingAndTellTheOperator) {
    const char* const noWeight = "question: Вес должен быть больше нуля!   Хотите вести вес вручную?";
    // The template's weight part cannot hold 100 kg, because at most 99.999 kg fits.
    const char* const tooHeavyForCode =
        "Вес 100 кг не помещается в штрих-код «23CCCCCWWWWW»: допустимо не более 99.999 кг";
    struct Case {
        const char* name;
        void (*prepare)(PackingWorkflowTest&);
        ItemEntry entry;
        QStringList log;
        // Defaults to No, so only cases that expect another result name one.
        PackingWorkflow::Created result = PackingWorkflow::Created::No;
    };
    // clang-format off
    const Case cases[] = {
        {"no container open", [](PackingWorkflowTest& t) { t.workflow.closeContainer(); t.host.log.clear(); },
         entry(), {"beep", "attention: Сначала откройте новый контейнер!"}},
        {"no weight, operator goes on without", [](PackingWorkflowTest& t) { t.host.scale.weight = Weight(); t.host.answer = false; },
         entry(), {"beep", noWeight}},
        {"no weight, operator will type one", [](PackingWorkflowTest& t) { t.host.scale.weight = Weight(); },
         entry(), {"beep", noWeight}, PackingWorkflow::Created::ManualWeightWanted},
        {"typed weight is a lone point", nullptr, typed("."),
         {"beep", "error: Неверное число в поле «Вес вручную»"}},
        {"typed weight negative", nullptr, typed("-1"), {"error: Отрицательный вес запрещен!"}},
        {"typed weight finer than a milligram", nullptr, typed("1.0000005"),
         {"beep", "error: Неверное число в поле «Вес вручную»: вес указывается не точнее 0.000001"}},
        {"typed weight above the limit", nullptr, typed("123456789"),
         {"beep", "error: Неверное число в поле «Вес вручную»: допустимо не более 99999.999"}},
        {"typed tare with two points", nullptr, typed("1", "1.2.3"),
         {"beep", "error: Неверное число в поле «Тара»"}},
        {"typed tare above the weight limit", nullptr, typed("1", "100000"),
         {"beep", "error: Неверное число в поле «Тара»: допустимо не более 99999.999"}},
        {"typed price not a number", nullptr, typed("1", "0", "1.."),
         {"beep", "error: Неверное число в поле «Цена»"}},
        {"typed price above the limit", nullptr, typed("1", "0", "100000000"),
         {"beep", "error: Неверное число в поле «Цена»: допустимо не более 99999999.99"}},
        {"gross weight no more than the tare", [](PackingWorkflowTest& t) { t.host.gross = true; },
         typed("0.3", "0.3"), {"error: Вес НЕТТО должен быть больше нуля!", "count restarted"}},
        {"gross weight no more than the tare, automatic packing: silently no box",
         [](PackingWorkflowTest& t) {
             // In gross mode with automatic packing on, 200 g on the scale and a typed tare of 0.5
             // leave no positive net weight; the only log line expected is the count restart, with
             // no beep or error.
             t.host.gross = true;
             t.workflow.setAutomaticPacking(true);
             t.host.scale.weight = Weight::fromGrams(200);
             t.host.equalReadings = 3;
             t.host.log.clear();
         },
         typed("", "0.5"), {"count restarted"}},
        {"typed weight the barcode cannot carry", nullptr, typed("100"), {"beep", QStringLiteral("error: ") + tooHeavyForCode}},
        {"scale weight the barcode cannot carry, automatic packing: a status line",
         [](PackingWorkflowTest& t) { t.workflow.setAutomaticPacking(true); t.host.scale.weight = Weight::fromGrams(100000); t.host.log.clear(); },
         entry(), {QStringLiteral("status 0: ") + tooHeavyForCode, "count restarted"}},
        {"scale not unloaded, operator declines", [](PackingWorkflowTest& t) { t.host.scale.unloaded = false; t.host.answer = false; },
         entry(), {"confirm another item"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new container with the scale loaded.
        host.gross = false;
        host.answer = true;
        // Switching automatic packing off here logs and resets the count, but readyToPack clears
        // the log afterwards.
        if (workflow.automaticPackingOn())
            workflow.setAutomaticPacking(false);
        readyToPack();
        if (c.prepare)
            c.prepare(*this);
        // Every case must leave the row count unchanged, whatever the press returns.
        const int before = items();
        EXPECT_EQ(workflow.createAndPrint(c.entry, host.scale), c.result);
        EXPECT_EQ(items(), before);
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(host.equalReadings, 0);
    }
}

TEST_F(PackingWorkflowTest, StoredWeightTareAndPriceFollowTheScaleOrTheTypedValues) {
    // Worked examples from the cases: gross 1200 g with a tare of 0.2 stores 1.0, gross 1234 g
    // with 0.1 stores 1.134, and a typed tare of 0.25 on a gross 1000 g stores 0.75.
    struct Case {
        const char* name;
        int grams;
        bool gross;
        const char* goodTare;
        // Shelf life is either a number of days added to the packing date, where 0 means the
        // packing day itself, or a stored serial value such as 45400.75, which is kept as it is.
        const char* shelfLife;
        ItemEntry entry;
        QStringList stored; // fQtty, fTara, fPriceOut, fDate, fDateExpire (packed on 15.03.2024, 45366)
    };
    // clang-format off
    const Case cases[] = {
        {"the scale's weight, net: the tare stays", 1234, false, "0.1", "5", entry(),
         {"1.234", "0.1", "25.0", "45366.0", "45371.0"}},
        {"a typed weight wins over the scale", 1234, false, "0", "5", typed("0.5", "0", "25"),
         {"0.5", "0.0", "25.0", "45366.0", "45371.0"}},
        {"gross: the good's tare comes off", 1200, true, "0.2", "5", entry(),
         {"1.0", "0.2", "25.0", "45366.0", "45371.0"}},
        {"gross: a tare in tenths leaves the net in whole grams", 1234, true, "0.1", "5", entry(),
         {"1.134", "0.1", "25.0", "45366.0", "45371.0"}},
        {"gross: the typed tare and price count", 1000, true, "0.2", "5", typed("", "0.25", "40"),
         {"0.75", "0.25", "40.0", "45366.0", "45371.0"}},
        {"a typed weight with an empty scale", 0, true, "0.2", "5", typed("2.5", "0.5", "10"),
         {"2.0", "0.5", "10.0", "45366.0", "45371.0"}},
        {"typed values on with empty fields: tare and price 0", 500, false, "0.2", "5", typed(""),
         {"0.5", "0.0", "0.0", "45366.0", "45371.0"}},
        {"a shelf life of 0 days: expires the day it is packed", 500, false, "0", "0", entry(), {"0.5", "0.0", "25.0", "45366.0", "45366.0"}},
        {"an expiry stored as a date", 500, false, "0", "45400.75", entry(),
         {"0.5", "0.0", "25.0", "45366.0", "45400.75"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gross is set before readyToPack; each case adds its own good, so goodTare and shelfLife
        // apply to that case alone.
        host.gross = c.gross;
        readyToPack(QStringLiteral("23CCCCCWWWWW"), QString::fromLatin1(c.goodTare),
                    QString::fromLatin1(c.shelfLife));
        // Replaces the 1234 g that readyToPack loaded and keeps the scale marked unloaded; with 0
        // g only a typed weight can produce an item.
        host.scale.weight = Weight::fromGrams(c.grams);
        // On failure the joined log shows why the press refused.
        ASSERT_EQ(workflow.createAndPrint(c.entry, host.scale), PackingWorkflow::Created::Yes)
            << host.log.join(u'|').toStdString();
        EXPECT_EQ(lastItem(QStringLiteral("fQtty, fTara, fPriceOut, fDate, fDateExpire")), c.stored);
    }
}

// A tare the card stored as text that is no weight stops the item, net or gross, instead of counting as 0.
TEST_F(PackingWorkflowTest, AGoodsTareThatIsNoNumberStoresNothing) {
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        host.gross = gross;
        // Each pass adds a new good with the same tare of abc; the second pass reuses the workflow
        // and its state.
        readyToPack(QStringLiteral("23CCCCCWWWWW"), QStringLiteral("abc"));
        const int before = items();
        // This refusal throws DbError instead of returning No, so the log is not checked here.
        EXPECT_THROW(workflow.createAndPrint(entry(), host.scale), DbError);
        EXPECT_EQ(items(), before);
    }
}

TEST_F(PackingWorkflowTest, CreateStoresTheItemInItsContainerThenPrintsItsLabel) {
    // The log shows the commit happening first: the label line has no suffix, so the label was
    // released only after the item's row was visible.
    readyToPack();
    ItemEntry withNote = entry();
    withNote.note = QStringLiteral("партия 7");
    ASSERT_EQ(workflow.createAndPrint(withNote, host.scale), PackingWorkflow::Created::Yes);

    // lastInsertID holds the id of the item just stored and is compared against the status line
    // and the label.
    const QString id = packing.lastInsertID;
    EXPECT_EQ(lastItem(), (QStringList{QString::number(packing.ConteinerID), QStringLiteral("1.234"),
                                       QStringLiteral("0.0"), QStringLiteral("25.0"),
                                       QStringLiteral("2300015012349"), QStringLiteral("партия 7")}));
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("status 0: Создана этикетка №") + id,
                           QStringLiteral("status 1: 2300015012349"), QStringLiteral("status 2: Вес: 1.234"),
                           QStringLiteral("label %1 x2").arg(id)}));
    EXPECT_EQ(workflow.container().sCount, QStringLiteral("1"));
    // Packing the load marks the scale as not unloaded, which is why the next press asks first.
    EXPECT_FALSE(host.scale.unloaded);
    EXPECT_EQ(host.packedLoad, Weight::fromGrams(1234));

    // The same weight again without unloading the scale asks first.
    host.log.clear();
    // answer is still true, so the confirmation is accepted and a second item is stored.
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    EXPECT_EQ(host.log.value(0), QStringLiteral("confirm another item"));
    EXPECT_EQ(workflow.container().sCount, QStringLiteral("2"));
}

// A good saved without a label template: the item is stored, and the status line promises no label.
TEST_F(PackingWorkflowTest, AGoodWithoutATemplateIsStoredAndTheStatusSaysItHasNoLabel) {
    readyToPack();
    // The good is saved again without its template through bd, before the press.
    const std::optional<GoodParameters> storedGood = bd.GetGoodParameters(packing.sGoodId);
    ASSERT_TRUE(storedGood);
    GoodParameters good = *storedGood;
    good.sEtiketka.clear();
    bd.UpdateGoodParameters(packing.sGoodId, good);
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    EXPECT_EQ(host.log.value(0),
              QStringLiteral("status 0: Создана запись №%1, этикетка не задана").arg(packing.lastInsertID));
    // The message used when a template is present must appear nowhere in the log.
    EXPECT_FALSE(host.log.join(u'|').contains(QStringLiteral("Создана этикетка")));
}

TEST_F(PackingWorkflowTest, TemplateWithTheItemNumberIsComposedWithTheStoredId) {
    // The ten A digits after 26 must carry the stored item's id, so this barcode can only be
    // composed once the id is known.
    readyToPack(QStringLiteral("26AAAAAAAAAA"));
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    const QString barCode = lastItem().value(4);
    EXPECT_TRUE(barCode.startsWith(QStringLiteral("26"))) << barCode.toStdString();
    EXPECT_EQ(barCode.mid(2, 10).toLongLong(), packing.lastInsertID.toLongLong());
}

TEST_F(PackingWorkflowTest, AFailedLabelKeepsTheItemAndSaysSo) {
    readyToPack();
    // The host throws from releaseItemLabel after the item is committed, so the item stays and the
    // status line carries the exception's text.
    host.printerFails = true;
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(host.log.last(),
              QStringLiteral("status 0: Этикетка №%1 не напечатана: нет бумаги").arg(packing.lastInsertID));

    // Reprinting is what the operator does next.
    host.printerFails = false;
    host.log.clear();
    // Reprinting goes through printItemLabel with one copy, which ignores printerFails, so it logs
    // "label id x1".
    workflow.reprintLast();
    EXPECT_EQ(host.log, QStringList{QStringLiteral("label %1 x1").arg(packing.lastInsertID)});
}

// Another workstation deleted the operator signed in here: the press stores nothing under an id that
// no longer exists, automatic packing stops, and the window is asked for a sign-in.
TEST_F(PackingWorkflowTest, AnOperatorDeletedMeanwhileStoresNothingAndIsAskedToSignIn) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        readyToPack();
        // The operator is deleted through raw, outside the workflow.
        raw.exec(QStringLiteral("DELETE FROM tblUsers WHERE fId = 1"));
        if (automatic)
            workflow.setAutomaticPacking(true);
        host.log.clear();
        const int before = items();
        // The press returns No instead of storing under a missing user; with automatic packing on,
        // "automatic off" is logged before the sign-in request.
        EXPECT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::No);
        EXPECT_EQ(items(), before);
        const QString gone =
            QStringLiteral("operator gone: Оператор, под которым выполнен вход, удалён из базы "
                           "данных. Изделие не сохранено: войдите в программу снова.");
        const QStringList expected =
            automatic ? QStringList{QStringLiteral("automatic off"), gone} : QStringList{gone};
        EXPECT_EQ(host.log, expected);
        // The user row is restored and automatic packing switched off, so the second pass starts
        // from the same state as the first.
        raw.exec(QStringLiteral("INSERT INTO tblUsers (fId, fLogin, fFullName, fPass, fRights) VALUES "
                                "(1, 'Admin', 'Admin', '', 0)"));
        workflow.setAutomaticPacking(false);
    }
}

TEST_F(PackingWorkflowTest, DeleteLastRefusesWhatItMustNotDelete) {
    const QString noItem = QStringLiteral("Нет информации о последней созданной этикетке!");
    readyToPack();
    // Before any item exists, both delete and reprint beep and report that there is no last item.
    workflow.deleteLast();
    workflow.reprintLast();
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("beep"), QStringLiteral("information: ") + noItem,
                                     QStringLiteral("beep"), QStringLiteral("information: ") + noItem}));

    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    // Three refusals follow in order: no right to delete from an open container, the operator
    // declining, and a closed container; the item count stays at 1 throughout.
    host.mayDelete = false;
    host.log.clear();
    workflow.deleteLast();
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("beep"),
                           QStringLiteral("error: У вас нет прав для удаления товара с контейнера.")}));

    host.mayDelete = true;
    host.answer = false;
    host.log.clear();
    workflow.deleteLast();
    EXPECT_EQ(host.log, QStringList{QStringLiteral("confirm: Действительно хотите удалить товар?")});
    EXPECT_EQ(items(), 1);

    workflow.closeContainer();
    host.log.clear();
    // The closed container refuses the delete even though mayDelete is true again.
    workflow.deleteLast();
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("beep"),
                                     QStringLiteral("error: Контейнер закрыт, удалять товар запрещено!")}));
    EXPECT_EQ(items(), 1);
}

TEST_F(PackingWorkflowTest, DeleteLastRemovesTheItemAndUpdatesTheTotals) {
    readyToPack();
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    // Deleting the second of two items leaves 1 item and a count of 1, empties lastInsertID and
    // leaves sNextNum1 at 2.
    workflow.deleteLast();
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(workflow.container().sCount, QStringLiteral("1"));
    EXPECT_TRUE(packing.lastInsertID.isEmpty());
    EXPECT_EQ(packing.sNextNum1, QStringLiteral("2"));
}

TEST_F(PackingWorkflowTest, ContainersOpenAndCloseWithTheirQuestionsAndSummary) {
    workflow.selectGood(addGood(QStringLiteral("23CCCCCWWWWW"), QStringLiteral("0"), QStringLiteral("5")));
    // No type known yet: the operator chooses one first.
    EXPECT_FALSE(workflow.openNewContainer());
    workflow.openContainerOfType(1);
    const qint64 first = packing.ConteinerID;
    EXPECT_GT(first, 0);
    EXPECT_TRUE(packing.ConteinerOpened);
    EXPECT_EQ(packing.ConteinerNameID, 1);
    EXPECT_EQ(host.log, QStringList{QStringLiteral("status 0: Успешно создан новый контейнер")});

    // Another one while this is open only when the operator says so.
    host.answer = false;
    host.log.clear();
    EXPECT_TRUE(workflow.openNewContainer());
    EXPECT_EQ(packing.ConteinerID, first);
    EXPECT_EQ(host.log.value(0).left(39), QStringLiteral("confirm: Контейнер находится в открытом"));

    // Closing switches automatic packing off, closes the container and prints its summary.
    workflow.setAutomaticPacking(true);
    host.log.clear();
    workflow.closeContainer();
    EXPECT_FALSE(workflow.automaticPackingOn());
    EXPECT_FALSE(packing.ConteinerOpened);
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("automatic off"), QStringLiteral("summary %1").arg(first)}));
    // fIsClose is read through raw, which checks that the close reached the database.
    EXPECT_EQ(raw.query(QStringLiteral("SELECT fIsClose FROM tblBox WHERE fId = ?"), {QString::number(first)})
                  .value(0, 0),
              QStringLiteral("1"));

    // A closed container takes no item and no automatic packing.
    host.log.clear();
    // Toggling with no open container is refused with the attention message, and the press then
    // logs it again, which gives the count of 2.
    workflow.toggleAutomaticPacking();
    load(500);
    EXPECT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::No);
    EXPECT_FALSE(workflow.automaticPackingOn());
    EXPECT_EQ(host.log.count(QStringLiteral("attention: Сначала откройте новый контейнер!")), 2);

    // The next container is of the same type without a question.
    host.log.clear();
    // No question is asked, because the type chosen earlier is kept.
    EXPECT_TRUE(workflow.openNewContainer());
    EXPECT_GT(packing.ConteinerID, first);
    EXPECT_TRUE(packing.ConteinerOpened);
}

TEST_F(PackingWorkflowTest, WithoutContainersClosingPacksTheOperatorsLooseItems) {
    // Without containers, items are stored with fAcct 0 and closing creates a box that takes the
    // operator's loose items.
    host.noContainers = true;
    readyToPack();
    workflow.toggleAutomaticPacking();
    EXPECT_TRUE(workflow.automaticPackingOn());
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    EXPECT_EQ(workflow.container().sCount, QStringLiteral("2"));
    EXPECT_EQ(lastItem().value(0), QStringLiteral("0"));

    host.log.clear();
    workflow.closeContainer();
    // The new box is taken as the highest fId in tblBox.
    const QString box = raw.query(QStringLiteral("SELECT MAX(fId) FROM tblBox")).value(0, 0);
    EXPECT_EQ(host.log, QStringList{QStringLiteral("summary ") + box});
    EXPECT_EQ(
        raw.query(QStringLiteral("SELECT COUNT(*) FROM tblOperations WHERE fAcct = ?"), {box}).value(0, 0),
        QStringLiteral("2"));
    EXPECT_EQ(workflow.container().sCount, QStringLiteral("0"));
    // Unlike closing a real container, this close leaves automatic packing on.
    EXPECT_TRUE(workflow.automaticPackingOn());

    // Nothing loose left: closing again reprints the last summary.
    packing.lastInsertContID = box;
    host.log.clear();
    workflow.closeContainer();
    EXPECT_EQ(host.log, QStringList{QStringLiteral("summary ") + box});
    EXPECT_EQ(raw.query(QStringLiteral("SELECT COUNT(*) FROM tblBox WHERE fId > ?"), {box}).value(0, 0),
              QStringLiteral("0"));
}

TEST_F(PackingWorkflowTest, ScaleCommandsActOnceAndWithoutQuestions) {
    readyToPack();
    ASSERT_EQ(workflow.createAndPrint(entry(), host.scale), PackingWorkflow::Created::Yes);
    host.log.clear();
    // Each command returns true when taken; the first 9444 removes the stored item, and the 9333
    // that follows adds no line to the log.
    EXPECT_TRUE(workflow.scaleCommand(9444));
    EXPECT_EQ(items(), 0);
    EXPECT_TRUE(workflow.scaleCommand(9444));
    EXPECT_TRUE(workflow.scaleCommand(9333));
    // The first 9444 deletes and says so; the second finds nothing to delete and only beeps.
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("status 0: Этикетка №1 удалена"), QStringLiteral("status 1: "),
                           QStringLiteral("status 2: "), QStringLiteral("beep")}));
    // Afterwards the workflow is no longer acting for the scale, code 31 returns false, and
    // lastScaleCommand reads 0.
    EXPECT_FALSE(workflow.actingForScale());
    EXPECT_FALSE(workflow.scaleCommand(31));
    EXPECT_EQ(workflow.lastScaleCommand(), 0);
}

} // namespace
