#pragma once

#include "DbSession.h"

class GoodsData {
public:
    explicit GoodsData(DbSession& session)
        : session(session) {}

protected:
    DbSession& session;
};
