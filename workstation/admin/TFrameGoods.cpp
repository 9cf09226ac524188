/*
 * The goods catalogue page: a list filled from the data store, with toolbar buttons and keys bound
 * to new, edit, delete and copy. Each action but delete runs the goods card through the host and
 * then refills the list, selecting the good whose id the card returned. Delete asks for
 * confirmation first and refills the list with nothing selected. The list's first column holds the
 * id that every action reads through selectedId.
 */
#include "TFrameGoods.h"
#include "ui_TFrameGoods.h"

#include "CatalogueActions.h"
#include "GoodsPageHost.h"
#include "ReportList.h"
#include "TFGoodEdit.h"
#include "data/StringGrid.h"
#include "data/TTSqlBD.h"

#include <QHeaderView>

namespace {

// Shared by new and copy, since both end in a good that is not yet stored.
const QString NewGoodCaption = QStringLiteral("Создание нового товара *");

} // namespace

TFrameGoods::TFrameGoods(GoodsPageHost& host, QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFrameGoods>())
    , host(host) {
    ui->setupUi(this);
    // The caption column is narrow because it holds the id; the wide one is the name.
    ReportList::setUp(ui->sListView1);
    ui->sListView1->setColumnWidth(0, 35);
    ui->sListView1->setColumnWidth(1, 500);
    CatalogueActions::add(this, ui->sListView1, ui->ToolButton1, QStringLiteral("Новый"),
                          QKeySequence(Qt::Key_Insert), [this] { N1_NewClick(); });
    CatalogueActions::add(this, ui->sListView1, ui->ToolButton3, QStringLiteral("Редактировать"),
                          QKeySequence(Qt::Key_F2), [this] { N2_EditClick(); });
    CatalogueActions::add(this, ui->sListView1, ui->ToolButton5, QStringLiteral("Удалить"),
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { N3_DelClick(); });
    CatalogueActions::add(this, ui->sListView1, ui->ToolButton7, QStringLiteral("Копировать"),
                          QKeySequence(Qt::Key_F9), [this] { N4_CopyClick(); });
    // Double click and Enter go through N2_EditClick, so they are bound by the same edit right as
    // F2.
    CatalogueActions::editOnDoubleClickAndEnter(ui->sListView1, [this] { N2_EditClick(); });
}

TFrameGoods::~TFrameGoods() = default;

void TFrameGoods::RefreshGoodList(qint64 pId) {
    StringGrid goods;
    host.dataStore().selectGoodsToList(goods, pId);
    ReportList::fill(ui->sListView1, goods);
}

void TFrameGoods::OnPlaced() {
    ui->sListView1->setFocus();
}

QString TFrameGoods::selectedId() const {
    return ReportList::selectedCaption(ui->sListView1);
}

// An empty id gives 0, and the list is refilled with no row selected, for example when the card
// was closed without saving.
void TFrameGoods::N1_NewClick() {
    const QString saved = TFGoodEdit::run(host.goodCardHost(), window(), QString(), false, NewGoodCaption);
    RefreshGoodList(saved.isEmpty() ? 0 : saved.toLongLong());
}

void TFrameGoods::N2_EditClick() {
    const QString id = selectedId();
    // Only editing asks the host for the right; without it, or with no row selected, nothing
    // happens.
    if (!host.mayEditGoods() || id.isEmpty())
        return;
    // The returned string becomes the id to select; an empty or non-numeric one gives 0, so no row
    // is selected.
    RefreshGoodList(
        TFGoodEdit::run(host.goodCardHost(), window(), id, false, QStringLiteral("Редактирование товара"))
            .toLongLong());
}

void TFrameGoods::N4_CopyClick() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The new good when the copy was saved, the source good otherwise.
    RefreshGoodList(TFGoodEdit::run(host.goodCardHost(), window(), id, true, NewGoodCaption).toLongLong());
}

void TFrameGoods::N3_DelClick() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The two texts are the question and the refusal for a good with operations; the list is
    // refilled only when the helper reports the deletion done.
    if (CatalogueActions::deleteAfterConfirm(
            host.confirmation(), QStringLiteral("Действительно хотите удалить товар?"),
            QStringLiteral("Удалить товар невозможно, так как существуют операции связанные с ним!"),
            [&] { return host.dataStore().DeleteGoods(id); }))
        RefreshGoodList(0);
}
