#pragma once

class LabelDesignerHost;
class TTSqlBD;

// What the container types page needs of the window: the data store, and what its editor needs.
class BoxNamesPageHost {
public:
    virtual ~BoxNamesPageHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual LabelDesignerHost& typeEditorHost() = 0;
};
