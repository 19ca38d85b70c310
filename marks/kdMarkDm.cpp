/*
 * Describes the mark sheet to the general batch document: its tables and key, its audit texts and
 * the callbacks that guard, fill and check it. The callbacks and the TdmMark object share one
 * settings snapshot, so the window and the header take a subject's type from the same place. A
 * change of class or subject refills the header's SubjType, and the checks on Mark and Grade read
 * that field. The header must therefore be filled before a line is checked.
 */
#include "kdMarkDm.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

#include "framework/ClassSheetDm.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvStdFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

// The snapshot of one standard's settings the sheet reads subject types from; read again when
// the sheet's standard changes or a new sheet starts.
struct TdmMark::TSettingsCache {
  TStandardSettings settings;
  bool loaded = false;
  // Holds one standard at a time: asking for "3" twice loads once, asking for "4" next replaces
  // it. The result refers to the snapshot itself, so it changes with the next load.
  const TStandardSettings& For(DbConnection& db, const QString& standard) {
    if (!loaded || settings.Standard != standard) {
      settings = standard.isEmpty() ? TStandardSettings{} : TStandardSettings::Load(db, standard);
      // This is the key the test above compares, so it must equal the standard asked for, or each
      // call would load again. If Load throws, the old snapshot and its key stay, and the next
      // call tries again.
      settings.Standard = standard;
      loaded = true;
    }
    return settings;
  }
};

namespace {
const QString kClass = QStringLiteral("Class");
const QString kSubject = QStringLiteral("Subject");
const QString kTestYear = QStringLiteral("TestYear");
const QString kTestNo = QStringLiteral("TestNo");

// "3B" and " 3B" both give "3"; a blank class gives an empty standard.
QString StandardOf(const QString& cls) { return cls.trimmed().left(1); }

// Fills the header's shown-only fields from the class, the subject and the standard's settings.
void FillHeader(TdmBatchDoc& dm, TdmMark::TSettingsCache& cache) {
  Dataset& h = *dm.tblM;
  DbConnection& db = *dm.Connection();
  const QString cls = h.FieldByName(kClass).AsString();
  const QString subject = h.FieldByName(kSubject).AsString();
  // All four start empty, so a code that is not found clears the texts of the one before it.
  QString classDesc, name, cname, type;
  if (!cls.isEmpty()) classDesc = db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  if (!subject.isEmpty()) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code=?"), {subject});
    if (q.next()) {
      name = q.value(0).toString();
      cname = q.value(1).toString();
    }
    // A subject the standard does not hold leaves the type empty. CheckMark then applies just the
    // range, and CheckGrade checks nothing.
    if (const TStdSubject* s = cache.For(db, StandardOf(cls)).FindSubject(subject)) type = s->SubType;
  }
  h.FieldByName(QStringLiteral("ClassDesc")).SetValue(classDesc);
  h.FieldByName(QStringLiteral("SubjName")).SetValue(name);
  h.FieldByName(QStringLiteral("SubjCName")).SetValue(cname);
  h.FieldByName(QStringLiteral("SubjType")).SetValue(type);
}

// Year 2005 and test 1 give "2005/1".
QString HeaderText(const TdmBatchDoc& dm, const QString& a, const QString& b) {
  return dm.tblM->FieldByName(a).AsString() + u'/' + dm.tblM->FieldByName(b).AsString();
}
}  // namespace

// The comparison with floor refuses part levels: 3 passes, 3.5 does not, and neither do 0 and 7.
bool TdmMark::TpLevelValid(double level) { return level == -1 || (level >= 1 && level <= 6 && level == std::floor(level)); }

// HADIR skips both bounds, so a count of 120 passes there and is refused for another subject.
bool TdmMark::MarkInRange(const QString& subject, double mark) {
  return subject.trimmed() == QLatin1String("HADIR") || (mark >= -1 && mark <= 100);
}

// The length test is needed because contains looks for a substring: "AB" and the empty text would
// both be found. The search is case-sensitive, so "a" is refused.
bool TdmMark::GradeLetterValid(const QString& grade) {
  return grade.size() == 1 && QStringLiteral("ABCDEF").contains(grade);
}

void TdmMark::CheckMark(const QString& subjType, const QString& subject, const QVariant& mark) {
  if (mark.isNull()) return;
  const double m = mark.toDouble();
  if (subjType == QLatin1String("T") && !TpLevelValid(m))
    throw EQuorvelError(QStringLiteral("TP Marks should be in the range from -1 or 1 to 6 only ! "));
  if (!MarkInRange(subject, m)) throw EQuorvelError(QStringLiteral("Marks should be in the range from -1 to 100 only ! "));
}

void TdmMark::CheckGrade(const QString& subjType, const QString& grade) {
  if (subjType != QLatin1String("G") || grade.isEmpty()) return;
  if (!GradeLetterValid(grade)) throw EQuorvelError(QStringLiteral("Grade should be A, B, C, D, E or F only ! "));
}

// Runs before the base class is constructed, so the callbacks cannot use the object being made.
// They get the document as an argument and keep the cache alive through their own shared_ptr.
TBatchDocDef TdmMark::Definition(std::shared_ptr<TSettingsCache> cache) {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("MarkSh");
  def.DetailTable = QStringLiteral("MarkShD");
  def.KeyFields = {kClass, kSubject, kTestYear, kTestNo};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Subject"), QStringLiteral("TestYear"),
                   QStringLiteral("Test#")};
  def.KeyCaption = QStringLiteral("Class, Subject, Year, Test#");
  def.ListSQL = QString::fromLatin1(kListSQL);
  def.CheckClassRights = true;
  def.ClassRightsKindField = kSubject;
  def.Audit.Remark = QStringLiteral("Mark Sheet Entry");
  def.Audit.Source = QStringLiteral("SA");
  def.Audit.Type = QStringLiteral("SAM");
  def.Audit.DocNo = [](const TdmBatchDoc& dm) { return HeaderText(dm, kTestYear, kTestNo); };
  def.Audit.CardID = [](const TdmBatchDoc& dm) { return HeaderText(dm, kClass, kSubject); };

  def.Guard = [](TdmBatchDoc& dm, TBatchDocAction action) {
    const QString cls = dm.tblM->FieldByName(kClass).AsString();
    const int test = dm.tblM->FieldByName(kTestNo).AsInteger();
    // A post goes through both checks, as there is no return between them; the other actions need
    // just the open test. No result is used, so a refusal has to come as an exception.
    if (action == TBatchDocAction::Post)
      RequireTestValid(*dm.Connection(), dm.Session, StandardOf(cls), dm.tblM->FieldByName(kSubject).AsString(), test);
    RequireTestOpen(*dm.Connection(), StandardOf(cls), test);
  };

  def.DefineFields = [cache](TdmBatchDoc& module) {
    // The field handlers outlive this call, so they copy the pointer and the cache pointer.
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    h.AddField(QStringLiteral("SubjName"), FieldType::String, 35).Tag = 99;
    h.AddField(QStringLiteral("SubjCName"), FieldType::String, 20).Tag = 99;
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    h.AddField(QStringLiteral("SubjType"), FieldType::String, 1).Tag = 99;
    for (const QString& name : {kClass, kSubject})
      h.FieldByName(name).OnChange = [dm, cache](Field&) {
        // While a record loads, its key may be half filled; AfterLoadHeader fills the header once
        // instead. The four fields FillHeader sets have no such handler here, so it does not start
        // itself again.
        if (!dm->Loading()) FillHeader(*dm, *cache);
      };
    Dataset& d = *dm->tblD;
    // The type comes from the header, but the subject that decides the HADIR exemption comes from
    // the line itself.
    d.FieldByName(QStringLiteral("Mark")).OnValidate = [dm](Field& f) {
      if (dm->Loading()) return;
      TdmMark::CheckMark(dm->tblM->FieldByName(QStringLiteral("SubjType")).AsString(),
                         dm->tblD->FieldByName(kSubject).AsString(), f.Value());
    };
    d.FieldByName(QStringLiteral("Grade")).OnValidate = [dm](Field& f) {
      if (dm->Loading()) return;
      TdmMark::CheckGrade(dm->tblM->FieldByName(QStringLiteral("SubjType")).AsString(), f.AsString());
    };
    // A grade typed away is no grade, stored as a new line's is (null), as the imports store it.
    d.FieldByName(QStringLiteral("Grade")).OnSetText = [](Field& f, const QString& text) { f.SetValue(StoredGrade(text)); };
  };
  def.AfterLoadHeader = [cache](TdmBatchDoc& dm, Dataset&) { FillHeader(dm, *cache); };
  def.NewHeader = [cache](TdmBatchDoc& dm, Dataset& h) {
    cache->loaded = false;  // a new sheet reads the standard's settings as they are now
    const QVariant start = dm.Connection()->Scalar(QStringLiteral("SELECT StDate1 FROM SysConfig"));
    const QDate start1 = start.isNull() ? QDate() : start.toDate();
    const QDate work = dm.Session.Today();
    // A start date of 10 January 2005 gives 2005; a null or invalid one gives the year of the
    // session's date.
    h.FieldByName(kTestYear).SetValue(start1.isValid() ? start1.year() : work.year());
    h.FieldByName(kTestNo).SetValue(1);
  };
  // Both values pass the checks of every subject type: -1 is a valid level and mark, and an empty
  // grade is allowed.
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    d.FieldByName(QStringLiteral("Mark")).SetValue(-1);
    d.FieldByName(QStringLiteral("Grade")).SetValue(QString());
  };
  return def;
}

TdmMark::TdmMark(TdmMain& main, QObject* owner) : TdmMark(main, std::make_shared<TSettingsCache>(), owner) {}

// The base is initialised before cache_, so Definition copies the pointer before the move empties
// it.
TdmMark::TdmMark(TdmMain& main, std::shared_ptr<TSettingsCache> cache, QObject* owner)
    : TdmBatchDoc(Definition(cache), main.db, owner), cache_(std::move(cache)) {
  setObjectName(QStringLiteral("dmMark"));
  // The session is set before the list is opened, because what the list holds depends on the
  // login.
  Session = main.Session;
  sqlSubj = SheetQuery(*this, "sqlSubj", kSubjSQL);
  dsSubj = new DataSource(sqlSubj, this);
  OpenDocumentList();
}

TdmMark::~TdmMark() = default;

void TdmMark::OpenDocumentList() { OpenSheetList(*this, kListSQL, kTeacherListSQL); }

// The leading :: reaches the free function; without it the name would find this method.
void TdmMark::OpenTeacherSubjects(const QString& classCode) { ::OpenTeacherSubjects(*this, *sqlSubj, classCode); }

QString TdmMark::SubjType() const { return tblM->FieldByName(QStringLiteral("SubjType")).AsString(); }

QString TdmMark::Standard() const { return StandardOf(tblM->FieldByName(kClass).AsString()); }

// The reference is to the shared snapshot, so use it before the class changes or a new sheet
// starts.
const TStandardSettings& TdmMark::Settings() { return cache_->For(*Connection(), Standard()); }
