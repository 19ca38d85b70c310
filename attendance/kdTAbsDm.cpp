/*
 * Keeps an in-memory table of one day's staff absences and writes its changes to TchAbs with its
 * own SQL. SetSession and SetDate choose what LoadDay reads; the same date is then used for new
 * rows, deletions and Generate, so the table has to be reloaded after either changes. A post runs
 * through beforePost, which checks the row, and SaveAbsence, which stores it for each day of its
 * span. The flag loading_ silences the handlers while stored rows are read in, and generating_
 * relaxes the reason rule alone.
 */
#include "kdTAbsDm.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringList>

#include "attendance/StaffDay.h"
#include "framework/RightsAside.h"
#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kTchId = QStringLiteral("TCHID");
const QString kAbDate = QStringLiteral("ABDATE");
const QString kToDate = QStringLiteral("TODATE");
const QString kAType = QStringLiteral("ATYPE");
const QString kReason = QStringLiteral("REASON");
const QString kRemark = QStringLiteral("REMARK");
const QString kAll = QStringLiteral("ALL");
}  // namespace

TdmTchAbs::TdmTchAbs(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmTchAbs"));
  main.OpenOrRefresh({main.tblTchSess, main.tblTchAbr});
  tblTchAbs = new TIBClientDataSet(this);
  tblTchAbs->setObjectName(QStringLiteral("tblTchAbs"));
  tblTchAbs->IB_Connection = main.db;
  tblTchAbs->TableName = QStringLiteral("TCHABS");
  // The row check is not left to the dataset: beforePost calls ValidateRow itself, after the
  // checks that have their own messages.
  tblTchAbs->ValidateBeforePost = false;
  Field& tch = tblTchAbs->AddField(kTchId, FieldType::String, 10, true);
  tch.SetDisplayLabel(QStringLiteral("Teacher ID"));
  // Tag 1 marks the fields of the row's key, teacher and date, which SetTaggedFieldsReadOnly opens
  // for a new row and locks for an edit.
  tch.Tag = 1;
  Field& abDate = tblTchAbs->AddField(kAbDate, FieldType::DateTime, 0, true);
  abDate.SetDisplayLabel(QStringLiteral("Date"));
  abDate.Tag = 1;
  tblTchAbs->AddField(kToDate, FieldType::DateTime).SetDisplayLabel(QStringLiteral("To"));
  Field& aType = tblTchAbs->AddField(kAType, FieldType::String, 1);
  aType.SetDisplayLabel(QStringLiteral("Type"));
  Field& reason = tblTchAbs->AddField(kReason, FieldType::String, 2);
  reason.SetDisplayLabel(QStringLiteral("Reason"));
  tblTchAbs->AddField(kRemark, FieldType::Memo).SetDisplayLabel(QStringLiteral("Remarks"));
  tblTchAbs->AddField(QStringLiteral("NAME"), FieldType::String, 70).SetDisplayLabel(QStringLiteral("Name"));
  tblTchAbs->AddField(QStringLiteral("CNAME"), FieldType::String, 12).SetDisplayLabel(QStringLiteral("(Chinese)"));
  Field& sex = tblTchAbs->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  sex.SetDisplayLabel(QStringLiteral("Sex"));
  sex.OnGetText = [](const Field& f, bool) { return StaffSexText(f.AsString()); };
  tblTchAbs->SetIndexFieldNames(kTchId);
  tblTchAbs->CreateDataSet();

  // The last assignment sets off a chain of change handlers: type "0" looks for reason "LL", and
  // if the school has it, setting it makes the remark "REM". Without "LL" the chain ends at the
  // type, and reason and remark stay empty.
  tblTchAbs->OnNewRecord = [this](Dataset& ds) {
    if (loading_) return;
    SetTaggedFieldsReadOnly(tblTchAbs, false);
    ds.FieldByName(kAbDate).SetValue(QDateTime(absDate_, QTime(0, 0)));
    ds.FieldByName(kToDate).SetValue(QDateTime(absDate_, QTime(0, 0)));
    ds.FieldByName(kAType).SetValue(QStringLiteral("0"));
  };
  tblTchAbs->BeforeEdit = [this](Dataset&) { SetTaggedFieldsReadOnly(tblTchAbs, true); };
  tblTchAbs->BeforePost = [this](Dataset&) { beforePost(); };
  // Removes the stored row of the day shown, before the table drops its own. With loading_ set
  // nothing is deleted from the database.
  tblTchAbs->BeforeDelete = [this](Dataset& ds) {
    if (loading_) return;
    Db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchAbs WHERE TchID = ? AND AbDate = ?"),
                         {ds.FieldByName(kTchId).AsString().trimmed(), absDate_});
  };
  // The name, Chinese name and sex are not stored in TchAbs, so a new teacher code has to bring
  // them in for display.
  tch.OnChange = [this](Field& f) {
    if (!loading_) FillTeacherNames(Db(), *tblTchAbs, f.AsString());
  };
  // The kind's own reason ("LL" other reasons for an absence, "LE" for late) where the school's
  // reason table has it; else the reason stays as it is (none on a new row), so that no row is
  // given a reason the school lacks.
  aType.OnChange = [this](Field& f) {
    if (loading_) return;
    const QString kind = f.AsString();
    if (kind != u"0" && kind != u"L") return;
    const QString wanted = kind == u"0" ? QStringLiteral("LL") : QStringLiteral("LE");
    const bool known = RecordExists(Db(), QStringLiteral("TchAbr"), QStringLiteral("Code=?"), {wanted});
    if (known) tblTchAbs->FieldByName(kReason).SetValue(wanted);
  };
  // "LL" gets the fixed text "REM", another code its description from TchAbr, and an emptied
  // reason empties the remark. A remark typed earlier is overwritten, so it has to be entered
  // after the reason.
  reason.OnChange = [this](Field& f) {
    if (loading_) return;
    QString remark;
    if (f.AsString() == u"LL") remark = QStringLiteral("REM");
    else if (!f.AsString().isEmpty())
      remark = Db().Scalar(QStringLiteral("SELECT Description FROM TchAbr WHERE Code = ?"), {f.AsString()}).toString();
    tblTchAbs->FieldByName(kRemark).SetValue(remark);
  };
  aType.OnValidate = [this](Field& f) {
    if (!loading_) RequireValue(f);
  };
  // A clerk's absence needs its reason; a generated one (a teacher without a sign-in) may stand
  // without one where the school has no "LL", the clerk giving it later.
  reason.OnValidate = [this](Field& f) {
    if (!loading_ && !generating_) RequireValue(f);
  };
}

// A blank code means every session, and other codes are trimmed: " A " becomes "A". The rows stay
// as they are until LoadDay.
void TdmTchAbs::SetSession(const QString& code) {
  const QString s = code.trimmed().isEmpty() ? kAll : code.trimmed();
  if (s != session_) session_ = s;
}

void TdmTchAbs::SetDate(const QDate& day) {
  if (day != absDate_) absDate_ = day;
}

// Rows read here are already stored, so loading_ keeps the handlers from refilling names, changing
// reasons or saving them again. The scope guard clears the flag even if the query throws; left
// set, it would make later posts skip their checks and their saving.
void TdmTchAbs::LoadDay() {
  loading_ = true;
  auto done = qScopeGuard([this] { loading_ = false; });
  // The join leaves out an absence whose teacher code is not in Teacher. The selected columns
  // stand in the order of the AddField calls in the constructor, because AppendRecord below fills
  // the fields by position.
  QString sql = QStringLiteral("SELECT a.TchID, a.AbDate, a.ToDate, a.AType, a.Reason, a.Remark, t.Name, t.CName, t.Sex "
                               "FROM TchAbs a, Teacher t WHERE a.TchID = t.Code AND a.AbDate = ?");
  QVariantList params{absDate_};
  if (session_ != kAll) {
    sql += QStringLiteral(" AND t.Session = ?");
    params << session_;
  }
  sql += QStringLiteral(" ORDER BY a.TchID");
  QSqlQuery q = Db().Execute(sql, params);
  RefillTable(*tblTchAbs, [&] {
    while (q.next())
      tblTchAbs->AppendRecord({q.value(0).toString().trimmed(), q.value(1).toDate().startOfDay(),
                               q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toDate().startOfDay()),
                               q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                               q.value(7).toString(), q.value(8).toString()});
  });
}

// Runs before each post and refuses a row by throwing. The checks on teacher, holiday and
// duplicate are for new rows alone, as an edit finds the teacher and date locked and its own row
// already stored. Saving comes last, so a refused row has written nothing.
void TdmTchAbs::beforePost() {
  if (loading_) return;
  Dataset& ds = *tblTchAbs;
  const QString tchId = ds.FieldByName(kTchId).AsString().trimmed();
  if (ds.State() == DataSetState::Insert) {
    const QDate day = ds.FieldByName(kAbDate).AsDateTime().date();
    if (!day.isValid()) throw EQuorvelError(QStringLiteral("Absent Date must have a value !"));
    const TStaffMember t = RequireServingTeacher(Db(), tchId, day);
    if (IsHoliday(Db(), StaffHolidayCalendar(t.TchType), absDate_)) throw EQuorvelError(HolidayEnteredMessage);
    if (RecordExists(Db(), QStringLiteral("TchAbs"), QStringLiteral("AbDate=? AND TchID=?"), {day, tchId}))
      throw EQuorvelError(RecordAlreadyExistMessage);
  }
  // SaveAbsence counts its days up to this date and stores it in each row, so it cannot be left
  // empty.
  if (ds.FieldByName(kToDate).IsNull()) throw EQuorvelError(QStringLiteral("To Date must have a value !"));
  ValidateRow(ds);
  // Read again here because an edited row has not passed RequireServingTeacher, and its calendar
  // is still needed for the later days.
  const QString tchType = Db().Scalar(QStringLiteral("SELECT TchType FROM Teacher WHERE Code = ?"), {tchId}).toString();
  SaveAbsence(StaffHolidayCalendar(tchType));
}

// With AbDate 1 March, ToDate 5 March and holidays on the 2nd and 3rd, rows are written for the
// 1st, 4th and 5th, each with ToDate 5 March. The first day is written without a holiday test,
// which beforePost has made for a new row. If ToDate is not after AbDate, the loop does not run
// and one row is stored.
void TdmTchAbs::SaveAbsence(const QString& calendar) {
  Dataset& ds = *tblTchAbs;
  const QString tchId = ds.FieldByName(kTchId).AsString().trimmed();
  const QDate first = ds.FieldByName(kAbDate).AsDateTime().date();
  const QDate to = ds.FieldByName(kToDate).AsDateTime().date();
  const QVariant aType = ds.FieldByName(kAType).Value();
  const QVariant reason = ds.FieldByName(kReason).Value();
  const QVariant remark = ds.FieldByName(kRemark).Value();
  // Deleting before inserting lets the same step serve new and stored days: an absence already
  // there is replaced, not doubled.
  const auto write = [&](const QDate& day) {
    Db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchAbs WHERE TchID = ? AND AbDate = ?"), {tchId, day});
    Db().ExecuteNonQuery(
        QStringLiteral("INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, ?, ?, ?, ?, ?)"),
        {day, tchId, to, aType, reason, remark});
  };
  // The whole span shares one transaction, and Commit is reached only when each day has been
  // written.
  TransactionGuard trx(Db());
  Db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchAbs WHERE TchID = ? AND AbDate = ?"), {tchId, absDate_});
  write(first);
  for (QDate d = first.addDays(1); d <= to; d = d.addDays(1))
    if (!IsHoliday(Db(), calendar, d)) write(d);
  trx.Commit();
}

// Works on the rows LoadDay last read, since Locate finds a listed teacher in the table and not in
// the database. Each teacher is posted singly and so saved in his own transaction: if the third of
// five is refused, the first two stay stored and named in generated_, and the exception leaves the
// function.
int TdmTchAbs::Generate() {
  QString sql = QStringLiteral("SELECT Code FROM Teacher WHERE QDate IS NULL");
  QVariantList params;
  if (session_ != kAll) {
    sql += QStringLiteral(" AND Session = ?");
    params << session_;
  }
  sql += QStringLiteral(" AND Code NOT IN (SELECT TchID FROM TchLog WHERE LogDate >= ? AND LogDate <= ?) ORDER BY Code");
  // The bounds take in the whole day, from 00:00:00 to 23:59:59, so one log entry at whatever hour
  // keeps a teacher off the list.
  params << QDateTime(absDate_, QTime(0, 0)) << QDateTime(absDate_, QTime(23, 59, 59));
  // The codes are read to the end first, because each post below runs its own statements and
  // commits on the same connection.
  QStringList codes;
  QSqlQuery q = Db().Execute(sql, params);
  while (q.next()) codes << q.value(0).toString().trimmed();
  int added = 0;
  generated_.clear();
  generatedWithoutReason_ = false;
  tblTchAbs->DisableControls();
  // loading_ stays false, so the new rows get their defaults, checks and saving like typed ones;
  // just the missing reason is let through. The guard resets the flag and the controls on a throw
  // too.
  generating_ = true;
  auto enable = qScopeGuard([this] {
    generating_ = false;
    tblTchAbs->EnableControls();
  });
  for (const QString& code : codes) {
    if (tblTchAbs->Locate(kTchId, code)) continue;
    tblTchAbs->Append();
    tblTchAbs->FieldByName(kTchId).SetValue(code);
    // By now Append has run the chain of defaults, so an empty reason means that "LL" was not
    // found.
    const bool noReason = tblTchAbs->FieldByName(kReason).AsString().trimmed().isEmpty();
    tblTchAbs->Post();
    generatedWithoutReason_ = generatedWithoutReason_ || noReason;
    generated_ << code;
    ++added;
  }
  return added;
}
