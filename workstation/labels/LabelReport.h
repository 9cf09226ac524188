#pragma once

#include "LabelDesignerSource.h"
#include "LabelJob.h"
#include "LabelOutput.h"
#include "LabelRenderer.h"
#include "LabelTemplate.h"
#include "LabelVariables.h"
#include "data/PrintFields.h"

#include <QByteArray>
#include <QPointF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class OperationsData;

// The workstation's one label report: it keeps the template loaded last (consecutive labels of one
// template reuse it), the print fields of the last item label and of the last summary label, and it
// prints both label kinds. The designer works on the same loaded template.
class LabelReport {
public:
    // What one print came to. `status` is one line for the status bar, empty when there is nothing to
    // say: the silent cases (no item, no template named, template file missing) print nothing and say
    // nothing.
    struct Outcome {
        bool printed = false;
        QString status;
    };

    // Where a print goes and with what.
    struct Target {
        LabelOutput* output = nullptr;
        QPointF offsetMm;
        QString formatsDir;
        // The designer flags; while one is set its table shows the designer's values.
        bool ifRunEditor = false;
        bool ifRunEditorBox = false;
        QString operatorLogin;
        // Called just before the job goes out (the progress note).
        std::function<void()> onPrinting;
    };

    ItemPrintFields item;               // the item label's values (sPrint...)
    ContainerPrintFields container;     // the summary label's values (sCont...)
    LabelDesignerSource designerSource; // the card the designer was opened from

    // The labels as jobs for the label queue: the template and the values of this moment, drawn later
    // (on another thread, or after a restart). None for the silent cases.
    std::optional<LabelJob> itemJob(OperationsData& db, const QString& pId, int pCopy, const Target& target);
    std::optional<LabelJob> itemJob(const ItemPrintFields& fields, int pCopy, const Target& target);
    // Sets lastInsertContID when there is a label to print.
    std::optional<LabelJob> summaryJob(OperationsData& db, const QString& pId, int pCopy,
                                       const Target& target, QString& lastInsertContID);
    // Draws a job to the output. The template is read again when its file changed.
    Outcome print(const LabelJob& job, LabelOutput& output);

    // PrintEtiketka: the item label of tblOperations row pId in pCopy copies.
    Outcome PrintEtiketka(OperationsData& db, const QString& pId, int pCopy, const Target& target);
    // The item label from values already read (the packing press reads them in its own transaction).
    Outcome PrintEtiketka(const ItemPrintFields& fields, int pCopy, const Target& target);
    // PrintSummEtiketka: the summary label of container pId; sets lastInsertContID when it prints.
    Outcome PrintSummEtiketka(OperationsData& db, const QString& pId, int pCopy, const Target& target,
                              QString& lastInsertContID);

    // Loads a template unless it is the one loaded last (path compared without regard to case) and its
    // bytes are still the same: a template saved since, by the designer or by hand, is read again, so
    // the next label has the new layout. A missing file leaves the report empty and without a file
    // name; a broken one too, with the reason in `error`.
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    const QString& FileName() const { return fileName; }
    // The loaded template, for the designer; null when the report is empty. After changing it call
    // templateChanged() so the next label is drawn from the change.
    LabelTemplate* currentTemplate() { return loaded ? &*loaded : nullptr; }
    void templateChanged();
    // Empties the report, so the next print reads the file again (after the designer saved it).
    void clear();

    // The value request (labelValue) with the given designer flags.
    LabelVariables variables(bool ifRunEditor, bool ifRunEditorBox, const QString& operatorLogin) const;

private:
    std::optional<LabelJob> makeJob(const QString& storedName, const QString& barcode, int copies,
                                    const QString& kind, const QString& subject, const Target& target) const;
    Outcome printNow(const std::optional<LabelJob>& job, const Target& target);

    QString fileName;
    QByteArray loadedDigest; // of the bytes `loaded` was read from
    std::optional<LabelTemplate> loaded;
    std::optional<LabelRenderer> renderer;
    QSet<QString> warnedTemplates; // skipped objects are reported once per template and run
};
