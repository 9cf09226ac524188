#pragma once

#include "ContainerState.h"
#include "DbSession.h"
#include "MenuEntry.h"
#include "StringGrid.h"

#include <QDateTime>
#include <QVector>

#include <optional>

// Container types (tblBoxName), containers (tblBox), their live totals and their closing.
class ContainerData {
public:
    explicit ContainerData(DbSession& session)
        : session(session) {}

    // Container types. pTypeBC and pTara must be numbers; creating returns the new type's fId.
    qint64 createBoxName(const QString& pName, const QString& pDec, const QString& pFile,
                         const QString& pTypeBC, const QString& pShablonBC, const QString& pTara);
    void updateBoxName(const QString& pId, const QString& pName, const QString& pDec, const QString& pFile,
                       const QString& pTypeBC, const QString& pShablonBC, const QString& pTara);
    // One row per type: fId (the caption), fBoxName, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara.
    void selectBoxNameToList(StringGrid& list, qint64 selectPos);
    // One entry per type: caption fBoxName, tag fId.
    QVector<MenuEntry> selectBoxNameToMeny();
    // What closing a container of a type needs from the type: its own tare and how its barcode is made.
    struct TypeBarCode {
        double tare = 0;
        QString kind;    // fTypeBC
        QString pattern; // fFormatBC, the barcode template
    };
    // None when the type does not exist.
    std::optional<TypeBarCode> GetConteinerTaraAndBC(const QString& pContainerNameId);

    // Containers. The signed-in operator comes from the host.
    qint64 createBox(const QString& pIdName);
    // A container named after a good (its tenth print field, else its name), with the good's barcode
    // template (empty for an unknown good), which closing the container may copy.
    struct GoodContainer {
        qint64 id = 0;
        QString goodBarCodeTemplate;
    };
    GoodContainer createBoxForGoodId(const QString& pIdGood, const QString& pIdName);
    // Moves the operator's items of the good that are in no container into pContainerId.
    void UpdateGoodInNewConteyner0(const QString& pUserId, const QString& pGoodId,
                                   const QString& pContainerId);
    // Freezes count, net, total tare, closing time and barcode.
    void CloseConteyner(qint64 pId, const QString& sShablonBarCode);
    // Clears what closing froze.
    void OpenConteyner(qint64 pId);
    bool ifConteynerClosed(qint64 pId);
    bool ifGoodInConteynerClosed(const QString& pId);

    // The container's type name and number, open flag and opening time (empty, and not open, for an
    // unknown container) with its live totals.
    ContainerState GetConteinerState(qint64 containerId);
    // The live totals of one operator's items of one good that are in no container.
    ContainerState GetConteinerStateCont0(const QString& pUserId, const QString& pGoodId);
    // Fills the container list below its header row; the grid row of container pId (0 when pId is 0 or
    // not listed).
    int refreshConteyner(StringGrid& grid, const QDateTime& pDateFrom, const QDateTime& pDateTo, qint64 pId,
                         bool showAll, const QString& pUserId);
    // The container list's statement: with the period's first and last moment as parameters unless
    // showAll, then the operator's id when oneUser.
    static QString containerListStatement(bool showAll, bool oneUser);

protected:
    DbSession& session;
};
