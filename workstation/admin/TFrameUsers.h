#pragma once

#include "data/UserRights.h"
#include "widgets/TFramePage.h"

#include <memory>
#include <vector>

namespace Ui {
class TFrameUsers;
}
class QCheckBox;
class UsersPageHost;

// The operators: list by login, name and rights of the selected operator (one box per right, all at
// once, or from a ready role), new, delete and password. Changes count from the operator's next sign-in.
class TFrameUsers : public TFramePage {
    Q_OBJECT

public:
    explicit TFrameUsers(UsersPageHost& host, QWidget* parent = nullptr);
    ~TFrameUsers() override;

    // True while a role is being applied: the boxes it sets must not clear the role's name.
    bool nowUpdate = false;

    void OnCreateForm();
    // The list's buttons one above the other, the role list under its caption, and the rights in a
    // scrolled box, so the page needs neither a wider nor a higher screen.
    void arrangeForSmallScreen() override;
    void RefreshUsersList(qint64 pId);
    void RefreshUserParemeters();

    void sListView1SelectItem();
    void sEditNameChange();
    void sCheckBox8Click();
    void sCheckBoxGoodsInContClick();
    void sComboBoxStandartRolesChange();
    void sButtonOKClick();
    void sButtonCancelClick();
    void sButton3Click();
    void ToolButtonNewClick();
    void ToolButtonDelClick();

    Ui::TFrameUsers* form() const { return ui.get(); }

private:
    struct RightBox {
        QCheckBox* box;
        UserRights::Right right;
    };

    QString selectedId() const;
    void setButtonsEnabled(bool enabled);
    void setAllRightsBoxGrayed();

    std::unique_ptr<Ui::TFrameUsers> ui;
    UsersPageHost& host;
    std::vector<RightBox> rightBoxes;
    bool filling = false;
};
