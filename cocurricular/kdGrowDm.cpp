#include "kdGrowDm.h"

#include <QSqlQuery>

#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");

void HealthRights(TdmBatchDoc& dm) {
  RequireClassRights(*dm.Connection(), dm.Session, dm.tblM->FieldByName(kClass).AsString(), QStringLiteral("HEALTH"));
}

// The class's description, then the semester of its standard's open semester test.
void ClassChanged(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  QString desc;
  if (!cls.isEmpty()) desc = dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  dm.tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(desc);
  if (cls.isEmpty()) return;
  if (const std::optional<int> smes = GrowSemesterPreset(*dm.Connection(), cls.left(1)))
    dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(*smes);
}
}  // namespace

std::optional<int> GrowNewSemester(QDate today, QDate stDate1, QDate stDate2) {
  if (stDate2.isValid() && today >= stDate2) return 2;
  if (stDate1.isValid() && today >= stDate1) return 1;
  return std::nullopt;
}

std::optional<int> GrowSemesterPreset(DbConnection& db, const QString& standard) {
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT TestNo FROM TestFile WHERE Closed = 0 AND TestNo >= 7 AND Standard = ? ORDER BY TestNo"),
      {standard});
  if (!q.next()) return std::nullopt;
  return q.value(0).toInt() - 6;
}

TBatchDocDef TdmGrow::Definition() {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("StuGrow");
  def.DetailTable = QStringLiteral("StuGrowD");
  def.KeyFields = {kClass, QStringLiteral("SmesYear"), QStringLiteral("SmesNo")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("SmesYear"), QStringLiteral("Smes#")};
  def.KeyCaption = QStringLiteral("Class, Year, Smester#");
  def.ListSQL = QString::fromLatin1(kListSQL);
  // The health right is asked when the figures are entered and before a delete or a save, not
  // when an edit starts.
  def.CheckClassRights = false;
  def.Guard = [](TdmBatchDoc& dm, TBatchDocAction action) {
    if (action != TBatchDocAction::Edit) HealthRights(dm);
  };
  def.DefineFields = [](TdmBatchDoc& module) {
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    h.FieldByName(kClass).Tag = -1;
    h.FieldByName(kClass).OnChange = [dm](Field&) {
      if (!dm->Loading()) ClassChanged(*dm);
    };
    dm->tblD->FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QString cls = h.FieldByName(kClass).AsString();
    h.FieldByName(QStringLiteral("ClassDesc"))
        .SetValue(dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString());
  };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    QSqlQuery q = dm.Connection()->Execute(QStringLiteral("SELECT StDate1, StDate2 FROM SysConfig"));
    QDate st1, st2;
    if (q.next()) {
      st1 = q.value(0).toDate();
      st2 = q.value(1).toDate();
    }
    if (st1.isValid()) h.FieldByName(QStringLiteral("SmesYear")).SetValue(st1.year());
    if (const std::optional<int> smes = GrowNewSemester(QDate::currentDate(), st1, st2))
      h.FieldByName(QStringLiteral("SmesNo")).SetValue(*smes);
  };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    d.FieldByName(QStringLiteral("Height")).SetValue(0);
    d.FieldByName(QStringLiteral("Weight")).SetValue(0);
  };
  return def;
}

TdmGrow::TdmGrow(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmGrow"));
  Session = main.Session;
  OpenDocumentList();
}

TdmGrow::~TdmGrow() = default;

void TdmGrow::OpenDocumentList() {
  const bool limited = !Session.Privileged() && TSysSettings::Read(*Connection()).SecuChk == 1;
  if (limited) SetListSQL(QString::fromLatin1(kTeacherListSQL), {Session.UserCode, Session.UserCode});
  else SetListSQL(QString::fromLatin1(kListSQL));
  RetrieveDocument();
}

void TdmGrow::RequireHealthRights() { HealthRights(*this); }
