/*
 * Keeps the template under design, its selection and an undo stack, and turns every edit into one
 * snapshot command. Each editing method wraps its work in a lambda and hands it to change().
 * change() copies the report, runs the lambda on the live report, and pushes a
 * LabelSnapshotCommand holding both reports and both selections, but only when the report's root
 * differs. The command's undo and redo call back into restore(), which replaces report and
 * selection and emits changed and selectionChanged. Copy and paste go through a small carrier
 * template written by Fr3Writer and read back by Fr3Reader.
 */
#include "LabelDesignerDocument.h"

#include "labels/Fr3Reader.h"
#include "labels/Fr3Writer.h"
#include "labels/LabelUnits.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

// The report and selection before and after one step. Templates are a few kilobytes, so whole copies
// are cheaper than a command per kind of edit and cannot miss an attribute.
class LabelSnapshotCommand : public QUndoCommand {
public:
    // Built only after the edit has run: selectionAfter is read from the document here, so it
    // holds the selection the edit left behind (for a paste, the new names).
    LabelSnapshotCommand(LabelDesignerDocument& document, const QString& text, LabelTemplate before,
                         LabelTemplate after, QStringList selectionBefore, int mergeKey, QString mergeName)
        : QUndoCommand(text)
        , document(document)
        , before(std::move(before))
        , after(std::move(after))
        , selectionBefore(std::move(selectionBefore))
        , selectionAfter(document.selection())
        , key(mergeKey)
        , mergeName(std::move(mergeName)) {}

    // QUndoStack only offers merging between commands whose ids match and are not -1, so NoMerge
    // steps never fold.
    int id() const override { return key; }
    // Folds a following step into this one only when it concerns the same objects and has the same
    // text. This command keeps its own before state and takes the next one's after state, so three
    // arrow-key nudges of one selection undo in one go to where the first nudge started.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const LabelSnapshotCommand*>(other);
        if (next->mergeName != mergeName || next->text() != text())
            return false;
        after = next->after;
        selectionAfter = next->selectionAfter;
        return true;
    }
    void undo() override { document.restore(before, selectionBefore); }
    void redo() override {
        // The first redo happens as the command is pushed, after the change is already in place.
        if (pushed)
            document.restore(after, selectionAfter);
        pushed = true;
    }

private:
    LabelDesignerDocument& document;
    LabelTemplate before;
    LabelTemplate after;
    QStringList selectionBefore;
    QStringList selectionAfter;
    int key;
    QString mergeName;
    // False until QUndoStack::push has made its first redo call.
    bool pushed = false;
};

namespace {

const QString NameAttribute = QStringLiteral("Name");

QString nameOf(const Fr3Element& e) {
    return e.attribute(NameAttribute);
}

// The element that holds an object (its band, or the page).
Fr3Element* holderOf(LabelTemplate& report, const LabelObjectRef& object) {
    // A null band means the object sits directly among the page's children, which is the vector
    // reordering rotates.
    return object.band ? object.band : report.page();
}

} // namespace

LabelDesignerDocument::LabelDesignerDocument() {
    // Undo, redo and save move the stack's clean state; each flip is passed on as changed so that
    // listeners reading modified() update.
    connect(&undo, &QUndoStack::cleanChanged, this, &LabelDesignerDocument::changed);
}

void LabelDesignerDocument::reset(const LabelTemplate& report, const QString& filePath) {
    current = report;
    path = filePath;
    selected.clear();
    // Clearing first drops commands that hold the old report; then the fresh state is marked as
    // the saved one.
    undo.clear();
    undo.setClean();
    emit changed();
    emit selectionChanged();
}

void LabelDesignerDocument::change(const QString& text, const std::function<void(LabelTemplate&)>& edit,
                                   int mergeKey, const QString& mergeName) {
    // Whole copies taken before the edit; the edit works on the live report, and these copies
    // become the command's undo state.
    LabelTemplate before = current;
    const QStringList selectionBefore = selected;
    edit(current);
    if (current.root == before.root) {
        // Nothing changed (a move by zero, a value set to what it was): no undo step.
        if (selected != selectionBefore)
            emit selectionChanged();
        return;
    }
    // The push calls redo once, which the command skips, so the live report is not replaced by a
    // copy it already equals.
    undo.push(new LabelSnapshotCommand(*this, text, std::move(before), current, selectionBefore, mergeKey,
                                       mergeName));
    emit changed();
    emit selectionChanged();
}

// Called only by LabelSnapshotCommand for undo and redo; unlike change() it never touches the
// stack.
void LabelDesignerDocument::restore(const LabelTemplate& report, const QStringList& selection) {
    current = report;
    selected = selection;
    emit changed();
    emit selectionChanged();
}

void LabelDesignerDocument::setSelection(const QStringList& names) {
    if (names == selected)
        return;
    selected = names;
    emit selectionChanged();
}

QList<ConstLabelObjectRef> LabelDesignerDocument::selectedObjects() const {
    QList<ConstLabelObjectRef> out;
    // Names whose objects are gone are skipped, so the list can be shorter than the selection.
    for (const QString& name : selected)
        if (const ConstLabelObjectRef o = current.findObject(name); o.element)
            out.append(o);
    return out;
}

QRectF LabelDesignerDocument::bounds(const QString& name) const {
    const ConstLabelObjectRef o = current.findObject(name);
    return o.element ? current.objectBounds(o) : QRectF();
}

QString LabelDesignerDocument::insert(LabelObjectKind kind, const QRectF& pageBounds,
                                      const QList<Fr3Element::Attribute>& attributes) {
    // Stays empty when addObject gives no element; the report is then unchanged, no step is
    // recorded and the caller gets an empty name.
    QString name;
    change(tr("Вставка объекта"), [&](LabelTemplate& report) {
        const LabelObjectRef o = report.addObject(kind, pageBounds);
        if (!o.element)
            return;
        for (const auto& [attribute, value] : attributes)
            o.element->setAttribute(attribute, value);
        name = nameOf(*o.element);
        // Selecting inside the edit makes the new object part of the step's after selection, so
        // redo selects it again.
        selected = {name};
    });
    return name;
}

void LabelDesignerDocument::setAttributes(const QStringList& names,
                                          const QList<Fr3Element::Attribute>& attributes, const QString& text,
                                          int mergeKey) {
    // Steps fold only while the same attributes of the same objects change (typing into one field).
    QString mergeTarget = names.join(QLatin1Char('\n'));
    // Example: Memo1 getting Text gives "Memo1|Text"; objects A and B getting Font.Name give A and
    // B joined by a newline, then "|Font.Name". A later edit of only A, or of another attribute,
    // starts a new step.
    for (const auto& attribute : attributes)
        mergeTarget += QLatin1Char('|') + attribute.first;
    change(
        text,
        [&](LabelTemplate& report) {
            // Names that no longer resolve are skipped; if none resolve the report is unchanged
            // and no step is recorded.
            for (const QString& name : names)
                if (const LabelObjectRef o = report.findObject(name); o.element)
                    for (const auto& [attribute, value] : attributes)
                        o.element->setAttribute(attribute, value);
        },
        mergeKey, mergeTarget);
}

void LabelDesignerDocument::setBounds(const QString& name, const QRectF& pageBounds, int mergeKey) {
    // The merge name is the object's name alone, so with a merge key consecutive frame edits of
    // one object fold whichever value changed.
    change(
        tr("Размер и положение"),
        [&](LabelTemplate& report) {
            if (const LabelObjectRef o = report.findObject(name); o.element)
                report.setObjectBounds(o, pageBounds);
        },
        mergeKey, name);
}

void LabelDesignerDocument::moveSelection(const QPointF& delta, int mergeKey) {
    // The merge name is built from the selection before the edit runs; a nudge after the selection
    // changes starts a new step.
    change(
        tr("Перемещение"),
        [&](LabelTemplate& report) {
            for (const QString& name : selected)
                if (const LabelObjectRef o = report.findObject(name); o.element)
                    report.setObjectBounds(o, report.objectBounds(o).translated(delta));
        },
        mergeKey, selected.join(QLatin1Char('\n')));
}

void LabelDesignerDocument::deleteSelection() {
    change(tr("Удаление"), [&](LabelTemplate& report) {
        for (const QString& name : std::as_const(selected))
            report.removeObject(name);
        // Clearing the selection inside the edit lets undo bring back both the objects and their
        // selection.
        selected.clear();
    });
}

void LabelDesignerDocument::align(Alignment alignment) {
    const QList<ConstLabelObjectRef> objects = selectedObjects();
    // With fewer than two existing objects there is nothing to line up against, and no step is
    // recorded.
    if (objects.size() < 2)
        return;
    // Edges line up with the outermost object; sizes follow the first selected one.
    QRectF all;
    // all starts as a null rectangle, and uniting with a null rectangle yields the other one, so
    // all ends as the union of every selected frame.
    for (const ConstLabelObjectRef& o : objects)
        all |= current.objectBounds(o);
    // Example: frames at x 10..30 and 40..90 aligned Left both get left 10; SameWidth gives the
    // second a width of 20, the first one's.
    const QRectF first = current.objectBounds(objects.first());
    // all and first are measured before the loop, so every object is aligned against the layout as
    // it was, not against frames moved earlier in the loop.
    change(tr("Выравнивание"), [&](LabelTemplate& report) {
        for (const QString& name : std::as_const(selected)) {
            const LabelObjectRef o = report.findObject(name);
            if (!o.element)
                continue;
            QRectF r = report.objectBounds(o);
            switch (alignment) {
            case Alignment::Left:
                r.moveLeft(all.left());
                break;
            case Alignment::Right:
                r.moveRight(all.right());
                break;
            case Alignment::Top:
                r.moveTop(all.top());
                break;
            case Alignment::Bottom:
                r.moveBottom(all.bottom());
                break;
            case Alignment::HorizontalCentre:
                r.moveCenter({all.center().x(), r.center().y()});
                break;
            case Alignment::VerticalCentre:
                r.moveCenter({r.center().x(), all.center().y()});
                break;
            case Alignment::SameWidth:
                // setWidth keeps the left edge, so the object grows or shrinks to the right;
                // setHeight likewise keeps the top.
                r.setWidth(first.width());
                break;
            case Alignment::SameHeight:
                r.setHeight(first.height());
                break;
            }
            report.setObjectBounds(o, r);
        }
    });
}

void LabelDesignerDocument::bringToFront() {
    change(tr("На передний план"), [&](LabelTemplate& report) {
        // Each object is looked up again on every pass because the previous rotation moved
        // elements; in selection order, the last selected ends up last.
        for (const QString& name : std::as_const(selected)) {
            const LabelObjectRef o = report.findObject(name);
            if (!o.element)
                continue;
            auto& children = holderOf(report, o)->children;
            // The element's index is its pointer's distance from the start of the holder's
            // children vector.
            const auto at = children.begin() + (o.element - children.data());
            // Rotating one place left from the element moves it to the end of its holder's
            // children and keeps the others in their order.
            std::rotate(at, at + 1, children.end());
        }
    });
}

void LabelDesignerDocument::sendToBack() {
    change(tr("На задний план"), [&](LabelTemplate& report) {
        // Walking the selection backwards moves the first selected object to the start last, so
        // the selected objects end up at the start in selection order.
        for (auto name = selected.crbegin(); name != selected.crend(); ++name) {
            const LabelObjectRef o = report.findObject(*name);
            if (!o.element)
                continue;
            auto& children = holderOf(report, o)->children;
            const auto at = children.begin() + (o.element - children.data());
            // Rotating the range up to and including the element moves it to index 0 and shifts
            // the ones before it up by one.
            std::rotate(children.begin(), at, at + 1);
        }
    });
}

QByteArray LabelDesignerDocument::copySelection() const {
    const QList<ConstLabelObjectRef> objects = selectedObjects();
    if (objects.isEmpty())
        return {};
    const LabelPage paper = current.pageLayout();
    // The carrier takes only the paper size of the report; the copies are added as its page's
    // children.
    LabelTemplate carrier = LabelTemplate::blank(paper.paperWidthMm, paper.paperHeightMm);
    for (const ConstLabelObjectRef& o : objects) {
        // The copy sits on the carrier's page, so its Left/Top become paper coordinates.
        Fr3Element copy = *o.element;
        const QRectF r = current.objectBounds(o);
        // Width and height stay as the element has them; only the position is rewritten.
        copy.setNumber(QStringLiteral("Left"), r.left());
        copy.setNumber(QStringLiteral("Top"), r.top());
        carrier.page()->children.push_back(std::move(copy));
    }
    return Fr3Writer::toBytes(carrier);
}

bool LabelDesignerDocument::paste(const QByteArray& copied, const QPointF& offset) {
    const std::optional<LabelTemplate> carrier = Fr3Reader::read(copied);
    // The bytes can be anything on the clipboard: unreadable data, a carrier with no objects, or a
    // report with no page all return false with no step.
    if (!carrier)
        return false;
    const QList<ConstLabelObjectRef> objects = carrier->objects();
    if (objects.isEmpty() || !current.page())
        return false;
    change(tr("Вставка"), [&](LabelTemplate& report) {
        selected.clear();
        for (const ConstLabelObjectRef& o : objects) {
            Fr3Element copy = *o.element;
            const QRectF r = carrier->objectBounds(o).translated(offset);
            // Known kinds take their usual name prefix; an unsupported one takes its tag without
            // the first four characters and without any "View".
            const QString prefix = o.kind == LabelObjectKind::Unsupported
                                       ? o.element->tag.mid(4).remove(QStringLiteral("View"))
                                       : LabelObjectKinds::namePrefix(o.kind);
            // Each copy is added before the next name is drawn, so uniqueName is asked against a
            // report that already holds the earlier copies.
            copy.setAttribute(NameAttribute, report.uniqueName(prefix));
            selected.append(nameOf(copy));
            report.page()->children.push_back(std::move(copy));
            // The reference points at the copy just pushed, with no band, and is used before the
            // next push_back can move the vector's storage.
            report.setObjectBounds({&report.page()->children.back(), nullptr, o.kind}, r);
        }
    });
    return true;
}

void LabelDesignerDocument::duplicateSelection() {
    // Two millimetres in 96-dpi paper pixels: the duplicate lands right of and below the original
    // and becomes the selection.
    const double step = 2 * LabelUnits::PixelsPerMm;
    paste(copySelection(), {step, step});
}

void LabelDesignerDocument::setPage(const LabelPage& page) {
    change(tr("Параметры страницы"), [&](LabelTemplate& report) {
        // A report without a page element is left as it is, so no step is recorded.
        if (Fr3Element* p = report.page())
            page.writeTo(*p);
    });
}

bool LabelDesignerDocument::save(const QString& filePath, QString* error) {
    // Path and clean state change only after a successful write.
    if (!Fr3Writer::writeFile(current, filePath, error))
        return false;
    path = filePath;
    undo.setClean();
    // Emitted even when the stack was already clean: cleanChanged would then stay silent although
    // the path has changed.
    emit changed();
    return true;
}
