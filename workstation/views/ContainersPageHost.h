#pragma once

#include <QtGlobal>

class ContainerCardHost;
class QString;
class TTSqlBD;
struct SignedInOperator;

// What the container list needs of the window: the data store, the operator (rights, and whose
// containers are shown), the summary labels, the packing page's current container, and what the
// contents window it opens needs.
class ContainersPageHost {
public:
    virtual ~ContainersPageHost() = default;

    virtual TTSqlBD& dataStore() = 0;
    virtual const SignedInOperator& signedInOperator() const = 0;
    // A failure throws.
    virtual void printSummaryLabel(const QString& containerId) = 0;
    // The container the packing page packs into from now on.
    virtual void makeContainerCurrent(qint64 containerId) = 0;
    virtual ContainerCardHost& containerCardHost() = 0;
};
