/*
 * Reads school records from the database into master and detail data sets and hands each finished
 * set to the caller's sink, together with the names and options the JSON writer needs. The data
 * sets are members that the exports empty and refill, some of them once per class, so a sink must
 * finish with a set before it returns. Details hang on their masters by a text key that both rows
 * carry. UploadPortalFile, which uses no member data, writes such a set to a text file and runs a
 * Node script on it, while RunNamingKind words the failures of a run.
 */
#include "kdPortalDm.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QSqlQuery>
#include <QHash>
#include <algorithm>
#include <array>

#include <signal.h>
#include <unistd.h>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/SysFuc.h"
#include "framework/YearMarks.h"
#include "framework/kvJson.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "framework/kvStdFuc.h"

namespace {
// The position of a name here is the numeric value of its TPortalKind, and both conversions cast
// between the two, so a kind added or moved in the enum must be added or moved here as well. The
// texts are also the Kind strings passed to the sinks and the names of the upload files.
constexpr std::array<const char*, 8> kKindNames{"School",  "Class",   "Subject", "Student",
                                                "Subscribers", "Teacher", "Result",  "Attendance"};

struct FieldDef {
  const char* name;
  int width;
};

// The fields must all be added before CreateDataSet, and their order is the order in which Add
// takes its values. With codeOrder the set is indexed on "code", which must then be one of its
// fields; the detail sets use this, their "code" repeating the key of the master row they belong
// to.
void Define(MemDataset& ds, std::initializer_list<FieldDef> fields, bool codeOrder = false) {
  for (const FieldDef& f : fields) ds.AddField(QLatin1String(f.name), FieldType::String, f.width);
  ds.CreateDataSet();
  if (codeOrder) ds.SetIndexFieldNames(QStringLiteral("code"));
}

// A row of text values, each cut to its field's width.
void Add(MemDataset& ds, const QStringList& values) {
  // Values go in by position, so a caller may not pass more values than the set has fields. The
  // cut is silent: a test title of 40 characters in the 30-wide title of Student keeps its first
  // 30. For keys this means that master and detail need the same width, or a long key would be cut
  // differently on the two sides.
  QVariantList row;
  row.reserve(values.size());
  for (int i = 0; i < values.size(); ++i) row << values[i].left(ds.Fields(i).Size());
  ds.AppendRecord(row);
}

// Trimming matters because the results are compared and joined into keys; padding blanks would
// break both. A NULL text column comes out as an empty string.
QString Text(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

// Expects the code already trimmed and in capitals; any other code, the empty one included, gives
// an empty role.
QString RoleWord(const QString& type) {
  if (type == u"B") return QStringLiteral("guru besar");
  if (type == u"T") return QStringLiteral("teacher");
  if (type == u"S") return QStringLiteral("staff");
  if (type == u"J") return QStringLiteral("technician");
  return {};
}

// The readers below take these columns by number (0 Code, 1 Class, 2 SeqNo, 3 Name, 4 to 6 the IC
// numbers), so a new column belongs at the end. The trailing blank separates the text from the
// WHERE clause each caller appends.
const QString kStudentSelect = QStringLiteral("SELECT Code, Class, SeqNo, Name, FIcno, MIcno, GIcno FROM Student ");
}  // namespace

// The value is used as an array index without a check, so it must be one of the named kinds.
QString PortalKindName(TPortalKind kind) { return QLatin1String(kKindNames[static_cast<size_t>(kind)]); }

// The match is exact, capitals included. When no name fits, kind keeps whatever it held, so it may
// be read only after a true result.
bool PortalKindFromName(const QString& name, TPortalKind& kind) {
  for (size_t i = 0; i < kKindNames.size(); ++i)
    if (name == QLatin1String(kKindNames[i])) {
      kind = static_cast<TPortalKind>(i);
      return true;
    }
  return false;
}

// The field order of each set is fixed by the Add calls that fill it; moving a field here means
// moving its value there.
TdmPortal::TdmPortal(DbConnection& db, QObject* parent) : QObject(parent), db_(db) {
  Define(School, {{"id", 10}, {"title", 70}});
  Define(Tessar, {{"school_id", 10}});
  Define(classes, {{"code", 10}, {"id", 2}, {"title", 15}}, true);
  Define(subjects, {{"code", 10}, {"id", 6}, {"title", 35}}, true);
  Define(classesubj, {{"code", 10}, {"id", 2}}, true);
  Define(AllClass, {{"class_id", 2}, {"school_id", 10}});
  Define(Classstu, {{"code", 2}, {"id", 10}, {"ref", 10}, {"display_name", 70}, {"seat_number", 3}}, true);
  Define(Subscriber, {{"student_id", 10}, {"school_id", 10}});
  Define(stuguard, {{"code", 10}, {"id", 70}, {"mobile", 16}, {"email", 20}}, true);
  Define(Teacher, {{"id", 10}, {"school_id", 10}, {"name", 70}, {"mobileNumber", 16}, {"role", 10}});
  // The schedule_id is the day in eight digits followed by the class code, so its width of 10 is 8
  // + 2 and must grow with the class code. The code of absentees holds the same key.
  Define(absent, {{"schedule_id", 10}, {"school_id", 10}, {"class_id", 2}, {"schedule_date", 8}});
  Define(absentees, {{"code", 10}, {"id", 10}}, true);
  // The id joins the student code (10) and the exam (2, such as T4 or S1), which makes 12. The
  // code of Sturesult holds the same key and needs the same width.
  Define(Student, {{"id", 12}, {"school_id", 10}, {"class_id", 2}, {"student_id", 10}, {"exam", 3}, {"code", 2}, {"title", 30}});
  Define(Sturesult, {{"code", 12}, {"subject_name", 35}, {"mark", 6}, {"grade", 1}}, true);
}

TdmPortal::~TdmPortal() = default;

// Queries the database at each call, which is why the exports fetch the code once before they loop
// over their rows.
QString TdmPortal::SchoolCode() const {
  return db_.Scalar(QStringLiteral("SELECT FIRST 1 Roc_No FROM Company")).toString().trimmed();
}

// Despite its name this lists the closed classes when closed is true, as ClosedClasses needs. Both
// ends of the range are included, and the codes come in ascending order.
QStringList TdmPortal::OpenClasses(const QString& from, const QString& to, bool closed) const {
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code FROM Class WHERE Code >= ? AND Code <= ? AND Closed = ? ORDER BY Code"),
                            {from, to, closed ? 1 : 0});
  QStringList out;
  while (q.next()) out << Text(q, 0);
  return out;
}

// Only an object built this way carries a session and a right; the other constructor leaves
// session_ empty, and requireRight then checks nothing.
TdmPortal::TdmPortal(DbConnection& db, TSessionInfo session, QString right, QObject* parent) : TdmPortal(db, parent) {
  session_ = std::move(session);
  right_ = std::move(right);
}

// Returns nothing to its callers, so a refused right can stop them only as an exception. They call
// it before they touch a data set.
void TdmPortal::requireRight() {
  if (session_) RequireProcessRight(db_, *session_, right_);
}

// False means there was nothing to export, which the caller may tell the user. The School, Subject
// and Teacher branches answer true in any case, even when a silent Teacher run finds no such
// teacher and sends nothing.
bool TdmPortal::Export(TPortalKind kind, const TPortalCriteria& c, const TPortalSink& sink) {
  requireRight();
  switch (kind) {
    case TPortalKind::School: {
      School.EmptyDataSet();
      const QString name = db_.Scalar(QStringLiteral("SELECT FIRST 1 Name FROM Company")).toString().trimmed();
      Add(School, {SchoolCode(), name});
      // The values are positional: kind, master, first and second detail, the names of the two
      // details, the delete level, the nested field and, where given, the empty-list flag. An
      // empty string or null pointer stands for a part that is not used.
      sink({PortalKindName(kind), &School, nullptr, nullptr, {}, {}, {}, {}});
      return true;
    }
    case TPortalKind::Class: return ExportClass(c, sink);
    case TPortalKind::Subject: ExportSubject(sink); return true;
    case TPortalKind::Student: return ExportStudent(c, sink);
    case TPortalKind::Subscriber: return ExportSubscriber(c, sink);
    case TPortalKind::Teacher: ExportTeacher(c, sink); return true;
    case TPortalKind::Attendance: return ExportAttendance(c, sink);
    case TPortalKind::Result: return ExportResult(c, sink);
  }
  // Reached only by a value that has no case above, since each case returns.
  throw EQuorvelError(QStringLiteral("The %1 export is not available.").arg(PortalKindName(kind)));
}

bool TdmPortal::ExportClass(const TPortalCriteria& c, const TPortalSink& sink) {
  const QStringList open = OpenClasses(c.FromClass, c.ToClass, false);
  if (open.isEmpty()) return false;  // told even in a silent run
  const QString school = SchoolCode();
  Tessar.EmptyDataSet();
  classes.EmptyDataSet();
  Add(Tessar, {school});
  // The portal's class id and title are both the class code; the school code in front ties the row
  // to the single row of Tessar.
  for (const QString& cls : open) Add(classes, {school, cls, cls});
  sink({QStringLiteral("Class"), &Tessar, &classes, nullptr, QStringLiteral("classes"), {}, {}, {}});
  return true;
}

void TdmPortal::ExportSubject(const TPortalSink& sink) {
  const QString school = SchoolCode();
  Tessar.EmptyDataSet();
  subjects.EmptyDataSet();
  classesubj.EmptyDataSet();
  Add(Tessar, {school});
  // The order by subject is what lets the loop spot a new subject by comparing with the previous
  // row. The LEFT JOIN keeps a subject that has no Subject row, which then goes out with an empty
  // title.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT d.Subject, d.Code, s.Description FROM ClassD d "
                                           "JOIN Class m ON d.Code = m.Code LEFT JOIN Subject s ON s.Code = d.Subject "
                                           "WHERE COALESCE(m.Closed, 0) = 0 ORDER BY d.Subject, d.Code"));
  QString last;
  bool any = false;
  while (q.next()) {
    const QString subject = Text(q, 0);
    // Each subject is added once, at its first row, while each row gives a class entry: BM/1A,
    // BM/1B, MT/1A make two subjects and three entries. The any flag is needed because an empty
    // subject code on the first row would otherwise equal the initial last.
    if (!any || subject != last) Add(subjects, {school, subject, Text(q, 2)});
    any = true;
    last = subject;
    Add(classesubj, {subject, Text(q, 1)});
  }
  sink({QStringLiteral("Subject"), &Tessar, &subjects, &classesubj, QStringLiteral("subjects"), QStringLiteral("classes"),
        {}, {}});
}

bool TdmPortal::ExportStudent(const TPortalCriteria& c, const TPortalSink& sink) {
  const QStringList open = OpenClasses(c.FromClass, c.ToClass, false);
  // With no open class in the range, a silent run counts as done and an ordinary one reports that
  // there is nothing.
  if (open.isEmpty()) return c.Silent;
  const QString school = SchoolCode();
  for (const QString& cls : open) {
    AllClass.EmptyDataSet();
    Classstu.EmptyDataSet();
    Add(AllClass, {cls, school});
    // A silent run looks for the one student c.Code in each open class and takes him whatever his
    // QDate and GYear. An ordinary run takes only students without a QDate and with GYear 0.
    QSqlQuery q = c.Silent ? db_.Execute(kStudentSelect + QStringLiteral("WHERE Class = ? AND Code = ? ORDER BY Class, SeqNo"),
                                         {cls, c.Code})
                           : db_.Execute(kStudentSelect + QStringLiteral("WHERE Class = ? AND QDate IS NULL AND GYear = 0 "
                                                                         "ORDER BY Class, SeqNo"),
                                         {cls});
    while (q.next()) Add(Classstu, {cls, Text(q, 0), Text(q, 0), Text(q, 3), Text(q, 2)});
    // A class without a matching student is not sent at all, so in a silent run only the student's
    // own class reaches the sink.
    if (Classstu.IsEmpty()) continue;
    // Asking for deletion changes only the level handed to the writer; the rows are gathered in
    // the same way.
    sink({QStringLiteral("Student"), &AllClass, &Classstu, nullptr, QStringLiteral("students"), {},
          c.Delete ? QStringLiteral("2") : QString(), {}});
  }
  return true;
}

bool TdmPortal::ExportSubscriber(const TPortalCriteria& c, const TPortalSink& sink) {
  // The rows must arrive ordered by class, because the loop below sends one set per run of equal
  // classes and a class that came back later would be sent a second time.
  QSqlQuery q = c.Silent ? db_.Execute(kStudentSelect + QStringLiteral("WHERE Class >= ? AND Class <= ? AND Code = ? "
                                                                       "ORDER BY Class, SeqNo"),
                                       {c.FromClass, c.ToClass, c.Code})
                         : db_.Execute(kStudentSelect + QStringLiteral("WHERE Class >= ? AND Class <= ? AND QDate IS NULL "
                                                                       "AND GYear = 0 ORDER BY Class, SeqNo"),
                                       {c.FromClass, c.ToClass});
  const QString school = SchoolCode();
  QString runClass;
  bool any = false;
  // Sends the class gathered so far. The guard on any keeps the first row, which also counts as a
  // class change, from sending an empty set.
  auto flush = [&] {
    if (any)
      sink({QStringLiteral("Subscribers"), &Subscriber, &stuguard, nullptr, QStringLiteral("subscribers"), {},
            c.Delete ? QStringLiteral("2") : QString(), {}, true});
  };
  while (q.next()) {
    const QString cls = Text(q, 1);
    if (!any || cls != runClass) {
      // The finished class must go out before the two sets are emptied, since the sink receives
      // pointers to these same sets and not copies.
      flush();
      Subscriber.EmptyDataSet();
      stuguard.EmptyDataSet();
      runClass = cls;
    }
    any = true;
    const QString code = Text(q, 0);
    Add(Subscriber, {code, school});
    const QString f = Text(q, 4), m = Text(q, 5), g = Text(q, 6);
    // Collects the father's, mother's and guardian's IC numbers without blanks or repeats, so a
    // parent who is also the guardian is listed once: father A, mother B, guardian A gives A and
    // B.
    QStringList ics;
    if (!f.isEmpty()) ics << f;
    if (!m.isEmpty() && m != f) ics << m;
    if (!g.isEmpty() && g != f && g != m) ics << g;
    for (const QString& ic : ics) {
      QSqlQuery p = db_.Execute(QStringLiteral("SELECT Name, HPhone FROM Parent WHERE IcNo = ?"), {ic});
      // An IC number without a Parent row still yields a contact row, with empty name and phone.
      // The field called id receives the parent's name, and the email stays empty.
      const bool found = p.next();
      Add(stuguard, {code, found ? Text(p, 0) : QString(), found ? Text(p, 1) : QString(), QString()});
    }
  }
  if (!any) return c.Silent;
  // The loop sends a class only when the next one begins, so the last class has to be sent here.
  flush();
  return true;
}

// The statement given must select code, name, telephone and type in this order, because the
// columns are read by number. Teacher is emptied first, so afterwards it holds this query's rows
// alone.
void TdmPortal::AddTeachers(const QString& sql, const QVariantList& params) {
  const QString school = SchoolCode();
  Teacher.EmptyDataSet();
  QSqlQuery q = db_.Execute(sql, params);
  while (q.next()) Add(Teacher, {Text(q, 0), school, Text(q, 1), Text(q, 2), RoleWord(Text(q, 3))});
}

void TdmPortal::ExportTeacher(const TPortalCriteria& c, const TPortalSink& sink) {
  if (c.Silent)
    AddTeachers(QStringLiteral("SELECT Code, Name, Tel, TchType FROM Teacher WHERE Code = ? ORDER BY Code"), {c.Code});
  else
    AddTeachers(QStringLiteral("SELECT Code, Name, Tel, TchType FROM Teacher ORDER BY Code"), {});
  if (c.Silent && Teacher.IsEmpty()) return;  // the one teacher is not there: nothing to send
  // ExportSubject fills this same set with subjects as keys; without emptying it, those rows would
  // go out among the teachers' classes.
  classesubj.EmptyDataSet();
  // The GROUP BY gives one row per teacher and class, so a teacher with two subjects in 4C gets 4C
  // once. The pairs of all teachers are read even when only one teacher is exported.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT d.SubjTch, d.Code FROM ClassD d JOIN Class m ON d.Code = m.Code "
                                           "WHERE d.SubjTch <> '' AND COALESCE(m.Closed, 0) = 0 GROUP BY d.SubjTch, d.Code"));
  while (q.next()) Add(classesubj, {Text(q, 0), Text(q, 1)});
  sink({QStringLiteral("Teacher"), &Teacher, &classesubj, nullptr, QStringLiteral("classes"), {},
        c.Delete ? QStringLiteral("1") : QString(), {}});
}

bool TdmPortal::ExportAttendance(const TPortalCriteria& c, const TPortalSink& sink) {
  // Absences of the four listed types are not reported. The order by class is needed for the
  // change test in the loop, which opens one master row per class.
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Class, StuID FROM AbsentD WHERE Class >= ? AND Class <= ? "
                                           "AND AbsType NOT IN ('L', 'P', 'W', 'K') AND AbsDate = ? ORDER BY Class, StuID"),
                            {c.FromClass, c.ToClass, c.Date});
  const QString school = SchoolCode();
  const QString day = c.Date.toString(QStringLiteral("yyyyMMdd"));
  absent.EmptyDataSet();
  absentees.EmptyDataSet();
  QString runClass;
  bool any = false;
  while (q.next()) {
    const QString cls = Text(q, 0);
    // Opens the class's record at its first absentee, so a class without a reported absence has no
    // record. For 5 March 2024 and class 4C the key is 202403054C, and each absentee below is
    // filed under it.
    if (!any || cls != runClass) Add(absent, {day + cls, school, cls, day});
    any = true;
    runClass = cls;
    Add(absentees, {day + cls, Text(q, 1)});
  }
  if (!any) return c.Silent;
  sink({QStringLiteral("Attendance"), &absent, &absentees, nullptr, QStringLiteral("absentees"), {},
        c.Delete ? QStringLiteral("2") : QString(), {}});
  return true;
}

// ---------------------------------------------------------------- results

namespace {
// The subjects with a mark sheet, by class and test (index 0: any test), in code order; HADIR
// is never sent. One query for the year and the class range.
using TSheetSubjects = QHash<QString, std::array<QStringList, 7>>;
// Built in one pass that relies on the query's order: with the rows sorted by class, subject and
// test, repeats of a subject stand next to each other, and comparing with the last entry of a list
// is enough to keep it free of duplicates.
TSheetSubjects SheetSubjects(DbConnection& db, int year, const QString& fromClass, const QString& toClass) {
  TSheetSubjects out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Subject, TestNo FROM MarkSh WHERE TestYear = ? AND Class >= ? "
                                          "AND Class <= ? ORDER BY Class, Subject, TestNo"),
                           {year, fromClass, toClass});
  while (q.next()) {
    const QString subject = Text(q, 1);
    if (subject == u"HADIR") continue;
    // The operator creates the class's entry when it is first met, so a class whose only sheets
    // are HADIR gets none.
    std::array<QStringList, 7>& tests = out[Text(q, 0)];
    if (tests[0].isEmpty() || tests[0].last() != subject) tests[0] << subject;
    const int t = q.value(2).toInt();
    // A test number outside 1 to 6 counts for the any-test list only. A subject with sheets for
    // tests 1 and 4 ends up once in each of the lists 0, 1 and 4.
    if (t >= 1 && t <= 6 && (tests[size_t(t)].isEmpty() || tests[size_t(t)].last() != subject)) tests[size_t(t)] << subject;
  }
  return out;
}
}  // namespace

bool TdmPortal::ExportResult(const TPortalCriteria& c, const TPortalSink& sink) {
  // Cleared at the start so that the caller finds only the standards skipped by this run.
  SkippedStandards.clear();
  struct Row {
    QString Code, Class;
  };
  QList<Row> students;
  {
    QSqlQuery q = db_.Execute(kStudentSelect + QStringLiteral("WHERE Class >= ? AND Class <= ? AND QDate IS NULL AND GYear = 0 "
                                                              "ORDER BY Class, SeqNo"),
                              {c.FromClass, c.ToClass});
    while (q.next()) students.append({Text(q, 0), Text(q, 1)});
  }
  if (students.isEmpty()) return false;  // told even in a silent run
  bool sent = false;

  // Everything the records come from is read once: the year's mark lines and mark sheets of the
  // range, the subject names and every standard's settings.
  const TYearMarkIndex index(db_, c.Year, c.FromClass, c.ToClass);
  QHash<QString, QString> subjectNames;
  {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, Description FROM Subject"));
    while (q.next()) subjectNames.insert(Text(q, 0), Text(q, 1));
  }
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db_);
  const TSheetSubjects sheets = SheetSubjects(db_, c.Year, c.FromClass, c.ToClass);
  const QString school = SchoolCode();
  // Values outside 1 to 3 are pulled to the nearest end. Period 1 sends tests 1 to 3, while
  // periods 2 and 3 both send tests 4 to 6 and differ in their summary, S2 or S3.
  const int period = std::clamp(c.Period, 1, 3);
  const int firstTest = period == 1 ? 1 : 4;
  const int summary = period - 1;  // the period index of the summary

  // Each turn handles the students from at up to, but not including, end, which are one class
  // because the list is sorted by class. Every path through the body must set at to end, or the
  // loop would not move on.
  for (qsizetype at = 0; at < students.size();) {
    const QString cls = students[at].Class;
    qsizetype end = at;
    while (end < students.size() && students[end].Class == cls) ++end;
    // The first character of the class code names the standard: class 4C takes the settings of
    // standard 4.
    const QString standard = cls.left(1);
    const auto it = settings.constFind(standard);
    if (it == settings.constEnd() || !it->HasResultDef) {
      // The class is left out; the run goes on and names the standard at its end.
      if (!SkippedStandards.contains(standard)) SkippedStandards << standard;
      at = end;
      continue;
    }
    const TStandardSettings& ss = *it;
    // Stands in for a class without mark sheets. It has to be a named variable declared outside
    // the expression, because classSheets is a reference that is used until the end of this turn.
    const std::array<QStringList, 7> noSheets;
    const std::array<QStringList, 7>& classSheets = sheets.contains(cls) ? *sheets.constFind(cls) : noSheets;
    const QStringList& yearSubjects = classSheets[0];
    const std::array<double, 6> percents = ss.TestPercents();
    auto isMark = [&ss](const QString& subject) {
      const TStdSubject* s = ss.FindSubject(subject);
      return s && s->SubType == u"M";  // a subject the standard does not list sends its grade
    };
    // A mark goes rounded half away from zero to two decimals, written without trailing zeros
    // ("66.67", "78.5", "80"), and graded again from the bands; other subjects send their grade.
    auto addResult = [&](const QString& key, const QString& subject, double mark, const QString& grade, bool markType) {
      if (markType) {
        if (mark < 0) return;  // no mark, or a test the period does not count
        const Currency rounded = RoundCurrency(Currency::FromDouble(mark), 2);
        // The grade is looked up with the rounded mark, so that the mark and the grade sent agree:
        // 79.996 goes out as 80 with the grade of 80.
        Add(Sturesult, {key, subjectNames.value(subject), rounded.ToString(), GradeFromTable(ss.Grades, rounded.ToDouble())});
      } else if (!grade.isEmpty()) {
        // A subject graded without marks leaves the mark column empty, and one without a grade
        // sends no line.
        Add(Sturesult, {key, subjectNames.value(subject), QString(), grade});
      }
    };
    Student.EmptyDataSet();
    Sturesult.EmptyDataSet();
    for (qsizetype i = at; i < end; ++i) {
      const QString& code = students[i].Code;
      for (int t = 0; t < 3; ++t) {
        const int testNo = firstTest + t;
        const QStringList& subjects = classSheets[size_t(testNo)];
        // A test for which the class has no sheet is left out for all its students. Where there is
        // a sheet, each student gets a record, even one without any mark or grade.
        if (subjects.isEmpty()) continue;
        // Zero-based, unlike c.Period: tests 1 to 3 belong to period 0 and tests 4 to 6 to period
        // 1.
        const int testPeriod = testNo <= 3 ? 0 : 1;
        const QString exam = QStringLiteral("T%1").arg(testNo);
        QString title;
        for (const TTestSetting& ts : ss.Tests)
          if (ts.TestNo == testNo) title = ts.TDesc;
        // The key is the student code with the exam added, such as S0100T4 for S0100 and test 4;
        // the result lines below carry the same key.
        Add(Student, {code + exam, school, cls, code, QStringLiteral("KEY"), exam, title});
        for (const QString& subject : subjects) {
          const THeldTestMarks& held = index.Of(code, subject);
          const bool markType = isMark(subject);
          // Only one of the two values counts, chosen by markType. The -1 is a filler for subjects
          // sent by grade; for marked subjects a negative value means there is nothing to send.
          addResult(code + exam, subject, markType ? GetPeriodTestMark(ss, testNo, held.Marks, testPeriod) : -1,
                    markType ? QString() : GetPeriodTestGrade(ss, testNo, held.Grades, testPeriod), markType);
        }
      }
      if (yearSubjects.isEmpty()) continue;
      const QString exam = QStringLiteral("S%1").arg(period);
      Add(Student, {code + exam, school, cls, code, QStringLiteral("KEY"), exam, c.Title});
      // The summary goes through the subjects of any test in the year, not just those of this
      // period. Those for which no average or grade comes out are dropped by addResult.
      for (const QString& subject : yearSubjects) {
        const THeldTestMarks& held = index.Of(code, subject);
        const bool markType = isMark(subject);
        addResult(code + exam, subject, markType ? CalcPeriodAverage(ss, subject, held.Marks, summary, percents) : -1,
                  markType ? QString() : LatestTestGrade(ss, held.Grades, summary), markType);
      }
    }
    // Student stays empty when the class has no sheets, and then nothing is sent for it.
    if (!Student.IsEmpty()) {
      sink({QStringLiteral("Result"), &Student, &Sturesult, nullptr, QStringLiteral("details"), {}, {}, QStringLiteral("exam")});
      sent = true;
    }
    at = end;
  }
  return sent;  // nothing sent is "No record to export !", not a completed export
}

// ---------------------------------------------------------------- deletions by hand

bool TdmPortal::QuitStudents(const QString& fromClass, const QString& toClass, const QDate& from, const QDate& to,
                             const TPortalSink& sink) {
  requireRight();
  const QString school = SchoolCode();
  bool any = false;
  // Goes through open classes only, and sends one set per class as ExportStudent does.
  for (const QString& cls : OpenClasses(fromClass, toClass, false)) {
    AllClass.EmptyDataSet();
    Classstu.EmptyDataSet();
    Add(AllClass, {cls, school});
    // Both dates are included, and students without a QDate drop out because a comparison with
    // NULL is not true.
    QSqlQuery q = db_.Execute(kStudentSelect + QStringLiteral("WHERE Class = ? AND QDate >= ? AND QDate <= ? ORDER BY Class, SeqNo"),
                              {cls, from, to});
    while (q.next()) Add(Classstu, {cls, Text(q, 0), Text(q, 0), Text(q, 3), Text(q, 2)});
    if (Classstu.IsEmpty()) continue;
    any = true;
    sink({QStringLiteral("Student"), &AllClass, &Classstu, nullptr, QStringLiteral("students"), {}, QStringLiteral("2"), {}});
  }
  return any;
}

bool TdmPortal::QuitTeachers(const QDate& from, const QDate& to, const TPortalSink& sink) {
  requireRight();
  AddTeachers(QStringLiteral("SELECT Code, Name, Tel, TchType FROM Teacher WHERE QDate >= ? AND QDate <= ? ORDER BY Code"),
              {from, to});
  if (Teacher.IsEmpty()) return false;
  // Emptied so that no class rows of an earlier export travel with the teachers; the detail is
  // passed on with no rows.
  classesubj.EmptyDataSet();
  sink({QStringLiteral("Teacher"), &Teacher, &classesubj, nullptr, QStringLiteral("classes"), {}, QStringLiteral("1"), {}});
  return true;
}

bool TdmPortal::ClosedClasses(const QString& fromClass, const QString& toClass, const TPortalSink& sink) {
  requireRight();
  // The last argument turns the listing round to the closed classes of the range.
  const QStringList closed = OpenClasses(fromClass, toClass, true);
  if (closed.isEmpty()) return false;
  const QString school = SchoolCode();
  Tessar.EmptyDataSet();
  classes.EmptyDataSet();
  Add(Tessar, {school});
  for (const QString& cls : closed) Add(classes, {school, cls, cls});
  sink({QStringLiteral("Class"), &Tessar, &classes, nullptr, QStringLiteral("classes"), {}, QStringLiteral("2"), {}});
  return true;
}

// Works from the caller's values alone and looks nothing up. The name goes into the id field of
// stuguard, just as ExportSubscriber fills it, so both describe a contact in the same way.
void TdmPortal::SubscriberDeletion(const QString& studentCode, const QString& name, const TPortalSink& sink) {
  requireRight();
  Subscriber.EmptyDataSet();
  stuguard.EmptyDataSet();
  Add(Subscriber, {studentCode.trimmed(), SchoolCode()});
  Add(stuguard, {studentCode.trimmed(), name.trimmed(), QString(), QString()});
  sink({QStringLiteral("Subscribers"), &Subscriber, &stuguard, nullptr, QStringLiteral("subscribers"), {}, QStringLiteral("2"),
        {}});
}

// ---------------------------------------------------------------- upload

TPortalSettings TPortalSettings::Read() {
  qv::settings::IniFile ini;
  TPortalSettings s;
  // Without a folder in the settings the program's own directory is used. This is the directory
  // the script is started in.
  s.Folder = ini.ReadString(QStringLiteral("Portal"), QStringLiteral("Folder")).trimmed();
  if (s.Folder.isEmpty()) s.Folder = QCoreApplication::applicationDirPath();
  const int seconds = ini.ReadInteger(QStringLiteral("Portal"), QStringLiteral("UploadTimeout"), 60);
  // Zero or a negative number falls back to 60 seconds, so the wait always has a limit; a setting
  // of 90 becomes 90000 milliseconds.
  s.TimeoutMs = (seconds > 0 ? seconds : 60) * 1000;
  return s;
}

// An Upload folder that has been set wins; otherwise the files go to uploadFolder inside Folder.
QString TPortalSettings::UploadFolder() const {
  return Upload.isEmpty() ? QDir(Folder).filePath(QStringLiteral("uploadFolder")) : Upload;
}

namespace {
// Runs "node upload_api.js -- <kind>" in the folder and waits for its end in an event loop of its
// own that handles every event but the user's input: the windows keep being painted and their
// timers run, while no click can start other work meanwhile. At the time limit the script's
// process group is killed.
TRunResult RunUploadScript(const QString& kind, const QString& folder, int timeoutMs) {
  TRunResult r;
  const QString node = NodeProgram();
  if (node.isEmpty()) {
    r.Error = QStringLiteral("Node.js was not found. Install it or set its path in the ini file ([Default] NodePath).");
    return r;
  }
  QProcess p;
  p.setWorkingDirectory(folder);
  // The script writes straight to this program's own output channels. Nothing is captured, so the
  // errors below can give only the exit status and not the script's words.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  // The setpgid call puts the child at the head of a process group of its own. The kill at the
  // time limit depends on it: the negated process id addresses that group, which holds the
  // script's children but not this program.
  EndWithThisProgram(p, [] { ::setpgid(0, 0); });
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop, &p](QProcess::ProcessError e) {
    // Errors while the process still runs do not end the wait; only a failed start or a process
    // that is gone does.
    if (e == QProcess::FailedToStart || p.state() == QProcess::NotRunning) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  p.start(node, {QStringLiteral("upload_api.js"), QStringLiteral("--"), kind});
  if (!p.waitForStarted()) {
    r.Error = QStringLiteral("Unable to start %1: %2").arg(node, p.errorString());
    return r;
  }
  r.Started = true;
  // Started only now, so the time needed to launch Node does not count against the limit.
  limit.start(timeoutMs);
  // A very short script may end during waitForStarted. Its finished signal would then call quit
  // before the loop runs, which has no effect, and the loop would wait until the time limit; hence
  // the check of the state first.
  if (p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The state is checked again because the script may have ended just as the timer fired; it is
  // then judged by its exit status.
  if (timedOut && p.state() != QProcess::NotRunning) {
    r.TimedOut = true;
    ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);  // the script and whatever it started
    p.kill();
    // Waits for the killed process to be collected, so that p is not destroyed while it still
    // runs.
    p.waitForFinished(5000);
    r.Error = QStringLiteral("%1 did not finish in time.").arg(node);
    return r;
  }
  p.waitForFinished(5000);  // it has ended: collect its status
  // Checked before the exit code, which has no meaning for a process that crashed.
  r.Crashed = p.exitStatus() == QProcess::CrashExit;
  r.ExitCode = p.exitCode();
  if (r.Crashed)
    r.Error = QStringLiteral("%1 ended abnormally.").arg(node);
  else if (r.ExitCode != 0)
    r.Error = QStringLiteral("%1 ended with exit status %2.").arg(node).arg(r.ExitCode);
  return r;
}
}  // namespace

// Writes the set first and then runs the script, blocking until it ends. Master must not be null,
// as it is dereferenced, while the details are passed on as pointers.
void UploadPortalFile(const TPortalFile& file, const TPortalSettings& settings) {
  TPortalKind kind;
  // The kind becomes a file name and a script argument, so an unknown one is refused before
  // anything is written.
  if (!PortalKindFromName(file.Kind, kind)) throw EPortalUpload(QStringLiteral("Unknown portal record kind."));
  const QString folder = settings.UploadFolder();
  if (!QDir().mkpath(folder))
    throw EPortalUpload(QStringLiteral("The upload of %1 to the portal failed: cannot make the folder %2").arg(file.Kind, folder));
  // The file name depends on the kind alone, for example Student.txt. An export that sends one set
  // per class therefore uses the same path each time, and each set must be uploaded before the
  // next is written.
  ExportJsonTree(*file.Master, file.Detail1, file.Detail2, file.Detail1Name, file.Detail2Name,
                 QDir(folder).filePath(file.Kind + QStringLiteral(".txt")), nullptr, file.DelLevel, file.NestedField,
                 file.EmptyList);
  const TRunResult r = RunUploadScript(file.Kind, settings.Folder, settings.TimeoutMs);
  if (!r.Ok())
    throw EPortalUpload(QStringLiteral("The upload of %1 to the portal failed: %2")
                            .arg(file.Kind, r.Error.isEmpty() ? QStringLiteral("unknown reason") : r.Error));
}

// Runs one export and puts its kind into the error message. Upload errors pass unchanged because
// they already name the kind, and EAbort passes as it is. The handlers are tried from top to
// bottom, so these two must stay above the general ones.
void RunNamingKind(const QString& kind, const std::function<void()>& run) {
  const auto named = [&kind](const QString& reason, const QString& details = {}) {
    return EQuorvelError(QStringLiteral("The %1 export to Tessarine failed: %2").arg(kind, reason), details);
  };
  try {
    run();
  } catch (const EPortalUpload&) {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const EQuorvelError& e) {
    // The details are carried over separately, so that rewording the message does not lose them.
    throw named(e.Message(), e.Details());
  } catch (const std::exception& e) {
    throw named(QString::fromUtf8(e.what()));
  }
}
