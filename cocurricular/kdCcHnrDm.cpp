/*
 * Keeps one honour and its students in two edit datasets and stores them in Honor and HonorD,
 * together with the remark texts on Student that are derived from them. The current sqlLookup row
 * decides which honour RetrieveHonour loads; it does so with loading_ set, which keeps most of the
 * dataset event handlers quiet. Posting the header runs beforePost and postHonour, and deleting it
 * runs beforeDelete. Each of these changes the tables and rebuilds the remarks of the affected
 * students inside one transaction, then leaves those students in rebuilt_. New numbers come from a
 * database sequence when this login can use it, otherwise from the highest stored number.
 */
#include "kdCcHnrDm.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/SqlFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
// Upper case, because Firebird stores unquoted names that way and the lookup in RDB$GENERATORS
// compares exactly. The SQL texts below spell the name out again, so a change here must be made
// there too.
const QString kGenerator = QStringLiteral("HONOR_TRXNO_GEN");

QString Flag(const char* name) { return QString::fromLatin1(name); }

// The students of a list, each once, in their first order.
QStringList Distinct(const QStringList& ids) {
  // Ids are compared without regard to case but keep their first spelling: "s01", "S01", "s02"
  // gives "s01", "s02". Empty ids are dropped.
  QStringList out;
  QSet<QString> seen;
  for (const QString& id : ids)
    if (!id.isEmpty() && !seen.contains(id.toUpper())) {
      seen.insert(id.toUpper());
      out << id;
    }
  return out;
}
}  // namespace

// Joins the stage and the filled parts with dashes and ends with a newline: stage "State", contest
// "Chess", no event and achievement "Winner" give "State-Chess-Winner". A blank stage still leaves
// the dash before the first filled part.
QString HonourLine(const THonourRow& row) {
  QString line = row.Stage.trimmed();
  for (const QString& part : {row.Contest, row.Event, row.Achiv})
    if (!part.trimmed().isEmpty()) line += u'-' + part.trimmed();
  return line + u'\n';
}

// A row adds its line to every text whose tick it carries, so one with Sem1 and Cert set appears
// in both. Lines keep the order of the rows.
THonourRemarks BuildHonourRemarks(const QList<THonourRow>& rows) {
  THonourRemarks r;
  for (const THonourRow& row : rows) {
    const QString line = HonourLine(row);
    if (row.Sem1) r.Sem1 += line;
    if (row.Sem2) r.Sem2 += line;
    if (row.Cert) r.Cert += line;
  }
  return r;
}

// Writes the texts afresh from the stored rows instead of patching them, so a student whose last
// honour is gone gets empty texts. It opens no transaction of its own: callers run it inside
// theirs, after their changes to HonorD.
void RebuildHonourRemarks(DbConnection& db, const QStringList& students, const THonourProgressFn& progress) {
  const QStringList ids = Distinct(students);
  int done = 0;
  for (const QString& id : ids) {
    // Reported before the work on a student: with three students the counts are 0, 1 and 2 of 3.
    if (progress) progress(done, int(ids.size()), id);
    QList<THonourRow> rows;
    {
      // The ticks come from the student's own HonorD row, not from the header. The left joins keep
      // an honour whose stage, contest, event or achievement code has no description.
      QSqlQuery q = db.Execute(QStringLiteral(
                                   "SELECT d.ExRepCrd1, d.ExRepCrd2, d.ExCert, st.Description, c.Description, "
                                   "e.Description, a.Description FROM HonorD d JOIN Honor m ON d.TrxNo = m.TrxNo "
                                   "LEFT JOIN ExStage st ON st.Code = m.ExStage "
                                   "LEFT JOIN ExConTest c ON c.Code = m.ExContest "
                                   "LEFT JOIN ExAcara e ON e.Code = m.ExAcara "
                                   "LEFT JOIN ExAchiv a ON a.Code = m.ExAchiv "
                                   "WHERE d.StuID = ? ORDER BY m.TrxNo"),
                               {id});
      while (q.next())
        rows.append({q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                     q.value(0).toInt() == 1, q.value(1).toInt() == 1, q.value(2).toInt() == 1});
    }
    const THonourRemarks r = BuildHonourRemarks(rows);
    // Mind the column names: ExRem1 takes the Sem1 text, ExRem the Sem2 text and ExRemM the
    // certificate text.
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET ExRem1 = ?, ExRem = ?, ExRemM = ? WHERE Code = ?"),
                       {r.Sem1, r.Sem2, r.Cert, id});
    ++done;
  }
}

// Makes sure the sequence exists and is not behind the stored numbers. False means that this login
// cannot use it, and NextHonourNumber then has to work without it.
bool PrepareHonourNumbers(DbConnection& db) {
  const auto exists = [&] {
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {kGenerator})
               .toInt() > 0;
  };
  if (!exists()) {
    try {
      db.ExecuteNonQuery(QStringLiteral("CREATE SEQUENCE HONOR_TRXNO_GEN"));
    } catch (const std::exception&) {
      // Another user made it meanwhile, or this login may not make it.
      if (!exists()) return false;
    }
    try {
      db.ExecuteNonQuery(QStringLiteral("GRANT USAGE ON SEQUENCE HONOR_TRXNO_GEN TO PUBLIC"));
    } catch (const std::exception&) {
      // Only its maker may grant: the others read it through their own rights.
    }
  }
  try {
    const qint64 top = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(TrxNo), 0) FROM Honor")).toLongLong();
    // A step of 0 reads the sequence without moving it, and fails here if the login has no right
    // to it.
    const qint64 now = db.Scalar(QStringLiteral("SELECT GEN_ID(HONOR_TRXNO_GEN, 0) FROM RDB$DATABASE")).toLongLong();
    // Lifts the sequence by the difference: at 100 with a highest number of 120 it moves by 20,
    // and the next number drawn is 121.
    if (now < top)
      db.Scalar(QStringLiteral("SELECT GEN_ID(HONOR_TRXNO_GEN, CAST(? AS BIGINT)) FROM RDB$DATABASE"), {top - now});
  } catch (const std::exception&) {
    return false;  // no right to use it
  }
  return true;
}

int NextHonourNumber(DbConnection& db, bool generator) {
  const qint64 top = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(TrxNo), 0) FROM Honor")).toLongLong();
  if (!generator) return int(top + 1);  // read inside the save's transaction; the key refuses a twin
  // A drawn value is not given back when the transaction is rolled back, so gaps in the numbers
  // are normal. If 105 is drawn while 120 is the highest stored, the step below is 16 and gives
  // 121.
  qint64 n = db.Scalar(QStringLiteral("SELECT GEN_ID(HONOR_TRXNO_GEN, 1) FROM RDB$DATABASE")).toLongLong();
  // Rows stored past the generator (copied in from elsewhere) are stepped over.
  if (n <= top)
    n = db.Scalar(QStringLiteral("SELECT GEN_ID(HONOR_TRXNO_GEN, CAST(? AS BIGINT)) FROM RDB$DATABASE"), {top - n + 1})
            .toLongLong();
  return int(n);
}

TdmCcHnr::TdmCcHnr(DbConnection* db, TSessionInfo session, QObject* owner)
    : QObject(owner), db_(db), session_(std::move(session)) {
  setObjectName(QStringLiteral("dmCcHnr"));
  // Must come first: the next line dereferences db_.
  if (!db_ || !db_->Connected()) throw EQuorvelError(QStringLiteral("No school database is open."));
  generator_ = PrepareHonourNumbers(*db_);
  defineDatasets();
  OpenTaggedDataSets(this);
  RetrieveHonour();
  editing_ = false;
}

TdmCcHnr::~TdmCcHnr() {
  // Set before the datasets close, so that handlers which test it do nothing while the object is
  // being taken down.
  loading_ = true;
  CloseAllDataSets(this);
}

void TdmCcHnr::defineDatasets() {
  tblHonorM = new TIBClientDataSet(this);
  tblHonorM->setObjectName(QStringLiteral("tblHonorM"));
  tblHonorM->Tag = 1;
  tblHonorM->IB_Connection = db_;
  tblHonorM->TableName = QStringLiteral("HONOR");
  tblHonorM->FetchFieldDefs(true);
  tblHonorM->SetIndexFieldNames(QStringLiteral("TRXNO"));
  dsHonorM = new DataSource(tblHonorM, this);

  tblHonorD = new TIBClientDataSet(this);
  tblHonorD->setObjectName(QStringLiteral("tblHonorD"));
  tblHonorD->Tag = 1;
  tblHonorD->IB_Connection = db_;
  tblHonorD->TableName = QStringLiteral("HONORD");
  tblHonorD->FetchFieldDefs(true);
  // These three fields are for display and are not saved: postHonour names the columns it writes.
  // RetrieveHonour and AddSelectedStudents fill them.
  tblHonorD->AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
  tblHonorD->AddField(QStringLiteral("Name"), FieldType::String, 70).Tag = 99;
  tblHonorD->AddField(QStringLiteral("CName"), FieldType::String, 12).Tag = 99;
  // The list is kept by student name, and postHonour numbers the items in the order it walks this
  // list.
  tblHonorD->SetIndexFieldNames(QStringLiteral("NAME"));
  dsHonorD = new DataSource(tblHonorD, this);

  sqlLookup = new SqlQuery(this);
  sqlLookup->setObjectName(QStringLiteral("sqlLookup"));
  sqlLookup->Tag = 1;
  sqlLookup->SetConnection(db_);
  // The inner joins leave out an honour without students and a row whose student no longer exists.
  // The left joins keep honours with a blank or unknown contest, achievement or event.
  sqlLookup->SetSQL(QStringLiteral(
      "SELECT m.TrxNo, d.StuID, s.Name, s.CName, m.ExContest, m.ExAchiv, m.ExAcara, m.ExDate, "
      "c.Description AS ContestDesc, a.Description AS AchivDesc, e.Description AS AcaraDesc "
      "FROM Honor m JOIN HonorD d ON m.TrxNo = d.TrxNo JOIN Student s ON s.Code = d.StuID "
      "LEFT JOIN ExConTest c ON c.Code = m.ExContest LEFT JOIN ExAchiv a ON a.Code = m.ExAchiv "
      "LEFT JOIN ExAcara e ON e.Code = m.ExAcara ORDER BY m.TrxNo, d.StuID"));
  dsLookup = new DataSource(sqlLookup, this);

  // Carries no Tag, unlike the datasets above, because it needs a class first; OpenStudents opens
  // it.
  sqlStu = new SqlQuery(this);
  sqlStu->setObjectName(QStringLiteral("sqlStu"));
  sqlStu->SetConnection(db_);
  sqlStu->SetSQL(QStringLiteral(
      "SELECT Code, Name, CName, Class FROM Student WHERE Class = :Class AND QDate IS NULL AND GYear = 0 "
      "ORDER BY Name"));
  dsStu = new DataSource(sqlStu, this);

  tblHonorM->OnNewRecord = [this](Dataset&) {
    if (!loading_) newHonour();
  };
  tblHonorM->AfterEdit = [this](Dataset&) { editing_ = true; };
  tblHonorM->BeforePost = [this](Dataset&) {
    if (!loading_) beforePost();
  };
  // RetrieveHonour itself cancels a header that is being edited. The loading_ test stops that
  // cancel from calling RetrieveHonour again.
  tblHonorM->AfterCancel = [this](Dataset&) {
    if (loading_) return;
    editing_ = false;
    RetrieveHonour();
  };
  tblHonorM->BeforeDelete = [this](Dataset&) {
    if (!loading_) beforeDelete();
  };
  tblHonorM->FieldByName(QStringLiteral("EXDATE")).OnChange = [this](Field&) {
    if (!loading_) semesterRule();
  };
  // Sem1 and Sem2 exclude each other on the header.
  for (const auto& [mine, other] : {std::pair{"EXREPCRD1", "EXREPCRD2"}, std::pair{"EXREPCRD2", "EXREPCRD1"}}) {
    const QString o = Flag(other);
    // Clearing the other tick fires its handler too, but that one returns at once because the
    // value is no longer 1, so the two cannot chase each other.
    tblHonorM->FieldByName(Flag(mine)).OnChange = [this, o](Field& f) {
      if (loading_ || f.AsInteger() != 1) return;
      Field& g = tblHonorM->FieldByName(o);
      if (g.AsInteger() == 1) g.SetValue(0);
    };
  }
  tblHonorD->FieldByName(QStringLiteral("CLASS")).OnChange = [this](Field& f) {
    tblHonorD->FieldByName(QStringLiteral("ClassDesc"))
        .SetValue(db_->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = ?"), {f.AsString()}));
  };
}

QVariant TdmCcHnr::header(const char* field) const { return tblHonorM->FieldByName(Flag(field)).Value(); }

void TdmCcHnr::newHonour() {
  {
    // Read again for each new honour, so changed semester dates count without reopening the form.
    // Both dates stay invalid if SysConfig has no row.
    QSqlQuery q = db_->Execute(QStringLiteral("SELECT FIRST 1 StDate1, StDate2 FROM SysConfig"));
    stDate1_ = stDate2_ = QDate();
    if (q.next()) {
      stDate1_ = q.value(0).toDate();
      stDate2_ = q.value(1).toDate();
    }
  }
  Dataset& m = *tblHonorM;
  // A placeholder: postHonour draws the real number only when the field is zero or below.
  m.FieldByName(QStringLiteral("TRXNO")).SetValue(kNewNumber);
  m.FieldByName(QStringLiteral("HNRYEAR")).SetValue(stDate1_.isValid() ? stDate1_.year() : session_.WorkDate.year());
  // The ticks are cleared before the date is set, because the date decides the semester tick;
  // clearing them afterwards would wipe it out.
  for (const char* f : {"EXREPCRD1", "EXREPCRD2", "EXCERT"}) m.FieldByName(Flag(f)).SetValue(0);
  m.FieldByName(QStringLiteral("EXDATE")).SetValue(QDateTime(session_.Today(), QTime(0, 0)));
  semesterRule();
  if (tblHonorD->IsEditing()) tblHonorD->Cancel();
  tblHonorD->EmptyDataSet();
  sqlStu->Close();
}

// With stDate1_ on 2 January and stDate2_ on 1 July, 10 March ticks Sem1 and 1 July already ticks
// Sem2. The later date is tested first because a day in the second semester also lies after the
// first start. A day before both leaves the ticks alone. Setting one tick clears the other through
// its OnChange handler.
void TdmCcHnr::semesterRule() {
  const QDate d = tblHonorM->FieldByName(QStringLiteral("EXDATE")).Value().toDate();
  if (!d.isValid()) return;
  if (stDate2_.isValid() && d >= stDate2_) tblHonorM->FieldByName(QStringLiteral("EXREPCRD2")).SetValue(1);
  else if (stDate1_.isValid() && d >= stDate1_) tblHonorM->FieldByName(QStringLiteral("EXREPCRD1")).SetValue(1);
}

// Both datasets are emptied before the lookup is examined, so an empty lookup leaves a blank form
// and not the previous honour. The scope guards reset loading_ and the controls on every way out,
// exceptions included.
void TdmCcHnr::RetrieveHonour() {
  loading_ = true;
  const auto done = qScopeGuard([this] { loading_ = false; });
  if (tblHonorD->IsEditing()) tblHonorD->Cancel();
  if (tblHonorM->IsEditing()) tblHonorM->Cancel();
  tblHonorD->EmptyDataSet();
  tblHonorM->EmptyDataSet();
  if (!sqlLookup->Active() || sqlLookup->IsEmpty()) return;
  const int n = sqlLookup->FieldValue(QStringLiteral("TRXNO")).toInt();
  if (n <= 0) return;
  const bool validate = tblHonorM->ValidateBeforePost;
  // Switched off so that a stored row with a missing value can still be loaded and shown.
  tblHonorM->ValidateBeforePost = tblHonorD->ValidateBeforePost = false;
  tblHonorD->DisableControls();
  const auto restore = qScopeGuard([&] {
    tblHonorM->ValidateBeforePost = tblHonorD->ValidateBeforePost = validate;
    tblHonorD->EnableControls();
  });
  try {
    QSqlQuery q = db_->Execute(QStringLiteral("SELECT * FROM Honor WHERE TrxNo = ?"), {n});
    if (q.next()) {
      tblHonorM->Append();
      const QSqlRecord rec = q.record();
      // Columns are matched by name; one that the dataset does not have is passed over.
      for (int i = 0; i < rec.count(); ++i)
        if (Field* f = tblHonorM->FindField(rec.fieldName(i))) f->SetValue(q.value(i));
      tblHonorM->Post();
    }
    QSqlQuery d = db_->Execute(QStringLiteral(
                                   "SELECT d.*, s.Name AS StuName, s.CName AS StuCName, c.CDesc AS ClsDesc "
                                   "FROM HonorD d LEFT JOIN Student s ON s.Code = d.StuID "
                                   "LEFT JOIN Class c ON c.Code = d.Class WHERE d.TrxNo = ?"),
                               {n});
    while (d.next()) {
      const QSqlRecord rec = d.record();
      // A row without a student is not loaded, and since a save replaces all detail rows, it is
      // gone after the next one.
      if (d.value(QStringLiteral("STUID")).toString().trimmed().isEmpty()) continue;
      tblHonorD->Append();
      for (int i = 0; i < rec.count(); ++i)
        if (Field* f = tblHonorD->FindField(rec.fieldName(i))) f->SetValue(d.value(i));
      // The joined columns have names of their own, so the loop above does not copy them.
      tblHonorD->FieldByName(QStringLiteral("Name")).SetValue(d.value(QStringLiteral("STUNAME")));
      tblHonorD->FieldByName(QStringLiteral("CName")).SetValue(d.value(QStringLiteral("STUCNAME")));
      tblHonorD->FieldByName(QStringLiteral("ClassDesc")).SetValue(d.value(QStringLiteral("CLSDESC")));
      tblHonorD->Post();
    }
    tblHonorD->First();
  } catch (const std::exception& e) {
    throw EQuorvelError(QStringLiteral("Unable to retrieve record !"), QString::fromUtf8(e.what()));
  }
}

// Looks in the stored rows for the same contest, stage, event and achievement, and returns the
// honour number or -1. Year and date take no part in the comparison.
int TdmCcHnr::FindStudentHonour(const QString& stuId) const {
  const QVariant n = db_->Scalar(
      QStringLiteral("SELECT FIRST 1 d.TrxNo FROM HonorD d JOIN Honor m ON d.TrxNo = m.TrxNo "
                     "WHERE d.StuID = ? AND COALESCE(m.ExContest, '') = ? AND COALESCE(m.ExStage, '') = ? "
                     "AND COALESCE(m.ExAcara, '') = ? AND COALESCE(m.ExAchiv, '') = ?"),
      {stuId, header("EXCONTEST").toString(), header("EXSTAGE").toString(), header("EXACARA").toString(),
       header("EXACHIV").toString()});
  return n.isNull() ? -1 : n.toInt();
}

void TdmCcHnr::OpenStudents(const QString& cls) {
  sqlStu->Close();
  sqlStu->SetParam(QStringLiteral("Class"), cls);
  sqlStu->Open();
}

// Returns one message for each student refused because the same honour is already stored. A code
// that is not in the open class list is skipped without a message.
QStringList TdmCcHnr::AddSelectedStudents(const QStringList& codes) {
  QStringList refused;
  if (codes.isEmpty()) return refused;
  // A row still being edited is posted first, since the search and Append below move the list to
  // other rows.
  if (tblHonorD->IsEditing()) tblHonorD->Post();
  tblHonorD->DisableControls();
  const auto restore = qScopeGuard([this] { tblHonorD->EnableControls(); });
  for (const QString& code : codes) {
    // Locate also places sqlStu on the student; the name and class further down are read from that
    // row.
    if (!sqlStu->Active() || !sqlStu->Locate(QStringLiteral("CODE"), code)) continue;
    const int n = FindStudentHonour(code);
    if (n >= 0) {
      refused << code + QStringLiteral(" Already Enter in Trxno :") + QString::number(n);
      continue;
    }
    // FindStudentHonour sees only what is stored, so a student added but not yet saved is caught
    // here. Such a row is edited to take the current ticks and not added twice.
    if (tblHonorD->Locate(QStringLiteral("STUID"), code, loCaseInsensitive)) {
      tblHonorD->Edit();
    } else {
      tblHonorD->Append();
      tblHonorD->FieldByName(QStringLiteral("TRXNO")).SetValue(header("TRXNO"));
      tblHonorD->FieldByName(QStringLiteral("STUID")).SetValue(code);
      tblHonorD->FieldByName(QStringLiteral("Name")).SetValue(sqlStu->FieldValue(QStringLiteral("NAME")));
      tblHonorD->FieldByName(QStringLiteral("CName")).SetValue(sqlStu->FieldValue(QStringLiteral("CNAME")));
      tblHonorD->FieldByName(QStringLiteral("CLASS")).SetValue(sqlStu->FieldValue(QStringLiteral("CLASS")));
    }
    // Each student gets a copy of the header ticks as they stand now. The remarks are built from
    // these copies.
    for (const char* f : {"EXREPCRD1", "EXREPCRD2", "EXCERT"})
      tblHonorD->FieldByName(Flag(f)).SetValue(header(f).toInt());
    tblHonorD->Post();
  }
  return refused;
}

// Removes the student from the list only; the stored row goes when the header is posted and
// postHonour rewrites the details.
void TdmCcHnr::DeleteDetailRow() {
  if (loading_ || tblHonorD->IsEmpty()) return;
  tblHonorD->Delete();
}

// Refuses an honour without students before anything is stored. The tables are written here, ahead
// of the dataset's own post.
void TdmCcHnr::beforePost() {
  if (tblHonorD->IsEditing()) tblHonorD->Post();
  int students = 0;
  for (tblHonorD->First(); !tblHonorD->Eof(); tblHonorD->Next())
    if (!tblHonorD->FieldValue(QStringLiteral("STUID")).toString().trimmed().isEmpty()) ++students;
  if (students == 0) throw EQuorvelError(QStringLiteral("No Record to Post! "));
  postHonour();
  editing_ = false;
}

// Collects the students before deleting, because afterwards nothing tells whose remarks need
// rebuilding. Details go before the header, so no row points to a missing honour. The caller must
// hold the transaction.
QStringList TdmCcHnr::deleteStoredHonour(int trxNo) {
  QStringList students;
  {
    QSqlQuery q = db_->Execute(QStringLiteral("SELECT StuID FROM HonorD WHERE TrxNo = ?"), {trxNo});
    while (q.next()) students << q.value(0).toString();
  }
  db_->ExecuteNonQuery(QStringLiteral("DELETE FROM HonorD WHERE TrxNo = ?"), {trxNo});
  db_->ExecuteNonQuery(QStringLiteral("DELETE FROM Honor WHERE TrxNo = ?"), {trxNo});
  return students;
}

// An existing honour is deleted and inserted again under its number. If honour 57 had A, B and C,
// and B is replaced by D, the stored students A, B, C and the saved A, C, D merge to A, B, C, D,
// so B loses the remark line as well.
void TdmCcHnr::postHonour() {
  TransactionGuard tx(*db_);
  Field& number = tblHonorM->FieldByName(QStringLiteral("TRXNO"));
  QStringList students;
  if (tblHonorM->State() == DataSetState::Insert) {
    if (number.AsInteger() <= 0) number.SetValue(NextHonourNumber(*db_, generator_));
  } else {
    students = deleteStoredHonour(number.AsInteger());
  }
  const int trx = number.AsInteger();
  // The values must stay in the order of the column list in the INSERT below, number first.
  QVariantList values{trx};
  for (const char* f : {"CCTYPE", "HNRYEAR", "EXDATE", "EXSTAGE", "EXACHIV", "EXCONTEST", "EXACARA", "EXREPCRD1",
                        "EXREPCRD2", "EXCERT"})
    values << header(f);
  db_->ExecuteNonQuery(QStringLiteral("INSERT INTO Honor (TrxNo, CcType, HnrYear, ExDate, ExStage, ExAchiv, ExContest, "
                                      "ExAcara, ExRepCrd1, ExRepCrd2, ExCert) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
  // Items are numbered from 1 again at each save, so removed students leave no gaps.
  int item = 0;
  // The loop moves the current row; the bookmark brings the user back to it.
  const Dataset::Bookmark at = tblHonorD->GetBookmark();
  for (tblHonorD->First(); !tblHonorD->Eof(); tblHonorD->Next()) {
    const QString id = tblHonorD->FieldValue(QStringLiteral("STUID")).toString().trimmed();
    if (id.isEmpty()) continue;
    db_->ExecuteNonQuery(QStringLiteral("INSERT INTO HonorD (TrxNo, ItemNo, StuID, Class, ExRepCrd1, ExRepCrd2, ExCert) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {trx, ++item, id, tblHonorD->FieldValue(QStringLiteral("CLASS")),
                          tblHonorD->FieldValue(QStringLiteral("EXREPCRD1")).toInt(),
                          tblHonorD->FieldValue(QStringLiteral("EXREPCRD2")).toInt(),
                          tblHonorD->FieldValue(QStringLiteral("EXCERT")).toInt()});
    students << id;
  }
  if (at && tblHonorD->BookmarkValid(at)) tblHonorD->GotoBookmark(at);
  students = Distinct(students);
  // Has to follow the inserts, since the remarks are read back from HonorD, and precede the
  // commit, so that honour and remarks are stored together.
  RebuildHonourRemarks(*db_, students, OnProgress);
  tx.Commit();
  rebuilt_ = students;
}

void TdmCcHnr::beforeDelete() {
  const int trx = tblHonorM->FieldByName(QStringLiteral("TRXNO")).AsInteger();
  // A new honour that was never saved has nothing in the tables to remove.
  if (trx <= 0) return;
  TransactionGuard tx(*db_);
  // The rebuild comes after the delete, so the texts no longer include this honour.
  const QStringList students = Distinct(deleteStoredHonour(trx));
  RebuildHonourRemarks(*db_, students, OnProgress);
  tx.Commit();
  rebuilt_ = students;
}

// The right is checked before any work starts. Visits the students who have at least one HonorD
// row, all in one transaction.
void TdmCcHnr::RegenerateAllStudents() {
  if (!session_.Privileged()) throw ERightsError(QStringLiteral("Only allow with supervisor right!"));
  TransactionGuard tx(*db_);
  QStringList students;
  {
    QSqlQuery q = db_->Execute(QStringLiteral("SELECT DISTINCT StuID FROM HonorD ORDER BY StuID"));
    while (q.next()) students << q.value(0).toString();
  }
  RebuildHonourRemarks(*db_, students, OnProgress);
  tx.Commit();
  rebuilt_ = students;
}
