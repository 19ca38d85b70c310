/*
 * Reads settings, marks, sheet keys, classes and teachers once in the constructor, so that report
 * builders can look them up from memory. Student and sheet lists are still queried on each call,
 * and a starting mark may need a stored mark from the database. Callers ask Usable before relying
 * on a standard's settings, since the lookups answer an unknown standard with default settings
 * instead of failing. The connection is kept by reference and must outlive the object.
 */
#include "HCRepSource.h"

#include <QSqlQuery>

#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The tab keeps the two codes apart, so "AB" with "C" and "A" with "BC" give different keys. The
// maps are filled with trimmed codes, so lookups must pass trimmed ones too.
QString Key(const QString& a, const QString& b) { return a + u'\t' + b; }
}  // namespace

QString THCRepStudent::SexText() const { return Sex == QLatin1String("M") ? QStringLiteral("L") : QStringLiteral("P"); }

THCRepSource::THCRepSource(DbConnection& db, int year, const QString& fromClass, const QString& toClass)
    : db_(db), year_(year), marks_(std::make_unique<MemDataset>()) {
  hcDefs_ = THeadCountDef::LoadAll(db);
  settings_ = TStandardSettings::LoadAll(db);
  LoadYearMarksOfClasses(*marks_, db, year, fromClass, toClass);
  // The index is built over the table once it is filled. Since marks_ is declared before index_,
  // the index is destroyed before the table it refers to.
  index_ = std::make_unique<TYearMarkIndex>(*marks_);
  {
    // The sheet keys cover all classes of the year, whereas the marks and subject teachers are
    // limited to the class range given.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Subject FROM HeadCnt WHERE TestYear = ?"), {year});
    while (q.next()) sheets_.insert(Key(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()));
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, FormTch FROM Class"));
    while (q.next()) classes_.insert(q.value(0).toString().trimmed(), {q.value(1).toString(), q.value(2).toString().trimmed()});
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName FROM Teacher WHERE QDate IS NULL"));
    while (q.next()) teachers_.insert(q.value(0).toString().trimmed(), {q.value(1).toString(), q.value(2).toString()});
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, SubjTch FROM ClassD WHERE Code >= ? AND Code <= ?"),
                             {fromClass, toClass});
    while (q.next())
      subjectTeachers_.insert(Key(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()), q.value(2).toString().trimmed());
  }
}

THCRepSource::~THCRepSource() = default;

// Returns a reference, so a standard without an entry gets a shared default object. The map is not
// changed after the constructor, and references into it hold as long as the source lives.
const THeadCountDef& THCRepSource::HeadCount(const QString& standard) const {
  static const THeadCountDef none;
  auto it = hcDefs_.constFind(standard);
  return it == hcDefs_.constEnd() ? none : *it;
}

const TStandardSettings& THCRepSource::Settings(const QString& standard) const {
  static const TStandardSettings none;
  auto it = settings_.constFind(standard);
  return it == settings_.constEnd() ? none : *it;
}

// Not const because it records the failure. Builders ask this again for student after student, so
// the contains test keeps a standard from being listed twice.
bool THCRepSource::Usable(const QString& standard) {
  const bool ok = HeadCount(standard).Found && Settings(standard).HasResultDef;
  if (!ok && !missing_.contains(standard)) missing_ << standard;
  return ok;
}

bool THCRepSource::DPasses(const QString& standard) const { return Settings(standard).PassGrd.contains(u'D'); }

bool THCRepSource::HasSheet(const QString& cls, const QString& subject) const { return sheets_.contains(Key(cls, subject)); }

QString THCRepSource::Grade(const QString& standard, double value) const {
  // Negative values stand for "no mark" throughout this class and must not reach the grade bands.
  if (value < 0) return {};
  return GradeFromTable(Settings(standard).Grades, value);
}

namespace {
// The input keeps a pointer to the settings, so st has to outlive it. The callers below pass what
// Settings returns, which lives in the map or in a static object.
THCMarkInput MarkInput(const TStandardSettings& st, const TYearMarkIndex& index, const QString& student, const QString& subject) {
  THCMarkInput in;
  in.Def = &st;
  in.Marks = index.Of(student, subject).Marks;
  in.TestPercents = st.TestPercents();
  in.Subject = subject;
  return in;
}
}  // namespace

double THCRepSource::ComputedTov(const QString& standard, const QString& student, const QString& subject) const {
  THCMarkInput in = MarkInput(Settings(standard), *index_, student, subject);
  // Handed over as a callback, so the database is queried only if the calculation asks for a
  // stored mark.
  in.Stored = [this, student, subject](const QString& column, int year) {
    return LookupStoredMark(db_, student, subject, column, year);
  };
  // A missing mark becomes -1, which callers test with "below 0"; a real mark of 0 stays distinct
  // from none.
  return HCStartingMark(HeadCount(standard), in).value_or(-1);
}

double THCRepSource::TrackedMark(const QString& standard, int k, const QString& student, const QString& subject) const {
  // Tests are numbered from 1 but ATI is indexed from 0, so k = 4 reads ATI[3]. A number outside
  // 1..4 answers like a missing mark.
  if (k < 1 || k > 4) return -1;
  return HCTrackedMark(k, HeadCount(standard).ATI[k - 1], MarkInput(Settings(standard), *index_, student, subject));
}

// The prefix requires the query to alias Student as s. StudentOf reads the same fields of
// UpsrPapers by name, so the column list and the reader stay in step.
QString THCRepSource::UpsrColumns() {
  QStringList cols;
  for (const TUpsrPaper& p : UpsrPapers()) cols << QStringLiteral("s.") + p.Field;
  return cols.join(QStringLiteral(", "));
}

// Code, Class and SeqNo are left unset; the caller fills them in, because a sheet's query takes
// them from other columns.
THCRepStudent THCRepSource::StudentOf(const QSqlQuery& q) {
  THCRepStudent s;
  s.Name = q.value(QStringLiteral("Name")).toString();
  s.CName = q.value(QStringLiteral("CName")).toString();
  s.Sex = q.value(QStringLiteral("Sex")).toString().trimmed();
  s.ResultGrp = q.value(QStringLiteral("ResultGrp")).toString();
  for (const TUpsrPaper& p : UpsrPapers()) s.Upsr.insert(p.Code, q.value(p.Field).toString().trimmed());
  return s;
}

QList<THCRepStudent> THCRepSource::Students(const QString& fromClass, const QString& toClass, const QString& fromCode,
                                            const QString& toCode) const {
  QString sql = QStringLiteral("SELECT s.Code, s.Name, s.CName, s.Class, s.Sex, s.SeqNo, s.ResultGrp, ") + UpsrColumns() +
                QStringLiteral(" FROM Student s WHERE s.Class >= ? AND s.Class <= ? AND s.QDate IS NULL AND s.GYear = 0");
  QVariantList params{fromClass, toClass};
  if (!fromCode.isEmpty() || !toCode.isEmpty()) {
    // These placeholders follow the two class limits, and the parameters are added in the same
    // order.
    sql += QStringLiteral(" AND s.Code >= ? AND s.Code <= ?");
    params << fromCode << toCode;
  }
  // Callers that walk the list class by class depend on this order.
  sql += QStringLiteral(" ORDER BY s.Class, s.SeqNo");
  QList<THCRepStudent> out;
  QSqlQuery q = db_.Execute(sql, params);
  while (q.next()) {
    THCRepStudent s = StudentOf(q);
    s.Code = q.value(QStringLiteral("Code")).toString().trimmed();
    s.Class = q.value(QStringLiteral("Class")).toString().trimmed();
    s.SeqNo = q.value(QStringLiteral("SeqNo")).toInt();
    out.append(s);
  }
  return out;
}

QList<THCRepSheet> THCRepSource::Sheets(const QString& fromClass, const QString& toClass, const QString& fromSubject,
                                        const QString& toSubject) const {
  QList<THCRepSheet> out;
  // The join drops a sheet whose subject code is not in the Subject table.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT m.Class, m.Subject, m.TestYear, s.Description, s.CDesc FROM HeadCnt m, Subject s "
                                           "WHERE m.Subject = s.Code AND m.Class >= ? AND m.Class <= ? AND m.Subject >= ? AND "
                                           "m.Subject <= ? AND m.TestYear = ? ORDER BY m.Class, m.Subject, m.TestYear"),
                            {fromClass, toClass, fromSubject, toSubject, year_});
  // The sheet is filled by position and its year is the last member, so column 2 is read after the
  // descriptions.
  while (q.next())
    out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(3).toString(), q.value(4).toString(),
                q.value(2).toInt()});
  return out;
}

void THCRepSource::ForEachUnsheeted(const QString& fromClass, const QString& toClass, const QString& fromSubject,
                                    const QString& toSubject,
                                    const std::function<void(const THCRepStudent&, const THCRepSubject&)>& line) {
  const QList<THCRepStudent> students = Students(fromClass, toClass);
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, Description, CDesc FROM Subject WHERE Code >= ? AND Code <= ? AND "
                                           "UPSRSub = 1 ORDER BY Code"),
                            {fromSubject, toSubject});
  while (q.next()) {
    const THCRepSubject subject{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString()};
    // HasSheet is tested first, so this loop records an unusable standard only when one of its
    // classes lacks a sheet.
    for (const THCRepStudent& s : students)
      if (!HasSheet(s.Class, subject.Code) && Usable(s.Standard())) line(s, subject);
  }
}

// Empty when the class has no teacher entered for the subject or lies outside the range loaded.
QString THCRepSource::SubjectTeacher(const QString& cls, const QString& subject) const {
  return subjectTeachers_.value(Key(cls, subject));
}
