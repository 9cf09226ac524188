#pragma once

class GoodCardHost;
class TFConfirm;
class TTSqlBD;

// What the goods page needs of the window: the data store, the shared confirmation, the operator's right
// to change goods, and what the goods card it opens needs.
class GoodsPageHost {
public:
    virtual ~GoodsPageHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual TFConfirm& confirmation() = 0;
    // Checked again at each edit: the rights of the operator may change while the page is shown.
    virtual bool mayEditGoods() const = 0;
    virtual GoodCardHost& goodCardHost() = 0;
};
