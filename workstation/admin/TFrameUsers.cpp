/*
 * The operators page. It shows the list from the data store and, for the selected operator, the
 * login and one check box per right, decoded from the stored rights mask. Edits to the name, a
 * box, the all-rights box or a ready role enable OK and Cancel. OK ORs the checked boxes' rights
 * into a mask and stores it, and Cancel reloads. Two flags guard re-entry: filling keeps selection
 * signals from reloading while the list is refilled, and nowUpdate keeps a role's name shown while
 * that role sets the boxes.
 */
#include "TFrameUsers.h"
#include "ui_TFrameUsers.h"

#include "CatalogueActions.h"
#include "ReportList.h"
#include "TFChangePassword.h"
#include "UserRoles.h"
#include "UsersPageHost.h"
#include "data/StringGrid.h"
#include "data/TTSqlBD.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Messages.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

TFrameUsers::TFrameUsers(UsersPageHost& host, QWidget* parent)
    : TFramePage(parent)
    , ui(std::make_unique<Ui::TFrameUsers>())
    , host(host) {
    ui->setupUi(this);
    ReportList::setUp(ui->sListView1);
    ui->sListView1->setColumnWidth(0, 30);
    ui->sListView1->setColumnWidth(1, 166);

    // The boxes must stand in the same order as UserRoles::PageRights, since the loop pairs them
    // by index; there are 13 of both.
    QCheckBox* boxes[] = {ui->sCheckBoxFas,
                          ui->sCheckBoxContList,
                          ui->sCheckBoxGoodsInCont,
                          ui->sCheckBoxOperationsList,
                          ui->sCheckBoxOverview,
                          ui->sCheckBoxDelGood,
                          ui->sCheckBoxOpenClosedCont,
                          ui->sCheckBoxGoodsList,
                          ui->sCheckBoxOperList,
                          ui->sCheckBoxContNameList,
                          ui->sCheckBoxVesEdit,
                          ui->sCheckBoxAllUsersCont,
                          ui->sCheckBoxSettings};
    for (size_t i = 0; i < UserRoles::PageRights.size(); ++i) {
        rightBoxes.push_back({boxes[i], UserRoles::PageRights[i]});
        // Every right box shares one handler, which marks a change and clears the shown role.
        connect(boxes[i], &QCheckBox::toggled, this, &TFrameUsers::sCheckBoxGoodsInContClick);
    }
    // Clicked, not toggled: it fires only on the operator's click, so the grayed state set in code
    // does not set all boxes.
    connect(ui->sCheckBox1, &QCheckBox::clicked, this, &TFrameUsers::sCheckBox8Click);
    // Activated fires only on the operator's choice, so clearing the index in code does not apply
    // a role.
    connect(ui->sComboBoxStandartRoles, &QComboBox::activated, this,
            &TFrameUsers::sComboBoxStandartRolesChange);
    connect(ui->sEditName, &QLineEdit::textChanged, this, &TFrameUsers::sEditNameChange);
    connect(ui->sButtonOK, &QPushButton::clicked, this, [this] { runHandler([this] { sButtonOKClick(); }); });
    connect(ui->sButtonCancel, &QPushButton::clicked, this,
            [this] { runHandler([this] { sButtonCancelClick(); }); });
    connect(ui->sButton3, &QPushButton::clicked, this, [this] { runHandler([this] { sButton3Click(); }); });
    connect(ui->sListView1, &QTableWidget::itemSelectionChanged, this,
            [this] { runHandler([this] { sListView1SelectItem(); }); });
    CatalogueActions::add(this, ui->sListView1, ui->ToolButtonNew, QStringLiteral("Новый"),
                          QKeySequence(Qt::Key_Insert), [this] { ToolButtonNewClick(); });
    CatalogueActions::add(this, ui->sListView1, ui->ToolButtonDel, QStringLiteral("Удалить"),
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { ToolButtonDelClick(); });
    // At the start no role is shown.
    ui->sComboBoxStandartRoles->setCurrentIndex(-1);
    setButtonsEnabled(false);
}

TFrameUsers::~TFrameUsers() = default;

void TFrameUsers::arrangeForSmallScreen() {
    ui->layout16->setDirection(QBoxLayout::TopToBottom);
    ui->layout12->setDirection(QBoxLayout::TopToBottom);
    auto* rights = new QScrollArea;
    rights->setObjectName(QStringLiteral("RightsScroll"));
    rights->setFrameShape(QFrame::NoFrame);
    rights->setWidgetResizable(true);
    // As wide as the rights' texts; only the height scrolls.
    rights->setMinimumWidth(ui->sGroupBoxRights->minimumSizeHint().width() +
                            rights->verticalScrollBar()->sizeHint().width());
    // replaceWidget hands back the layout item that held the group box, which the caller owns; the
    // group box then moves into the scroll area.
    delete ui->layout14->replaceWidget(ui->sGroupBoxRights, rights);
    rights->setWidget(ui->sGroupBoxRights);
}

void TFrameUsers::OnCreateForm() {
    // Id 0 selects no operator by id, so the first row is selected.
    RefreshUsersList(0);
    nowUpdate = false;
}

QString TFrameUsers::selectedId() const {
    return ReportList::selectedCaption(ui->sListView1);
}

void TFrameUsers::setButtonsEnabled(bool enabled) {
    ui->sButtonOK->setEnabled(enabled);
    ui->sButtonCancel->setEnabled(enabled);
}

void TFrameUsers::RefreshUsersList(qint64 pId) {
    StringGrid users;
    host.dataStore().selectUsersToList(users, pId);
    {
        filling = true;
        const auto done = qScopeGuard([this] { filling = false; });
        ReportList::fill(ui->sListView1, users);
        ui->sListView1->setFocus();
        // Example: pId 0 or an id not in the list leaves nothing selected, so row 0 is taken.
        if (ui->sListView1->selectedItems().isEmpty())
            ReportList::selectRow(ui->sListView1, 0);
    }
    // This runs once after filling rather than once per selection signal during it.
    RefreshUserParemeters();
}

void TFrameUsers::setAllRightsBoxGrayed() {
    ui->sCheckBox1->setTristate(true);
    // Grayed means the all-rights box says nothing about the current boxes until the operator
    // clicks it.
    ui->sCheckBox1->setCheckState(Qt::PartiallyChecked);
}

void TFrameUsers::RefreshUserParemeters() {
    setAllRightsBoxGrayed();
    const QString id = selectedId();
    const std::optional<UserRecord> stored =
        id.isEmpty() ? std::nullopt : host.dataStore().GetUserParameters(id);
    if (stored) {
        ui->sEditName->setText(stored->login);
        // The rights are stored as a decimal string; a non-numeric one gives mask 0 and clears
        // every box.
        const qint32 mask = qint32(stored->rights.toLongLong());
        for (const RightBox& rb : rightBoxes)
            rb.box->setChecked(UserRights::granted(mask, rb.right));
    } else {
        ui->sEditName->clear();
        for (const RightBox& rb : rightBoxes)
            rb.box->setChecked(false);
    }
    // A legacy digest stays until a new password is set; it lets any password of the same short length in.
    ui->LabelLegacyPassword->setVisible(!id.isEmpty() && host.dataStore().hasLegacyPassword(id));
    // This comes last because setting the name and boxes above fires their handlers, which enable
    // the buttons.
    setButtonsEnabled(false);
}

void TFrameUsers::sListView1SelectItem() {
    // This skips the signals raised while the list is refilled and those with no current row.
    if (filling || ui->sListView1->currentRow() < 0)
        return;
    ReportList::selectRow(ui->sListView1, ui->sListView1->currentRow());
    RefreshUserParemeters();
}

void TFrameUsers::sEditNameChange() {
    setButtonsEnabled(true);
}

// This also runs for boxes set in code, for example while loading an operator, which clears the
// shown role.
void TFrameUsers::sCheckBoxGoodsInContClick() {
    setButtonsEnabled(true);
    if (!nowUpdate)
        ui->sComboBoxStandartRoles->setCurrentIndex(-1);
}

void TFrameUsers::sCheckBox8Click() {
    setButtonsEnabled(true);
    // A click on the grayed box checks it; from then on it only toggles.
    if (ui->sCheckBox1->checkState() == Qt::PartiallyChecked)
        ui->sCheckBox1->setCheckState(Qt::Checked);
    // Each box set here fires the handler above, which clears the role unless nowUpdate is set.
    const bool all = ui->sCheckBox1->checkState() == Qt::Checked;
    for (const RightBox& rb : rightBoxes)
        rb.box->setChecked(all);
    if (!nowUpdate)
        ui->sComboBoxStandartRoles->setCurrentIndex(-1);
}

void TFrameUsers::sComboBoxStandartRolesChange() {
    // The guard resets the flag on both returns below.
    nowUpdate = true;
    const auto done = qScopeGuard([this] { nowUpdate = false; });
    const int role = ui->sComboBoxStandartRoles->currentIndex();
    if (role < 0)
        return;
    // Administrator checks every box; any other role first clears every box through
    // sCheckBox8Click, which also enables the buttons.
    ui->sCheckBox1->setCheckState(role == UserRoles::Administrator ? Qt::Checked : Qt::Unchecked);
    sCheckBox8Click();
    if (role == UserRoles::Administrator)
        return;
    // Example: Accountant leaves ReadConteynerList, ReadConteyner and ReadReport checked and every
    // other box cleared.
    const qint32 granted = UserRoles::rightsOf(role);
    for (const RightBox& rb : rightBoxes)
        if (UserRights::granted(granted, rb.right))
            rb.box->setChecked(true);
}

void TFrameUsers::sButtonOKClick() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // Example: only ReadReport and ReadOverview checked gives ReadReport | ReadOverview.
    qint32 mask = 0;
    for (const RightBox& rb : rightBoxes)
        if (rb.box->isChecked())
            mask |= rb.right;
    host.dataStore().SetUserParams(id, ui->sEditName->text(), mask);
    setButtonsEnabled(false);
    // Refilling with the same id keeps this operator selected and reloads what was stored.
    RefreshUsersList(id.toLongLong());
}

void TFrameUsers::sButtonCancelClick() {
    RefreshUserParemeters();
    setButtonsEnabled(false);
}

void TFrameUsers::ToolButtonNewClick() {
    // The new operator's id is selected, so the operator can name it at once.
    RefreshUsersList(host.dataStore().CreateNewUser());
}

void TFrameUsers::ToolButtonDelClick() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // Operator 1 is the system user, which can only be renamed.
    if (id == QStringLiteral("1")) {
        Messages::current().error(
            QStringLiteral("Удаление системного пользователя запрещено. Можно только изменить его имя!"));
        return;
    }
    if (CatalogueActions::deleteAfterConfirm(
            host.confirmation(), QStringLiteral("Действительно хотите удалить оператора?"),
            QStringLiteral("Удалить оператора невозможно, так как существуют операции связанные с ним!"),
            [&] { return host.dataStore().DeleteUser(id); }))
        RefreshUsersList(0);
}

void TFrameUsers::sButton3Click() {
    TFChangePassword dialog(window());
    if (Messages::current().execDialog(dialog) != QDialog::Accepted)
        return;
    // The selection is read after the dialog closes.
    const QString id = selectedId();
    QString password = dialog.takePassword();
    // The guard zeroes the password's characters and clears it on every return below, the empty-id
    // one included.
    const auto wipe = qScopeGuard([&password] {
        password.fill(QChar(0));
        password.clear();
    });
    if (id.isEmpty())
        return;
    host.dataStore().SetUserPassword(id, password);
    // A new password replaces a legacy digest, so the label is rechecked.
    ui->LabelLegacyPassword->setVisible(host.dataStore().hasLegacyPassword(id));
}
