#pragma once

#include "ContainerState.h"
#include "DbSession.h"
#include "MenuEntry.h"
#include "StringGrid.h"

#include <QDateTime>
#include <QVector>

// Container types (tblBoxName), containers (tblBox), their live totals and their closing.
class ContainerData {
public:
    explicit ContainerData(DbSession& session)
        : session(session) {}

    // Container types. pTypeBC and pTara must be numbers; the connection's row number is returned.
    qint64 createBoxName(const QString& pName, const QString& pDec, const QString& pFile,
                         const QString& pTypeBC, const QString& pShablonBC, const QString& pTara);
    qint64 updateBoxName(const QString& pId, const QString& pName, const QString& pDec, const QString& pFile,
                         const QString& pTypeBC, const QString& pShablonBC, const QString& pTara);
    // One row per type: fId (the caption), fBoxName, fBoxDec, fEtiketka, fTypeBC, fFormatBC, fTara.
    void selectBoxNameToList(StringGrid& list, qint64 selectPos);
    // One entry per type: caption fBoxName, tag fId.
    void selectBoxNameToMeny(QVector<MenuEntry>& pPopupMenu1);
    // The type's tare, barcode kind and template; outputs untouched when the type does not exist. The
    // result carries nothing.
    double GetConteinerTaraAndBC(const QString& pContainerNameId, double& pTara, QString& pBCType,
                                 QString& pBCShablon);

    // Containers. The signed-in operator comes from the host.
    qint64 createBox(const QString& pIdName);
    qint64 createBoxForGoodId(const QString& pIdGood, const QString& pIdName, QString& psShablonBarCode);
    // Moves the operator's items of the good that are in no container into pContainerId. Returns the
    // connection's last inserted row number, which the move leaves as it was (the container's number
    // when called right after createBoxForGoodId).
    qint64 UpdateGoodInNewConteyner0(const QString& pUserId, const QString& pGoodId,
                                     const QString& pContainerId);
    // Freezes count, net, total tare, closing time and barcode; always 1.
    int CloseConteyner(qint64 pId, const QString& sShablonBarCode);
    // Clears what closing froze; always 1.
    int OpenConteyner(qint64 pId);
    bool ifConteynerClosed(qint64 pId);
    bool ifGoodInConteynerClosed(const QString& pId);

    // 1 with the type name, type number, open flag and opening time; 0 for an unknown container.
    int GetConteinerStateNames(qint64 containerId, QString& sName, qint64& containerNameId, bool& isOpened,
                               QString& sDateOpen);
    // The container's names and live totals.
    int GetConteinerState(qint64 containerId, ContainerState& state);
    // The live totals of one operator's items of one good that are in no container.
    int GetConteinerStateCont0(const QString& pUserId, const QString& pGoodId, ContainerState& state);
    // The container form of the barcode template language: A = pId, W = vesForSave, S = pCost.
    QString GetActivBarCodeBox(qint64 pId, const QString& pEAN13, const QString& pShablonBarCode,
                               double vesForSave, double pCost);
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
