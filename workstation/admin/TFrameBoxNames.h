#pragma once

#include "TFAddConteyner.h"
#include "widgets/TFramePage.h"

#include <memory>

namespace Ui {
class TFrameBoxNames;
}
class BoxNamesPageHost;

// The container types: their list in the data store's order, new and edit through the editor. Types are
// never deleted.
class TFrameBoxNames : public TFramePage {
    Q_OBJECT

public:
    explicit TFrameBoxNames(BoxNamesPageHost& host, QWidget* parent = nullptr);
    ~TFrameBoxNames() override;

    // Fills the list with no row selected and gives it the focus.
    void OnCreated();

    void N1_NewClick();
    void N2_EditClick();

    Ui::TFrameBoxNames* form() const { return ui.get(); }

private:
    void refresh(qint64 selectId);
    // Shows the editor on start; true with result when it was confirmed with a name.
    bool runEditor(const TFAddConteyner::Values& start, TFAddConteyner::Values& result);

    std::unique_ptr<Ui::TFrameBoxNames> ui;
    BoxNamesPageHost& host;
};
