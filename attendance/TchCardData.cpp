/*
 * Fills an in-memory dataset with one row per teacher, ready for a card report to print. The
 * constructor lays out the columns once; each Build empties the rows, composes one parameterised
 * SELECT from either the picked codes or the range and its filters, and copies the result row by
 * row. Codes of state, race, religion and position are turned into descriptions or sort numbers
 * through tables read beforehand. The print order is set only after the last row is posted.
 */
#include "TchCardData.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include "attendance/AttRepFuc.h"
#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Copied from the teacher's row as they stand.
const char* const kCopied[] = {"CODE", "NAME",  "CNAME", "ICNO",      "NATION", "BDATE",  "ADDR1",   "ADDR2",   "ADDR3",
                               "POSCOD", "DISTRICT", "TEL", "REGDATE", "QDATE", "QREM", "JOB",     "EDUCATION", "REMARK",
                               "TCHTYPE", "GID", "POSTITLE", "SESSION"};

// Reads the whole table once, so that each teacher costs a hash lookup instead of a query. Keys
// are trimmed, so callers must trim the code they look up. The table name goes into the SQL as
// text and must therefore be a fixed name from the code.
QHash<QString, QString> Descriptions(DbConnection& db, const char* table) {
  QHash<QString, QString> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description FROM ") + QLatin1String(table));
  while (q.next()) out.insert(q.value(0).toString().trimmed(), q.value(1).toString());
  return out;
}
}  // namespace

TTchCardData::TTchCardData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("CODE"), FieldType::String, 10, true);
  m.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  m.AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  m.AddField(QStringLiteral("ICNO"), FieldType::String, 25);
  m.AddField(QStringLiteral("SEX"), FieldType::String, 1);
  m.AddField(QStringLiteral("NATION"), FieldType::String, 15);
  for (const char* f : {"RACE", "RELIGION"}) m.AddField(QLatin1String(f), FieldType::String, 35);  // as wide as the descriptions
  m.AddField(QStringLiteral("BDATE"), FieldType::DateTime);
  for (const char* f : {"ADDR1", "ADDR2", "ADDR3"}) m.AddField(QLatin1String(f), FieldType::String, 35);
  m.AddField(QStringLiteral("TEL"), FieldType::String, 16);
  m.AddField(QStringLiteral("REGDATE"), FieldType::DateTime);
  m.AddField(QStringLiteral("QDATE"), FieldType::DateTime);
  m.AddField(QStringLiteral("QREM"), FieldType::String, 70);
  m.AddField(QStringLiteral("JOB"), FieldType::String, 50);
  m.AddField(QStringLiteral("EDUCATION"), FieldType::String, 50);
  m.AddField(QStringLiteral("REMARK"), FieldType::Memo);
  m.AddField(QStringLiteral("TCHTYPE"), FieldType::String, 1);
  m.AddField(QStringLiteral("GID"), FieldType::String, 15);
  m.AddField(QStringLiteral("Photo"), FieldType::Blob);
  m.AddField(QStringLiteral("POSCOD"), FieldType::String, 6);
  m.AddField(QStringLiteral("DISTRICT"), FieldType::String, 35);
  m.AddField(QStringLiteral("STATE"), FieldType::String, 35);
  m.AddField(QStringLiteral("POSTITLE"), FieldType::String, 8);
  m.AddField(QStringLiteral("SESSION"), FieldType::String, 8);
  // Holds the order number of the position, not its title, so that the cards can be sorted by it.
  m.AddField(QStringLiteral("Position"), FieldType::Smallint);
  m.AddField(QStringLiteral("PickNo"), FieldType::Integer);
  m.CreateDataSet();
}

TTchCardData::~TTchCardData() = default;

void TTchCardData::Build(const TTchCardCriteria& c) {
  MemDataset& m = *master_;
  // The index left by an earlier Build is dropped before the rows go. Emptying comes ahead of the
  // checks below, so a Build that throws leaves no cards of the previous one behind.
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  QString sql;
  QVariantList params;
  if (c.Multi) {
    // Without a code the statement would end in "IN ()", so the empty pick is refused before any
    // SQL is composed.
    if (c.Codes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
    QStringList marks;
    for (const QString& code : c.Codes) {
      marks << QStringLiteral("?");
      params << code;
    }
    sql = QStringLiteral("SELECT * FROM Teacher WHERE Code IN (") + marks.join(QStringLiteral(", ")) + u')';
  } else {
    if (const QString fault = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Teacher ID")); !fault.isEmpty())
      throw EQuorvelError(fault);
    sql = QStringLiteral("SELECT * FROM Teacher WHERE Code BETWEEN ? AND ?");
    // Values are bound by place: each condition added below must append its values in the same
    // order as its question marks.
    params << c.FromCode << c.ToCode;
    // A teacher without a registration date drops out here, as a comparison with NULL is not true
    // in SQL.
    if (c.CheckDate) {
      sql += QStringLiteral(" AND RegDate >= ? AND RegDate <= ?");
      params << c.FromDate << c.ToDate;
    }
    if (!c.Types.isEmpty()) {
      QStringList marks;
      for (const QString& t : c.Types) {
        marks << QStringLiteral("?");
        params << t;
      }
      sql += QStringLiteral(" AND TchType IN (") + marks.join(QStringLiteral(", ")) + u')';
    }
    if (!c.Session.isEmpty() && c.Session != u"ALL") {
      sql += QStringLiteral(" AND Session = ?");
      params << c.Session;
    }
    // Status All adds no condition, so both current and former staff come through.
    if (c.State == TTchCardCriteria::Status::Current) sql += QStringLiteral(" AND QDate IS NULL");
    if (c.State == TTchCardCriteria::Status::Quit) sql += QStringLiteral(" AND QDate IS NOT NULL");
  }
  sql += QStringLiteral(" ORDER BY Code");

  DbConnection& db = *main_.db;
  const QHash<QString, QString> states = Descriptions(db, "State"), races = Descriptions(db, "Race"),
                                religions = Descriptions(db, "Religion");
  // Order number by position code. A title not found here yields 0 and so sorts ahead of the
  // positive numbers.
  QHash<QString, int> ordNum;
  {
    QSqlQuery p = db.Execute(QStringLiteral("SELECT Code, OrdNum FROM TchPos"));
    while (p.next()) ordNum.insert(p.value(0).toString().trimmed(), p.value(1).toInt());
  }
  const QString dataPath = main_.Session.DataPath;
  QSqlQuery q = db.Execute(sql, params);
  const QSqlRecord rec = q.record();
  // Reads a column of the row q stands on at the time of the call; the record taken above only
  // supplies the column's place.
  auto value = [&](const char* f) { return q.value(rec.indexOf(QLatin1String(f))); };
  while (q.next()) {
    const QString code = value("CODE").toString();
    m.Append();
    for (const char* f : kCopied) m.FieldByName(QLatin1String(f)).SetValue(value(f));
    m.FieldByName(QStringLiteral("STATE")).SetValue(states.value(value("STATE").toString().trimmed()));
    m.FieldByName(QStringLiteral("RACE")).SetValue(races.value(value("RACE").toString().trimmed()));
    m.FieldByName(QStringLiteral("RELIGION")).SetValue(religions.value(value("RELIGION").toString().trimmed()));
    const QString sex = value("SEX").toString().trimmed();
    m.FieldByName(QStringLiteral("SEX")).SetValue(sex == u"F" ? QStringLiteral("P") : sex == u"M" ? QStringLiteral("L") : QString());
    m.FieldByName(QStringLiteral("Position")).SetValue(ordNum.value(value("POSTITLE").toString().trimmed()));
    // Place in the pick, from 0: for a pick of T3, T1 the query reads T1 first, but T3 gets 0 and
    // T1 gets 1. A code picked twice still gives one card, at its first place.
    m.FieldByName(QStringLiteral("PickNo")).SetValue(c.Multi ? int(c.Codes.indexOf(code)) : 0);
    // A missing or unreadable photo leaves the field unset, and the card is printed all the same.
    if (const QString file = ExistingPhotoFile(dataPath, code); !file.isEmpty()) {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) m.FieldByName(QStringLiteral("Photo")).SetValue(f.readAll());
    }
    m.Post();
  }
  // A pick prints in pick order; otherwise by the order chosen.
  m.SetIndexFieldNames(c.Multi ? QStringLiteral("PickNo") : c.Order == 1 ? QStringLiteral("NAME;CODE")
                                                         : c.Order == 2 ? QStringLiteral("Position;CODE")
                                                                        : QStringLiteral("CODE"));
  m.First();
}
