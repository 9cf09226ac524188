#pragma once

#include "labels/LabelTemplate.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QUndoStack>

#include <functional>

// The template being designed: the report, its file, the selected objects and the undo history. Every
// change goes through change(), which records the report before and after, so each step undoes exactly
// and nothing the designer does not understand is ever rebuilt. Objects are addressed by their Name,
// which the report keeps unique.
class LabelDesignerDocument : public QObject {
    Q_OBJECT

public:
    // Consecutive steps with the same merge key and object fold into one undo step (arrow keys, typing).
    enum MergeKey { NoMerge = -1, MergeNudge = 1, MergeProperty = 2 };

    enum class Alignment {
        Left,
        Right,
        Top,
        Bottom,
        HorizontalCentre,
        VerticalCentre,
        SameWidth,
        SameHeight
    };

    LabelDesignerDocument();

    const LabelTemplate& report() const { return current; }
    QString filePath() const { return path; }
    bool modified() const { return !undo.isClean(); }
    QUndoStack& undoStack() { return undo; }

    // Starts afresh on this report: no history, nothing selected, unmodified.
    void reset(const LabelTemplate& report, const QString& filePath);

    // One undoable step: `edit` changes a copy of the report, which then replaces it. `mergeName`
    // tells which object a mergeable step is about.
    void change(const QString& text, const std::function<void(LabelTemplate&)>& edit, int mergeKey = NoMerge,
                const QString& mergeName = {});

    const QStringList& selection() const { return selected; }
    void setSelection(const QStringList& names);
    // The selected objects that still exist, in selection order.
    QList<ConstLabelObjectRef> selectedObjects() const;
    // The frame of a named object on the paper (96-dpi pixels); empty for an unknown name.
    QRectF bounds(const QString& name) const;

    // Adds an object and selects it; returns its name.
    QString insert(LabelObjectKind kind, const QRectF& pageBounds,
                   const QList<Fr3Element::Attribute>& attributes = {});
    // Sets attributes of the named objects in one step.
    void setAttributes(const QStringList& names, const QList<Fr3Element::Attribute>& attributes,
                       const QString& text, int mergeKey = MergeProperty);
    void setBounds(const QString& name, const QRectF& pageBounds, int mergeKey = NoMerge);
    // Moves the selection by `delta` (96-dpi pixels) in one step.
    void moveSelection(const QPointF& delta, int mergeKey = NoMerge);
    void deleteSelection();
    void align(Alignment alignment);
    void bringToFront();
    void sendToBack();

    // The selected objects as a small template (what the clipboard carries), and adding such objects
    // back under fresh names, shifted by `offset`; the pasted objects become the selection.
    QByteArray copySelection() const;
    bool paste(const QByteArray& copied, const QPointF& offset);
    void duplicateSelection();

    void setPage(const LabelPage& page);

    // Writes the report (whole file, then replace); on success the document is unmodified and takes
    // the new path. On failure nothing changes and `error` says why.
    bool save(const QString& filePath, QString* error);

signals:
    void changed();
    void selectionChanged();

private:
    friend class LabelSnapshotCommand;
    void restore(const LabelTemplate& report, const QStringList& selection);

    LabelTemplate current;
    QString path;
    QStringList selected;
    QUndoStack undo;
};
