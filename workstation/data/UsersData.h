#pragma once

#include "DbSession.h"

class UsersData {
public:
    explicit UsersData(DbSession& session)
        : session(session) {}

protected:
    DbSession& session;
};
