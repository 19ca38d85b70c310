/*
 * Defines how a weekly reading sheet behaves as a batch document: its key, its in-memory header
 * fields, and the hooks that fill a new header, a loaded header and a new row. Year, month and
 * week drive the period while the user edits, and the period drives them back when a sheet is
 * loaded. The header's counts are defaults only; they reach the rows through a state object shared
 * by the BeforeGenerate and NewDetail hooks. OpenDocumentList then picks the list that the login
 * may see and retrieves a document.
 */
#include "kdReadDm.h"

#include <QDate>
#include <QSqlQuery>
#include <memory>
#include <utility>
#include <vector>

#include "framework/SqlFuc.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "framework/kvReadFuc.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");
const QString kPeriod = QStringLiteral("YyMmW");
const QString kYear = QStringLiteral("Year");
const QString kMonth = QStringLiteral("Month");
const QString kWeek = QStringLiteral("Week");
const QString kClassDesc = QStringLiteral("ClassDesc");

QDate WorkDate(const TdmBatchDoc& dm) {
  return dm.Session.Today();
}

void FillClassDesc(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  // Stays empty for an empty class, so clearing the class also clears the old description.
  QString desc;
  // A description as committed: a sheet being loaded reads it from the kept lookup too.
  if (!cls.isEmpty())
    desc = dm.Connection()
               ->ReadScalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}, DbConnection::ReadSees::Committed)
               .toString();
  dm.tblM->FieldByName(kClassDesc).SetValue(desc);
}

// The period follows the year, month and week once all three are given.
void FillPeriod(TdmBatchDoc& dm) {
  Dataset& h = *dm.tblM;
  const int y = h.FieldByName(kYear).AsInteger(), m = h.FieldByName(kMonth).AsInteger(),
            w = h.FieldByName(kWeek).AsInteger();
  // While one of the three is zero or less, the period keeps its former value; 2024, 3 and 2 give
  // "24032".
  if (y <= 0 || m <= 0 || w <= 0) return;
  const QString period = ReadingPeriod(y, m, w);
  // Writing only a different value spares the key field a needless change.
  if (h.FieldByName(kPeriod).AsString() != period) h.FieldByName(kPeriod).SetValue(period);
}
}  // namespace

TBatchDocDef TReadingSheet::Definition(const QString& table, const QStringList& headerCounts) {
  TBatchDocDef def;
  def.DetailTable = table;
  def.KeyFields = {kClass, kPeriod};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Year/Month/Week")};
  def.KeyCaption = QStringLiteral("Class, Year, Month, Week#");
  def.RequiredFields = {kYear, kMonth, kWeek};
  def.ListSQL = QStringLiteral("SELECT Distinct CLASS,YyMmW FROM ") + table;
  def.CheckClassRights = true;
  def.ClassRightsKind = QStringLiteral("NILAM");

  // The hooks outlive this call, so they hold their own copy of the count names.
  def.DefineFields = [headerCounts](TdmBatchDoc& module) {
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    for (const QString& name : {kYear, kMonth, kWeek}) {
      Field& f = h.AddField(name, FieldType::Smallint);
      f.Tag = 1;
      // The value is demanded only while a new header is being entered; loading and later edits
      // pass unchecked.
      f.OnValidate = [dm](Field& v) {
        if (!dm->Loading() && dm->tblM->State() == DataSetState::Insert) RequireValue(v);
      };
      f.OnChange = [dm](Field&) {
        if (!dm->Loading()) FillPeriod(*dm);
      };
    }
    h.FieldByName(kYear).SetDisplayLabel(QStringLiteral("Year"));
    h.FieldByName(kMonth).SetDisplayLabel(QStringLiteral("Month"));
    h.FieldByName(kWeek).SetDisplayLabel(QStringLiteral("Week#"));
    h.FieldByName(kClass).SetDisplayLabel(QStringLiteral("Class"));
    h.FieldByName(kClass).Tag = -1;
    h.AddField(kClassDesc, FieldType::String, 50).Tag = 99;
    for (const QString& c : headerCounts) h.AddField(c, FieldType::Smallint);
    // The handler is silent while a sheet loads, which is why AfterLoadHeader calls FillClassDesc
    // itself.
    h.FieldByName(kClass).OnChange = [dm](Field&) {
      if (!dm->Loading()) FillClassDesc(*dm);
    };
    dm->tblD->FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
  };
  def.NewHeader = [headerCounts](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = WorkDate(dm);
    h.FieldByName(kYear).SetValue(work.year());
    h.FieldByName(kMonth).SetValue(work.month());
    h.FieldByName(kWeek).SetValue(ReadingWeekOfMonth(work));
    for (const QString& c : headerCounts) h.FieldByName(c).SetValue(0);
  };
  // The rows store only the period, so the typed parts are split from it again. The default counts
  // are not stored either and start at 0 for each loaded sheet.
  def.AfterLoadHeader = [headerCounts](TdmBatchDoc& dm, Dataset& h) {
    const TReadingPeriod p = SplitPeriod(h.FieldByName(kPeriod).AsString(), WorkDate(dm));
    h.FieldByName(kYear).SetValue(p.Year);
    h.FieldByName(kMonth).SetValue(p.Month);
    h.FieldByName(kWeek).SetValue(p.Week);
    for (const QString& c : headerCounts) h.FieldByName(c).SetValue(0);
    FillClassDesc(dm);
  };
  // A new row takes the header's default counts (0 where none is given): the fields are found
  // once a generation.
  struct TRowDefaults {
    // Plain pointers into the detail's fields, collected anew by BeforeGenerate; the row data set
    // owns the fields.
    std::vector<std::pair<Field*, int>> counts;
    std::vector<Field*> zeroed;
  };
  // Shared ownership lets both hooks use one object that lives as long as either of them, also
  // when the definition is copied.
  auto defaults = std::make_shared<TRowDefaults>();
  // Must run before NewDetail: it reads the header's counts once, so every row of a generation
  // takes the same numbers. With the lists empty, NewDetail would set nothing.
  def.BeforeGenerate = [headerCounts, defaults](TdmBatchDoc& dm) {
    Dataset& d = *dm.tblD;
    defaults->counts.clear();
    defaults->zeroed.clear();
    for (const QString& c : headerCounts) defaults->counts.push_back({&d.FieldByName(c), dm.tblM->FieldByName(c).AsInteger()});
    // The count fields can land in this list too; the IsNull test in NewDetail keeps their
    // defaults from being overwritten with 0.
    for (int i = 0; i < d.FieldCount(); ++i)
      if (Field& f = d.Fields(i); f.IsDataField() && f.Tag != 99 && IsIntegerType(f.DataType())) defaults->zeroed.push_back(&f);
  };
  def.NewDetail = [defaults](TdmBatchDoc&, Dataset&, const TBatchStudent&) {
    // The defaults are written in the order of headerCounts, then integer fields still null get 0.
    // With a header CHI_BK of 2 the row gets 2, and an integer field outside the header's counts
    // gets 0.
    for (const auto& [f, n] : defaults->counts) f->SetValue(n);
    for (Field* f : defaults->zeroed)
      if (f->IsNull()) f->SetValue(0);
  };
  return def;
}

void TReadingSheet::OpenDocumentList(TdmBatchDoc& dm, const QString& table) {
  // Needs dm.Session set beforehand, since the privilege and the user code come from it. For a
  // privileged user the setting is not read at all.
  const bool limited = !dm.Session.Privileged() && TSysSettings::Read(*dm.Connection()).SecuChk == 1;
  // The join also drops sheets whose class code is not in Class. The user code is bound twice,
  // once for each teacher column.
  if (limited)
    dm.SetListSQL(QStringLiteral("SELECT Distinct m.CLASS, m.YyMmW FROM ") + table +
                      QStringLiteral(" m JOIN Class d ON m.Class=d.Code WHERE ( d.FormTch=:P0 ) OR ( d.NlamTch=:P1 )"),
                  {dm.Session.UserCode, dm.Session.UserCode});
  else
    dm.SetListSQL(QStringLiteral("SELECT Distinct CLASS,YyMmW FROM ") + table);
  dm.RetrieveDocument();
}

QString TReadingSheet::CountingUnit(DbConnection& db, const QString& classCode) {
  // The standard is the first character of the class code: "3A" gives "3". An empty code or a
  // standard without a row leaves cntPage at 0, hence "By Book#".
  const QString standard = classCode.trimmed().left(1);
  int cntPage = 0;
  if (!standard.isEmpty()) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT CntPage FROM NilamDef WHERE Standard=?"), {standard});
    if (q.next()) cntPage = q.value(0).toInt();
  }
  return cntPage != 0 ? QStringLiteral("By Page#") : QStringLiteral("By Book#");
}

const QStringList& TdmRead::CountFields() {
  // TdmRead20 appends its own counts to this list, and new rows take their defaults in its order.
  static const QStringList fields{QStringLiteral("CHI_BK"),  QStringLiteral("MAL_BK"),  QStringLiteral("ING_BK"),
                                  QStringLiteral("OTH_BK"),  QStringLiteral("CHI_NBK"), QStringLiteral("MAL_NBK"),
                                  QStringLiteral("ING_NBK"), QStringLiteral("OTH_NBK")};
  return fields;
}

TdmRead::TdmRead(TdmMain& main, QObject* owner)
    : TdmBatchDoc(TReadingSheet::Definition(QStringLiteral("ReadBk"), CountFields()), main.db, owner) {
  setObjectName(QStringLiteral("dmRead"));
  Session = main.Session;
  TReadingSheet::OpenDocumentList(*this, QStringLiteral("ReadBk"));
}

TdmRead::~TdmRead() = default;
