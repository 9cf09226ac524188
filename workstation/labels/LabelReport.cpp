#include "LabelReport.h"

#include "Fr3Reader.h"
#include "LabelTemplatePath.h"
#include "data/OperationsData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

bool LabelReport::LoadFromFile(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) {
        clear();
        return false;
    }
    // The bytes are compared, not the file's time: a save within the clock's step, or a copy that keeps
    // the old time, still changes them. A template is a few kilobytes, so reading it per label is cheap
    // beside drawing the label.
    const std::optional<QByteArray> bytes = Fr3Reader::readBytes(path, error);
    if (!bytes) {
        clear();
        return false;
    }
    const QByteArray digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    if (loaded && path.compare(fileName, Qt::CaseInsensitive) == 0 && digest == loadedDigest)
        return true;
    clear();
    auto report = Fr3Reader::read(*bytes, error);
    if (!report)
        return false;
    loaded = std::move(report);
    loadedDigest = digest;
    fileName = path;
    templateChanged();
    return true;
}

void LabelReport::templateChanged() {
    if (loaded)
        renderer.emplace(*loaded);
    else
        renderer.reset();
}

void LabelReport::clear() {
    loaded.reset();
    renderer.reset();
    fileName.clear();
    loadedDigest.clear();
}

LabelVariables LabelReport::variables(bool ifRunEditor, bool ifRunEditorBox,
                                      const QString& operatorLogin) const {
    LabelVariables v(item, container);
    v.ifRunEditor = ifRunEditor;
    v.ifRunEditorBox = ifRunEditorBox;
    v.designer = designerSource;
    v.operatorLogin = operatorLogin;
    return v;
}

std::optional<LabelJob> LabelReport::itemJob(OperationsData& db, const QString& pId, int pCopy,
                                             const Target& target) {
    std::optional<ItemPrintFields> stored = db.GetPrintParams(pId);
    if (!stored) {
        // The item's other values stay for the summary label; its template goes, so nothing prints it.
        item.sPrintEtiketka.clear();
        return std::nullopt;
    }
    item = std::move(*stored);
    item.sPrintNumer0 = pId;
    if (item.sPrintEtiketka.isEmpty())
        return std::nullopt;
    return makeJob(item.sPrintEtiketka, item.sPrintBarCode, pCopy, QStringLiteral("item"), pId, target);
}

std::optional<LabelJob> LabelReport::itemJob(const ItemPrintFields& fields, int pCopy, const Target& target) {
    item = fields;
    item.sPrintNumer0 = fields.sPrintAutoNum;
    if (item.sPrintEtiketka.isEmpty())
        return std::nullopt;
    return makeJob(item.sPrintEtiketka, item.sPrintBarCode, pCopy, QStringLiteral("item"),
                   fields.sPrintAutoNum, target);
}

std::optional<LabelJob> LabelReport::summaryJob(OperationsData& db, const QString& pId, int pCopy,
                                                const Target& target, QString& lastInsertContID) {
    std::optional<ContainerPrintFields> stored = db.GetPrintSummParams(pId);
    if (!stored) {
        container.sContId = pId;
        // Neither the last container's template nor its barcode may print for this one.
        container.sPrintEtiketkaBox.clear();
        container.sContBarCode.clear();
        return std::nullopt;
    }
    container = std::move(*stored);
    container.sContId = pId;
    lastInsertContID = pId;
    return makeJob(container.sPrintEtiketkaBox, container.sContBarCode, pCopy, QStringLiteral("box"), pId,
                   target);
}

std::optional<LabelJob> LabelReport::makeJob(const QString& storedName, const QString& barcode, int copies,
                                             const QString& kind, const QString& subject,
                                             const Target& target) const {
    // A template file that is missing still makes a job: printing it fails with the reason, so the
    // operator learns why no label came instead of getting nothing and no word.
    const QString path = LabelTemplatePath::resolve(storedName, target.formatsDir);
    LabelJob job;
    job.kind = kind;
    job.subject = subject;
    job.templatePath = path;
    job.barcode = barcode;
    job.copies = std::max(1, copies);
    job.offsetMm = target.offsetMm;
    const LabelVariables values = variables(target.ifRunEditor, target.ifRunEditorBox, target.operatorLogin);
    for (const LabelVariables::Variable& v : LabelVariables::table()) {
        const QString value = values.value(v.latin);
        job.values.insert(v.latin, value);
        job.values.insert(v.russian, value);
    }
    return job;
}

LabelReport::Outcome LabelReport::printNow(const std::optional<LabelJob>& job, const Target& target) {
    if (!job)
        return {};
    if (target.onPrinting)
        target.onPrinting();
    return print(*job, *target.output);
}

LabelReport::Outcome LabelReport::PrintEtiketka(OperationsData& db, const QString& pId, int pCopy,
                                                const Target& target) {
    return printNow(itemJob(db, pId, pCopy, target), target);
}

LabelReport::Outcome LabelReport::PrintEtiketka(const ItemPrintFields& fields, int pCopy,
                                                const Target& target) {
    return printNow(itemJob(fields, pCopy, target), target);
}

LabelReport::Outcome LabelReport::PrintSummEtiketka(OperationsData& db, const QString& pId, int pCopy,
                                                    const Target& target, QString& lastInsertContID) {
    return printNow(summaryJob(db, pId, pCopy, target, lastInsertContID), target);
}

LabelReport::Outcome LabelReport::print(const LabelJob& labelJob, LabelOutput& output) {
    const QString& path = labelJob.templatePath;
    QString error;
    if (!LoadFromFile(path, &error)) {
        // The item is stored all the same; the operator learns why no label came (a template deleted or
        // renamed, a share with the templates not mounted).
        if (error.isEmpty())
            error = QStringLiteral("файл шаблона не найден в папке %1")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return {false, QStringLiteral("Этикетка не напечатана: «%1»: %2").arg(shownName(path), error)};
    }
    QString notes;
    // A template saved anew is a new template: its warnings are said again.
    const QString warnedKey = fileName.toLower() + QString::fromLatin1(loadedDigest.toHex());
    if (!renderer->warnings().isEmpty() && !warnedTemplates.contains(warnedKey)) {
        warnedTemplates.insert(warnedKey);
        notes = QStringLiteral("Этикетка «%1»: %2")
                    .arg(shownName(fileName), renderer->warnings().join(QStringLiteral("; ")));
    }
    renderer->setBarcodeText(QStringLiteral("BarCode1"), labelJob.barcode);

    LabelOutput::Job job;
    job.paperMm = renderer->paperSizeMm();
    job.copies = std::max(1, labelJob.copies);
    job.title = shownName(fileName);
    job.fileStem = labelJob.fileStem();
    QStringList warnings;
    error = renderer->print(
        output, job, [&labelJob](const QString& name) { return labelJob.values.value(name, name); },
        labelJob.offsetMm, &warnings);
    if (!error.isEmpty())
        return {false, QStringLiteral("Этикетка не напечатана: «%1»: %2").arg(shownName(fileName), error)};
    // What printed, but not as designed, is said with every label (the item is stored all the same).
    if (!warnings.isEmpty()) {
        const QString line =
            QStringLiteral("Этикетка «%1»: %2").arg(shownName(fileName), warnings.join(QStringLiteral("; ")));
        notes = notes.isEmpty() ? line : notes + QStringLiteral("; ") + warnings.join(QStringLiteral("; "));
    }
    return {true, notes};
}
