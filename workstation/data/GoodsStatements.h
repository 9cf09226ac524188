#pragma once

#include <QLatin1StringView>

// The statements of the goods catalogue, each written once for the operations and the benchmarks. "?"
// marks a parameter, bound in the order the statement names it; the texts are byte for byte what
// databases written before have seen, which is why their spacing is kept as it is.
namespace GoodsStatements {

inline constexpr QLatin1StringView list("SELECT fId, fName, fVesCode FROM tblGoodName ORDER BY fName;");

inline constexpr QLatin1StringView codes("SELECT fId, fCode FROM tblGoodName ORDER BY fName;");

inline constexpr QLatin1StringView good("SELECT * FROM tblGoodName WHERE fId = ?;");

// Both writes take the same values in the same order (the update then the good's number); the kind
// (fType) is always 1.
inline constexpr QLatin1StringView
    insert("INSERT INTO tblGoodName (fName, fCode, fDesc, fPrice, fTara, fDateTime, fDateExpire, fType, "
           "fFormatBC, fFormatBC2, fTypeBC, fTypeBC2, fEtiketka, fEtiketka2, fVesCode, fANumType, "
           "fDesc1,fDesc2,fDesc3,fDesc4,fDesc5,fDesc6,fDesc7,fDesc8,fDesc9,fDesc10 ) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");

inline constexpr QLatin1StringView
    update("UPDATE  tblGoodName SET fName=?, fCode=?, fDesc=?, fPrice=?, fTara=?, "
           "fDateTime=?, fDateExpire=?, fType='1', fFormatBC=?, fFormatBC2=?, fTypeBC=?, "
           "fTypeBC2=?, fEtiketka=?, fEtiketka2=?, fVesCode=?, fANumType=?, fDesc1=?, "
           "fDesc2=?, fDesc3=?, fDesc4=?, fDesc5=?, fDesc6=?, fDesc7=?, fDesc8=?, "
           "fDesc9=?, fDesc10=? WHERE fId = ?;");

// One row answers whether the good was ever packed; the journal may hold thousands of its items.
inline constexpr QLatin1StringView packedOnce("SELECT fId FROM tblOperations WHERE fGoodId = ? LIMIT 1;");

inline constexpr QLatin1StringView remove("DELETE FROM tblGoodName WHERE fId =?;");

inline constexpr QLatin1StringView
    otherWithCode("SELECT fId, fName FROM tblGoodName WHERE fCode = ? AND fId <> ? ORDER BY fId LIMIT 1;");

} // namespace GoodsStatements
