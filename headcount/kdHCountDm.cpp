/*
 * Describes the head-count sheet to the generic batch document by filling a TBatchDocDef with keys
 * and callbacks, which the base class then runs. One TGenState is shared by the callbacks and the
 * module: BeforeGenerate loads the standard's settings and the class's marks into it, and
 * NewDetail reads them to fill a student's line. BeforeGenerate therefore has to succeed before
 * NewDetail runs. The class code drives the choice of settings, since its first character is the
 * standard.
 */
#include "kdHCountDm.h"

#include <QDate>
#include <QScopeGuard>
#include <QSqlQuery>

#include "framework/ClassSheetDm.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

// What a generation reads once: the settings of the sheet's standard and the year's marks of
// its class.
struct TdmHCount::TGenState {
  THeadCountDef HeadCount;
  TStandardSettings Settings;
  std::unique_ptr<MemDataset> Marks;
  // Constructed from *Marks, so it has to be rebuilt whenever that table is replaced.
  std::unique_ptr<TYearMarkIndex> Index;
  bool Filling = false;  // a generated line is being filled: its values are not typed ones
};

namespace {
const QString kClass = QStringLiteral("Class");
const QString kSubject = QStringLiteral("Subject");
const QString kTestYear = QStringLiteral("TestYear");

// The class "4A" gives "4"; a blank code gives an empty string, which HeadCountDef() tests for.
QString StandardOf(const QString& cls) { return cls.trimmed().left(1); }

// The three names are written even when a code is empty or has no row, so the names of a previous
// code do not linger.
void FillHeader(TdmBatchDoc& dm) {
  Dataset& h = *dm.tblM;
  DbConnection& db = *dm.Connection();
  const QString cls = h.FieldByName(kClass).AsString();
  const QString subject = h.FieldByName(kSubject).AsString();
  QString classDesc, name, cname;
  if (!cls.isEmpty()) classDesc = db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  if (!subject.isEmpty()) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code=?"), {subject});
    if (q.next()) {
      name = q.value(0).toString();
      cname = q.value(1).toString();
    }
  }
  h.FieldByName(QStringLiteral("ClassDesc")).SetValue(classDesc);
  h.FieldByName(QStringLiteral("SubjName")).SetValue(name);
  h.FieldByName(QStringLiteral("SubjCName")).SetValue(cname);
}

bool NoTarget(const QString& subject) {
  const QString s = subject.trimmed();
  return s == QLatin1String("AGAMA") || s == QLatin1String("MORAL");
}
}  // namespace

// Both limits are inclusive: -1 and 100 pass, 100.5 throws. A null mark passes, so a line may be
// left without one.
void TdmHCount::CheckMark(const QString& subject, const QVariant& mark) {
  if (mark.isNull() || subject.trimmed() == QLatin1String("HADIR")) return;
  const double m = mark.toDouble();
  if (m < -1 || m > 100) throw EQuorvelError(RangeMessage());
}

QString TdmHCount::NoSettingsMessage(const QString& standard) {
  return QStringLiteral("No Head Count or Result Default setting for Standard ") + standard + QStringLiteral(" !");
}

// Called to build the base class's argument, before the module itself exists. The callbacks
// therefore capture the shared state by value and receive the module as an argument when they run.
TBatchDocDef TdmHCount::Definition(std::shared_ptr<TGenState> state) {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("HeadCnt");
  def.DetailTable = QStringLiteral("HeadCntD");
  def.KeyFields = {kClass, kSubject, kTestYear};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Subject"), QStringLiteral("TestYear")};
  def.KeyCaption = QStringLiteral("Class, Subject, Year");
  def.ListSQL = QString::fromLatin1(kListSQL);
  def.CheckClassRights = true;
  def.ClassRightsKindField = kSubject;

  def.DefineFields = [state](TdmBatchDoc& module) {
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    h.AddField(QStringLiteral("SubjName"), FieldType::String, 35).Tag = 99;
    h.AddField(QStringLiteral("SubjCName"), FieldType::String, 20).Tag = 99;
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    for (const QString& name : {kClass, kSubject})
      h.FieldByName(name).OnChange = [dm](Field&) {
        // AfterLoadHeader fills the names of a loaded header, so this handler stays out of the
        // load.
        if (!dm->Loading()) FillHeader(*dm);
      };
    for (const char* name : {"TOV", "ETR"})
      dm->tblD->FieldByName(QLatin1String(name)).OnValidate = [dm, state](Field& f) {
        // Loaded and generated values skip the range check, so it can refuse only a value set
        // outside those two phases.
        if (dm->Loading() || state->Filling) return;
        TdmHCount::CheckMark(dm->tblM->FieldByName(kSubject).AsString(), f.Value());
      };
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset&) { FillHeader(dm); };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = dm.Session.Today();
    h.FieldByName(kTestYear).SetValue(work.year());
  };
  def.BeforeGenerate = [state](TdmBatchDoc& dm) {
    DbConnection& db = *dm.Connection();
    const QString cls = dm.tblM->FieldByName(kClass).AsString().trimmed();
    const QString standard = StandardOf(cls);
    state->Settings = TStandardSettings::Load(db, standard);
    state->HeadCount = THeadCountDef::Load(db, standard);
    // Refused before the marks are read: both kinds of settings must exist, because NewDetail uses
    // both.
    if (!state->Settings.HasResultDef || !state->HeadCount.Found) throw EQuorvelError(NoSettingsMessage(standard));
    state->Marks = std::make_unique<MemDataset>();
    // The class is passed as both ends of the range, which limits the load to this one class.
    LoadYearMarksOfClasses(*state->Marks, db, dm.tblM->FieldByName(kTestYear).AsInteger(), cls, cls);
    state->Index = std::make_unique<TYearMarkIndex>(*state->Marks);
  };
  def.NewDetail = [state](TdmBatchDoc& dm, Dataset& d, const TBatchStudent& s) {
    state->Filling = true;
    // Clears the flag on every way out, including the early return below and an exception. Left
    // set, it would switch off the range check for typed marks.
    const auto done = qScopeGuard([&] { state->Filling = false; });
    const QString subject = dm.tblM->FieldByName(kSubject).AsString().trimmed();
    if (NoTarget(subject)) {
      d.FieldByName(QStringLiteral("TOV")).SetValue(-1);
      return;
    }
    DbConnection* db = dm.Connection();
    THCMarkInput in;
    in.Def = &state->Settings;
    in.Marks = state->Index->Of(s.Code, subject).Marks;
    in.TestPercents = state->Settings.TestPercents();
    in.Subject = subject;
    // Lets the calculation ask the database for a single mark by column and year; student and
    // subject are already fixed by the capture.
    in.Stored = [db, code = s.Code, subject](const QString& column, int year) {
      return LookupStoredMark(*db, code, subject, column, year);
    };
    const std::optional<double> tov = HCStartingMark(state->HeadCount, in);
    if (tov) d.FieldByName(QStringLiteral("TOV")).SetValue(*tov);
    // Without a starting mark TOV stays unset, yet increase and target are still worked out from
    // 0. Without a paper for the subject, Increase stays unset and the target is computed with an
    // increase of 0.
    int increase = 0;
    if (const THCPaperDef* paper = FirstPaper(state->HeadCount, subject, hcorder::Sheet)) {
      increase = HCIncrease(tov.value_or(0), paper->Rate);
      d.FieldByName(QStringLiteral("Increase")).SetValue(increase);
    }
    d.FieldByName(QStringLiteral("ETR")).SetValue(HCTarget(tov.value_or(0), increase));
  };
  return def;
}

TdmHCount::TdmHCount(TdmMain& main, QObject* owner) : TdmHCount(main, std::make_shared<TGenState>(), owner) {}

// The base class is initialised before state_, so Definition has copied the pointer into its
// callbacks before it is moved from here.
TdmHCount::TdmHCount(TdmMain& main, std::shared_ptr<TGenState> state, QObject* owner)
    : TdmBatchDoc(Definition(state), main.db, owner), state_(std::move(state)) {
  setObjectName(QStringLiteral("dmHCount"));
  // Has to be set before OpenDocumentList below, because the list depends on the session's user.
  Session = main.Session;
  sqlSubj = SheetQuery(*this, "sqlSubj", kSubjSQL);
  dsSubj = new DataSource(sqlSubj, this);
  sqlSubject = SheetQuery(*this, "sqlSubject", kSubjectSQL);
  dsSubject = new DataSource(sqlSubject, this);
  OpenDocumentList();
}

TdmHCount::~TdmHCount() = default;

void TdmHCount::OpenDocumentList() { OpenSheetList(*this, kListSQL, kTeacherListSQL); }

// The leading :: is needed: without it the name would resolve to this method instead of the free
// function.
void TdmHCount::OpenTeacherSubjects(const QString& classCode) { ::OpenTeacherSubjects(*this, *sqlSubj, classCode); }

QString TdmHCount::Standard() const { return StandardOf(tblM->FieldByName(kClass).AsString()); }

// Reads the database on each call instead of the copy kept for generation, so later changes to the
// settings show up. An empty standard gives a default definition without a query.
THeadCountDef TdmHCount::HeadCountDef() const {
  const QString standard = Standard();
  if (standard.isEmpty()) return {};
  return THeadCountDef::Load(*Connection(), standard);
}
