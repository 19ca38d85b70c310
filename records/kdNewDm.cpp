/*
 * Keeps the rows of the new pupils' table StuNew and of their parents, and hands out student IDs
 * and seat numbers. The constructor builds the datasets, hooks their events and then opens them;
 * SetClassFilter picks the class that later inserts go into. An insert passes through the class
 * check, the defaults of tblStuNewRecord, the field validators and tblStuBeforePost before it is
 * stored. Re-assigning IDs and sorting seats go past the datasets with direct SQL or a helper, so
 * both end in RefreshAfterRenumber.
 */
#include "kdNewDm.h"

#include <QSet>
#include <QSqlQuery>

#include "framework/SeatNumbers.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/kdPrtDm.h"
#include "records/kdStuDm.h"

namespace {

void AddLookup(Dataset& ds, const char* name, int size, const char* key, Dataset* source, const char* sourceKey,
               const char* result) {
  ds.AddLookupField(QString::fromLatin1(name), FieldType::String, size, QString::fromLatin1(key), source,
                    QString::fromLatin1(sourceKey), QString::fromLatin1(result));
}

// The number the digits of a code spell (IncrementCode's reading of it); -1 without digits.
qint64 DigitValue(const QString& code) {
  // Digits are gathered from anywhere in the code, so "A12-03" reads as 1203. Only the last 18 are
  // converted, because 18 digits always fit a qint64.
  QString digits;
  for (const QChar c : code)
    if (c.isDigit()) digits += c;
  if (digits.isEmpty()) return -1;
  bool ok = false;
  const qint64 v = digits.right(18).toLongLong(&ok);
  return ok ? v : -1;
}

QStringList Column(DbConnection& db, const QString& sql, const QVariantList& params = {}) {
  QStringList values;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) values << q.value(0).toString();
  return values;
}

// Looks in Student alone. Callers that also need a code to be free within the intake check StuNew
// themselves.
bool StudentHolds(DbConnection& db, const QString& code) {
  return RecordExists(db, QStringLiteral("Student"), QStringLiteral("Code=?"), {code});
}

}  // namespace

TdmNew::TdmNew(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmNew"));
  tblStu = MakeTable(QStringLiteral("tblStu"), QStringLiteral("StuNew"), QStringLiteral("Class;SeqNo"));
  tblStu->Tag = 1;
  AddLookup(*tblStu, "SGrp_Desc", 30, "SGROUP", main_.tblSportGrp, "Code", "Description");
  AddLookup(*tblStu, "FName", 70, "FICNO", main_.sqlParent, "IcNo", "Name");
  AddLookup(*tblStu, "FCName", 12, "FICNO", main_.sqlParent, "IcNo", "CName");
  AddLookup(*tblStu, "MName", 70, "MICNO", main_.sqlParent, "IcNo", "Name");
  AddLookup(*tblStu, "MCName", 12, "MICNO", main_.sqlParent, "IcNo", "CName");
  AddLookup(*tblStu, "GName", 70, "GICNO", main_.sqlParent, "IcNo", "Name");
  AddLookup(*tblStu, "GCName", 12, "GICNO", main_.sqlParent, "IcNo", "CName");
  AddLookup(*tblStu, "ClassDesc", 50, "CLASS", main_.tblClass, "Code", "CDesc");
  AddLookup(*tblStu, "StateDesc", 35, "STATE", main_.tblState, "Code", "Description");
  AddLookup(*tblStu, "CountryDesc", 35, "COUNTRY", main_.tblCtry, "Code", "Description");
  AddLookup(*tblStu, "SickDesc", 50, "HEALTHREM", main_.tblSick, "Code", "Description");
  tblStu->FieldByName(QStringLiteral("CODE")).Tag = 1;
  tblStu->FieldByName(QStringLiteral("CODE")).Required = true;
  tblStu->FieldByName(QStringLiteral("NAME")).Tag = -2;
  dsStu = new DataSource(tblStu, this);

  sqlLookup = MakeQuery(QStringLiteral("sqlLookup"), {},
                        QStringLiteral("SELECT Code, Name, CName, Sex, Class FROM StuNew\nORDER BY Class, SeqNo"));

  tblParent = MakeTable(QStringLiteral("tblParent"), QStringLiteral("Parent"), QStringLiteral("ICNO"));
  tblParent->Tag = 1;
  TdmPrt::DefineParentDisplay(*tblParent, main_);
  tblParent->FieldByName(QStringLiteral("ICNO")).Tag = 1;
  tblParent->FieldByName(QStringLiteral("ICNO")).Required = true;
  dsParent = new DataSource(tblParent, this);
  // The parent rows are written under the window's rights, as the new students.
  tblParent->SetRightsProvider([this] { return tblStu->RightsMask(); });

  // Lists the pupils in Student, not those in StuNew, who name the current parent as father,
  // mother or guardian. The one IcNo parameter serves all three comparisons and is fed from
  // tblParent through the master source below.
  sqlStu = MakeQuery(QStringLiteral("sqlStu"), {},
                     QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo, QDate FROM Student\n"
                                    "WHERE (FIcNo=:IcNo) or (MIcNo=:IcNo) or (GIcNo=:IcNo)\nORDER BY Class, SeqNo"));
  sqlStu->Tag = 1;
  sqlStu->SetMasterSource(tblParent, QStringLiteral("IcNo"));
  dsStuList = new DataSource(sqlStu, this);

  for (DataSource* s : {dsStu, dsParent}) s->OnStateChange = [this](DataSource& src) { dsStuStateChange(src); };
  tblStu->OnNewRecord = [this](Dataset& d) { tblStuNewRecord(d); };
  tblStu->BeforeEdit = [this](Dataset& d) { tblStuBeforeEdit(d); };
  tblStu->BeforeInsert = [this](Dataset& d) { tblStuBeforeEdit(d); };
  tblStu->BeforePost = [this](Dataset& d) { tblStuBeforePost(d); };
  tblStu->AfterPost = [this](Dataset& d) { tblStuAfterPost(d); };
  tblStu->AfterDelete = [this](Dataset& d) { tblStuAfterDelete(d); };
  tblParent->BeforePost = [this](Dataset& d) { tblParentBeforePost(d); };
  tblParent->AfterPost = [this](Dataset& d) { tblParentAfterPost(d); };
  tblParent->AfterDelete = [this](Dataset& d) { tblParentAfterPost(d); };

  auto bind = [](Dataset* ds, std::initializer_list<const char*> names, const std::function<void(Field&)>& fn) {
    for (const char* n : names) ds->FieldByName(QString::fromLatin1(n)).OnValidate = fn;
  };
  bind(tblStu, {"CODE"}, [this](Field& f) { tblStuCODEValidate(f); });
  // The parent key shares the student key's validator, which works from the field's own dataset
  // and so needs no separate version.
  bind(tblParent, {"ICNO"}, [this](Field& f) { tblStuCODEValidate(f); });
  bind(tblStu, {"NAME", "CLASS", "SEX", "RACE", "RELIGION", "NATION", "BCERT"}, [this](Field& f) { CheckForBlank(f); });
  bind(tblParent, {"NAME"}, [this](Field& f) { CheckForBlank(f); });
  bind(tblStu, {"BDATE"}, [this](Field& f) { tblStuBDATEValidate(f); });

  TdmStu::ShowMalayTexts(*tblStu, *tblParent);
  // Runs last, so the lookup fields and handlers are in place before the datasets open.
  DataModuleCreate();
}

TdmNew::~TdmNew() { CloseAllDataSets(this); }

void TdmNew::DataModuleCreate() {
  // The shared tables come first because the lookup fields of tblStu and tblParent read their
  // descriptions from them.
  main_.OpenOrRefresh({main_.tblSysCnf, main_.tblResult, main_.tblRace, main_.tblReligion, main_.tblNation, main_.tblClass,
                       main_.tblOKUCat, main_.tblBloodT, main_.tblGuard, main_.tblRelation, main_.tblSportGrp,
                       main_.tblPStatus, main_.sqlParent, main_.sqlStu,
                       // the tables the description fields name
                       main_.tblState, main_.tblCtry, main_.tblSick, main_.tblOccup});
  OpenTaggedDataSets(this);
}

// The filter is switched off before class_ and the filter text change. An empty class leaves the
// rows unfiltered, and tblStuBeforeEdit then refuses edits and inserts because class_ is empty.
void TdmNew::SetClassFilter(const QString& cls) {
  tblStu->SetFiltered(false);
  class_ = cls;
  if (!cls.isEmpty()) {
    tblStu->SetFilter(QStringLiteral("Class=") + QuotedSQL(cls));
    tblStu->SetFiltered(true);
  }
}

// The first standard in ResultDef's order is the intake's; "1" stands in when there is no row or
// the value is blank.
QString TdmNew::IntakeStandard() const {
  const QVariant std = Db().Scalar(QStringLiteral("SELECT FIRST 1 Standard FROM ResultDef ORDER BY Standard"));
  return std.isNull() || std.toString().isEmpty() ? QStringLiteral("1") : std.toString();
}

QStringList TdmNew::IntakeClasses() const {
  // A null Closed counts as open. The ClassPos order matters beyond display: ReassignIDs hands out
  // its numbers class by class in this order.
  return Column(Db(), QStringLiteral("SELECT Code FROM Class WHERE ClassStd = ? AND COALESCE(Closed, 0) = 0 ORDER BY ClassPos"), {IntakeStandard()});
}

int TdmNew::CountAll() const { return Db().Scalar(QStringLiteral("SELECT Count(*) TotStu FROM StuNew")).toInt(); }

int TdmNew::CountClass(const QString& cls) const {
  return Db().Scalar(QStringLiteral("SELECT Count(*) TotStu FROM StuNew WHERE Class=?"), {cls}).toInt();
}

// ---------------------------------------------------------------- the ID series

QString TdmNew::NextStudentID() const {
  // Continues from the highest ID in the intake, judged by number and not as text: of K9 and K10
  // it takes K10 and tries K11, then K12 if a row of Student holds K11. An empty result means that
  // no ID can be proposed.
  DbConnection& db = Db();
  const QStringList held = Column(db, QStringLiteral("SELECT Code FROM StuNew"));
  QString highest;
  qint64 highestValue = -1;
  for (const QString& c : held) {
    const qint64 v = DigitValue(c);
    // Equal numbers are settled by text, so B05 wins over A05. Codes without digits give -1 and
    // never become the highest.
    if (v > highestValue || (v == highestValue && v >= 0 && c > highest)) {
      highestValue = v;
      highest = c;
    }
  }
  // The configured start is used when no intake code has digits. It is tried as it stands, while a
  // highest ID is already held and is therefore stepped once before the search.
  QString code = highestValue < 0 ? db.Scalar(QStringLiteral("SELECT FIRST 1 NewStuID FROM SysConfig")).toString().trimmed() : highest;
  if (code.isEmpty()) return code;
  const QSet<QString> intake(held.begin(), held.end());
  try {
    if (highestValue >= 0) code = IncrementCode(code, 1);
    while (intake.contains(code) || StudentHolds(db, code)) code = IncrementCode(code, 1);
  } catch (const EQuorvelError&) {
    return {};  // the series has no code left ("K99"): the user types one
  }
  return code;
}

// Bit 5 of the table's rights mask grants the re-assignment to users who are not privileged.
bool TdmNew::MayReassign() const { return main_.Session.Privileged() || (tblStu->RightsMask() & (1 << 5)) != 0; }

QString TdmNew::ReassignOrder() const {
  const QVariant byGender = Db().Scalar(QStringLiteral("SELECT FIRST 1 ByGender FROM ResultDef ORDER BY Standard"));
  return SeatOrderClause(byGender.isNull() ? 0 : byGender.toInt(), 0);
}

// Renumbers the pupils of the open intake classes from the configured starting ID and returns how
// many rows changed. Rows in other classes keep their IDs, and the new series steps around them.
int TdmNew::ReassignIDs() {
  if (!MayReassign()) throw ERightsError(QStringLiteral("You have no rights to re-assign Student ID !"));
  DbConnection& db = Db();
  const QString start = db.Scalar(QStringLiteral("SELECT FIRST 1 NewStuID FROM SysConfig")).toString().trimmed();
  if (start.isEmpty()) throw EQuorvelError(QStringLiteral("New Student ID Cannot Be Blank ! (System Configuration)"));
  // An edit in progress is dropped, since the SQL below changes the codes that the dataset's rows
  // are known by.
  if (tblStu->IsEditing()) tblStu->Cancel();
  const QString order = ReassignOrder();
  int renumbered = 0;
  {
    // Both passes share one transaction. If IncrementCode runs out of codes midway, the exception
    // skips the Commit, so temporary codes are never committed.
    TransactionGuard guard(db);
    const QStringList all = Column(db, QStringLiteral("SELECT Code FROM StuNew"));
    QList<QStringList> classRows;
    QSet<QString> moving;
    for (const QString& cls : IntakeClasses()) {
      // The order clause is one of SeatOrderClause's fixed texts.
      classRows << Column(db, QStringLiteral("SELECT Code FROM StuNew WHERE Class = ?") + order, {cls});
      for (const QString& c : classRows.last()) moving.insert(c);
    }
    // What remains in kept are the codes of rows that are not being renumbered; the second pass
    // must not issue them.
    QSet<QString> kept(all.begin(), all.end());
    kept.subtract(moving);
    // Every row renumbered first takes a temporary code that no row holds, so each final ID is
    // free when it is handed out.
    const QSet<QString> allCodes(all.begin(), all.end());
    // Without this detour, sorting K02 before K01 would give the first row K01 while the other row
    // still held it. Temporary codes run ~1, ~2 and so on, passing over any that is already in the
    // table.
    QHash<QString, QString> temporary;
    int n = 0;
    for (const QStringList& rows : classRows)
      for (const QString& c : rows) {
        QString tmp;
        do tmp = QStringLiteral("~%1").arg(++n);
        while (allCodes.contains(tmp));
        temporary.insert(c, tmp);
        db.ExecuteNonQuery(QStringLiteral("UPDATE StuNew SET Code = ?, SeqNo = 0 WHERE Code = ?"), {tmp, c});
      }
    QString next = start;
    bool first = true;
    // Seats restart at 1 in each class while the ID series runs on. With start K01, two pupils in
    // the first class and one in the second, the results are K01 seat 1, K02 seat 2 and K03 seat
    // 1; if Student holds K02, the last two become K03 and K04.
    for (const QStringList& rows : classRows) {
      int seat = 0;
      for (const QString& c : rows) {
        // The very first row may take the starting ID itself. After that, next holds the ID just
        // issued and has to move on before it is tested.
        if (!first) next = IncrementCode(next, 1);
        first = false;
        while (kept.contains(next) || StudentHolds(db, next)) next = IncrementCode(next, 1);
        // The row is found by its temporary code, because its old one was overwritten in the first
        // pass.
        db.ExecuteNonQuery(QStringLiteral("UPDATE StuNew SET SeqNo = ?, Code = ? WHERE Code = ?"), {++seat, next, temporary.value(c)});
        ++renumbered;
      }
    }
    guard.Commit();
  }
  RefreshAfterRenumber();
  return renumbered;
}

// Needs a privileged session; the rights bit that allows ReassignIDs is not enough here.
int TdmNew::SortSeats(const QString& cls, int sortTag) {
  if (!main_.Session.Privileged()) throw ERightsError(QStringLiteral("You have no rights to sort the Seq No. !"));
  // The sort items as (gender order, main order).
  static constexpr int orders[][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
  // The tag is an index into the table above, so the range check must come before its use. Tag 3,
  // for example, gives gender order 2 with main order 0.
  if (sortTag < 0 || sortTag > 5) throw EQuorvelError(QStringLiteral("Unknown sort order"));
  if (tblStu->IsEditing()) tblStu->Cancel();
  const int n = NumberIntakeSeats(Db(), cls, orders[sortTag][0], orders[sortTag][1]);
  RefreshAfterRenumber();
  return n;
}

void TdmNew::RefreshAfterRenumber() {
  // Open datasets still show the rows as they were before the renumbering; closed ones are left
  // closed.
  if (tblStu->Active()) tblStu->Refresh();
  if (sqlLookup->Active()) sqlLookup->Refresh();
}

// ---------------------------------------------------------------- the new student's row

void TdmNew::dsStuStateChange(DataSource& source) {
  // Key fields are locked while an existing row is edited and stay open for typing in a new one.
  if (Dataset* ds = source.DataSet()) SetKeyFieldsReadOnly(*ds, ds->State() == DataSetState::Edit);
}

void TdmNew::tblStuBeforeEdit(Dataset&) {
  if (class_.isEmpty()) throw EQuorvelError(QStringLiteral("Please select a Class first before Add, Edit or Delete !"));
}

void TdmNew::tblStuNewRecord(Dataset& ds) {
  // The new pupil goes to the end of the class: a highest seat of 7 gives 8, and an empty class,
  // where MAX is null, gives 1. Gaps left by deleted rows are not filled.
  const QVariant maxSeq = Db().Scalar(QStringLiteral("SELECT MAX(SeqNo) SeqNo FROM StuNew WHERE Class=?"), {class_});
  ds.FieldByName(QStringLiteral("SEQNO")).SetValue(maxSeq.isNull() ? 1 : maxSeq.toInt() + 1);
  // Without a configured starting ID the user types the first one.
  if (const QString code = NextStudentID(); !code.isEmpty()) ds.FieldByName(QStringLiteral("CODE")).SetValue(code);
  ds.FieldByName(QStringLiteral("CLASS")).SetValue(class_);
  // The registration date of the last posted row is carried over, which spares retyping it for a
  // run of pupils. Until there is a valid one, the configured StDateNY is used, and without that
  // the field stays null.
  QDate reg = lastRegDate_;
  if (!reg.isValid()) reg = Db().Scalar(QStringLiteral("SELECT FIRST 1 StDateNY FROM SysConfig")).toDate();
  ds.FieldByName(QStringLiteral("REGDATE")).SetValue(reg.isValid() ? QVariant(reg) : QVariant());
  for (const char* f : {"OKU", "RELATIVE", "YATIM"}) ds.FieldByName(QString::fromLatin1(f)).SetValue(0);
  ds.FieldByName(QStringLiteral("HEALTHREM")).SetValue(QStringLiteral("0000"));
  ds.FieldByName(QStringLiteral("GUARDTYPE")).SetValue(QStringLiteral("B"));
}

void TdmNew::tblStuCODEValidate(Field& f) {
  // A key is typed only in a new row: checked while the key's own table inserts.
  const Dataset* ds = f.DataSet();
  if (!ds || ds->State() != DataSetState::Insert) return;
  RequireUniqueKey(f);
}

void TdmNew::CheckForBlank(Field& f) { TdmStu::RequireCodedValue(main_, f); }

void TdmNew::tblStuBDATEValidate(Field& f) {
  // A blank birth date passes; an entered one is checked against the session's work date.
  if (!f.IsNull()) RequireEntryDate(f.AsDate(), main_.Session.WorkDate);
}

void TdmNew::tblStuBeforePost(Dataset& ds) {
  // Runs for inserts and edits alike, but the ID is settled for inserts alone, as the key is
  // read-only during an edit.
  ValidateRow(ds);
  Field& code = ds.FieldByName(QStringLiteral("CODE"));
  if (ds.State() == DataSetState::Insert) {
    QString c = code.AsString().trimmed();
    // A new student never takes the ID of a current or former student: the next free number.
    if (StudentHolds(Db(), c)) {
      // The replacement must be free in both tables: if Student holds K05 and the intake holds
      // K06, the row gets K07. Nothing is caught here, so an exhausted series ends the post with
      // IncrementCode's error.
      do c = IncrementCode(c, 1);
      while (StudentHolds(Db(), c) || RecordExists(Db(), QStringLiteral("StuNew"), QStringLiteral("Code=?"), {c}));
    }
    // Written back when trimming or renumbering changed the code, and otherwise left alone.
    if (c != code.AsString()) code.SetValue(c);
  }
  TdmStu::DeriveFamily(Db(), ds);
}

void TdmNew::tblStuAfterPost(Dataset& ds) {
  // Remembered after edits as well as inserts, for tblStuNewRecord to offer in the next new row.
  lastRegDate_ = ds.FieldByName(QStringLiteral("REGDATE")).AsDate();
  if (sqlLookup->Active()) sqlLookup->Refresh();
}

void TdmNew::tblStuAfterDelete(Dataset&) {
  if (sqlLookup->Active()) sqlLookup->Refresh();
}

void TdmNew::tblParentBeforePost(Dataset& ds) { ValidateRow(ds); }

void TdmNew::tblParentAfterPost(Dataset&) {
  // The father, mother and guardian names shown in tblStu are looked up in sqlParent, so it has to
  // be reread after a parent is stored or deleted.
  if (main_.sqlParent->Active()) main_.sqlParent->Refresh();
}
