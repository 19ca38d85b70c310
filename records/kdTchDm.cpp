/*
 * Builds the teacher table with its lookup fields, field checks and event handlers, and hooks the
 * login account, audit trail and portal hand-over onto each save and delete. The constructor wires
 * everything first and opens the data last. From then on the dataset's events drive the code: the
 * Before handlers store what will be lost once the row is written (old texts, insert flag, deleted
 * code, portal upload), and the After handlers use it to refresh shared tables and decide what the
 * portal is told. An After handler therefore relies on its Before handler having run for the same
 * row.
 */
#include "kdTchDm.h"

#include <QDir>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/LoggedTable.h"
#include "framework/SqlFuc.h"
#include "framework/WhereUsed.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "framework/TrxLog.h"
#include "shell/kdUserDm.h"

namespace {
// First text of the search list. A teacher counts as current while QDate is null, and the same
// test on QDATE decides in the handlers below whether the portal gets an update or a removal.
const QString kCurrentLookup =
    QStringLiteral("SELECT Code, Name, CName, ICNo, Sex FROM Teacher WHERE QDate is null ORDER BY Name");

// The job lookups: prefix of the display field, key column prefix, shared table.
struct JobLookup {
  // "%1" in both texts is replaced by the job number 1 to 6, so "SJ%1Desc" with 2 gives the field
  // SJ2Desc, looked up through the key column TSCJOB2.
  const char* display;
  const char* key;
  // A pointer to member, because this constant table exists before any TdmMain does; the
  // constructor resolves it against its own main_.
  SqlTable* TdmMain::*table;
};
const JobLookup kJobs[] = {
    {"SJ%1Desc", "TSCJOB%1", &TdmMain::tblTscJob},
    {"CJ%1Desc", "TCCJOB%1", &TdmMain::tblTccJob},
    {"HJ%1Desc", "HEMJOB%1", &TdmMain::tblHemJob},
};
}  // namespace

// Reads the settings through main.db, so the connection must be usable before this constructor is
// called. The other constructor takes settings the caller already has.
TdmTch::TdmTch(TdmMain& main, QObject* owner) : TdmTch(main, TSysSettings::Read(*main.db), owner) {}

TdmTch::TdmTch(TdmMain& main, const TSysSettings& settings, QObject* owner)
    : TDataModule(main.db, owner), main_(main), settings_(settings) {
  setObjectName(QStringLiteral("dmTch"));
  // Every column of the table, then the display-only lookups.
  tblTch = MakeTable<TLoggedTable>(QStringLiteral("tblTch"), QStringLiteral("TEACHER"), QStringLiteral("NAME"),
                                   {.required = true});
  tblTch->Tag = 1;
  // Writes go to TEACHER and find their row by CODE, although the table is ordered by NAME; a
  // changed name thus still updates the right row.
  tblTch->SetUpdateTable(QStringLiteral("TEACHER"), QStringLiteral("CODE"));
  Field& code = tblTch->FieldByName(QStringLiteral("CODE"));
  code.Required = true;
  code.Tag = 1;
  code.SetDisplayLabel(QStringLiteral("Teacher ID"));
  tblTch->FieldByName(QStringLiteral("NAME")).SetDisplayLabel(QStringLiteral("Name"));
  tblTch->FieldByName(QStringLiteral("SEX")).SetDisplayLabel(QStringLiteral("Sex"));
  tblTch->FieldByName(QStringLiteral("ICNO")).SetDisplayLabel(QStringLiteral("I/C No."));
  tblTch->FieldByName(QStringLiteral("BDATE")).SetDisplayLabel(QStringLiteral("Date of Birth"));
  tblTch->FieldByName(QStringLiteral("REGDATE")).SetDisplayLabel(QStringLiteral("Starting Date"));
  tblTch->FieldByName(QStringLiteral("QDATE")).SetDisplayLabel(QStringLiteral("Quit Date"));

  // The lookup fields hold no data of their own: they show the Description whose Code matches the
  // key column. The main module's tables must be open for that, which DataModuleCreate sees to.
  tblTch->AddLookupField(QStringLiteral("StateDesc"), FieldType::String, 35, QStringLiteral("STATE"), main_.tblState,
                         QStringLiteral("Code"), QStringLiteral("Description"));
  tblTch->AddLookupField(QStringLiteral("Pos_Desc"), FieldType::String, 35, QStringLiteral("POSTITLE"),
                         main_.tblTchPos, QStringLiteral("Code"), QStringLiteral("Description"));
  // Three job kinds times six numbers makes 18 lookup fields.
  for (const JobLookup& j : kJobs)
    for (int i = 1; i <= 6; ++i)
      tblTch->AddLookupField(QString::fromLatin1(j.display).arg(i), FieldType::String, 70,
                             QString::fromLatin1(j.key).arg(i), main_.*j.table, QStringLiteral("Code"),
                             QStringLiteral("Description"));

  // Field rules.
  code.OnValidate = [this](Field& f) { tblTchCODEValidate(f); };
  for (const char* required : {"NAME", "SEX", "ICNO"})
    tblTch->FieldByName(QLatin1String(required)).OnValidate = [](Field& f) { RequireValue(f); };
  tblTch->FieldByName(QStringLiteral("BDATE")).OnValidate = [this](Field& f) { tblTchBDATEValidate(f); };
  tblTch->FieldByName(QStringLiteral("QDATE")).OnValidate = [this](Field& f) { tblTchQDATEValidate(f); };
  tblTch->FieldByName(QStringLiteral("SEX")).OnGetText = [](const Field& f, bool display) {
    if (!display) return f.AsString();  // an editor edits the stored letter
    return f.AsString() == QStringLiteral("M") ? QStringLiteral("Lelaki") : QStringLiteral("Perempuan");
  };

  tblTch->OnNewRecord = [this](Dataset&) { tblTchNewRecord(); };
  tblTch->BeforeEdit = [this](Dataset&) { tblTchBeforeEdit(); };
  tblTch->AfterEdit = [this](Dataset&) { tblTchAfterEdit(); };
  tblTch->BeforePost = [this](Dataset&) { tblTchBeforePost(); };
  tblTch->AfterPost = [this](Dataset&) { tblTchAfterPost(); };
  tblTch->AfterCancel = [this](Dataset&) { tblTchAfterCancel(); };
  tblTch->BeforeDelete = [this](Dataset&) { tblTchBeforeDelete(); };
  tblTch->AfterDelete = [this](Dataset&) { tblTchAfterDelete(); };

  dsTch = new DataSource(tblTch, this);
  dsTch->setObjectName(QStringLiteral("dsTch"));
  dsTch->OnStateChange = [this](DataSource&) { dsTchStateChange(); };

  auto makeQuery = [this](const char* name, const QString& sql) { return MakeQuery(QLatin1String(name), {}, sql); };
  sqlLookup = makeQuery("sqlLookup", kCurrentLookup);
  sqlSort = makeQuery("sqlSort", {});
  // Both halves list the subjects this teacher gives. The first marks with '*' the classes where
  // he is also the form teacher, the second leaves a blank for classes whose form teacher is
  // someone else.
  sqlClass = makeQuery(
      "sqlClass",
      QStringLiteral("SELECT c.Code, '*' as Star, c.Subject, s.Description SubjName FROM ClassD c, Class m, Subject s "
                     "WHERE m.Code=c.Code AND s.Code=c.Subject AND m.FormTch =:sCode AND c.SubjTch =:sCode "
                     "UNION SELECT c.Code, ' ' as Star, c.Subject, s.Description SubjName FROM ClassD c, Class m, "
                     "Subject s WHERE m.Code=c.Code AND s.Code=c.Subject AND m.FormTch <>:sCode AND c.SubjTch "
                     "=:sCode"));
  // StuID is matched against the teacher's code here. A returned book stays listed while its fine
  // is not fully paid: with Penalty 5 and Payment 2 it shows, with Payment 5 it drops out.
  sqlLibrary = makeQuery(
      "sqlLibrary",
      QStringLiteral("SELECT t.StuID, t.BookID, b.Name, t.DateOut, t.ExpDate, t.DateRet, t.Payment, t.Penalty "
                     "FROM BkTrx t, Book b WHERE b.Code=t.BookID AND (t.DateRet is null or (t.Payment<t.Penalty)) "
                     "AND t.StuID =:sCode"));

  TrxLog = new TTrxLog(this);
  TrxLog->UserCode = main.Session.UserCode;
  TrxLog->IB_Connection = main_.db;
  TrxLog->LogMsg = QStringLiteral("Teacher Maintenance");
  TrxLog->TrxSource = QStringLiteral("SA");
  TrxLog->TrxType = QStringLiteral("TCH");
  tblTch->SetTrxLog(TrxLog, QStringLiteral("TEACHER"));
  // A new teacher's login account, and on a delete his account with its rights rows, belong to
  // the teacher's own transaction. The account is made only for a new row, so an account a
  // supervisor removed is not made again by a later save.
  tblTch->InsertDependants = [this](const Dataset::Record&) {
    // BeforePost has already trimmed CODE, so the account is made under the same key as the stored
    // row.
    AddLoginAccount(Db(), tblTch->FieldByName(QStringLiteral("CODE")).AsString(),
                    tblTch->FieldByName(QStringLiteral("NAME")).AsString());
  };
  tblTch->BeforeWriteDelete = [this](const Dataset::Record& row) {
    // Each entry gives a table, the column in it that holds a teacher code, and a readable label.
    // A new column that refers to teachers must be added here, or the check will not look at it.
    static const QList<TWhereUsed> places{
        {QStringLiteral("Class"), QStringLiteral("FormTch"), QStringLiteral("Class Form Teacher")},
        {QStringLiteral("Class"), QStringLiteral("HealTch"), QStringLiteral("Class Health Teacher")},
        {QStringLiteral("ClassD"), QStringLiteral("SubjTch"), QStringLiteral("Class Subject Teacher")},
        {QStringLiteral("ExClass"), QStringLiteral("TchID"), QStringLiteral("Co-C Teacher")}};
    // The code is taken from the record handed in, not from the table's current row.
    CheckNotUsed(Db(), row.values.at(tblTch->FieldByName(QStringLiteral("CODE")).Index()).toString(), places,
                 OnProgress);
  };
  tblTch->DeleteDependants = [this](const Dataset::Record& row) {
    TdmUser(Db()).DeleteUser(row.values.at(tblTch->FieldByName(QStringLiteral("CODE")).Index()).toString());
  };
  // Must stay last: opening the table needs the fields, handlers and log set up above.
  DataModuleCreate();
}

// The destructor body runs before the members are destroyed, so handlers that fire while the
// datasets close still find them alive.
TdmTch::~TdmTch() { DataModuleDestroy(); }


void TdmTch::DataModuleCreate() {
  // The shared tables come before the teacher table, whose lookup fields read from them.
  main_.OpenOrRefresh({main_.tblUsers, main_.tblSysCnf, main_.tblRace, main_.tblReligion,
                         main_.tblNation, main_.tblState, main_.tblTchSess, main_.tblTchPos,
                         main_.tblTscJob, main_.tblTccJob, main_.tblHemJob, main_.sqlTch});
  OpenTaggedDataSets(this);
}

void TdmTch::DataModuleDestroy() { CloseAllDataSets(this); }

void TdmTch::SetCodeFilter(const QString& code) {
  // The old filter is dropped first, so an empty code simply leaves every row showing.
  tblTch->SetFiltered(false);
  codeFilter_ = code;
  if (!code.isEmpty()) FilterTableByValue(*tblTch, QStringLiteral("Code"), code);
}

QString TdmTch::PhotoFileName(const QString& code) const { return PhotoFileName(main_.Session.DataPath, code); }

QString TdmTch::PhotoFileName(const QString& dataPath, const QString& code) {
  return PhotoFilePath(dataPath, code);
}

// The code can be typed only while a row is being inserted. Once stored it is fixed, since the
// login account and the photo's file name are built from it.
void TdmTch::dsTchStateChange() { SetKeyFieldsReadOnly(*tblTch, tblTch->State() == DataSetState::Edit); }

void TdmTch::tblTchNewRecord() {
  // Empty old texts make the comparison in AfterPost see a change, so a new teacher is sent to the
  // portal.
  oldName_.clear();
  oldTel_.clear();
  oldType_.clear();
  tblTch->FieldByName(QStringLiteral("TCHTYPE")).SetValue(QStringLiteral("T"));
  tblTch->FieldByName(QStringLiteral("REGDATE")).SetValue(main_.Session.Today());
}

void TdmTch::tblTchBeforeEdit() {
  // For a teacher who has quit the old texts are left empty on purpose. If QDATE is then cleared
  // and nothing else changes, his name still differs from the empty text and AfterPost sends him
  // to the portal again.
  if (!tblTch->FieldByName(QStringLiteral("QDATE")).IsNull()) {
    oldName_.clear();
    oldTel_.clear();
    oldType_.clear();
  } else {
    oldName_ = tblTch->FieldByName(QStringLiteral("NAME")).AsString();
    oldTel_ = tblTch->FieldByName(QStringLiteral("TEL")).AsString();
    oldType_ = tblTch->FieldByName(QStringLiteral("TCHTYPE")).AsString();
  }
}

void TdmTch::tblTchAfterEdit() {
  const QString code = tblTch->FieldByName(QStringLiteral("CODE")).AsString();
  tblTch->StartLog(QStringLiteral("E"), code, code);
}

void TdmTch::tblTchBeforePost() {
  // Kept in a member because the table is no longer in Insert state when AfterPost runs.
  posting_insert_ = tblTch->State() == DataSetState::Insert;
  // The key is cut first, so the duplicate check sees the code that will be stored.
  Field& code = tblTch->FieldByName(QStringLiteral("CODE"));
  // "T01 " is stored as "T01". Only an insert needs this, as the key is read-only during an edit.
  if (posting_insert_ && !code.IsNull() && code.AsString() != code.AsString().trimmed())
    code.SetValue(code.AsString().trimmed());
  ValidateRow(*tblTch);
}

bool TdmTch::PortalEnabled() const { return settings_.PortalTeachers; }

void TdmTch::SendToPortal(const QString& code, bool del) {
  // The record is stored already: a failed hand-over reaches the caller (the window's guard
  // shows it) and never undoes the change.
  ExportTeacherToPortal(code, del);
}

void TdmTch::tblTchAfterPost() {
  const QString code = tblTch->FieldByName(QStringLiteral("CODE")).AsString();
  const QString name = tblTch->FieldByName(QStringLiteral("NAME")).AsString();
  // Only an insert adds a login account, so other saves leave the users table alone.
  if (posting_insert_ && main_.tblUsers->Active()) main_.tblUsers->Refresh();
  posting_insert_ = false;
  Q_EMIT RowsChanged();
  main_.OpenOrRefresh({main_.sqlTch});
  // The row, its audit row and a new teacher's account are committed: now the portal is told.
  if (PortalEnabled()) {
    // A quit teacher is sent as a removal on every save. A current one is sent only if name,
    // telephone or type changed, so editing a remark alone sends nothing. This step comes last, so
    // a failed hand-over cannot skip the refreshes above.
    if (!tblTch->FieldByName(QStringLiteral("QDATE")).IsNull())
      SendToPortal(code, true);
    else if (name != oldName_ || tblTch->FieldByName(QStringLiteral("TEL")).AsString() != oldTel_ ||
             tblTch->FieldByName(QStringLiteral("TCHTYPE")).AsString() != oldType_)
      SendToPortal(code, false);
  }
}

void TdmTch::tblTchAfterCancel() {
  tblTch->CancelLog();
  posting_insert_ = false;
}

void TdmTch::tblTchBeforeDelete() {
  // The where-used check runs in the delete's own transaction (BeforeWriteDelete).
  const QString code = tblTch->FieldByName(QStringLiteral("CODE")).AsString();
  tblTch->StartLog(QStringLiteral("D"), code, code);
  // Kept because the row, and its CODE with it, is gone when AfterDelete runs.
  deletedCode_ = code;
  // The portal's record of the removal is read while the row is there; it goes after the commit.
  deletionUpload_ = {};
  if (PortalEnabled() && HasTeacherPortalDeletion()) deletionUpload_ = TeacherDeletionToPortal(code);
}

void TdmTch::tblTchAfterDelete() {
  // The teacher, his account with its rights rows and the audit row are gone together; only now
  // is the portal told.
  Q_EMIT RowsChanged();
  if (main_.tblUsers->Active()) main_.tblUsers->Refresh();
  main_.OpenOrRefresh({main_.sqlTch});
  if (!PortalEnabled()) return;
  if (HasTeacherPortalDeletion()) {
    // The member is emptied before the call, so an upload that throws is not left behind for a
    // later delete.
    const std::function<void()> upload = std::exchange(deletionUpload_, {});
    if (upload) upload();
  } else {
    SendToPortal(deletedCode_, true);
  }
}

void TdmTch::tblTchCODEValidate(Field& f) { RequireUniqueKey(f); }

void TdmTch::tblTchBDATEValidate(Field& f) {
  // An empty birth date is accepted; only an entered one is checked against the session's work
  // date.
  if (!f.IsNull()) RequireEntryDate(f.AsDate(), main_.Session.WorkDate);
}

void TdmTch::tblTchQDATEValidate(Field& f) {
  if (f.IsNull()) return;
  const QDate q = f.AsDate();
  RequireEntryDate(q, main_.Session.WorkDate);
  const Field& reg = tblTch->FieldByName(QStringLiteral("REGDATE"));
  // Quitting on the starting day itself is allowed: with a start on the 10th, the 10th passes and
  // the 9th raises the error. Without a starting date this comparison is skipped.
  if (!reg.IsNull() && q < reg.AsDate()) {
    throw EQuorvelError(QStringLiteral("Invalid Date ! ") + DateToStr(q) + QStringLiteral(" Below Starting Date."));
  }
}
