/*
 * Checks that the main window's OpenPage builds the right frame for the goods, container-type and
 * users pages, each with its list filled. On the goods and container-type pages no row starts
 * selected, while the users page starts on the "Admin" row with its name shown in the edit field.
 * Then each page is opened once more by a user who lacks only that page's write right, and the
 * access-denied page must come up instead.
 */
#include "AdminFixture.h"
#include "admin/ReportList.h"
#include "admin/TFrameBoxNames.h"
#include "admin/TFrameGoods.h"
#include "admin/TFrameUsers.h"
#include "ui_TFrameBoxNames.h"
#include "ui_TFrameGoods.h"
#include "ui_TFrameUsers.h"
#include "widgets/TFramePage.h"

namespace {

using CataloguePagesTest = AdminFixture;

TEST_F(CataloguePagesTest, NavigationOpensEachPageLoadedOrDeniesItWithoutTheRight) {
    main().OpenPage(PageKind::Goods);
    auto* goods = dynamic_cast<TFrameGoods*>(main().currentPage());
    ASSERT_NE(goods, nullptr);
    EXPECT_GT(goods->form()->sListView1->rowCount(), 0);
    EXPECT_EQ(ReportList::selectedCaption(goods->form()->sListView1), QString());

    main().OpenPage(PageKind::ContainerTypes);
    auto* boxes = dynamic_cast<TFrameBoxNames*>(main().currentPage());
    ASSERT_NE(boxes, nullptr);
    EXPECT_GT(boxes->form()->ListViewBoxName->rowCount(), 0);
    EXPECT_EQ(ReportList::selectedCaption(boxes->form()->ListViewBoxName), QString());

    main().OpenPage(PageKind::Users);
    auto* users = dynamic_cast<TFrameUsers*>(main().currentPage());
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(ReportList::selectedText(users->form()->sListView1, 1), QStringLiteral("Admin"));
    EXPECT_EQ(users->form()->sEditName->text(), QStringLiteral("Admin"));

    const struct {
        PageKind kind;
        UserRights::Right right;
    } guarded[] = {{PageKind::Goods, UserRights::WriteGoods},
                   {PageKind::ContainerTypes, UserRights::WriteConteynersName},
                   {PageKind::Users, UserRights::WriteUsers}};
    // Each pass removes a single bit from AllRights, so the refusal can only come from the page's
    // own right and not from some other missing right.
    for (const auto& g : guarded) {
        main().user.GlobalMask = UserRights::AllRights & ~g.right;
        main().OpenPage(g.kind);
        EXPECT_EQ(main().currentPage()->pageKind(), PageKind::AccessDenied);
    }
}

} // namespace
