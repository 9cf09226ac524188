/*
 * Lists the container types and opens the container editor to add or change one. refresh has the
 * data store fill a StringGrid, marking the row to select by its id, and hands the grid to
 * ReportList::fill. N1_NewClick and N2_EditClick both go through runEditor, which shows the editor
 * modally and gives back its values only when it is accepted with a name. After a save, refresh is
 * called with the new type's returned id or the edited type's id.
 */
#include "TFrameBoxNames.h"
#include "ui_TFrameBoxNames.h"

#include "BoxNamesPageHost.h"
#include "CatalogueActions.h"
#include "ReportList.h"
#include "TFAddConteyner.h"
#include "data/StringGrid.h"
#include "data/TTSqlBD.h"
#include "widgets/Messages.h"

namespace {

// The columns of the list after the caption, as selectBoxNameToList fills them.
enum Column { Name = 1, Description, LabelFile, BarcodeType, BarcodeTemplate, Tare };

} // namespace

TFrameBoxNames::TFrameBoxNames(BoxNamesPageHost& host, QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFrameBoxNames>())
    , host(host) {
    ui->setupUi(this);
    QTableWidget* list = ui->ListViewBoxName;
    ReportList::setUp(list);
    // Column 0 holds the caption, the row's id.
    list->setColumnWidth(0, 35);
    list->setColumnWidth(Name, 200);
    list->setColumnWidth(Description, 150);
    list->setColumnWidth(LabelFile, 150);
    // A template path keeps both ends in sight: its folder and its file name.
    list->setTextElideMode(Qt::ElideMiddle);
    // The barcode columns carry the values the editor needs; they are not for reading.
    list->setColumnHidden(BarcodeType, true);
    list->setColumnHidden(BarcodeTemplate, true);
    CatalogueActions::add(this, list, ui->ToolButton1, QStringLiteral("Новый"), QKeySequence(Qt::Key_Insert),
                          [this] { N1_NewClick(); });
    CatalogueActions::add(this, list, ui->ToolButton3, QStringLiteral("Редактировать"),
                          QKeySequence(Qt::Key_F2), [this] { N2_EditClick(); });
    CatalogueActions::editOnDoubleClickAndEnter(list, [this] { N2_EditClick(); });
}

TFrameBoxNames::~TFrameBoxNames() = default;

void TFrameBoxNames::OnCreated() {
    refresh(0);
}

void TFrameBoxNames::refresh(qint64 selectId) {
    StringGrid types;
    host.dataStore().selectBoxNameToList(types, selectId);
    ReportList::fill(ui->ListViewBoxName, types);
    ui->ListViewBoxName->setFocus();
}

bool TFrameBoxNames::runEditor(const TFAddConteyner::Values& start, TFAddConteyner::Values& result) {
    // The editor is parented to the page's window and lives only for this call.
    TFAddConteyner editor(host.typeEditorHost(), window());
    editor.load(start);
    editor.FormShow();
    // A cancelled editor leaves result untouched and saves nothing.
    if (Messages::current().execDialog(editor) != QDialog::Accepted)
        return false;
    result = editor.values();
    // A type without a name is not saved, and the operator is not told.
    return !result.name.isEmpty();
}

void TFrameBoxNames::N1_NewClick() {
    TFAddConteyner::Values v;
    if (!runEditor({}, v))
        return;
    // The value createBoxName returns is passed as the id to select in the refreshed list.
    refresh(host.dataStore().createBoxName(v.name, v.description, v.labelTemplate,
                                           QString::number(v.barcodeType), v.barcodeTemplate, v.tara));
}

void TFrameBoxNames::N2_EditClick() {
    const QTableWidget* list = ui->ListViewBoxName;
    const QString id = ReportList::selectedCaption(list);
    // With no row selected, no editor opens.
    if (id.isEmpty())
        return;
    TFAddConteyner::Values v;
    // The editor starts from the selected row's texts, hidden columns included. The barcode type
    // text goes through toInt, so a text that is no number starts the editor at index 0.
    if (!runEditor({ReportList::selectedText(list, Name), ReportList::selectedText(list, Description),
                    ReportList::selectedText(list, LabelFile),
                    ReportList::selectedText(list, BarcodeType).toInt(),
                    ReportList::selectedText(list, BarcodeTemplate), ReportList::selectedText(list, Tare)},
                   v))
        return;
    host.dataStore().updateBoxName(id, v.name, v.description, v.labelTemplate, QString::number(v.barcodeType),
                                   v.barcodeTemplate, v.tara);
    // The caption is the type's id, so the edited row is asked to be selected again after the
    // refresh.
    refresh(id.toLongLong());
}
