/*
 * Holds the datasets for former students, meaning Student rows whose GYear is not 0, together with
 * their checks, the save rules and the return to a class. An edit passes the field's OnValidate
 * handler, then tblStuBeforePost for the row as a whole, and after the save tblStuAfterPost
 * refreshes main_.sqlStu. ReturnToClass does not take that path: it writes with its own SQL inside
 * a transaction and refreshes the open datasets afterwards. The filter, the lookup query, the
 * count and the return all test GYear<>0 and have to change together.
 */
#include "kdStuHDm.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/kdStuDm.h"

namespace {

// Adds a field computed from another table: the value in key is searched for in sourceKey of
// source, and result is shown. STATE, for example, is matched against Code in tblState and gives
// StateDesc from Description.
void AddLookup(Dataset& ds, const QString& name, int size, const QString& key, Dataset* source, const char* sourceKey,
               const char* result) {
  ds.AddLookupField(name, FieldType::String, size, key, source, QString::fromLatin1(sourceKey), QString::fromLatin1(result));
}

// An empty value passes, so a grade can be cleared again. The comparison is exact and
// case-sensitive: with A to E allowed, "A" is accepted and "a" is refused by the throw.
void RequireOneOf(const Field& f, std::initializer_list<const char*> allowed, const char* message) {
  const QString v = f.AsString();
  if (v.isEmpty()) return;
  for (const char* a : allowed)
    if (v == QLatin1String(a)) return;
  throw EQuorvelError(QString::fromLatin1(message));
}

}  // namespace

TdmStuH::TdmStuH(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmStuH"));
  tblStu = MakeTable(QStringLiteral("tblStu"), QStringLiteral("Student"), QStringLiteral("Code"));
  tblStu->Tag = 1;
  AddLookup(*tblStu, QStringLiteral("SecSchDesc"), 30, QStringLiteral("SECDRSCH"), main_.tblSecSch, "Code", "Description");
  for (int i = 1; i <= 5; ++i)
    AddLookup(*tblStu, QStringLiteral("ExC%1Desc").arg(i), 35, QStringLiteral("EXC%1").arg(i), main_.tblExClass, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("SGrp_Desc"), 30, QStringLiteral("SGROUP"), main_.tblSportGrp, "Code", "Description");
  // Each prefix yields a key and two fields: F gives FICNO, FName and FCName. All three read
  // main_.sqlParent, so one parent record serves whichever role its IC number is entered in.
  for (const char* p : {"F", "M", "G"}) {
    const QString key = QString::fromLatin1(p) + QStringLiteral("ICNO");
    AddLookup(*tblStu, QString::fromLatin1(p) + QStringLiteral("Name"), 70, key, main_.sqlParent, "IcNo", "Name");
    AddLookup(*tblStu, QString::fromLatin1(p) + QStringLiteral("CName"), 12, key, main_.sqlParent, "IcNo", "CName");
  }
  AddLookup(*tblStu, QStringLiteral("StateDesc"), 35, QStringLiteral("STATE"), main_.tblState, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("CountryDesc"), 35, QStringLiteral("COUNTRY"), main_.tblCtry, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("SickDesc"), 50, QStringLiteral("HEALTHREM"), main_.tblSick, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("CareerDesc"), 35, QStringLiteral("JOBTYPE"), main_.tblJobTyp, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("DutyDesc1"), 35, QStringLiteral("DUTYC1"), main_.tblDuty, "Code", "Description");
  AddLookup(*tblStu, QStringLiteral("DutyDesc2"), 35, QStringLiteral("DUTYC2"), main_.tblDuty, "Code", "Description");
  tblStu->FieldByName(QStringLiteral("CODE")).Tag = -1;
  tblStu->FieldByName(QStringLiteral("NAME")).Tag = -2;
  tblStu->SetFilter(QStringLiteral("GYear<>0"));
  tblStu->SetFiltered(true);
  dsStu = new DataSource(tblStu, this);

  sqlLookup = MakeQuery(QStringLiteral("sqlLookup"), {},
                        QStringLiteral("SELECT Code, Name, CName, Sex \nFROM Student\nWHERE GYear<>0\nORDER BY Code"));
  sqlLookup->Tag = 1;
  // Unlike tblStu and sqlLookup, this query gets no Tag. It needs a student's code first, so
  // OpenLibrary opens it for each row shown.
  sqlLibrary = MakeQuery(QStringLiteral("sqlLibrary"), {},
                         QStringLiteral("SELECT t.StuID, t.BookID, b.Name, t.DateOut, t.ExpDate, \nt.DateRet, t.Payment, t.Penalty \n"
                                        "FROM BkTrx t, Book b\nWHERE b.Code=t.BookID AND\n"
                                        "(t.DateRet is null or (t.Payment-t.Penalty>0))\nAND t.StuID =:sCode"));
  dsLibrary = new DataSource(sqlLibrary, this);

  // The handlers are set before DataModuleCreate opens anything, so no row can be edited without
  // its checks.
  dsStu->OnStateChange = [this](DataSource& s) { dsStuStateChange(s); };
  tblStu->BeforePost = [this](Dataset& d) { tblStuBeforePost(d); };
  tblStu->AfterPost = [this](Dataset& d) { tblStuAfterPost(d); };
  // Assigns one check to several fields. A field holds a single OnValidate, so naming it in a
  // second bind would replace the first check.
  auto bind = [this](std::initializer_list<const char*> names, const std::function<void(Field&)>& fn) {
    for (const char* n : names) tblStu->FieldByName(QString::fromLatin1(n)).OnValidate = fn;
  };
  bind({"NAME", "CLASS", "SEX"}, [this](Field& f) { CheckForBlank(f); });
  bind({"BDATE"}, [this](Field& f) { tblStuBDATEValidate(f); });
  bind({"QDATE"}, [this](Field& f) { tblStuQDATEValidate(f); });
  bind({"UPSRC1", "UPSRC2", "UPSRB1", "UPSRB2", "UPSRE", "UPSRE1", "UPSRM", "UPSRS"}, [this](Field& f) { tblStuUPSRC1Validate(f); });
  bind({"UPSRP"}, [this](Field& f) { tblStuUPSRPValidate(f); });
  bind({"UPSRSP"}, [this](Field& f) { tblStuUPSRSPValidate(f); });
  bind({"UNIFINT", "SOCIINT", "SPORINT", "M1GRED4", "M1GRED5", "M1GRED6", "M4GRED4", "M4GRED5", "M4GRED6"},
       [this](Field& f) { tblStuUNIFINTValidate(f); });
  // Only the displayed text is translated; for editing, the stored code is returned as it is. Any
  // code other than M that is not empty shows as Perempuan.
  tblStu->FieldByName(QStringLiteral("SEX")).OnGetText = [](const Field& f, bool display) {
    const QString v = f.AsString();
    if (!display || v.isEmpty()) return v;
    return v == QLatin1String("M") ? QStringLiteral("Lelaki") : QStringLiteral("Perempuan");
  };
  DataModuleCreate();
}

// The handlers on tblStu and dsStu capture this, so the datasets are closed here while the object
// is still whole.
TdmStuH::~TdmStuH() { CloseAllDataSets(this); }

void TdmStuH::DataModuleCreate() {
  // The shared tables are opened before the module's own datasets, because the lookup fields of
  // tblStu take their descriptions from them.
  main_.OpenOrRefresh({main_.tblSysCnf, main_.tblRace, main_.tblReligion, main_.tblNation, main_.tblClass, main_.tblExClass,
                       main_.tblExClassP, main_.tblSportGrp, main_.tblHosTyp, main_.tblOKUCat, main_.tblTrans, main_.tblBloodT,
                       main_.tblGuard, main_.tblExC, main_.tblExA, main_.sqlParent, main_.sqlStu,
                       // the tables the description fields name
                       main_.tblSecSch, main_.tblState, main_.tblCtry, main_.tblSick, main_.tblJobTyp, main_.tblDuty});
  OpenTaggedDataSets(this);
}

int TdmStuH::CountExStudents() const {
  return Db().Scalar(QStringLiteral("SELECT Count(*) TotStu FROM Student WHERE GYear<>0")).toInt();
}

QStringList TdmStuH::OpenClasses() const {
  QStringList classes;
  // COALESCE counts a class whose Closed was never filled in as open; a plain Closed = 0 would
  // leave it out, since NULL equals nothing in SQL.
  QSqlQuery q = Db().Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd,ClassPos"));
  while (q.next()) classes << q.value(0).toString();
  return classes;
}

void TdmStuH::OpenLibrary(const QString& code) {
  // Closing first means that a failed Open leaves no rows of the previous student behind. Only
  // database errors are swallowed below.
  sqlLibrary->Close();
  sqlLibrary->SetParam(QStringLiteral("sCode"), code);
  try {
    sqlLibrary->Open();
  } catch (const EDatabaseError&) {
    // An old school without the library tables: the page stays empty, unannounced.
  }
}

// ---------------------------------------------------------------- checks and save

void TdmStuH::dsStuStateChange(DataSource& source) {
  // The key fields are locked only while an existing row is in Edit state and released in every
  // other state.
  if (Dataset* ds = source.DataSet()) SetKeyFieldsReadOnly(*ds, ds->State() == DataSetState::Edit);
}

void TdmStuH::CheckForBlank(Field& f) { RequireValue(f); }

void TdmStuH::tblStuBDATEValidate(Field& f) {
  // A birth date may be left empty; one that is entered is checked against the session's work
  // date.
  if (!f.IsNull()) RequireEntryDate(f.AsDate(), main_.Session.WorkDate);
}

void TdmStuH::tblStuQDATEValidate(Field& f) {
  if (f.IsNull()) return;
  RequireEntryDate(f.AsDate(), main_.Session.WorkDate);
  const Field& reg = f.DataSet()->FieldByName(QStringLiteral("REGDATE"));
  // A quit date equal to the starting date passes. With a start on 5 March, 4 March is refused and
  // 5 March accepted. Without a starting date there is nothing to compare.
  if (!reg.IsNull() && f.AsDate() < reg.AsDate())
    throw EQuorvelError(QStringLiteral("Invalid Date ! ") + f.Text() + QStringLiteral(" Below Starting Date."));
}

void TdmStuH::tblStuUPSRC1Validate(Field& f) {
  RequireOneOf(f, {"A", "B", "C", "D", "E", "T", "R"}, "UPSR Grade should be A, B, C, D, E, T or R only ! ");
}

void TdmStuH::tblStuUPSRPValidate(Field& f) { RequireOneOf(f, {"L", "G"}, "UPSR PAFA should be L or G only ! "); }

void TdmStuH::tblStuUPSRSPValidate(Field& f) {
  RequireOneOf(f, {"I", "II", "III", "IV"}, "UPSR PEKA should be I,II,III or IV only ! ");
}

void TdmStuH::tblStuUNIFINTValidate(Field& f) {
  RequireOneOf(f, {"A", "B", "C", "D", "E"}, "Grade should be A, B, C, D, or E only ! ");
}

// The row is validated first, so a refused row throws before DeriveFamily works on it.
void TdmStuH::tblStuBeforePost(Dataset& ds) {
  ValidateRow(ds);
  TdmStu::DeriveFamily(Db(), ds);
  Field& gYear = ds.FieldByName(QStringLiteral("GYEAR"));
  // In SQL a NULL satisfies neither GYear=0 nor GYear<>0, so the student would be missing from
  // both the current and the former ones. Storing 0 makes the row a current student.
  if (gYear.IsNull()) gYear.SetValue(0);
}

// The list is refreshed only if something has already opened it; a save here does not open it.
void TdmStuH::tblStuAfterPost(Dataset&) {
  // A row whose quit year was emptied is a current student again.
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();
}

// ---------------------------------------------------------------- return to class

QString TdmStuH::ReturnRemark(const QString& remark, const QDate& regDate, const QString& regStd, const QDate& qDate,
                              const QString& quitTo, const QString& qRem, const QString& lastClass) {
  // A missing date is written as nothing, and the sentence around it stays.
  auto date = [](const QDate& d) { return d.isValid() ? DateToStr(d) : QString(); };
  // The old remark is kept and the new record starts on its own line, so several returns add up to
  // a history. Leaving from class 6B ends the line with "Last Class: 6B".
  return remark + QChar(10) + QStringLiteral("Previous Record: Enroll on ") + date(regDate) + QStringLiteral(" in Standard ") +
         regStd + QStringLiteral("; Have been quit on ") + date(qDate) + QStringLiteral(" to ") + quitTo +
         QStringLiteral(" because ") + qRem + QStringLiteral("; Last Class: ") + lastClass;
}

// The right is bit 5 of the mask, value 32: a mask of 33 has it, 31 does not. A privileged session
// needs no bit.
bool TdmStuH::MayReturn() const { return main_.Session.Privileged() || (tblStu->RightsMask() & (1 << 5)) != 0; }

// The right is tested again here, although the form disables its button by the same rule, so other
// callers are held to it too. The checks come before the transaction, and the result is the seat
// number given.
int TdmStuH::ReturnToClass(const QString& code, const QString& cls, const QDate& startDate) {
  if (!MayReturn()) throw ERightsError(QStringLiteral("You have no rights to return a student to class !"));
  if (cls.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Class Cannot Be Blank !"));
  if (!startDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Starting Date !"));
  DbConnection& db = Db();
  int seat = 1;
  {
    TransactionGuard guard(db);
    // The GYear<>0 condition makes a student who has been returned in the meantime "Not Found", so
    // the same return is not carried out twice.
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT Class, RegDate, RegStd, QDate, QuitTo, QRem, Remark FROM Student WHERE Code = ? AND GYear<>0"), {code});
    if (!q.next()) throw EQuorvelError(QStringLiteral("Student ") + code + QStringLiteral(" Not Found !"));
    // The remark has to be composed before the UPDATE, which overwrites or clears the dates,
    // class, destination and reason it quotes. The indexes follow the SELECT list: 6 is Remark, 0
    // is Class.
    const QString remark = ReturnRemark(q.value(6).toString(), q.value(1).toDate(), q.value(2).toString(), q.value(3).toDate(),
                                        q.value(4).toString(), q.value(5).toString(), q.value(0).toString());
    q.finish();
    // The new seat follows the highest one among the current students of the class: 31 gives 32,
    // and gaps are not filled. MAX over no rows is NULL, so an empty class starts at 1.
    const QVariant maxSeq = db.Scalar(QStringLiteral("SELECT MAX(SeqNo) SeqNo FROM Student WHERE GYear=0 AND Class=?"), {cls});
    seat = maxSeq.isNull() ? 1 : maxSeq.toInt() + 1;
    // The values are bound by position, and cls appears twice, for Class and for RegStd. Setting
    // GYear to 0 is what moves the student out of the former ones.
    db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET Class = ?, Remark = ?, SeqNo = ?, RegDate = ?, RegStd = ?, GYear = 0, "
                                      "QDate = NULL, QuitTo = '', QRem = '' WHERE Code = ?"),
                       {cls, remark, seat, startDate, cls, code});
    guard.Commit();
  }
  // Runs after the commit, so the datasets read the final row: the student drops out of tblStu and
  // sqlLookup. Datasets that are not open are left closed.
  for (Dataset* ds : {static_cast<Dataset*>(tblStu), static_cast<Dataset*>(sqlLookup), static_cast<Dataset*>(main_.sqlStu)})
    if (ds->Active()) ds->Refresh();
  return seat;
}
