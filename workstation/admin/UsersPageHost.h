#pragma once

class TFConfirm;
class TTSqlBD;

// What the operators page needs of the window: the data store and the shared confirmation.
class UsersPageHost {
public:
    virtual ~UsersPageHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual TFConfirm& confirmation() = 0;
};
