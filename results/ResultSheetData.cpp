/*
 * Builds the rows of a result sheet, one per student, together with the summary rows of the
 * classes or standards the students fall in. BuildResultSheet loads students, settings, ranks and
 * marks, gives them to a TResultSheetBuilder and only then calls Build, which reads marks from
 * this year's live tests or from stored results. Build follows the order of the student list: a
 * change of class may close the running group, so students of one group have to stand together.
 * For a six-year sheet the row comes from sixYears instead, which reads each school year through
 * the TSheetMarkSource interface. The field definitions and order strings near the top name the
 * same columns that Build and CloseGroup fill, so a renamed column has to change in both places.
 */
#include "ResultSheetData.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvCalendar.h"
#include "framework/kvMarkFuc.h"
#include "platform/db/StatementPulse.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Listed among a standard's subjects but holds days present, not a mark: it is kept out of totals,
// grades and the summary, and its value ends up in attendanceText.
const QString kSheetAttendance = QStringLiteral("HADIR");

// These subjects get a "_G" line and no "_M" line, so the readable text shows only the bracketed
// grade, as in "LAKU (B)".
bool SheetGradeOnly(const QString& subject) {
  return subject == u"BERSIH" || subject == u"LAKU" || subject == u"GIGI";
}

// The tab keeps the two parts apart, so "1" with 12 and "11" with 2 give different keys.
QString SheetKey2(const QString& a, int b) { return a + u'\t' + QString::number(b); }

// A subject's mark as its source gives it.
struct TSourcedMark {
  // Below 0 means no mark. Callers test for 0 or more, so a real mark of 0 still counts.
  double Mark = -1;
  QString Text;           // an earlier year's stored text that is no number ("TH")
  bool AllTests = false;  // a period that counts every test: Tests marks summing to Sum
  double Tests = 0, Sum = 0;
};

// Where a student's marks of one year come from: this year's marks (live, with the class
// weights), or the stored results of an earlier year (unweighted; an every-test period counts
// nothing there, having no test marks).
class TSheetMarkSource {
 public:
  virtual ~TSheetMarkSource() = default;
  // The class is needed for the live class-subject weights; the stored source ignores it.
  virtual TSourcedMark Mark(const TStandardSettings& settings, const QString& key, const QString& subject,
                            const QString& cls) const = 0;
  virtual QString Grade(const TStandardSettings& settings, const QString& key, const QString& subject) const = 0;
  virtual double Weight(const QString& cls, const QString& subject) const = 0;
};

// Keeps references to the index, the class directory and the options, so all three must outlive
// it. Build and sixYears create it locally for the length of one call.
class TLiveMarkSource final : public TSheetMarkSource {
 public:
  TLiveMarkSource(const TYearMarkIndex& marks, const TClassDirectory& classes, const TSheetOptions& o)
      : marks_(marks), classes_(classes), o_(o) {}
  TSourcedMark Mark(const TStandardSettings& settings, const QString& key, const QString& subject,
                    const QString& cls) const override {
    const THeldTestMarks& held = marks_.Of(key, subject);
    TSourcedMark m;
    // A single test leaves AllTests false, so ScoreMark counts it by its weight and not by a
    // number of tests.
    if (monthly()) {
      m.Mark = GetPeriodTestMark(settings, o_.Test, held.Marks, half());
      return m;
    }
    m.Mark = CalcPeriodAverage(settings, subject, held.Marks, half(), settings.TestPercents());
    // The year (period 3) has its own every-test switch, apart from the one shared by the two
    // semesters.
    m.AllTests = (o_.Period == 3 ? settings.AllTest : settings.AllTestS) == 1;
    if (m.AllTests && subject != kSheetAttendance) {
      const auto* cs = classes_.Subject(cls, subject);
      // Also fills m.Tests, the divisor that belongs to this sum. A subject the class does not
      // have goes in with 0 percent.
      m.Sum = SumPeriodMarks(settings, held.Marks, half(), m.Tests, cs ? cs->Percent : 0);
    }
    return m;
  }
  QString Grade(const TStandardSettings& settings, const QString& key, const QString& subject) const override {
    const THeldTestMarks& held = marks_.Of(key, subject);
    return monthly() ? GetPeriodTestGrade(settings, o_.Test, held.Grades, half()) : LatestTestGrade(settings, held.Grades, half());
  }
  double Weight(const QString& cls, const QString& subject) const override { return classes_.Weight(cls, subject); }

 private:
  bool monthly() const { return o_.Sheet == TSheetOptions::Monthly; }
  // Tests 1 to 3 belong to semester 1 and later ones to semester 2. A period numbered from 1
  // becomes a zero-based one, so the year, 3, gives 2.
  int half() const { return monthly() ? (o_.Test <= 3 ? perSem1 : perSem2) : o_.Period - 1; }
  const TYearMarkIndex& marks_;
  const TClassDirectory& classes_;
  const TSheetOptions& o_;
};

// Gives the stored texts of one year the same shape as live marks, so sixYears can treat both
// alike. It keeps references to the index and the options.
class TStoredYearSource final : public TSheetMarkSource {
 public:
  TStoredYearSource(const TStoredResultIndex& year, const TSheetOptions& o) : year_(year), o_(o) {}
  // The stored text of a student's subject in the chosen test or period.
  QString Text(const QString& key, const QString& subject, const QString& kind) const {
    // Kind "M" asks for the mark text and "G" for the grade text; totals, positions, height and
    // weight are stored as pseudo subjects under "M" too.
    const TStoredResult& r = year_.Of(key, subject);
    return o_.Sheet == TSheetOptions::Monthly ? r.Test(kind, o_.Test) : r.Period(kind, o_.Period);
  }
  TSourcedMark Mark(const TStandardSettings& settings, const QString& key, const QString& subject,
                    const QString&) const override {
    TSourcedMark m;
    // Tests and Sum stay 0 here, so such a subject shows its mark but adds nothing to the year's
    // count and total.
    if (o_.Sheet == TSheetOptions::PeriodSheet) m.AllTests = (o_.Period == 3 ? settings.AllTest : settings.AllTestS) == 1;
    // Attendance of an earlier year is taken as text by sixYears, so no mark is given for it.
    if (subject == kSheetAttendance) return m;
    QString text = Text(key, subject, QStringLiteral("M")).trimmed();
    if (text.startsWith(u'*')) text.remove(0, 1);
    const bool number = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'.'; });
    bool ok = false;
    const double v = number ? text.toDouble(&ok) : 0;
    if (ok) m.Mark = v;
    else m.Text = text;
    return m;
  }
  QString Grade(const TStandardSettings&, const QString& key, const QString& subject) const override {
    return Text(key, subject, QStringLiteral("G")).trimmed();
  }
  // A weight of 0 makes ScoreMark leave the mark unscaled.
  double Weight(const QString&, const QString&) const override { return 0; }

 private:
  const TStoredResultIndex& year_;
  const TSheetOptions& o_;
};

// What a mark of 0 or more (not the attendance) adds: the printed mark and grade (of the
// unweighted mark, again of the weighted one above 100), and the share in the count and total.
struct TScoredMark {
  TMarkAndGrade Shown;
  double Count = 0;
  Currency Total;
};
// Used by both Build and sixYears, so a mark counts the same way on each sheet. With mark 70 and
// weight 2 the sheet still shows 70 with its own grade, while the total receives 140. The caller
// must have ruled out marks below 0 and the attendance.
TScoredMark ScoreMark(const TStandardSettings& settings, const TStdSubject& sub, const TSourcedMark& m, double weight,
                      bool gradeForNotCalc) {
  TScoredMark r;
  double mark = m.Mark;
  r.Shown = FormatMarkAndGrade(settings, mark, sub.SubType);
  if (weight > 0) mark *= weight;
  // Up to a weight of 100 the weight changes only the total; above it the shown mark and grade are
  // taken again from the weighted mark.
  if (weight > 100) r.Shown = FormatMarkAndGrade(settings, mark, sub.SubType);
  if (sub.Calc == 1) {
    // The sum and the number of tests go in as a pair, so the average is taken over single tests
    // and not over subjects; the period average in m.Mark is then only shown.
    if (m.AllTests) {
      r.Count = m.Tests;
      r.Total = Currency::FromDouble(m.Sum);
    } else {
      r.Count = CountShare(weight);
      r.Total = RoundResultMark(mark);
    }
  } else if (gradeForNotCalc) {
    // Mark and grade become the same text, which the readable lines then print once, without
    // brackets.
    r.Shown.MarkText = r.Shown.Grade;
  }
  return r;
}

// The counters of a summary group.
struct TGroup {
  // Lines holds the per-subject counters as name=value entries, the subject followed by a suffix
  // such as "_T" for the students graded. The whole list is later stored as the summary's SubjStr.
  QString Class, Standard;
  TNameValueList Lines;
  // PassAll, PassFail and FailAll split the students that have a graded core subject; the others
  // are counted in Students alone. P1Ds and P1Es count students with exactly one core fail, by the
  // letter of that fail.
  int Students = 0, PassAll = 0, PassFail = 0, FailAll = 0, AllAs = 0, P1Ds = 0, P1Es = 0;
  std::array<int, 8> PassA{};  // passed with 1..8 or more A
};

// The suffixes that get a percentage of the "_T" count. Here "_F" is the grade F and "_FAIL" the
// number failed.
const char* const kCounts[] = {"_A", "_B", "_C", "_P", "_D", "_E", "_F", "_FAIL"};
// The sheet by next year's class counts fails under "_F" and no F grades.
const char* const kNextYearCounts[] = {"_A", "_B", "_C", "_P", "_D", "_E", "_F"};

// Turns the finished counters into one summary row. The percentages are added to the group's lines
// first, because both the readable text and SubjStr are made from those lines afterwards.
QVariantHash CloseGroup(TGroup& g, const TStandardSettings& settings, const TSheetOptions& o) {
  const bool nextYear = o.ByNewClass;
  const auto counts = nextYear ? std::span<const char* const>(kNextYearCounts) : std::span<const char* const>(kCounts);
  for (const TStdSubject& sub : settings.Subjects) {
    if (sub.Subject == kSheetAttendance) continue;
    // A missing entry reads as 0, which also guards the division below: a subject with nobody
    // graded gets 0 percent throughout.
    const int total = g.Lines.Value(sub.Subject + QStringLiteral("_T")).toInt();
    for (const char* c : counts) {
      double pct = 0;
      if (total > 0)
        pct = RoundCurrency(Currency::FromDouble(g.Lines.Value(sub.Subject + QLatin1String(c)).toInt() * 100.0 / total)).ToDouble();
      // The percentage takes the counter's name plus "P": 6 of 24 under "_A" is stored as 25 under
      // "_AP", and the passed "_P" gets "_PP".
      g.Lines.Add(sub.Subject + QLatin1String(c) + QStringLiteral("P"), FloatToStrGeneral(pct));
    }
  }
  QStringList text;
  for (const TStdSubject& sub : settings.Subjects) {
    if (sub.Subject == kSheetAttendance) continue;
    const auto v = [&](const char* e) { return g.Lines.Value(sub.Subject + QLatin1String(e)); };
    QString line = sub.Subject + QStringLiteral(": %1 graded, A %2 (%3%), B %4 (%5%), C %6 (%7%), D %8 (%9%)")
                                     .arg(v("_T"), v("_A"), v("_AP"), v("_B"), v("_BP"), v("_C"), v("_CP"), v("_D"), v("_DP"));
    // In this form "_F" holds the fails, so it is printed as failed and no F grade is listed.
    if (nextYear)
      line += QStringLiteral(", E %1 (%2%); passed %3 (%4%), failed %5 (%6%)").arg(v("_E"), v("_EP"), v("_P"), v("_PP"), v("_F"), v("_FP"));
    else
      line += QStringLiteral(", E %1 (%2%), F %3 (%4%); passed %5 (%6%), failed %7 (%8%)")
                  .arg(v("_E"), v("_EP"), v("_F"), v("_FP"), v("_P"), v("_PP"), v("_FAIL"), v("_FAILP")) +
              (v("_TN").isEmpty() ? QString() : QStringLiteral("; ") + v("_TN"));
    text.append(line);
  }
  QVariantHash r;
  r.insert("SubjText", text.join(u'\n'));
  r.insert("Std", g.Standard);
  // By next year's class a standard's row carries the class of its last group.
  r.insert("CLASS", o.SummaryByStandard && !nextYear ? u'S' + g.Standard : g.Class);
  r.insert("SubjStr", g.Lines.Text());
  r.insert("TotStu", g.Students);
  r.insert("PassAll", g.PassAll);
  r.insert("PassFail", g.PassFail);
  r.insert("FailAll", g.FailAll);
  r.insert("AllAs", g.AllAs);
  r.insert("P1Ds", g.P1Ds);
  r.insert("P1Es", g.P1Es);
  for (int k = 1; k <= 8; ++k) r.insert(QStringLiteral("Pass%1A").arg(k), g.PassA[std::size_t(k - 1)]);
  // Without students the percentage fields are left unset and the division by zero is avoided.
  if (g.Students > 0) {
    const auto pct = [&g](int n) { return RoundCurrency(Currency::FromDouble(n * 100.0 / g.Students)).ToDouble(); };
    r.insert("PassAllP", pct(g.PassAll));
    r.insert("FailAllP", pct(g.FailAll));
    for (int k = 1; k <= 8; ++k) r.insert(QStringLiteral("Pass%1AP").arg(k), pct(g.PassA[std::size_t(k - 1)]));
  }
  return r;
}
}  // namespace

// Prints each count before its letter and two blanks for a count of 0, so single-digit counts stay
// in columns. Counts 3, 2, 0, 1, 0, 0 give "3A2B  1D    " on the monthly sheet; the period sheet
// puts two blanks before D and leaves F out, giving "3A2B    1D  ".
QString SheetGradeString(TSheetOptions::Kind kind, const std::array<int, 6>& counts) {
  static const char letters[] = "ABCDEF";
  const auto piece = [&counts](int i) {
    const int n = counts[std::size_t(i)];
    return n > 0 ? QString::number(n) + QLatin1Char(letters[i]) : QStringLiteral("  ");
  };
  QString s;
  if (kind == TSheetOptions::Monthly) {
    for (int i = 0; i < 6; ++i) s += piece(i);
  } else {
    s = piece(0) + piece(1) + piece(2) + QStringLiteral("  ") + piece(3) + piece(4);
  }
  // A count of 10 or more takes a third character and pushes the rest right; the cut keeps the
  // text within the 12 characters of GradeStr.
  return s.left(12);
}

// Choice 4 has no fixed order and returns an empty string; a number not listed falls back to class
// and sequence number.
QString SheetOrderFields(int choice) {
  switch (choice) {
    case 1: return QStringLiteral("Class;CLSRNK");
    case 2: return QStringLiteral("Std;STDRNK");
    case 3: return QStringLiteral("Std;GPI;STDRNK");
    case 4: return {};
    default: return QStringLiteral("Class;SeqNo");
  }
}

// The counterpart for the sheet by next year's class. Most choices sort by NewClass first; the
// position in the standard sorts by Std, and unlisted numbers fall back to the student code.
QString NextYearClassOrderFields(int choice) {
  switch (choice) {
    case 1: return QStringLiteral("NewClass;Name");
    case 2: return QStringLiteral("NewClass;SEX;Name");
    case 3: return QStringLiteral("NewClass;CLSRNK");
    case 4: return QStringLiteral("Std;STDRNK");
    default: return QStringLiteral("NewClass;CODE");
  }
}

// Matches each part without regard to case and returns the field's own spelling, so " class ;
// name" becomes "CLASS;NAME". An empty part is refused too, which rules out an empty text and a
// trailing semicolon.
QString CheckedSheetOrder(const QString& typed, const QStringList& fieldNames) {
  QStringList names;
  for (const QString& part : typed.split(u';')) {
    const QString name = part.trimmed();
    const auto it = std::find_if(fieldNames.cbegin(), fieldNames.cend(),
                                 [&name](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
    if (name.isEmpty() || it == fieldNames.cend()) throw EQuorvelError(QStringLiteral("Invalid Order Field : ") + name + QStringLiteral(" !"));
    names.append(*it);
  }
  return names.join(u';');
}

// Build picks these columns by upper-case name from the student's values, so a column it prints
// must be listed here. The two kinds differ only in UpsrNo against Religion.
QString SheetStudentColumns(TSheetOptions::Kind kind) {
  return kind == TSheetOptions::Monthly
             ? QStringLiteral("Code, Name, CName, Class, Sex, NewClass, RegDate, SeqNo, OldCode, UpsrNo, ResultGrp")
             : QStringLiteral("Code, Name, CName, Class, Sex, NewClass, RegDate, SeqNo, OldCode, Religion, ResultGrp");
}

// The names must match the keys Build puts in its rows. Both kinds share most fields but in a
// different order, and some exist in one kind only, such as TESTNO for monthly and Height for
// period sheets.
void DefineSheetFields(MemDataset& t, TSheetOptions::Kind kind) {
  using enum FieldType;
  const bool monthly = kind == TSheetOptions::Monthly;
  t.AddField("CODE", String, 15, true);
  t.AddField("NAME", String, 70);
  t.AddField("CNAME", String, 12);
  t.AddField("CLASS", String, 2);
  t.AddField("SEX", String, 1);
  t.AddField("TOTAL", Float);
  t.AddField("AVERG", Float);
  t.AddField("CLSRNK", Smallint);
  t.AddField("STDRNK", Smallint);
  if (!monthly) t.AddField("HADIR", String, 20);
  t.AddField("NEWCLASS", String, 2);
  t.AddField("YEAR", Integer);
  if (monthly) {
    t.AddField("CLASSTEACHER", String, 70);
    t.AddField("CLASSTEACHERC", String, 12);
    t.AddField("TESTNO", Integer);
    t.AddField("TestDesc", String, 20);
    t.AddField("SubjStr", Memo);
    t.AddField("SeqNo", Integer);
  } else {
    t.AddField("SeqNo", Integer);
    t.AddField("SubjStr", Memo);
    t.AddField("CLASSTEACHER", String, 70);
    t.AddField("CLASSTEACHERC", String, 12);
    t.AddField("SemsNo", Smallint);
    t.AddField("CLSTOT", Smallint);
    t.AddField("STDTOT", Smallint);
    t.AddField("Height", Float);
    t.AddField("Weight", Float);
    // Two characters, because Build stores the standard with an "S" in front.
    t.AddField("Std", String, 2);
  }
  for (const char* g : {"AGrade", "BGrade", "CGrade", "DGrade", "EGrade", "FGrade"}) t.AddField(g, Smallint);
  t.AddField("PorF", String, 1);
  if (monthly) {
    t.AddField("Std", String, 2);
    t.AddField("HADIR", String, 20);
    t.AddField("CDesc", String, 50);
    t.AddField("Upsrno", String, 20);
    t.AddField("GPI", Currency);
    t.AddField("CLSTOT", Smallint);
    t.AddField("STDTOT", Smallint);
  } else {
    t.AddField("CDesc", String, 50);
    t.AddField("Religion", String, 1);
    t.AddField("GPI", Currency);
  }
  t.AddField("PassAll", Smallint);
  t.AddField("ResultGrp", String, 20);
  t.AddField("Photo", Blob);
  t.AddField("GradeStr", String, 12);
  t.AddField("SubjText", Memo);
  t.AddField("ClsEnd", Smallint);
  t.AddField("StdEnd", Smallint);
  // Orders a standard by result: students who passed all come first, then those with more of the
  // better grades. GPI sorts upward since a lower value is better, and class with sequence number
  // settles what is still equal.
  t.AddIndex(QStringLiteral("ResultGrade"),
             QStringLiteral("Std;PassAll DESC;AGrade DESC;BGrade DESC;CGrade DESC;DGrade DESC;EGrade DESC;FGrade DESC;"
                            "GPI;Class;SeqNo"));
}

// Holds the rows made by CloseGroup. Std is one character here since the bare standard is stored,
// unlike the sheet's own Std.
void DefineSheetSummaryFields(MemDataset& t) {
  using enum FieldType;
  t.AddField("CLASS", String, 2);
  t.AddField("Std", String, 1);
  t.AddField("SubjStr", Memo);
  for (const char* f : {"TotStu", "PassAll", "PassFail", "FailAll", "AllAs"}) t.AddField(f, Smallint);
  // The names are built by the same pattern as in CloseGroup, Pass1A to Pass8A, where the last one
  // takes 8 or more.
  for (int k = 1; k <= 8; ++k) t.AddField(QStringLiteral("Pass%1A").arg(k), Smallint);
  t.AddField("PassAllP", Float);
  t.AddField("FailAllP", Float);
  for (int k = 1; k <= 8; ++k) t.AddField(QStringLiteral("Pass%1AP").arg(k), Float);
  t.AddField("P1Ds", Smallint);
  t.AddField("P1Es", Smallint);
  t.AddField("SubjText", Memo);
}

// Returns height and weight by student and semester. Where a student has several rows in a
// semester, the first in the query's order is kept and later ones are ignored.
QHash<QString, TResultSheetBuilder::TGrowth> TResultSheetBuilder::LoadGrowth(DbConnection& db, int year) {
  QHash<QString, TGrowth> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ? "
                                          "ORDER BY Class, SmesNo, ItemNo"),
                           {year});
  while (q.next()) {
    const QString key = SheetKey2(q.value(0).toString(), q.value(1).toInt());
    if (!out.contains(key)) out.insert(key, {q.value(2).toDouble(), q.value(3).toDouble()});
  }
  return out;
}

// Takes the lookups shared by the whole run. Marks come separately through the setters before
// Build, and a source that was not set simply has no marks to give.
TResultSheetBuilder::TResultSheetBuilder(const QMap<QString, TStandardSettings>& settings, const TClassDirectory& classes,
                                         const TResultRanks& ranks, TAttendanceCounter& attendance)
    : settings_(settings), classes_(classes), ranks_(ranks), attendance_(attendance) {}

// Makes one row per student whose standard has result settings, and one summary row per group. A
// group that comes back later in the list gets a second summary row, so the order of the students
// matters.
TSheetBuild TResultSheetBuilder::Build(const QList<TPrintedStudent>& students, const TSheetOptions& o) {
  TSheetBuild build;
  undatedSemesters_.clear();
  const bool monthly = o.Sheet == TSheetOptions::Monthly;
  // Asking for recalculation is not enough: without live marks the stored results are read.
  const bool live = o.Recalc && live_;
  // An empty index stands in when none was set, so the lookups below need no null check.
  static const TStoredResultIndex noStored;
  const TStoredResultIndex& stored = stored_ ? *stored_ : noStored;
  const int n = o.Test;
  const int p = o.Period;
  const bool nextYear = o.ByNewClass;
  std::optional<TLiveMarkSource> liveSource;
  if (live) liveSource.emplace(*live_, classes_, o);

  TGroup group;
  const TStandardSettings* groupSettings = nullptr;
  bool open = false, newGroup = false;
  QString lastGroup;
  // Runs at each change of group and once after the last student. A group without result settings
  // leaves no summary row, and clearing the flag keeps a group from being added twice.
  const auto close = [&] {
    if (open && groupSettings) build.Summary.append(CloseGroup(group, *groupSettings, o));
    open = false;
  };

  for (const TPrintedStudent& s : students) {
    StatementPulse::Beat();  // a student's sheet line at a time: the wait window's Cancel is heard
    const QString key = s.Key();
    const QString cls = s.Class();
    const QString ownStandard = s.Standard();
    // The group: the class, or next year's class, whose standard grades the student.
    const QString groupClass = nextYear ? s.Text("NEWCLASS") : cls;
    const QString standard = groupClass.left(1);
    // The standard is the first character of next year's class, so a blank or a class starting
    // with a letter cannot be graded and stops the whole build.
    if (nextYear && (standard.isEmpty() || !standard[0].isDigit()))
      throw EQuorvelError(QStringLiteral("'") + groupClass + QStringLiteral("' is not a valid class"));
    if (groupClass != lastGroup) {
      // With a summary by standard, going from 4A to 4B carries on the same counters, while going
      // from 4B to 5A closes them.
      const bool sameGroup = open && o.SummaryByStandard && standard == group.Standard;
      if (!sameGroup) {
        close();
        group = TGroup{};
        group.Class = groupClass;
        group.Standard = standard;
        const auto it = settings_.constFind(standard);
        groupSettings = it != settings_.cend() && it->HasResultDef ? &*it : nullptr;
        // Each such standard is reported once, however many of its classes or students are met.
        if (!groupSettings && !build.MissingStandards.contains(standard)) build.MissingStandards.append(standard);
        open = true;
        // Tells the first student's subject loop to set up the counters of the new group.
        newGroup = true;
      } else if (nextYear) {
        group.Class = groupClass;
      }
      lastGroup = groupClass;
    }
    // Students of a standard without result settings get no row at all.
    if (!groupSettings) continue;
    const TStandardSettings& settings = *groupSettings;

    QVariantHash row;
    const auto put = [&row](const QString& name, const QVariant& v) { row.insert(name, v); };
    put("SeqNo", s.Values.value("SEQNO"));
    put("CODE", key);
    // QByteArray makes this a comparison of text; comparing two char pointers would compare
    // addresses. Only RESULTGRP changes its spelling to that of the sheet field.
    for (const char* c : {"NAME", "CNAME", "CLASS", "NEWCLASS", "RESULTGRP"}) put(c == QByteArray("RESULTGRP") ? "ResultGrp" : c, s.Values.value(c));
    put("YEAR", o.Year);
    if (monthly) {
      put("Upsrno", s.Values.value("UPSRNO"));
      put("TESTNO", n);
      for (const TTestSetting& t : settings.Tests)
        if (t.TestNo == n) put("TestDesc", t.TDesc);
    } else {
      put("Religion", s.Values.value("RELIGION"));
      put("SemsNo", p);
    }
    // The photo is optional: with no data path, no file or a file that cannot be opened, the field
    // is left unset.
    if (!dataPath_.isEmpty()) {
      const QString file = ExistingPhotoFile(dataPath_, key);
      QFile f(file);
      if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) put("Photo", f.readAll());
    }
    put("Std", u'S' + standard);
    const QString sex = s.Text("SEX");
    // Any other value leaves SEX unset.
    if (sex == u"F") put("SEX", "P");
    else if (sex == u"M") put("SEX", "L");
    // Looked up by the group's class, so a sheet by next year's class shows that class's
    // description and teacher, not the present ones.
    const auto c = classes_.Classes.constFind(groupClass);
    if (c != classes_.Classes.cend()) {
      put("CDesc", c->CDesc);
      if (const TClassDirectory::TTeacher* t = classes_.Teacher(c->FormTch)) {
        put("CLASSTEACHER", t->Name);
        put("CLASSTEACHERC", t->CName);
      }
    }

    TNameValueList lines;
    // The six-year row ends here: it gets no ranks, grade counts or PorF, and its student is not
    // added to the group's counters.
    if (o.SixYears) {
      put("SubjText", sixYears(lines, s, settings, o));
      put("SubjStr", lines.Text());
      build.Rows.append(std::move(row));
      continue;
    }

    // The sum of the counts from ScoreMark, later the divisor of the average. It grows with live
    // marks only.
    double weightSum = 0;
    Currency total;
    // Stays -1 without an attendance mark, which tells attendanceText to use the counted days.
    int present = -1;
    int coreFails = 0, coreNonA = 0, coreGraded = 0;
    QString coreFailLetter;  // the grade of the (last) core subject failed
    bool hasCore = false;
    // Counts core subjects only, by the grade's place in the standard's grade table: index 0 is
    // the first grade.
    std::array<int, 6> gradeCounts{};

    for (const TStdSubject& sub : settings.Subjects) {
      const QString& S = sub.Subject;
      const TStoredResult& st = stored.Of(key, S);
      QString gradeText;
      double passMark = -1;  // the mark or level a mark or TP subject passes or fails by
      // Subjects of type "G" have a grade and no mark; they are handled in the other branch and
      // never enter the total.
      if (sub.SubType != u"G") {
        if (liveSource) {
          const TSourcedMark m = liveSource->Mark(settings, key, S, cls);
          if (m.Mark >= 0) {
            if (S == kSheetAttendance) {
              // Only the days present are kept. With no grade text the subject is skipped further
              // down, so attendance reaches no counter.
              present = int(std::trunc(m.Mark));
            } else {
              const TScoredMark scored = ScoreMark(settings, sub, m, liveSource->Weight(cls, S), o.GradeForNotCalc);
              weightSum += scored.Count;
              total += scored.Total;
              lines.Add(S + QStringLiteral("_M"), scored.Shown.MarkText);
              lines.Add(S + QStringLiteral("_G"), scored.Shown.Grade);
              gradeText = scored.Shown.Grade;
              // Pass or fail is judged by the unweighted mark, even when a weight above 100
              // changed the shown grade.
              passMark = RoundResultMark(m.Mark).ToDouble();
            }
          }
        } else {
          const QString markText = monthly ? st.Test(QStringLiteral("M"), n) : st.Period(QStringLiteral("M"), p);
          gradeText = monthly ? st.Test(QStringLiteral("G"), n) : st.Period(QStringLiteral("G"), p);
          if (!markText.isEmpty()) {
            // A mark stored below the pass level carries its star; its grade is shown with the star
            // too, as the sheet of the marks themselves shows it ("*20(*D)").
            if (markText.startsWith(u'*') && !gradeText.isEmpty() && !gradeText.startsWith(u'*')) gradeText.prepend(u'*');
            lines.Add(S + QStringLiteral("_M"), markText);
            lines.Add(S + QStringLiteral("_G"), gradeText);
            // A stored text that is no number is passed on as -1, the value for no mark.
            passMark = StoredNumber(markText).value_or(-1);
          } else {
            // A stored grade without a mark is dropped, so the subject is not counted as graded.
            gradeText.clear();
          }
        }
      } else {
        const QString grade = liveSource ? liveSource->Grade(settings, key, S)
                                         : (monthly ? st.Test(QStringLiteral("G"), n) : st.Period(QStringLiteral("G"), p));
        if (!grade.isEmpty()) {
          gradeText = StarredGrade(grade, settings.PassGrd);
          if (!SheetGradeOnly(S)) lines.Add(S + QStringLiteral("_M"), gradeText);
          lines.Add(S + QStringLiteral("_G"), gradeText);
        }
        const QString column = GradeWriteBackColumn(S, standard);
        // The plain grade is collected, without a star and even when empty. Build only gathers
        // these entries and writes nothing to the database itself.
        if (!monthly && !column.isEmpty()) build.GradeWrites.append({s.Code(), column, grade});
      }

      // Has to stand before the skip of ungraded subjects: otherwise a subject the first student
      // lacks would have no zero entries in the group. The next-year form has no "_FAIL" entry
      // because its fails go under "_F".
      if (newGroup) {
        if (nextYear) {
          for (const char* e : {"_A", "_B", "_C", "_P", "_D", "_E", "_F", "_T"}) group.Lines.Add(S + QLatin1String(e), QStringLiteral("0"));
        } else {
          for (const char* e : {"_A", "_B", "_C", "_P", "_D", "_E", "_F", "_FAIL", "_T"}) group.Lines.Add(S + QLatin1String(e), QStringLiteral("0"));
          // The subject teacher is that of the class that opened the group.
          const TClassDirectory::TClassSubject* cs = classes_.Subject(group.Class, S);
          if (cs) {
            if (const TClassDirectory::TTeacher* t = classes_.Teacher(cs->SubjTch)) {
              group.Lines.Add(S + QStringLiteral("_ST"), cs->SubjTch);
              group.Lines.Add(S + QStringLiteral("_TN"), t->Name);
              group.Lines.Add(S + QStringLiteral("_TC"), t->CName);
            }
          }
        }
      }

      if (gradeText.isEmpty()) continue;
      const bool core = settings.CoreSubject(sub);
      if (core) {
        hasCore = true;
        ++coreGraded;
      }
      // The last character drops a leading star, so "*D" is looked up as D.
      const QString letter = gradeText.right(1);
      const int ordinal = GradeOrdinal(settings.Grades, letter);
      // The range check protects the six-element array: a grade missing from the table, or placed
      // beyond the sixth, is not counted here but still goes into the group's counters.
      if (core && ordinal >= 1 && ordinal <= 6) ++gradeCounts[std::size_t(ordinal - 1)];
      group.Lines.Increment(S + QStringLiteral("_T"));
      // Gets both the mark and the letter, since the subject type decides which of them settles
      // the pass.
      if (settings.Passes(sub.SubType, passMark, letter)) {
        group.Lines.Increment(S + QStringLiteral("_P"));
        // Compared with the star still on, so only a plain "A" keeps the student among those with
        // nothing but A.
        if (gradeText != u"A" && core) ++coreNonA;
      } else {
        group.Lines.Increment(S + (nextYear ? QStringLiteral("_F") : QStringLiteral("_FAIL")));
        if (core) {
          ++coreFails;
          coreFailLetter = letter;
        }
      }
      // A flagged "*B" or "*C" is counted in neither.
      if (gradeText == u"A") group.Lines.Increment(S + QStringLiteral("_A"));
      else if (gradeText == u"B") group.Lines.Increment(S + QStringLiteral("_B"));
      else if (gradeText == u"C") group.Lines.Increment(S + QStringLiteral("_C"));
      else if (gradeText == u"D" || gradeText == u"*D") group.Lines.Increment(S + QStringLiteral("_D"));
      else if (gradeText == u"E" || gradeText == u"*E") group.Lines.Increment(S + QStringLiteral("_E"));
      else if (!nextYear && (gradeText == u"F" || gradeText == u"*F")) group.Lines.Increment(S + QStringLiteral("_F"));
    }
    // Cleared after the whole subject loop, so that each subject has had its counters set up.
    newGroup = false;

    static const char* const gradeFields[] = {"AGrade", "BGrade", "CGrade", "DGrade", "EGrade", "FGrade"};
    // Without a graded core subject the grade fields and PassAll stay unset, and none of the pass
    // or fail groups counts the student.
    if (hasCore) {
      for (std::size_t i = 0; i < 6; ++i) put(gradeFields[i], gradeCounts[i]);
      if (coreFails == 0) {
        put("PassAll", 1);
        ++group.PassAll;
        // Ten A grades are counted at 8, the last place of PassA. A student who passed all without
        // an A is in none of these places.
        const int as = std::min(gradeCounts[0], 8);
        if (as > 0) ++group.PassA[std::size_t(as - 1)];
        if (coreNonA == 0) ++group.AllAs;
      } else {
        put("PassAll", 0);
        // With 5 core subjects graded, 2 fails count as PassFail and 5 as FailAll.
        if (coreFails < coreGraded) ++group.PassFail;
        else ++group.FailAll;
        // One fail is counted by its own grade: with D a pass grade, a D beside a failed E is
        // no "fail with D".
        if (coreFails == 1) {
          if (coreFailLetter == u"D") ++group.P1Ds;
          else if (coreFailLetter == u"E") ++group.P1Es;
        }
      }
    }
    // Counts students without any grade too, and CloseGroup divides by this number for its pass
    // percentages.
    ++group.Students;

    // Total and average.
    double average = -1;
    if (live) {
      // A total of 155 over a count of 2 gives 77.5, rounded to 3 places. With nothing counted,
      // both fields stay unset and the average remains -1.
      if (weightSum > 0) {
        average = RoundFloat(total.ToDouble() / weightSum, 3);
        put("TOTAL", total.ToDouble());
        put("AVERG", average);
      }
    } else {
      // Stored totals and averages are kept as pseudo subjects; a text that is no number leaves
      // its field unset.
      const TStoredResult& t = stored.Of(key, QStringLiteral("TOTAL"));
      const TStoredResult& a = stored.Of(key, QStringLiteral("AVERG"));
      if (const auto v = StoredNumber(monthly ? t.Test(QStringLiteral("M"), n) : t.Period(QStringLiteral("M"), p))) put("TOTAL", *v);
      if (const auto v = StoredNumber(monthly ? a.Test(QStringLiteral("M"), n) : a.Period(QStringLiteral("M"), p))) {
        average = *v;
        put("AVERG", *v);
      }
    }
    // Positions: of this year's class and standard (the sheet by next year's class only with an
    // average).
    const TRankTable& table = monthly ? ranks_.Tests[std::size_t(n - 1)] : ranks_.Periods[std::size_t(p - 1)];
    // Bits of DefTest that switch the printing of positions: the class bit, then the standard bit
    // after it. Tests use 24 and 25; periods 1, 2 and 3 use 18, 20 and 22, so semester 2 has 20
    // for the class and 21 for the standard.
    const int bit = monthly ? 24 : 18 + 2 * (p - 1);
    const TRankTable::TPosition pos = table.Of(key);
    // A position only for a ranked student; the standard's only once all its classes are ranked.
    if (!nextYear || weightSum > 0) {
      if (TestBit(settings.DefTest, bit) && pos.Cls > 0) {
        put("CLSRNK", pos.Cls);
        put("CLSTOT", table.ClassSizes.value(cls));
      }
      if (TestBit(settings.DefTest, bit + 1) && pos.Std > 0 && table.StandardComplete(ownStandard)) {
        put("STDRNK", pos.Std);
        put("STDTOT", table.StandardSizes.value(ownStandard));
      }
    }
    // An average equal to the pass level gets "L": with a level of 40, 39.9 gives "G" and 40 gives
    // "L". When the option forces a value, a missing average takes part as -1.
    if (average >= 0 || o.PassOrFailAlways) put("PorF", settings.PassLev > average ? "G" : "L");

    // Attendance, over the school days of this year's standard.
    const QDate regDate = s.Values.value("REGDATE").toDate();
    // Test sheets count the days here even with stored results; only a stored period sheet prints
    // its saved attendance text.
    if (monthly || live) {
      if (const QString h = attendanceText(ownStandard, cls, key, regDate, monthly ? (n <= 3 ? 1 : 2) : p, present); !h.isEmpty())
        put("HADIR", h);
    } else {
      const QString text = stored.Of(key, kSheetAttendance).Period(QStringLiteral("M"), p);
      if (!text.isEmpty()) put("HADIR", text);
    }
    // Growth of the period sheet.
    if (!monthly) {
      if (live) {
        // Growth is looked up for semester 1 or 2, so the year's sheet shows that of semester 2.
        const auto g = growth_.constFind(SheetKey2(key, std::min(p, 2)));
        if (g != growth_.cend()) {
          put("Height", g->Height);
          put("Weight", g->Weight);
        }
      } else {
        if (const auto v = StoredNumber(stored.Of(key, QStringLiteral("HEIGHT")).Period(QStringLiteral("M"), p))) put("Height", *v);
        if (const auto v = StoredNumber(stored.Of(key, QStringLiteral("WEIGHT")).Period(QStringLiteral("M"), p))) put("Weight", *v);
      }
    }

    put("SubjStr", lines.Text());
    // The marks as one readable text, in the standard's subject order.
    QStringList text;
    // Reads the lines back by name, so it must follow the subject loop. Mark 75 with grade B
    // prints as "75(B)"; a grade subject whose mark and grade are the same prints it once.
    for (const TStdSubject& sub : settings.Subjects) {
      const QString mark = lines.Value(sub.Subject + QStringLiteral("_M"));
      const QString grade = lines.Value(sub.Subject + QStringLiteral("_G"));
      if (mark.isEmpty() && grade.isEmpty()) continue;
      text.append(sub.Subject + u' ' + mark + (grade.isEmpty() || grade == mark ? QString() : u'(' + grade + u')'));
    }
    put("SubjText", text.join(QStringLiteral("  ")));
    // The grade point average runs from 1 for the first grade to 5 for the fifth; the sixth takes
    // no part. Counts of 3, 2, 0, 1, 0 give (3 + 4 + 4) / 6 = 1.8333. With none of these grades
    // GPI is left unset.
    const int m = gradeCounts[0] + gradeCounts[1] + gradeCounts[2] + gradeCounts[3] + gradeCounts[4];
    if (m > 0)
      put("GPI", RoundFloat(double(gradeCounts[0] + 2 * gradeCounts[1] + 3 * gradeCounts[2] + 4 * gradeCounts[3] +
                                   5 * gradeCounts[4]) / m, 4));
    put("GradeStr", SheetGradeString(o.Sheet, gradeCounts));
    build.Rows.append(std::move(row));
  }
  // The last group has no following class to close it.
  close();
  build.UndatedSemesters = undatedSemesters_;
  return build;
}

// Returns days present over school days, such as "95/100", for period 1, 2 or 3, where 3 joins
// both semesters. Present is the student's own attendance mark, or below 0 if he has none.
QString TResultSheetBuilder::attendanceText(const QString& standard, const QString& cls, const QString& key, const QDate& regDate,
                                            int period, int present) {
  // Without the semester's dates no day can be counted: nothing is printed, and the build says so.
  bool dated = true;
  for (int sem = 1; sem <= 2; ++sem) {
    // The year needs both semesters dated. Each undated one is noted once for the whole build, not
    // once per student.
    if ((period == sem || period == 3) && !attendance_.SemesterDated(sem)) {
      dated = false;
      if (!undatedSemesters_.contains(sem)) undatedSemesters_.append(sem);
    }
  }
  if (!dated) return {};
  int days = 0, d = 0, counted = 0;
  if (period == 3) {
    counted = attendance_.PresentDaysSem1(standard, key, d, regDate, cls);
    // The days of semester 1 are saved before the second call uses d again. 95 of 100 and 88 of 92
    // give 183 of 192.
    days = d;
    counted += attendance_.PresentDaysSem2(standard, key, d, regDate, cls);
    days += d;
  } else {
    counted = period == 1 ? attendance_.PresentDaysSem1(standard, key, days, regDate, cls)
                          : attendance_.PresentDaysSem2(standard, key, days, regDate, cls);
  }
  // An attendance mark replaces the counted days present, while the number of school days still
  // comes from the counter.
  if (present < 0) present = counted;
  return QStringLiteral("%1/%2").arg(present).arg(days);
}

// Fills lines with the student's results of standards 1 to 6 and returns them as readable text,
// one line per year. Entry names end in the standard, "_T4" on the monthly sheet and "_S4" on the
// period sheet. The settings of the student's present group are used for all six years.
QString TResultSheetBuilder::sixYears(TNameValueList& lines, const TPrintedStudent& s, const TStandardSettings& settings,
                                      const TSheetOptions& o) {
  const bool monthly = o.Sheet == TSheetOptions::Monthly;
  const QString key = s.Key();
  const QString cls = s.Class();
  const QString standard = s.Standard();
  const int own = standard.toInt();
  static const TStoredResultIndex noStored;
  std::optional<TLiveMarkSource> liveSource;
  if (o.Recalc && live_) liveSource.emplace(*live_, classes_, o);
  const QString suffix = monthly ? QStringLiteral("_T") : QStringLiteral("_S");
  QStringList text;  // a readable line per year with something in it

  for (int k = 1; k <= 6; ++k) {
    // Assumes one standard a year: for a student in standard 4 in 2020, k = 1 is 2017, k = 4 is
    // 2020 and k = 6 is 2022.
    const int year = o.Year + k - own;
    const bool current = year == o.Year;
    const QString tag = suffix + QString::number(k);
    const TStoredResultIndex* yearStored = &noStored;
    // A year that was not loaded, such as one still to come, keeps the empty index and so gives
    // blank entries.
    if (!current && earlier_) {
      const auto it = earlier_->constFind(year);
      if (it != earlier_->cend()) yearStored = &*it;
    }
    const TStoredYearSource storedSource(*yearStored, o);
    const TSheetMarkSource* source = current && liveSource ? static_cast<const TSheetMarkSource*>(&*liveSource) : &storedSource;

    double count = 0;
    Currency total;
    int present = -1;
    for (const TStdSubject& sub : settings.Subjects) {
      const QString& S = sub.Subject;
      if (sub.SubType != u"G") {
        const TSourcedMark m = source->Mark(settings, key, S, cls);
        // Starts with the source's text, so an earlier "TH" is shown although it adds nothing to
        // the total.
        QString markText = m.Text, grade;
        if (m.Mark >= 0) {
          if (S == kSheetAttendance) {
            present = int(std::trunc(m.Mark));
          } else {
            const TScoredMark scored = ScoreMark(settings, sub, m, source->Weight(cls, S), o.GradeForNotCalc);
            count += scored.Count;
            total += scored.Total;
            markText = scored.Shown.MarkText;
            grade = scored.Shown.Grade;
          }
        }
        // Mark subjects get their entries even when blank, while a grade subject without a grade
        // gets none.
        lines.Add(S + QStringLiteral("_M") + tag, markText);
        lines.Add(S + QStringLiteral("_G") + tag, grade);
      } else {
        const QString grade = source->Grade(settings, key, S);
        if (grade.isEmpty() || (monthly && grade == u"TH")) continue;
        const QString starred = StarredGrade(grade, settings.PassGrd);
        if (!SheetGradeOnly(S)) lines.Add(S + QStringLiteral("_M") + tag, starred);
        lines.Add(S + QStringLiteral("_G") + tag, starred);
      }
    }

    // Total, average and positions appear only for a year in which at least one mark was counted.
    if (count > 0) {
      if (current) {
        lines.Add(QStringLiteral("TOTAL") + tag, FloatToStrGeneral(total.ToDouble()));
        lines.Add(QStringLiteral("AVERG") + tag, FloatToStrGeneral(RoundFloat(total.ToDouble() / count, 3)));
        const TRankTable& table = monthly ? ranks_.Tests[std::size_t(o.Test - 1)] : ranks_.Periods[std::size_t(o.Period - 1)];
        const int bit = monthly ? 24 : 18 + 2 * (o.Period - 1);
        const TRankTable::TPosition pos = table.Of(key);
        QString crank, srank;
        // Positions follow the same switches and conditions as in Build. The period sheet adds the
        // size, as in "3/35", and the monthly sheet prints just "3".
        if (TestBit(settings.DefTest, bit) && pos.Cls > 0)
          crank = QString::number(pos.Cls) + (monthly ? QString() : u'/' + QString::number(table.ClassSizes.value(cls)));
        if (TestBit(settings.DefTest, bit + 1) && pos.Std > 0 && table.StandardComplete(standard))
          srank = QString::number(pos.Std) + (monthly ? QString() : u'/' + QString::number(table.StandardSizes.value(standard)));
        lines.Add(QStringLiteral("CRANK") + tag, crank);
        lines.Add(QStringLiteral("SRANK") + tag, srank);
      } else {
        // An earlier year's figures are taken as stored and not worked out again.
        for (const char* pseudo : {"TOTAL", "AVERG", "CRANK", "SRANK"})
          lines.Add(QLatin1String(pseudo) + tag, storedSource.Text(key, QLatin1String(pseudo), QStringLiteral("M")));
      }
    }
    // This year's figures come from the loaded growth and the attendance counter, those of earlier
    // years from their stored texts.
    if (!monthly) {
      if (current) {
        const auto g = growth_.constFind(SheetKey2(key, std::min(o.Period, 2)));
        if (g != growth_.cend()) {
          lines.Add(QStringLiteral("HEIGHT") + tag, FloatToStrGeneral(g->Height));
          lines.Add(QStringLiteral("WEIGHT") + tag, FloatToStrGeneral(g->Weight));
        }
        lines.Add(kSheetAttendance + tag, attendanceText(standard, cls, key, s.Values.value("REGDATE").toDate(), o.Period, present));
      } else {
        for (const char* pseudo : {"HEIGHT", "WEIGHT", "HADIR"})
          lines.Add(QLatin1String(pseudo) + tag, storedSource.Text(key, QLatin1String(pseudo), QStringLiteral("M")));
      }
    }
    // The year's line: its marks in subject order, then total, average, positions and, on the
    // period sheet, height, weight and attendance.
    QStringList parts;
    // Collected from the lines under this year's tag, so it has to come after everything above has
    // been added.
    for (const TStdSubject& sub : settings.Subjects) {
      const QString mark = lines.Value(sub.Subject + QStringLiteral("_M") + tag);
      const QString grade = lines.Value(sub.Subject + QStringLiteral("_G") + tag);
      if (mark.isEmpty() && grade.isEmpty()) continue;
      parts.append(sub.Subject + u' ' + mark + (grade.isEmpty() || grade == mark ? QString() : u'(' + grade + u')'));
    }
    // Each pair is the name in the lines and the label printed before the value. Blank values are
    // left out, so a monthly sheet shows no height, weight or attendance.
    static const std::pair<const char*, const char*> kYearFigures[] = {
        {"TOTAL", "TOTAL"}, {"AVERG", "AVERG"}, {"CRANK", "CRANK"}, {"SRANK", "SRANK"},
        {"HEIGHT", "Height"}, {"WEIGHT", "Weight"}, {"HADIR", "Attendance"}};
    for (const auto& [pseudo, label] : kYearFigures)
      if (const QString v = lines.Value(QLatin1String(pseudo) + tag); !v.isEmpty()) parts.append(QLatin1String(label) + u' ' + v);
    // A year with nothing to show gets no line in the text, though its blank entries stay in the
    // lines.
    if (!parts.isEmpty())
      text.append(QStringLiteral("Std %1 (%2): ").arg(k).arg(year) + parts.join(QStringLiteral("  ")));
  }
  return text.join(u'\n');
}

// Loads what the chosen options need and runs the builder once. An empty selection returns an
// empty build before anything else is read.
TSheetBuild BuildResultSheet(DbConnection& db, const TStudentSelection& selection, const TSheetOptions& options,
                             const QString& dataPath) {
  const QList<TPrintedStudent> students = LoadResultStudents(db, SheetStudentColumns(options.Sheet), selection);
  if (students.isEmpty()) return {};
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db);
  const TClassDirectory classes = TClassDirectory::Load(db);
  const TResultRanks ranks = TResultRanks::Load(db);
  TAttendanceCounter attendance(db, options.WorkDate);
  TResultSheetBuilder builder(settings, classes, ranks, attendance);
  builder.SetDataPath(dataPath);
  // The builder is handed plain pointers to the indexes below, so they are held at function level
  // and stay alive until Build has returned.
  MemDataset marks;
  std::unique_ptr<TYearMarkIndex> live;
  std::unique_ptr<TStoredResultIndex> stored;
  std::unique_ptr<QMap<int, TStoredResultIndex>> earlier;
  if (options.SixYears) {
    // The stored results of each earlier year of the printed students, read once.
    QStringList keys;
    QSet<int> years;
    for (const TPrintedStudent& s : students) {
      keys.append(s.Key());
      // A student in standard 4 in 2020 needs 2017 to 2019; one in standard 1 needs no earlier
      // year. The set joins the years of students in different standards.
      for (int year = options.Year + 1 - s.Standard().toInt(); year < options.Year; ++year) years.insert(year);
    }
    keys.removeDuplicates();
    earlier = std::make_unique<QMap<int, TStoredResultIndex>>();
    for (const int year : years) earlier->insert(year, TStoredResultIndex(db, year, keys));
    builder.SetEarlierYears(earlier.get());
  }
  if (options.Recalc) {
    // The classes of the standards in range; by next year's class those one standard lower.
    QString from = selection.FromClass.left(1), to = selection.ToClass.left(1);
    if (options.ByNewClass) {
      for (QString* bound : {&from, &to}) {
        // The bounds are lowered by one as numbers, so a blank or a letter cannot be used here.
        if (bound->isEmpty() || !(*bound)[0].isDigit())
          throw EQuorvelError(QStringLiteral("'") + *bound + QStringLiteral("' is not a valid class"));
        *bound = QString::number(bound->toInt() - 1);
      }
    }
    // Runs from the standard's class "1" to its class "Z": next year's classes of standards 5 and
    // 6 load this year's "41" to "5Z". Without that option, blank bounds give "1" to "Z".
    LoadYearMarksOfClasses(marks, db, options.Year, from + u'1', to + u'Z');
    live = std::make_unique<TYearMarkIndex>(marks);
    builder.SetLiveMarks(live.get());
    // Only the period sheet has height and weight fields, so the monthly sheet skips this query.
    if (options.Sheet == TSheetOptions::PeriodSheet) builder.SetGrowth(TResultSheetBuilder::LoadGrowth(db, options.Year));
  } else {
    stored = std::make_unique<TStoredResultIndex>(db, options.Year);
    builder.SetStoredResults(stored.get());
  }
  return builder.Build(students, options);
}
