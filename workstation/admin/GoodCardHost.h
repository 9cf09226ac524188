#pragma once

class QString;
class TTSqlBD;
struct LabelDesignerSource;

// What the goods card needs of the window: the data store, the screen mode and the label designer.
class GoodCardHost {
public:
    virtual ~GoodCardHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    // The station runs on a 800×480 panel: the card is laid out smaller.
    virtual bool smallScreen() const = 0;
    virtual void runLabelDesigner(const QString& templateField, const LabelDesignerSource& source) = 0;
};
