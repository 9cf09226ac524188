#pragma once

#include "data/UserRights.h"

#include <array>

// The rights the operators page shows, one check box each in this order, and its four ready roles.
namespace UserRoles {

constexpr std::array<UserRights::Right, 13> PageRights = {
    UserRights::WriteOperations,     UserRights::ReadConteynerList, UserRights::ReadConteyner,
    UserRights::ReadReport,          UserRights::ReadOverview,      UserRights::WriteDeleteFromOpenCont,
    UserRights::WriteDoOpenedCont,   UserRights::WriteGoods,        UserRights::WriteUsers,
    UserRights::WriteConteynersName, UserRights::WriteScales,       UserRights::WriteAllConteyners,
    UserRights::WriteSettings,
};

// The roles in the order of the page's list: "Администратор", "Оператор фасовки", "Начальник
// производства", "Бухгалтер".
enum Role { Administrator, PackingOperator, ProductionManager, Accountant };

// The rights a role grants; every other right of the page is cleared. 0 for no role.
constexpr qint32 rightsOf(int role) {
    using namespace UserRights;
    switch (role) {
    case Administrator: {
        qint32 all = 0;
        for (Right right : PageRights)
            all |= right;
        return all;
    }
    case PackingOperator:
        return WriteOperations | ReadConteynerList | ReadConteyner | WriteDeleteFromOpenCont;
    case ProductionManager:
        return rightsOf(Administrator) & ~(WriteUsers | WriteSettings);
    case Accountant:
        return ReadConteynerList | ReadConteyner | ReadReport;
    }
    return 0;
}

} // namespace UserRoles
