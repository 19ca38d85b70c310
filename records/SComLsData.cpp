/*
 * Fills an in-memory table with one row per student line of the comment documents chosen by class
 * range, year and semester. Build loads the comment texts into a hash, then the matching document
 * headers, then the lines of each header, and joins the three into rows. An error on the way
 * empties the table, so a half-read listing is not left behind.
 */
#include "SComLsData.h"

#include <QHash>
#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

TSComLsData::TSComLsData(DbConnection* connection) : db_(connection), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  auto text = [&](const char* name, int size) { work_->AddField(QString::fromLatin1(name), FieldType::String, size); };
  // Build appends values by position, so these nineteen columns must keep its order: four from the
  // document header, nine from the student line, six looked-up texts.
  text("CLASS", 2);
  work_->AddField(QStringLiteral("SMESYEAR"), FieldType::Integer);
  work_->AddField(QStringLiteral("SMESNO"), FieldType::Integer);
  text("CDESC", 50);
  work_->AddField(QStringLiteral("ITEMNO"), FieldType::Integer);
  text("STUID", 10);
  text("NAME", 70);
  text("CNAME", 20);
  text("SEX", 1);
  for (const char* f : {"COMEN1", "COMEN2", "COMEN3"}) text(f, 6);
  text("COMEN4", 200);
  for (const char* f : {"C1DESCM", "C2DESCM", "C3DESCM", "C1DESCC", "C2DESCC", "C3DESCC"})
    work_->AddField(QString::fromLatin1(f), FieldType::Memo);
  work_->CreateDataSet();
}

TSComLsData::~TSComLsData() = default;

void TSComLsData::Build(const TSComLsCriteria& c) {
  // Emptied before the checks, so a refused range leaves no rows of the last build.
  work_->EmptyDataSet();
  documents_ = 0;
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty())
    throw EQuorvelError(e);
  if (!db_ || !db_->Connected()) throw EQuorvelError(QStringLiteral("No school database is open."));
  try {
    // The comment texts by code.
    QHash<QString, std::pair<QString, QString>> texts;
    {
      QSqlQuery q = db_->Execute(QStringLiteral("SELECT Code, MDesc, CDesc FROM Comen"));
      while (q.next()) texts.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    }
    // The join to Class drops a document whose class code has no entry there.
    QSqlQuery m = db_->Execute(QStringLiteral("SELECT m.Class, m.SmesYear, m.SmesNo, c.CDesc FROM StuCome m, Class c "
                                              "WHERE m.Class=c.Code AND m.Class >= ? AND m.Class <= ? AND "
                                              "m.SmesYear = ? AND m.SmesNo = ? ORDER BY m.Class"),
                               {c.FromClass, c.ToClass, c.Year, c.Semester});
    QList<QVariantList> docs;
    while (m.next()) docs << QVariantList{m.value(0), m.value(1), m.value(2), m.value(3)};
    // Counts headers, so a document without student lines is included although it adds no row.
    documents_ = int(docs.size());
    for (const QVariantList& doc : docs) {
      // The left join keeps a line whose student record is missing, with null names and sex.
      QSqlQuery d = db_->Execute(
          QStringLiteral("SELECT m.ItemNo, m.StuID, s.Name, s.CName, s.Sex, m.Comen1, m.Comen2, m.Comen3, m.Comen4 "
                         "FROM StuComeD m LEFT JOIN Student s ON m.StuID=s.Code "
                         "WHERE m.Class = ? AND m.SmesYear = ? AND m.SmesNo = ? ORDER BY m.ItemNo"),
          {doc[0], doc[1], doc[2]});
      while (d.next()) {
        QVariantList row = doc;
        row << d.value(0) << d.value(1) << d.value(2) << d.value(3);
        const QVariant sex = d.value(4);
        // "M" becomes "L", any other non-empty value "P", and a missing one stays null.
        row << (sex.isNull() || sex.toString().isEmpty() ? QVariant()
                                                          : QVariant(sex.toString() == u"M" ? QStringLiteral("L")
                                                                                            : QStringLiteral("P")));
        for (int i = 5; i <= 8; ++i) row << d.value(i);
        // The first pass adds the MDesc texts of Comen1 to Comen3, the second their CDesc texts. A
        // code not in the hash gives null.
        for (int part = 0; part < 2; ++part)
          for (int i = 5; i <= 7; ++i) {
            const auto it = texts.constFind(d.value(i).toString());
            row << (it == texts.constEnd() ? QVariant() : QVariant(part == 0 ? it->first : it->second));
          }
        work_->AppendRecord(row);
      }
    }
  } catch (...) {
    work_->EmptyDataSet();
    documents_ = 0;
    throw;
  }
  work_->First();
}
