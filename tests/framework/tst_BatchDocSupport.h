#pragma once
// The reference document of the framework's tests: a header table TstDoc (Class, DocYear, DocNo,
// Total) and a detail table TstDocD (the key, ItemNo, StuID, Mark between -1 and 100), with the
// school's Student table holding class 4A (three active students, one who left, one graduated)
// and one student of 4B.
#include <QDate>

#include "framework/DBStructureEngine.h"
#include "framework/kvBatchDoc.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"

namespace qvtest {
// The two document tables alone (for a school that has its Student table).
inline void CreateReferenceDocTables(DbConnection& db) {
  db.ExecuteNonQuery(QStringLiteral(
      "CREATE TABLE TstDoc (Class VARCHAR(2) NOT NULL, DocYear SMALLINT NOT NULL, DocNo SMALLINT NOT NULL, "
      "Total DOUBLE PRECISION, CONSTRAINT PK_TstDoc PRIMARY KEY (Class, DocYear, DocNo))"));
  db.ExecuteNonQuery(QStringLiteral(
      "CREATE TABLE TstDocD (Class VARCHAR(2) NOT NULL, DocYear SMALLINT NOT NULL, DocNo SMALLINT NOT NULL, "
      "ItemNo SMALLINT NOT NULL, StuID VARCHAR(10), Mark DOUBLE PRECISION CHECK (Mark BETWEEN -1 AND 100), "
      "CONSTRAINT PK_TstDocD PRIMARY KEY (Class, DocYear, DocNo, ItemNo))"));
}

// The students of classes 4A and 4B.
inline void AddReferenceStudents(DbConnection& db) {
  const QString ins = QStringLiteral(
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) VALUES (?,?,?,?,?,?,?,?)");
  const QVariant noDate{QMetaType(QMetaType::QDate)};
  db.ExecuteNonQuery(ins, {"S03", "Chong", "Zhong", "4A", "M", 3, 0, noDate});
  db.ExecuteNonQuery(ins, {"S01", "Aminah", "", "4A", "F", 1, 0, noDate});
  db.ExecuteNonQuery(ins, {"S02", "Bala", "", "4A", "M", 2, 0, noDate});
  db.ExecuteNonQuery(ins, {"S04", "Dollah", "", "4A", "M", 4, 0, QDate(2024, 3, 1)});  // left
  db.ExecuteNonQuery(ins, {"S05", "Ean", "", "4A", "M", 5, 2023, noDate});             // graduated
  db.ExecuteNonQuery(ins, {"S06", "Farid", "", "4B", "M", 1, 0, noDate});              // other class
}

inline void CreateReferenceTables(DbConnection& db) {
  CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QStringLiteral("Student"))), db);
  CreateReferenceDocTables(db);
  AddReferenceStudents(db);
}

inline TBatchDocDef ReferenceDef() {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("TstDoc");
  def.DetailTable = QStringLiteral("TstDocD");
  def.KeyFields = {QStringLiteral("Class"), QStringLiteral("DocYear"), QStringLiteral("DocNo")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Year"), QStringLiteral("Doc#")};
  def.KeyCaption = QStringLiteral("Class, Year, Doc#");
  def.ListSQL = QStringLiteral("SELECT Class, DocYear, DocNo FROM TstDoc ORDER BY Class, DocYear, DocNo");
  def.ItemTotalFields = QStringLiteral("Mark");
  def.MasterTotalFields = QStringLiteral("Total");
  def.CheckClassRights = false;
  def.NewHeader = [](TdmBatchDoc&, Dataset& h) { h.FieldByName(QStringLiteral("DocYear")).SetValue(2024); };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    d.FieldByName(QStringLiteral("Mark")).SetValue(-1);
  };
  return def;
}

}  // namespace qvtest
