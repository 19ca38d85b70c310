/*
 * Serves the announcements of one day from a query on Annouce and guards what may be entered.
 * SetDate reopens the query for its day, and new rows take that same day from annDate_. Date,
 * teacher and session together identify a row, so they can be set while it is new and are locked
 * afterwards. beforePost makes the checks that need the database.
 */
#include "kdTAnnDm.h"

#include "attendance/StaffDay.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kAnDate = QStringLiteral("ANDATE");
const QString kAnnTchId = QStringLiteral("TCHID");
const QString kSession = QStringLiteral("SESSION");
const QString kAnnAll = QStringLiteral("ALL");
}  // namespace

TdmTchAnn::TdmTchAnn(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmTchAnn"));
  main.OpenOrRefresh({main.tblTchSess, main.sqlTch});
  tblTchAnn = MakeQuery(QStringLiteral("tblTchAnn"), QStringLiteral("ANNOUCE"),
                        QStringLiteral("SELECT * FROM Annouce WHERE AnDate = :AnDate ORDER BY AnDate, TchID, Session"));
  tblTchAnn->SetUpdateTable(QStringLiteral("ANNOUCE"));
  Field& anDate = tblTchAnn->FieldByName(kAnDate);
  anDate.Required = true;
  // Tag 1 marks the three key fields for SetTaggedFieldsReadOnly, here and on teacher and session
  // below.
  anDate.Tag = 1;
  Field& tch = tblTchAnn->FieldByName(kAnnTchId);
  tch.Required = true;
  tch.Tag = 1;
  tch.SetDisplayLabel(QStringLiteral("Teacher ID"));
  Field& session = tblTchAnn->FieldByName(kSession);
  session.Required = true;
  session.Tag = 1;
  session.SetDisplayLabel(QStringLiteral("Session"));
  tblTchAnn->FieldByName(QStringLiteral("REMARK")).SetDisplayLabel(QStringLiteral("Remarks (IN)"));
  tblTchAnn->FieldByName(QStringLiteral("REMOUT")).SetDisplayLabel(QStringLiteral("Remarks (OUT)"));
  // Name, Chinese name and sex are looked up in the shared teacher table by the code in the row,
  // so they follow the teacher field and are no columns of Annouce.
  tblTchAnn->AddLookupField(QStringLiteral("TchName"), FieldType::String, 70, kAnnTchId, main.sqlTch,
                            QStringLiteral("CODE"), QStringLiteral("NAME"))
      .SetDisplayLabel(QStringLiteral("Name (B.Mal)"));
  tblTchAnn->AddLookupField(QStringLiteral("TchCName"), FieldType::String, 12, kAnnTchId, main.sqlTch,
                            QStringLiteral("CODE"), QStringLiteral("CNAME"))
      .SetDisplayLabel(QStringLiteral("Name (B.Cina)"));
  Field& sex = tblTchAnn->AddLookupField(QStringLiteral("Sex"), FieldType::String, 1, kAnnTchId, main.sqlTch,
                                         QStringLiteral("CODE"), QStringLiteral("SEX"));
  sex.SetDisplayLabel(QStringLiteral("Sex"));
  sex.OnGetText = [](const Field& f, bool) { return StaffSexText(f.AsString()); };

  // A new row starts as a note to everyone. The key fields are unlocked first, since the last row
  // shown has left them read-only.
  tblTchAnn->OnNewRecord = [this](Dataset& ds) {
    SetTaggedFieldsReadOnly(tblTchAnn, false);
    ds.FieldByName(kAnDate).SetValue(annDate_);
    ds.FieldByName(kSession).SetValue(kAnnAll);
    ds.FieldByName(kAnnTchId).SetValue(kAnnAll);
  };
  tblTchAnn->BeforeEdit = [this](Dataset&) { SetTaggedFieldsReadOnly(tblTchAnn, true); };
  // Saving or cancelling a new row ends its time with open key fields, so both lock them again.
  tblTchAnn->AfterPost = [this](Dataset&) { SetTaggedFieldsReadOnly(tblTchAnn, true); };
  tblTchAnn->AfterCancel = [this](Dataset&) { SetTaggedFieldsReadOnly(tblTchAnn, true); };
  tblTchAnn->BeforePost = [this](Dataset&) { beforePost(); };
  // Choosing a single session turns the note into one for that whole session: with teacher "T01"
  // entered, a change from "ALL" to session "A" sets the teacher back to "ALL". Choosing "ALL"
  // leaves the teacher as he is.
  session.OnChange = [this](Field& f) {
    if (f.AsString() != kAnnAll && tblTchAnn->FieldByName(kAnnTchId).AsString() != kAnnAll)
      tblTchAnn->FieldByName(kAnnTchId).SetValue(kAnnAll);
  };
  session.OnValidate = [](Field& f) { RequireValue(f); };
}

// The same day with an open query returns at once and keeps the current row. Otherwise the query
// is closed, given the new day and opened again, as the parameter takes effect on opening.
void TdmTchAnn::SetDate(const QDate& day) {
  if (day == annDate_ && tblTchAnn->Active()) return;
  annDate_ = day;
  tblTchAnn->Close();
  tblTchAnn->SetParam(QStringLiteral("AnDate"), day);
  tblTchAnn->Open();
  SetTaggedFieldsReadOnly(tblTchAnn, true);
}

// The key checks are for new rows alone; an edited row cannot change its key and would be found as
// its own duplicate. "ALL" names no teacher and so skips the test for a serving one, while a real
// code has to pass it for the day of the row.
void TdmTchAnn::beforePost() {
  Dataset& ds = *tblTchAnn;
  if (ds.State() == DataSetState::Insert) {
    const QDate day = ds.FieldByName(kAnDate).AsDate();
    if (!day.isValid()) throw EQuorvelError(QStringLiteral("Announcement Date must have a value !"));
    const QString session = ds.FieldByName(kSession).AsString().trimmed();
    const QString tchId = ds.FieldByName(kAnnTchId).AsString().trimmed();
    if (session == kAnnAll) RequireValue(ds.FieldByName(kAnnTchId));
    if (tchId != kAnnAll) RequireServingTeacher(Db(), tchId, day);
    // The same teacher may have several notes on a day if their sessions differ; the three values
    // together may occur once.
    if (RecordExists(Db(), QStringLiteral("Annouce"), QStringLiteral("AnDate=? AND TchID=? AND Session=?"),
                     {day, tchId, session}))
      throw EQuorvelError(RecordAlreadyExistMessage);
  }
  // Reached by new and edited rows alike, after the checks above.
  ValidateRow(ds);
}
