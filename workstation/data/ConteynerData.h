/*
 * Holds a reference to the caller's DbSession for derived classes only.
 */
#pragma once

#include "DbSession.h"

class ConteynerData {
public:
    explicit ConteynerData(DbSession& session)
        : session(session) {}

protected:
    DbSession& session;
};
