/*
 * Supplies the attendance register's rules to the batch document framework and does the work a
 * save or delete causes outside the school database. Definition packs the rules into callbacks
 * that receive the module as an argument, because it runs before the TdmAbsent object's own
 * members exist. On a save or delete, outside() writes to the remote database in an open
 * transaction and returns a TAbsentOutside, whose Commit finishes the remote and portal work once
 * the register is stored. InitialAllAttendance bypasses the document and inserts header rows
 * directly.
 */
#include "kdAbsDm.h"

#include <QSqlQuery>
#include <optional>
#include <utility>

#include "framework/PortalExport.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");
const QString kAbsDate = QStringLiteral("AbsDate");
const QString kAbsType = QStringLiteral("AbsType");
const QString kPresent = QStringLiteral("1");
// Every bit of a non-negative int is set, so single-bit tests such as "& 1" and "& (1 << 5)" all
// pass.
constexpr int kAllRights = 2147483647;

QString ClassDescription(DbConnection& db, const QString& cls) {
  if (cls.isEmpty()) return {};
  return db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
}

QString Reason(const std::exception& e) {
  if (const auto* q = dynamic_cast<const EQuorvelError*>(&e)) return q->Message();
  return QString::fromLocal8Bit(e.what());
}

// A key another workstation stored meanwhile.
bool IsKeyViolation(const EDatabaseError& e) {
  // The SQL code counts only when the driver reports no GDS code (0); otherwise the two listed GDS
  // codes decide alone.
  return e.GdsCode() == 335544665 || e.GdsCode() == 335544349 || (e.GdsCode() == 0 && e.SqlCode() == -803);
}

// The outside work of one save or delete: the remote transaction, and the portal's upload.
class TAbsentOutside : public TBatchDocOutside {
 public:
  TAbsentOutside(bool deleted, QString cls, QDate day) : deleted_(deleted), cls_(std::move(cls)), day_(day) {}
  ~TAbsentOutside() override {
    // Commit empties remote_, so a pointer still set here means Commit never ran. The catch
    // swallows everything because an exception leaving a destructor ends the program.
    if (!remote_) return;
    try {
      remote_->Rollback();  // the school database's save failed, or nothing was committed
    } catch (...) {
    }
  }
  void OpenRemote(TAbsentRemote& remote) {
    // remote_ is set only once the transaction has started, so a failed start leaves nothing to
    // roll back. The pointer is borrowed: TdmAbsent owns the remote.
    remote.StartTransaction();
    remote_ = &remote;
  }
  void ExportAfterCommit() { exportAfter_ = true; }
  void SetUpload(TPortalUpload upload) { upload_ = std::move(upload); }

  // The remote and the portal are handled independently: a failure of the first is noted and the
  // second still runs. Whatever failed is then thrown as one message, a line for each, opening
  // with the fact that the register itself is stored or deleted.
  void Commit() override {
    const QString done = deleted_ ? QStringLiteral("The register is deleted") : QStringLiteral("The register is saved");
    QStringList failures;
    // Clearing remote_ before the commit keeps the destructor from rolling back a second time.
    if (TAbsentRemote* remote = std::exchange(remote_, nullptr)) {
      try {
        remote->Commit();
      } catch (const std::exception& e) {
        failures << done + QStringLiteral(", but the online absence enquiry database was not updated: ") + Reason(e);
        try {
          remote->Rollback();
        } catch (...) {
        }
      }
    }
    try {
      // A save builds its upload here, from the committed rows, while a delete brought one along
      // through SetUpload. Either may be empty, hence the test before the call.
      if (exportAfter_) upload_ = ExportAttendanceToPortal(cls_, false, day_);
      if (upload_) upload_();
    } catch (const std::exception& e) {
      failures << done + QStringLiteral(", but the portal was not updated: ") + Reason(e);
    }
    if (!failures.isEmpty()) throw EQuorvelError(failures.join(u'\n'));
  }

 private:
  bool deleted_;
  QString cls_;
  QDate day_;
  TAbsentRemote* remote_ = nullptr;
  bool exportAfter_ = false;
  TPortalUpload upload_;
};
}  // namespace

// ---------------------------------------------------------------- marks

const QList<TAttendanceMark>& AttendanceMarks() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The codes are stored in the database: a code dropped or changed here leaves old rows without a
  // label.
  static const QList<TAttendanceMark> marks = {
      {QStringLiteral("Hadir"), QStringLiteral("1")},         {QStringLiteral("Tidak Hadir"), QStringLiteral("0")},
      {QStringLiteral("Sakit"), QStringLiteral("S")},         {QStringLiteral("Cuti"), QStringLiteral("C")},
      {QStringLiteral("Lewat"), QStringLiteral("L")},         {QStringLiteral("Kebenaran"), QStringLiteral("K")},
      {QStringLiteral("Bersebab"), QStringLiteral("B")},      {QStringLiteral("Wakil Sekolah"), QStringLiteral("W")},
      {QStringLiteral("Ponteng"), QStringLiteral("P")},
  };
  return marks;
}

QString AttendanceMarkLabel(const QString& code) {
  for (const TAttendanceMark& m : AttendanceMarks())
    if (m.Code == code) return m.Label;
  return {};
}

// Works by exclusion, so "0", "S" or "P" count, and so does an empty or unknown code. A new mark
// that should not count must be added here.
bool IsCountedAbsence(const QString& absType) {
  return absType != kPresent && absType != QLatin1String("L") && absType != QLatin1String("W") &&
         absType != QLatin1String("K");
}

bool IsLateMark(const QString& absType) { return absType == QLatin1String("L"); }

// ---------------------------------------------------------------- settings

TAbsentConfig TAbsentConfig::Read(DbConnection& db, const QString& schoolId) {
  TAbsentConfig c;
  c.SchoolId = schoolId;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Abs2Web, TESSARS, SecuChk, AbsInit, StDate1 FROM SysConfig"));
  // Without a SysConfig row the defaults stay: every switch 0 and no semester start. Null switches
  // also read as 0.
  if (q.next()) {
    c.Abs2Web = q.value(0).toInt();
    c.TesSars = q.value(1).toInt();
    c.SecuChk = q.value(2).toInt();
    c.AbsInit = q.value(3).toInt();
    c.StDate1 = q.value(4).isNull() ? QDate() : q.value(4).toDate();
  }
  return c;
}

// ---------------------------------------------------------------- the kind

TBatchDocDef TdmAbsent::Definition(TdmMain& main) {
  main.OpenOrRefresh({main.tblSysCnf, main.sqlStu, main.tblClass, main.tblHoliday});
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("Absent");
  def.DetailTable = QStringLiteral("AbsentD");
  def.KeyFields = {kClass, kAbsDate};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Date")};
  def.KeyCaption = QStringLiteral("Class, Date");
  def.ListSQL = QString::fromLatin1(kListSQL);
  // Only marks other than present are stored, so a loaded register needs its remaining lines
  // generated from the roll.
  def.GenerateOnLoad = true;
  def.DefineFields = [](TdmBatchDoc& module) {
    // The handlers below outlive this call, so they capture a pointer to the module and not the
    // local reference.
    TdmBatchDoc* dm = &module;
    dm->tblM->AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    dm->tblM->FieldByName(kClass).OnChange = [dm](Field& f) {
      // During loading AfterLoadHeader fills the description instead, once the class is in place.
      if (dm->Loading()) return;
      dm->tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(ClassDescription(*dm->Connection(), f.AsString()));
    };
    // A line the clerk changes is the clerk's from then on: a later clock loading leaves it alone.
    if (dm->tblD->FindField(QStringLiteral("ByClock")))
      dm->tblD->FieldByName(kAbsType).OnChange = [dm](Field&) {
        // Loading also sets AbsType; without this test, opening a register would wipe the clock
        // flag from its lines.
        if (!dm->Loading()) dm->tblD->FieldByName(QStringLiteral("ByClock")).Clear();
      };
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset& h) {
    h.FieldByName(QStringLiteral("ClassDesc"))
        .SetValue(ClassDescription(*dm.Connection(), h.FieldByName(kClass).AsString()));
  };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    h.FieldByName(kAbsDate).SetValue(dm.Session.Today());
  };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) { d.FieldByName(kAbsType).SetValue(kPresent); };
  def.ClassList = [](TdmBatchDoc& dm) {
    // An empty roll alone does not throw: when tblD already holds lines, the empty list is
    // returned as it is.
    const QString cls = dm.tblM->FieldByName(kClass).AsString();
    const QDate day = dm.tblM->FieldByName(kAbsDate).AsDate();
    QList<TBatchStudent> roll = ClassRoll(*dm.Connection(), cls, day);
    // A register with nobody to mark is refused with the reason, not shown as an empty line.
    if (roll.isEmpty() && dm.tblD->IsEmpty()) throw EQuorvelError(EmptyRollMessage(*dm.Connection(), cls, day));
    return roll;
  };
  // A class of 30 with one "S" and one "L" stores two rows. An empty mark also differs from "1"
  // and is stored.
  def.StoreDetail = [](TdmBatchDoc&, const Dataset& d) { return d.FieldByName(kAbsType).AsString() != kPresent; };
  // The cast here and in the two callbacks below requires that the module built on this definition
  // is a TdmAbsent.
  def.ValidateKey = [](TdmBatchDoc& dm, Field& f) { static_cast<TdmAbsent&>(dm).validateKey(f); };
  def.Guard = [](TdmBatchDoc& dm, TBatchDocAction action) {
    if (action == TBatchDocAction::Post && !dm.Edited()) static_cast<TdmAbsent&>(dm).guardNew();
  };
  def.Outside = [](TdmBatchDoc& dm, TBatchDocAction action) { return static_cast<TdmAbsent&>(dm).outside(action); };
  return def;
}

TdmAbsent::TdmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote, bool quick,
                     QObject* owner)
    : TdmBatchDoc(Definition(main), main.db, owner), main_(main), config_(config), quick_(quick) {
  setObjectName(QStringLiteral("dmAbsent"));
  remote_ = remote ? std::move(remote) : MakeAbsentRemote(config_.Abs2Web);
  // The session must be set before the list is opened, since OpenDocumentList chooses its query by
  // the user's code and privileges.
  Session = main_.Session;
  if (!quick_) OpenDocumentList();
}

TdmAbsent::~TdmAbsent() = default;

void TdmAbsent::OpenDocumentList() {
  // The user code fills :P0 of the teacher's query. Supervisors and the service user get the full
  // list even with the switch on.
  if (!Session.Privileged() && config_.SecuChk == 1) SetListSQL(QString::fromLatin1(kTeacherListSQL), {Session.UserCode});
  else SetListSQL(QString::fromLatin1(kListSQL));
  RetrieveDocument();
}

bool TdmAbsent::LoadRegister(const QString& cls, const QDate& day) {
  // The search leaves the list's cursor on the match, and RetrieveDocument loads from there. Only
  // listed registers can be found, so a teacher limited to his form classes gets false for another
  // class.
  for (sqlLookup->First(); !sqlLookup->Eof(); sqlLookup->Next())
    if (sqlLookup->FieldValue(kClass).toString() == cls && sqlLookup->FieldValue(kAbsDate).toDate() == day) {
      RetrieveDocument();
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- roll and rights

QList<TBatchStudent> TdmAbsent::ClassRoll(DbConnection& db, const QString& cls, const QDate& day) {
  QList<TBatchStudent> out;
  if (cls.isEmpty() || !day.isValid()) return out;
  // The day fills the last three parameters. With a QDate of 10 March a student is on the roll on
  // the 9th but not on the 10th; with a TDate of 10 March he is on it from the 10th itself.
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT Code, Name, CName, Class, Sex, SeqNo, QDate, OldCode FROM Student "
                     "WHERE Class = ? AND RegDate <= ? AND (QDate IS NULL OR QDate > ?) "
                     "AND (TDate IS NULL OR TDate <= ?) AND GYear = 0 ORDER BY Class, SeqNo, Code"),
      {cls, day, day, day});
  while (q.next()) {
    const QString oldCode = q.value(7).toString().trimmed();
    // A row with a QDate passed the query only because that date lies after the day, so this
    // student was still in the class then.
    const bool quitCopy = !q.value(6).isNull() && !oldCode.isEmpty();
    out << TBatchStudent{quitCopy ? oldCode : q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
  }
  return out;
}

QString TdmAbsent::EmptyRollMessage(DbConnection& db, const QString& cls, const QDate& day) {
  const QString shown = day.toString(ShortDateFormat);
  // MIN over no rows answers null, which selects the second message: nobody registers later
  // either.
  const QVariant first = db.Scalar(QStringLiteral("SELECT MIN(RegDate) FROM Student WHERE Class = ? AND RegDate > ? "
                                                  "AND (QDate IS NULL OR QDate > ?) AND GYear = 0"),
                                   {cls, day, day});
  if (!first.isNull() && first.toDate().isValid())
    return QStringLiteral("No pupil of class %1 was registered by %2 (the first registered on %3) ! Choose a later "
                          "date, or correct the pupils' Registration Date in Student Maintenance.")
        .arg(cls, shown, first.toDate().toString(ShortDateFormat));
  return QStringLiteral("Class %1 has no pupils on %2 ! Enter the class's pupils in Student Maintenance first.")
      .arg(cls, shown);
}

int TdmAbsent::FormRights(DbConnection& db, const TSessionInfo& session) {
  if (session.Privileged()) return kAllRights;
  if (session.UserCode.isEmpty()) return 0;
  try {
    // A missing row or a mask that is not a number leaves the result at 0, so the user is refused.
    bool ok = false;
    const int rights = db.Scalar(QStringLiteral("SELECT Rights FROM UserRights WHERE Code = ? AND FormName = ?"),
                                 {session.UserCode, QStringLiteral("FRMABSENT")})
                           .toInt(&ok);
    return ok ? rights : 0;
  } catch (const EDatabaseError&) {
    return 0;  // an unreadable mask is no rights
  }
}

// ---------------------------------------------------------------- checks

void TdmAbsent::validateKey(Field& f) {
  const QString cls = tblM->FieldByName(kClass).AsString();
  if (f.FieldName().compare(kClass, Qt::CaseInsensitive) == 0) {
    // A typed class (quick attendance) must be one of the school's.
    if (quick_ && !RecordExists(*Connection(), QStringLiteral("Class"), QStringLiteral("Code=?"), {cls}))
      throw EQuorvelError(QStringLiteral("Code ") + cls + QStringLiteral(" Not Found !"));
    return;
  }
  if (f.FieldName().compare(kAbsDate, Qt::CaseInsensitive) != 0) return;
  // The holiday test uses the class already in the header, which is why the class has to be
  // entered before the date.
  if (IsClassHoliday(*Connection(), cls, f.AsDate())) throw EQuorvelError(QStringLiteral("Holiday's Date entered !"));
  // The semester break is no school day of any class, entered as holidays or not.
  if (const TSchoolYear year = TSchoolYear::Load(*Connection()); year.InBreak(f.AsDate()))
    throw EQuorvelError(SemesterBreakMessage(year));
}

void TdmAbsent::guardNew() {
  // The checks below are for quick mode alone; in the full window this guard lets a new register
  // pass.
  if (!quick_) return;
  // Quick attendance adds registers only: the add right of the attendance window's row, and the
  // class's own check, as the attendance window asks them.
  if ((FormRights(*Connection(), Session) & 1) == 0)
    throw ERightsError(QStringLiteral("You have no rights to add record !"));
  const QString cls = tblM->FieldByName(kClass).AsString();
  if (!RecordExists(*Connection(), QStringLiteral("Class"), QStringLiteral("Code=?"), {cls}))
    throw EQuorvelError(QStringLiteral("Code ") + cls + QStringLiteral(" Not Found !"));
  RequireClassRights(*Connection(), Session, cls, QString());
}

// ---------------------------------------------------------------- outside work

std::unique_ptr<TBatchDocOutside> TdmAbsent::outside(TBatchDocAction action) {
  const bool deleted = action == TBatchDocAction::Delete;
  const QString cls = tblM->FieldByName(kClass).AsString();
  const QDate day = tblM->FieldByName(kAbsDate).AsDate();
  // Created before the remote transaction opens: if a remote write below throws, destroying this
  // object rolls that transaction back.
  auto work = std::make_unique<TAbsentOutside>(deleted, cls, day);
  if (config_.Abs2Web == 1 && remote_->Active()) {
    const QString& school = config_.SchoolId;
    work->OpenRemote(*remote_);
    if (deleted) {
      remote_->DeleteDayLog(school, cls, day);
      // The marks are read from the school database, so this has to run while the rows are still
      // stored.
      QSqlQuery q = Connection()->Execute(
          QStringLiteral("SELECT StuID, AbsType FROM AbsentD WHERE Class=? AND AbsDate=? ORDER BY ItemNo"), {cls, day});
      while (q.next())
        if (q.value(1).toString() != kPresent) remote_->DeleteAbsence(school, q.value(0).toString(), day);
    } else {
      remote_->WriteDayLog(school, cls, day);
      // The loop moves the cursor of the dataset being edited, so its position is kept and
      // restored afterwards if still valid.
      const Dataset::Bookmark mark = tblD->GetBookmark();
      for (tblD->First(); !tblD->Eof(); tblD->Next()) {
        const QString stu = tblD->FieldByName(QStringLiteral("StuID")).AsString();
        const QString type = tblD->FieldByName(kAbsType).AsString();
        // Deleting first for every student keeps a repeated save from doubling a row and removes a
        // mark that was taken back: "S" changed to "1" is deleted and not inserted again.
        remote_->DeleteAbsence(school, stu, day);
        if (type != kPresent) remote_->InsertAbsence(school, stu, day, type);
      }
      if (mark && tblD->BookmarkValid(mark)) tblD->GotoBookmark(mark);
    }
  }
  // This switch is independent of Abs2Web. With both off, the returned object's Commit has nothing
  // to do.
  if (config_.TesSars == 1) {
    if (deleted) work->SetUpload(ExportAttendanceToPortal(cls, true, day));  // read before the rows go
    else work->ExportAfterCommit();
  }
  return work;
}

// ---------------------------------------------------------------- Initial All Attendance

QDate TdmAbsent::InitialFrom(const QDate& until, const QDate& stDate1) {
  // For an until date of 15 March 2024, a semester start of 8 January 2024 is used as it is, while
  // one of 20 March 2023 gives way to 1 January 2024. A start later than the until date leaves no
  // days to fill.
  const QDate newYear(until.year(), 1, 1);
  return stDate1.isValid() && stDate1 > newYear ? stDate1 : newYear;
}

QString TdmAbsent::InitialAllMessage(int created) {
  if (created == 0) return QStringLiteral("No new attendance register created.");
  if (created == 1) return QStringLiteral("1 attendance register created.");
  return QStringLiteral("%1 attendance registers created.").arg(created);
}

int TdmAbsent::InitialAllAttendance(const QDate& until) {
  // Bit 5 has the value 32: a mask of 33 passes, a mask of 31 is refused.
  if ((FormRights(*Connection(), Session) & (1 << 5)) == 0)
    throw ERightsError(QStringLiteral("You have no right to add/edit/delete."));
  if (!until.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date Input!"));
  DbConnection& db = *Connection();
  QStringList classes;
  {
    // The class codes are read into a list, and the query is closed by the block's end, before the
    // first transaction starts. A null Closed counts as open.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Class WHERE COALESCE(Closed, 0) <> 1 ORDER BY Code"));
    while (q.next()) classes << q.value(0).toString();
  }
  const QDate from = InitialFrom(until, config_.StDate1);
  const TSchoolYear year = TSchoolYear::Load(db);
  // RDB$DATABASE is Firebird's one-row system table, so the statement inserts one row or none, and
  // the affected count can be added straight to created. No AbsentD lines are written, because a
  // student without a line is read as present.
  const QString insert = QStringLiteral(
      "INSERT INTO Absent (Class, AbsDate) SELECT ?, ? FROM RDB$DATABASE "
      "WHERE NOT EXISTS (SELECT 1 FROM Absent WHERE Class = ? AND AbsDate = ?)");
  int created = 0, counter = 0;
  std::optional<TransactionGuard> tg;
  tg.emplace(db);
  for (const QString& cls : classes) {
    for (QDate d = from; d <= until; d = d.addDays(1)) {
      if (!IsClassHoliday(db, cls, d) && !year.InBreak(d)) {
        try {
          created += db.ExecuteNonQuery(insert, {cls, d, cls, d});
        } catch (const EDatabaseError& e) {
          if (!IsKeyViolation(e)) throw;  // only a register stored meanwhile is skipped
        }
      }
      // Counts class-days, skipped holidays included, and commits at every 1001st to keep
      // transactions short. 20 classes over 120 days make 2400: commits follow day 1001 and day
      // 2002, and the final commit covers the other 398.
      if (++counter > 1000) {
        counter = 0;
        tg->Commit();
        // emplace destroys the old guard before making the new one, so the commit has to come
        // first.
        tg.emplace(db);
      }
    }
  }
  tg->Commit();
  // Quick mode never opens the list, so it is refreshed only when active and when something was
  // added.
  if (created > 0 && sqlLookup->Active()) sqlLookup->Refresh();
  return created;
}
