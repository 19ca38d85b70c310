#include "kdSegkDm.h"

#include <QDate>

#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");
const QStringList kScores{QStringLiteral("NTB"), QStringLiteral("TKT"), QStringLiteral("RTS"), QStringLiteral("JKM")};

void HealthRights(TdmBatchDoc& dm) {
  RequireClassRights(*dm.Connection(), dm.Session, dm.tblM->FieldByName(kClass).AsString(), QStringLiteral("HEALTH"));
}

void FillClassDesc(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  QString desc;
  if (!cls.isEmpty()) desc = dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  dm.tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(desc);
}
}  // namespace

TBatchDocDef TdmSegk::Definition() {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("StuSegk");
  def.DetailTable = QStringLiteral("StuSegkD");
  def.KeyFields = {kClass, QStringLiteral("SmesYear"), QStringLiteral("SmesNo")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("SmesYear"), QStringLiteral("Smes#")};
  def.KeyCaption = QStringLiteral("Class, Year, Smester#");
  def.ListSQL = QString::fromLatin1(kListSQL);
  // The health right is asked when the scores are entered and before a delete or a save, not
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
      if (!dm->Loading()) FillClassDesc(*dm);
    };
    dm->tblD->FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset&) { FillClassDesc(dm); };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = dm.Session.WorkDate.isValid() ? dm.Session.WorkDate : QDate::currentDate();
    h.FieldByName(QStringLiteral("SmesYear")).SetValue(work.year());
    h.FieldByName(QStringLiteral("SmesNo")).SetValue(1);
  };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    for (const QString& s : kScores) d.FieldByName(s).SetValue(0);
  };
  return def;
}

TdmSegk::TdmSegk(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmSegk"));
  Session = main.Session;
  OpenDocumentList();
}

TdmSegk::~TdmSegk() = default;

void TdmSegk::OpenDocumentList() {
  const bool limited = !Session.Privileged() && TSysSettings::Read(*Connection()).SecuChk == 1;
  if (limited) SetListSQL(QString::fromLatin1(kTeacherListSQL), {Session.UserCode, Session.UserCode});
  else SetListSQL(QString::fromLatin1(kListSQL));
  RetrieveDocument();
}

void TdmSegk::RequireHealthRights() { HealthRights(*this); }
