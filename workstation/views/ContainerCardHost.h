#pragma once

class QString;
class TFConfirm;
class TTSqlBD;
struct SignedInOperator;

// What the container contents window needs of the main window: the data store, the operator's rights,
// the shared confirmation and the item labels.
class ContainerCardHost {
public:
    virtual ~ContainerCardHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual const SignedInOperator& signedInOperator() const = 0;
    virtual TFConfirm& confirmation() = 0;
    // A failure throws.
    virtual void printItemLabel(const QString& itemId, int copies) = 0;
};
