#pragma once

#include "DbSession.h"

class OperationsData {
public:
    explicit OperationsData(DbSession& session)
        : session(session) {}

protected:
    DbSession& session;
};
