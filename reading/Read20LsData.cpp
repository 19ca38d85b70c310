/*
 * Lists one week's readings for a range of classes from a single query. The constructor fixes the
 * SQL and the connection; each Build closes the query, binds the week and the class range and
 * opens it again, so one object can serve several lists in turn.
 */
#include "Read20LsData.h"

#include "framework/kvReadFuc.h"
#include "platform/data/SqlDataset.h"
#include "reading/ReadRepFuc.h"

TRead20LsData::TRead20LsData(DbConnection* db, QObject* owner) : sqlMaster(new SqlQuery(owner)) {
  sqlMaster->Name = QStringLiteral("sqlMaster");
  sqlMaster->SetConnection(db);
  // The inner join drops readings whose student is not on file. QDate and GYear are not tested, so
  // the list is not limited to current students.
  sqlMaster->SetSQL(QStringLiteral(
      "SELECT s.Code, s.Name, s.CName, s.Sex, s.SeqNo, r.YYMMW, r.Class, r.StuID, r.Chi_Bk, r.Mal_Bk, r.Ing_Bk, r.Oth_Bk, "
      "r.Chi_nBk, r.Mal_nBk, r.Ing_nBk, r.Oth_nBk, r.NonBook, r.Digital, r.PageCnt, r.TotFict, r.TotNFict, r.TotAct, "
      "r.Chi_Bk+r.Mal_Bk+r.Ing_Bk+r.Oth_Bk+r.Chi_nBk+r.Mal_nBk+r.Ing_nBk+r.Oth_nBk+r.NonBook AS TotBook "
      "FROM ReadBk r JOIN Student s ON s.Code=r.StuID WHERE r.YYMMW = :Period AND r.Class BETWEEN :StaClass AND :EndClass "
      "ORDER BY r.Class, s.SeqNo"));
}

bool TRead20LsData::Build(const TRead20LsCriteria& c) {
  sqlMaster->Close();
  sqlMaster->SetParam(QStringLiteral("Period"), ReadingPeriod(c.Year, c.Month, c.Week));
  sqlMaster->SetParam(QStringLiteral("StaClass"), c.FromClass);
  sqlMaster->SetParam(QStringLiteral("EndClass"), c.ToClass);
  sqlMaster->Open();
  return !sqlMaster->IsEmpty();
}

QString TRead20LsData::YearText(const TRead20LsCriteria& c) {
  return LongMonthYear(c.Month, c.Year) + QStringLiteral(", Week: ") + QString::number(c.Week);
}
