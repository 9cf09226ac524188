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

LabelReport::Outcome LabelReport::PrintEtiketka(OperationsData& db, const QString& pId, int pCopy,
                                                const Target& target) {
    if (db.GetPrintParams(pId, item) == 0)
        return {};
    item.sPrintNumer0 = pId;
    if (item.sPrintEtiketka.isEmpty())
        return {};
    return printLoaded(item.sPrintEtiketka, item.sPrintBarCode, pCopy, QStringLiteral("item-") + pId, target);
}

LabelReport::Outcome LabelReport::PrintEtiketka(const ItemPrintFields& fields, int pCopy,
                                                const Target& target) {
    item = fields;
    item.sPrintNumer0 = fields.sPrintAutoNum;
    if (item.sPrintEtiketka.isEmpty())
        return {};
    return printLoaded(item.sPrintEtiketka, item.sPrintBarCode, pCopy,
                       QStringLiteral("item-") + fields.sPrintAutoNum, target);
}

LabelReport::Outcome LabelReport::PrintSummEtiketka(OperationsData& db, const QString& pId, int pCopy,
                                                    const Target& target, QString& lastInsertContID) {
    container.sContId = pId;
    if (db.GetPrintSummParams(pId, container) == 0)
        return {};
    if (container.sPrintEtiketkaBox.isEmpty())
        return {};
    lastInsertContID = pId;
    return printLoaded(container.sPrintEtiketkaBox, container.sContBarCode, pCopy,
                       QStringLiteral("box-") + pId, target);
}

LabelReport::Outcome LabelReport::printLoaded(const QString& storedName, const QString& barcode, int copies,
                                              const QString& fileStem, const Target& target) {
    const QString path = LabelTemplatePath::resolve(storedName, target.formatsDir);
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
    renderer->setBarcodeText(QStringLiteral("BarCode1"), barcode);
    if (target.onPrinting)
        target.onPrinting();

    LabelOutput::Job job;
    job.paperMm = renderer->paperSizeMm();
    job.copies = std::max(1, copies);
    job.title = shownName(fileName);
    job.fileStem = fileStem;
    const LabelVariables values = variables(target.ifRunEditor, target.ifRunEditorBox, target.operatorLogin);
    QStringList warnings;
    error = renderer->print(
        *target.output, job, [&values](const QString& name) { return values.value(name); }, target.offsetMm,
        &warnings);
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
