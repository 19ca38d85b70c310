/*
 * Turns a set of listing criteria into a sorted in-memory table of teachers. Build checks the
 * criteria, refreshes the code tables, runs the statement from MasterSQL and lets fill copy the
 * query rows into the work table. The constructor declares the work table's fields in the order in
 * which fill appends the values, so a change to one must be matched in the other. The printed
 * order comes from an index of the work table, not from the query.
 */
#include "TchLsData.h"

#include <QFile>

#include "framework/StuStatement.h"
#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "records/kdTchDm.h"

namespace {
// Copied as they stand.
const char* const kTchCopied[] = {"CODE",    "NAME",     "CNAME",     "ICNO",   "NATION",  "BDATE", "ADDR1",    "ADDR2",
                               "ADDR3",   "POSCOD",   "DISTRICT",  "TEL",    "REGDATE", "QDATE", "QREM",     "JOB",
                               "EDUCATION", "REMARK", "TCHTYPE",   "GID",    "POSTITLE", "SESSION", "BCENRLNO"};
// Column name stems that take a number from 1 to 6. For TSCJOB3 the query holds a code, while the
// work table keeps its Description in TSCJOB3 and its CDesc in TSCJOB3C. The order must match
// jobTables in fill, which is indexed in parallel.
const char* const kJobKinds[] = {"TSCJOB", "TCCJOB", "HEMJOB"};

// Finds the row by its Code field and returns the one column asked for. A null or closed table and
// an empty code give an invalid QVariant, so a teacher without a race or job still gets a row.
QVariant Describe(Dataset* table, const QVariant& code, const char* result) {
  if (!table || !table->Active() || code.toString().isEmpty()) return {};
  return table->Lookup(QStringLiteral("Code"), code, QString::fromLatin1(result));
}
}  // namespace

TTchLsData::TTchLsData(TdmMain& main)
    : main_(main), query_(std::make_unique<SqlQuery>()), work_(std::make_unique<MemDataset>()) {
  query_->Name = QStringLiteral("sqlMaster");
  query_->SetConnection(main_.db);
  work_->Name = QStringLiteral("tblMaster");
  for (const char* f : kTchCopied) {
    const QString n = QString::fromLatin1(f);
    FieldType t = FieldType::String;
    int size = 70;
    if (n == u"BDATE" || n == u"REGDATE" || n == u"QDATE") t = FieldType::Date, size = 0;
    else if (n == u"REMARK") t = FieldType::Memo, size = 0;
    else if (n == u"BCENRLNO") t = FieldType::Integer, size = 0;
    work_->AddField(n, t, size);
  }
  // These hold the descriptions fill looks up, not the codes of the query, so they stay out of
  // kTchCopied.
  for (const char* f : {"STATE", "RACE", "RELIGION"}) work_->AddField(QString::fromLatin1(f), FieldType::String, 35);
  work_->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  // Takes the OrdNum of the position table, so the Position index sorts by that number and not by
  // the title code.
  work_->AddField(QStringLiteral("POSITION"), FieldType::Integer);
  for (const char* k : kJobKinds)
    for (int i = 1; i <= 6; ++i) {
      work_->AddField(QString::fromLatin1(k) + QString::number(i), FieldType::String, 70);
      work_->AddField(QString::fromLatin1(k) + QString::number(i) + u'C', FieldType::String, 30);
    }
  work_->AddField(QStringLiteral("PHOTO"), FieldType::Blob);
  // "(Quit dd/mm/yyyy)" beside the name of a teacher who has quit, empty for one still teaching.
  work_->AddField(QStringLiteral("QUITMARK"), FieldType::String, 20);
  // CODE is the second key of the other two indexes, so teachers who share a name or position
  // still come out in a fixed order.
  work_->AddIndex(QStringLiteral("ID"), QStringLiteral("CODE"));
  work_->AddIndex(QStringLiteral("Name"), QStringLiteral("NAME;CODE"));
  work_->AddIndex(QStringLiteral("Position"), QStringLiteral("POSITION;CODE"));
  work_->CreateDataSet();
}

TTchLsData::~TTchLsData() = default;

// Writes named placeholders into the text and collects the values under the same names. Two chosen
// codes give Code IN (:sCode0,:sCode1). Codes must not be empty when Multi is set, which Build
// checks beforehand.
QString TTchLsData::MasterSQL(const TTchLsCriteria& c, QVariantMap* params) {
  QVariantMap p;
  QString sql;
  if (c.Multi) {
    QStringList marks;
    for (int i = 0; i < c.Codes.size(); ++i) {
      marks << QStringLiteral(":sCode%1").arg(i);
      p.insert(QStringLiteral("sCode%1").arg(i), c.Codes[i]);
    }
    sql = QStringLiteral("SELECT * FROM Teacher WHERE Code IN (") + marks.join(u',') + u')';
  } else {
    sql = QStringLiteral("SELECT * FROM Teacher WHERE Code BETWEEN :sFromCode AND :sToCode");
    p.insert(QStringLiteral("sFromCode"), c.FromCode);
    p.insert(QStringLiteral("sToCode"), c.ToCode);
    // Both end dates are included. A teacher with no RegDate drops out, because a comparison with
    // NULL is not true.
    if (c.CheckDate) {
      sql += QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
      p.insert(QStringLiteral("StaDate"), c.FromDate);
      p.insert(QStringLiteral("EndDate"), c.ToDate);
    }
    if (!c.Types.isEmpty()) {
      QStringList marks;
      for (int i = 0; i < c.Types.size(); ++i) {
        marks << QStringLiteral(":sType%1").arg(i);
        p.insert(QStringLiteral("sType%1").arg(i), c.Types[i]);
      }
      sql += QStringLiteral(" AND TchType IN (") + marks.join(u',') + u')';
    }
    // Only a null variant lifts this filter; a value such as 0 would still be compared.
    if (!c.Session.isNull()) {
      sql += QStringLiteral(" AND Session=:sSession");
      p.insert(QStringLiteral("sSession"), c.Session);
    }
    // The clause is appended as it comes, so unless it is empty it has to bring its own leading
    // AND.
    sql += StudentStatementBuilder::StatusClause(c.State == TTchLsCriteria::Status::Current ? TStuStatementCriteria::Status::Current
                                                 : c.State == TTchLsCriteria::Status::Quit  ? TStuStatementCriteria::Status::Quit
                                                                                            : TStuStatementCriteria::Status::All);
  }
  if (params) *params = p;
  return sql + QStringLiteral(" Order by Code");
}

void TTchLsData::Build(const TTchLsCriteria& c) {
  if (c.Multi) {
    if (c.Codes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  } else if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Teacher ID")); !e.isEmpty()) {
    throw EQuorvelError(e);
  }
  // Must come before fill, since Describe finds nothing in a closed table.
  main_.OpenOrRefresh({main_.tblRace, main_.tblReligion, main_.tblState, main_.tblTchPos, main_.tblTscJob,
                       main_.tblTccJob, main_.tblHemJob});
  QVariantMap params;
  query_->Close();
  query_->SetConnection(main_.db);
  query_->SetSQL(MasterSQL(c, &params));
  // The parameter names vary with the criteria, so none of an earlier run may remain when the new
  // ones are set.
  query_->ClearParams();
  for (auto it = params.cbegin(); it != params.cend(); ++it) query_->SetParam(it.key(), it.value());
  query_->Open();
  fill();
  // Chosen after fill, which leaves the table without an index; First then goes to the first
  // record in the new order.
  work_->SetIndexName(c.OrderBy == TTchLsCriteria::Order::Name       ? QStringLiteral("Name")
                      : c.OrderBy == TTchLsCriteria::Order::Position ? QStringLiteral("Position")
                                                                     : QStringLiteral("ID"));
  work_->First();
}

void TTchLsData::fill() {
  work_->EmptyDataSet();
  work_->SetIndexName(QString());
  TdmMain& m = main_;
  const QString dataPath = main_.Session.DataPath;
  SqlQuery& q = *query_;
  for (q.First(); !q.Eof(); q.Next()) {
    // Values go in by position: the copied columns, three descriptions, SEX, POSITION, 36 job
    // fields (3 kinds, 6 numbers, 2 texts), PHOTO and QUITMARK.
    QVariantList row;
    for (const char* f : kTchCopied) row << q.FieldValue(QString::fromLatin1(f));
    row << Describe(m.tblState, q.FieldValue(QStringLiteral("STATE")), "Description")
        << Describe(m.tblRace, q.FieldValue(QStringLiteral("RACE")), "Description")
        << Describe(m.tblReligion, q.FieldValue(QStringLiteral("RELIGION")), "Description");
    const QString sex = q.FieldValue(QStringLiteral("SEX")).toString();
    // F becomes P and M becomes L; another value leaves the field null.
    row << (sex == u"F" ? QVariant(QStringLiteral("P")) : sex == u"M" ? QVariant(QStringLiteral("L")) : QVariant());
    const QVariant ord = Describe(m.tblTchPos, q.FieldValue(QStringLiteral("POSTITLE")), "OrdNum");
    // A title that is not found counts as 0 and sorts ahead of positive order numbers.
    row << (ord.isNull() ? 0 : ord.toInt());
    SqlTable* jobTables[3] = {m.tblTscJob, m.tblTccJob, m.tblHemJob};
    for (int k = 0; k < 3; ++k)
      for (int i = 1; i <= 6; ++i) {
        const QVariant code = q.FieldValue(QString::fromLatin1(kJobKinds[k]) + QString::number(i));
        row << Describe(jobTables[k], code, "Description") << Describe(jobTables[k], code, "CDesc");
      }
    QVariant photo;
    QFile file(TdmTch::PhotoFileName(dataPath, q.FieldValue(QStringLiteral("CODE")).toString()));
    // A photo file that is missing or cannot be opened leaves the field null and the listing goes
    // on.
    if (file.exists() && file.open(QIODevice::ReadOnly)) photo = file.readAll();
    row << photo;
    const QVariant quit = q.FieldValue(QStringLiteral("QDATE"));
    row << (quit.isNull() ? QString() : QStringLiteral("(Quit ") + DateToStr(quit.toDate()) + u')');
    work_->AppendRecord(row);
  }
}
