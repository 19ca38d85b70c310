/*
 * Describes the height and weight sheet to the batch document framework and works out its default
 * semester. Definition adds the callbacks for a new header and a new row to the common health
 * sheet definition. The semester can be set twice: first from the calendar when the header is
 * created, then from the open tests when a class is chosen, and the later value replaces the
 * earlier.
 */
#include "kdGrowDm.h"

#include <QSqlQuery>

#include "cocurricular/HealthSheetDm.h"
#include "framework/ClassSheetDm.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");

// The class's description, then the semester of its standard's open semester test.
void ClassChanged(TdmBatchDoc& dm) {
  FillHealthClassDesc(dm);
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  // Without a class there is no standard to look up, so the semester stays as it is; it also stays
  // when the standard has no open semester test. Class "5A" is looked up as standard "5".
  if (cls.isEmpty()) return;
  if (const std::optional<int> smes = GrowSemesterPreset(*dm.Connection(), cls.left(1)))
    dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(*smes);
}
}  // namespace

std::optional<int> GrowNewSemester(QDate today, QDate stDate1, QDate stDate2) {
  // The later start is tested first, because a date past it is past the first start too. With
  // starts on 2 January and 1 July, 1 July gives 2, 30 June gives 1 and 1 January gives none.
  if (stDate2.isValid() && today >= stDate2) return 2;
  if (stDate1.isValid() && today >= stDate1) return 1;
  return std::nullopt;
}

std::optional<int> GrowSemesterPreset(DbConnection& db, const QString& standard) {
  // A null Closed counts as open, and the lowest number wins: with tests 7 and 8 both open the
  // result is 7 - 6 = 1.
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT TestNo FROM TestFile WHERE COALESCE(Closed, 0) = 0 AND TestNo >= 7 AND Standard = ? ORDER BY TestNo"),
      {standard});
  if (!q.next()) return std::nullopt;
  return q.value(0).toInt() - 6;
}

TBatchDocDef TdmGrow::Definition() {
  TBatchDocDef def = HealthSheetDef(QStringLiteral("StuGrow"), QStringLiteral("StuGrowD"), kListSQL, ClassChanged);
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    QSqlQuery q = dm.Connection()->Execute(QStringLiteral("SELECT StDate1, StDate2 FROM SysConfig"));
    QDate st1, st2;
    if (q.next()) {
      st1 = q.value(0).toDate();
      st2 = q.value(1).toDate();
    }
    // The year follows the first start date, not the current date; if that date or the SysConfig
    // row is missing, the year is left unset.
    if (st1.isValid()) h.FieldByName(QStringLiteral("SmesYear")).SetValue(st1.year());
    if (const std::optional<int> smes = GrowNewSemester(dm.Session.Today(), st1, st2))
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
  // The session has to be in place before the list is opened, as the list depends on the login.
  Session = main.Session;
  OpenDocumentList();
}

TdmGrow::~TdmGrow() = default;

void TdmGrow::OpenDocumentList() { OpenSheetList(*this, kListSQL, kTeacherListSQL); }

void TdmGrow::RequireHealthRights() { RequireHealthSheetRights(*this); }
