#include "ResultSheetData.h"

#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvCalendar.h"
#include "framework/kvMarkFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const QString kAttendance = QStringLiteral("HADIR");

bool GradeOnlyListing(const QString& subject) {
  return subject == u"BERSIH" || subject == u"LAKU" || subject == u"GIGI";
}

QString Key2(const QString& a, int b) { return a + u'\t' + QString::number(b); }

// The counters of a summary group.
struct TGroup {
  QString Class, Standard;
  TNameValueList Lines;
  int Students = 0, PassAll = 0, PassFail = 0, FailAll = 0, AllAs = 0, P1Ds = 0, P1Es = 0;
  std::array<int, 8> PassA{};  // passed with 1..8 or more A
};

const char* const kCounts[] = {"_A", "_B", "_C", "_P", "_D", "_E", "_F", "_FAIL"};

QVariantHash CloseGroup(TGroup& g, const TStandardSettings& settings, bool byStandard) {
  for (const TStdSubject& sub : settings.Subjects) {
    if (sub.Subject == kAttendance) continue;
    const int total = g.Lines.Value(sub.Subject + QStringLiteral("_T")).toInt();
    for (const char* c : kCounts) {
      double pct = 0;
      if (total > 0)
        pct = RoundCurrency(Currency::FromDouble(g.Lines.Value(sub.Subject + QLatin1String(c)).toInt() * 100.0 / total)).ToDouble();
      g.Lines.Add(sub.Subject + QLatin1String(c) + QStringLiteral("P"), FloatToStrGeneral(pct));
    }
  }
  QStringList text;
  for (const TStdSubject& sub : settings.Subjects) {
    if (sub.Subject == kAttendance) continue;
    const auto v = [&](const char* e) { return g.Lines.Value(sub.Subject + QLatin1String(e)); };
    text.append(sub.Subject + QStringLiteral(": %1 graded, A %2 (%3%), B %4 (%5%), C %6 (%7%), D %8 (%9%)")
                                  .arg(v("_T"), v("_A"), v("_AP"), v("_B"), v("_BP"), v("_C"), v("_CP"), v("_D"), v("_DP")) +
                QStringLiteral(", E %1 (%2%), F %3 (%4%); passed %5 (%6%), failed %7 (%8%)")
                    .arg(v("_E"), v("_EP"), v("_F"), v("_FP"), v("_P"), v("_PP"), v("_FAIL"), v("_FAILP")) +
                (v("_TN").isEmpty() ? QString() : QStringLiteral("; ") + v("_TN")));
  }
  QVariantHash r;
  r.insert("SubjText", text.join(u'\n'));
  r.insert("Std", g.Standard);
  r.insert("CLASS", byStandard ? u'S' + g.Standard : g.Class);
  r.insert("SubjStr", g.Lines.Text());
  r.insert("TotStu", g.Students);
  r.insert("PassAll", g.PassAll);
  r.insert("PassFail", g.PassFail);
  r.insert("FailAll", g.FailAll);
  r.insert("AllAs", g.AllAs);
  r.insert("P1Ds", g.P1Ds);
  r.insert("P1Es", g.P1Es);
  for (int k = 1; k <= 8; ++k) r.insert(QStringLiteral("Pass%1A").arg(k), g.PassA[std::size_t(k - 1)]);
  if (g.Students > 0) {
    const auto pct = [&g](int n) { return RoundCurrency(Currency::FromDouble(n * 100.0 / g.Students)).ToDouble(); };
    r.insert("PassAllP", pct(g.PassAll));
    r.insert("FailAllP", pct(g.FailAll));
    for (int k = 1; k <= 8; ++k) r.insert(QStringLiteral("Pass%1AP").arg(k), pct(g.PassA[std::size_t(k - 1)]));
  }
  return r;
}
}  // namespace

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
  return s.left(12);
}

QString SheetOrderFields(int choice) {
  switch (choice) {
    case 1: return QStringLiteral("Class;CLSRNK");
    case 2: return QStringLiteral("Std;STDRNK");
    case 3: return QStringLiteral("Std;GPI;STDRNK");
    case 4: return {};
    default: return QStringLiteral("Class;SeqNo");
  }
}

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

QString SheetStudentColumns(TSheetOptions::Kind kind) {
  return kind == TSheetOptions::Monthly
             ? QStringLiteral("Code, Name, CName, Class, Sex, NewClass, RegDate, SeqNo, OldCode, UpsrNo, ResultGrp")
             : QStringLiteral("Code, Name, CName, Class, Sex, NewClass, RegDate, SeqNo, OldCode, Religion, ResultGrp");
}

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
    t.AddField("Std", String, 2);
  }
  for (const char* g : {"AGrade", "BGrade", "CGrade", "DGrade", "EGrade", "FGrade"}) t.AddField(g, Smallint);
  t.AddField("PorF", String, 1);
  if (monthly) {
    t.AddField("Std", String, 2);
    t.AddField("HADIR", String, 20);
    t.AddField("CDesc", String, 20);
    t.AddField("Upsrno", String, 20);
    t.AddField("GPI", Currency);
    t.AddField("CLSTOT", Smallint);
    t.AddField("STDTOT", Smallint);
  } else {
    t.AddField("CDesc", String, 20);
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
  t.AddIndex(QStringLiteral("ResultGrade"),
             QStringLiteral("Std;PassAll DESC;AGrade DESC;BGrade DESC;CGrade DESC;DGrade DESC;EGrade DESC;FGrade DESC;"
                            "GPI;Class;SeqNo"));
}

void DefineSheetSummaryFields(MemDataset& t) {
  using enum FieldType;
  t.AddField("CLASS", String, 2);
  t.AddField("Std", String, 1);
  t.AddField("SubjStr", Memo);
  for (const char* f : {"TotStu", "PassAll", "PassFail", "FailAll", "AllAs"}) t.AddField(f, Smallint);
  for (int k = 1; k <= 8; ++k) t.AddField(QStringLiteral("Pass%1A").arg(k), Smallint);
  t.AddField("PassAllP", Float);
  t.AddField("FailAllP", Float);
  for (int k = 1; k <= 8; ++k) t.AddField(QStringLiteral("Pass%1AP").arg(k), Float);
  t.AddField("P1Ds", Smallint);
  t.AddField("P1Es", Smallint);
  t.AddField("SubjText", Memo);
}

QHash<QString, TResultSheetBuilder::TGrowth> TResultSheetBuilder::LoadGrowth(DbConnection& db, int year) {
  QHash<QString, TGrowth> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ? "
                                          "ORDER BY Class, SmesNo, ItemNo"),
                           {year});
  while (q.next()) {
    const QString key = Key2(q.value(0).toString(), q.value(1).toInt());
    if (!out.contains(key)) out.insert(key, {q.value(2).toDouble(), q.value(3).toDouble()});
  }
  return out;
}

TResultSheetBuilder::TResultSheetBuilder(const QMap<QString, TStandardSettings>& settings, const TClassDirectory& classes,
                                         const TResultRanks& ranks, TAttendanceCounter& attendance)
    : settings_(settings), classes_(classes), ranks_(ranks), attendance_(attendance) {}

TSheetBuild TResultSheetBuilder::Build(const QList<TPrintedStudent>& students, const TSheetOptions& o) {
  TSheetBuild build;
  const bool monthly = o.Sheet == TSheetOptions::Monthly;
  const bool live = o.Recalc && live_;
  static const TStoredResultIndex noStored;
  const TStoredResultIndex& stored = stored_ ? *stored_ : noStored;
  const int n = o.Test;
  const int p = o.Period;

  TGroup group;
  const TStandardSettings* groupSettings = nullptr;
  bool open = false, newGroup = false;
  QString lastClass;
  const auto close = [&] {
    if (open && groupSettings) build.Summary.append(CloseGroup(group, *groupSettings, o.SummaryByStandard));
    open = false;
  };

  for (const TPrintedStudent& s : students) {
    const QString key = s.Key();
    const QString cls = s.Class();
    const QString standard = s.Standard();
    if (cls != lastClass) {
      const bool sameGroup = open && o.SummaryByStandard && standard == group.Standard;
      if (!sameGroup) {
        close();
        group = TGroup{};
        group.Class = cls;
        group.Standard = standard;
        const auto it = settings_.constFind(standard);
        groupSettings = it != settings_.cend() && it->HasResultDef ? &*it : nullptr;
        if (!groupSettings && !build.MissingStandards.contains(standard)) build.MissingStandards.append(standard);
        open = true;
        newGroup = true;
      }
      lastClass = cls;
    }
    if (!groupSettings) continue;
    const TStandardSettings& settings = *groupSettings;

    QVariantHash row;
    const auto put = [&row](const QString& name, const QVariant& v) { row.insert(name, v); };
    put("SeqNo", s.Values.value("SEQNO"));
    put("CODE", key);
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
    if (!dataPath_.isEmpty()) {
      const QString file = ExistingPhotoFile(dataPath_, key);
      QFile f(file);
      if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) put("Photo", f.readAll());
    }
    put("Std", u'S' + standard);
    const QString sex = s.Text("SEX");
    if (sex == u"F") put("SEX", "P");
    else if (sex == u"M") put("SEX", "L");
    const auto c = classes_.Classes.constFind(cls);
    if (c != classes_.Classes.cend()) {
      put("CDesc", c->CDesc);
      if (const TClassDirectory::TTeacher* t = classes_.Teacher(c->FormTch)) {
        put("CLASSTEACHER", t->Name);
        put("CLASSTEACHERC", t->CName);
      }
    }

    TNameValueList lines;
    double weightSum = 0;
    Currency total;
    int present = -1;
    int upsrFails = 0, upsrNonA = 0, upsrGraded = 0;
    bool hasUpsr = false;
    std::array<int, 6> gradeCounts{};
    const std::array<double, 6> testPercents = settings.TestPercents();
    const int half = monthly ? (n <= 3 ? perSem1 : perSem2) : p - 1;

    for (const TStdSubject& sub : settings.Subjects) {
      const QString& S = sub.Subject;
      const THeldTestMarks* held = live ? &live_->Of(key, S) : nullptr;
      const TStoredResult& st = stored.Of(key, S);
      QString gradeText;
      if (sub.SubType != u"G") {
        if (held) {
          double mark = monthly ? GetPeriodTestMark(settings, n, held->Marks, half)
                                : CalcPeriodAverage(settings, S, held->Marks, half, testPercents);
          const bool allTests = !monthly && (p == 3 ? settings.AllTest : settings.AllTestS) == 1;
          double tests = 0, sum = 0;
          if (!monthly && S != kAttendance && allTests) {
            const auto* cs = classes_.Subject(cls, S);
            sum = SumPeriodMarks(settings, held->Marks, half, tests, cs ? cs->Percent : 0);
          }
          const double weight = classes_.Weight(cls, S);
          if (mark >= 0) {
            if (S == kAttendance) {
              present = int(std::trunc(mark));
            } else {
              TMarkAndGrade shown = FormatMarkAndGrade(settings, mark);
              if (weight > 0) mark *= weight;
              if (weight > 100) shown = FormatMarkAndGrade(settings, mark);
              if (sub.Calc == 1) {
                if (allTests) {
                  weightSum += tests;
                  total += Currency::FromDouble(sum);
                } else {
                  weightSum += CountShare(weight);
                  total += RoundResultMark(mark);
                }
              } else if (o.GradeForNotCalc) {
                shown.MarkText = shown.Grade;
              }
              lines.Add(S + QStringLiteral("_M"), shown.MarkText);
              lines.Add(S + QStringLiteral("_G"), shown.Grade);
              gradeText = shown.Grade;
            }
          }
        } else {
          const QString markText = monthly ? st.Test(QStringLiteral("M"), n) : st.Period(QStringLiteral("M"), p);
          gradeText = monthly ? st.Test(QStringLiteral("G"), n) : st.Period(QStringLiteral("G"), p);
          if (!markText.isEmpty()) {
            lines.Add(S + QStringLiteral("_M"), markText);
            lines.Add(S + QStringLiteral("_G"), gradeText);
          } else {
            gradeText.clear();
          }
        }
      } else {
        const QString grade = held ? (monthly ? GetPeriodTestGrade(settings, n, held->Grades, half)
                                              : LatestTestGrade(settings, held->Grades, half))
                                   : (monthly ? st.Test(QStringLiteral("G"), n) : st.Period(QStringLiteral("G"), p));
        if (!grade.isEmpty()) {
          gradeText = StarredGrade(grade, settings.PassGrd);
          if (!GradeOnlyListing(S)) lines.Add(S + QStringLiteral("_M"), gradeText);
          lines.Add(S + QStringLiteral("_G"), gradeText);
        }
        const QString column = GradeWriteBackColumn(S, standard);
        if (!monthly && !column.isEmpty()) build.GradeWrites.append({s.Code(), column, grade});
      }

      if (newGroup) {
        for (const char* e : {"_A", "_B", "_C", "_P", "_D", "_E", "_F", "_FAIL", "_T"}) group.Lines.Add(S + QLatin1String(e), QStringLiteral("0"));
        const TClassDirectory::TClassSubject* cs = classes_.Subject(group.Class, S);
        if (cs) {
          if (const TClassDirectory::TTeacher* t = classes_.Teacher(cs->SubjTch)) {
            group.Lines.Add(S + QStringLiteral("_ST"), cs->SubjTch);
            group.Lines.Add(S + QStringLiteral("_TN"), t->Name);
            group.Lines.Add(S + QStringLiteral("_TC"), t->CName);
          }
        }
      }

      if (gradeText.isEmpty()) continue;
      const bool upsr = sub.UPSRSub == 1;
      if (upsr) {
        hasUpsr = true;
        ++upsrGraded;
      }
      const QString letter = gradeText.right(1);
      const int ordinal = GradeOrdinal(settings.Grades, letter);
      if (upsr && ordinal >= 1 && ordinal <= 6) ++gradeCounts[std::size_t(ordinal - 1)];
      group.Lines.Increment(S + QStringLiteral("_T"));
      if (settings.PassGrd.contains(letter)) {
        group.Lines.Increment(S + QStringLiteral("_P"));
        if (gradeText != u"A" && upsr) ++upsrNonA;
      } else {
        group.Lines.Increment(S + QStringLiteral("_FAIL"));
        if (upsr) ++upsrFails;
      }
      // A flagged "*B" or "*C" is counted in neither.
      if (gradeText == u"A") group.Lines.Increment(S + QStringLiteral("_A"));
      else if (gradeText == u"B") group.Lines.Increment(S + QStringLiteral("_B"));
      else if (gradeText == u"C") group.Lines.Increment(S + QStringLiteral("_C"));
      else if (gradeText == u"D" || gradeText == u"*D") group.Lines.Increment(S + QStringLiteral("_D"));
      else if (gradeText == u"E" || gradeText == u"*E") group.Lines.Increment(S + QStringLiteral("_E"));
      else if (gradeText == u"F" || gradeText == u"*F") group.Lines.Increment(S + QStringLiteral("_F"));
    }
    newGroup = false;

    static const char* const gradeFields[] = {"AGrade", "BGrade", "CGrade", "DGrade", "EGrade", "FGrade"};
    if (hasUpsr) {
      for (std::size_t i = 0; i < 6; ++i) put(gradeFields[i], gradeCounts[i]);
      if (upsrFails == 0) {
        put("PassAll", 1);
        ++group.PassAll;
        const int as = std::min(gradeCounts[0], 8);
        if (as > 0) ++group.PassA[std::size_t(as - 1)];
        if (upsrNonA == 0) ++group.AllAs;
      } else {
        put("PassAll", 0);
        if (upsrFails < upsrGraded) ++group.PassFail;
        else ++group.FailAll;
        if (upsrFails == 1) {
          if (gradeCounts[3] == 1) ++group.P1Ds;
          else if (gradeCounts[4] == 1) ++group.P1Es;
        }
      }
    }
    ++group.Students;

    // Total and average.
    double average = -1;
    if (live) {
      if (weightSum > 0) {
        average = RoundFloat(total.ToDouble() / weightSum, 3);
        put("TOTAL", total.ToDouble());
        put("AVERG", average);
      }
    } else {
      const TStoredResult& t = stored.Of(key, QStringLiteral("TOTAL"));
      const TStoredResult& a = stored.Of(key, QStringLiteral("AVERG"));
      if (const auto v = StoredNumber(monthly ? t.Test(QStringLiteral("M"), n) : t.Period(QStringLiteral("M"), p))) put("TOTAL", *v);
      if (const auto v = StoredNumber(monthly ? a.Test(QStringLiteral("M"), n) : a.Period(QStringLiteral("M"), p))) {
        average = *v;
        put("AVERG", *v);
      }
    }
    // Positions.
    const TRankTable& table = monthly ? ranks_.Tests[std::size_t(n - 1)] : ranks_.Periods[std::size_t(p - 1)];
    const int bit = monthly ? 24 : 18 + 2 * (p - 1);
    const TRankTable::TPosition pos = table.Of(key);
    if (TestBit(settings.DefTest, bit)) {
      put("CLSRNK", pos.Cls);
      put("CLSTOT", table.ClassSizes.value(cls));
    }
    if (TestBit(settings.DefTest, bit + 1)) {
      put("STDRNK", pos.Std);
      put("STDTOT", table.StandardSizes.value(standard));
    }
    if (average >= 0 || o.PassOrFailAlways) put("PorF", settings.PassLev > average ? "G" : "L");

    // Attendance.
    const QDate regDate = s.Values.value("REGDATE").toDate();
    if (monthly || live) {
      int days = 0, d = 0;
      const bool first = monthly ? n <= 3 : p == 1;
      const bool both = !monthly && p == 3;
      int counted = 0;
      if (both) {
        counted = attendance_.PresentDaysSem1(standard, key, d, regDate);
        days = d;
        counted += attendance_.PresentDaysSem2(standard, key, d, regDate);
        days += d;
      } else {
        counted = first ? attendance_.PresentDaysSem1(standard, key, days, regDate)
                        : attendance_.PresentDaysSem2(standard, key, days, regDate);
      }
      if (present < 0) present = counted;
      put("HADIR", QStringLiteral("%1/%2").arg(present).arg(days));
    } else {
      const QString text = stored.Of(key, kAttendance).Period(QStringLiteral("M"), p);
      if (!text.isEmpty()) put("HADIR", text);
    }
    // Growth of the period sheet.
    if (!monthly) {
      if (live) {
        const auto g = growth_.constFind(Key2(key, std::min(p, 2)));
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
    for (const TStdSubject& sub : settings.Subjects) {
      const QString mark = lines.Value(sub.Subject + QStringLiteral("_M"));
      const QString grade = lines.Value(sub.Subject + QStringLiteral("_G"));
      if (mark.isEmpty() && grade.isEmpty()) continue;
      text.append(sub.Subject + u' ' + mark + (grade.isEmpty() || grade == mark ? QString() : u'(' + grade + u')'));
    }
    put("SubjText", text.join(QStringLiteral("  ")));
    const int m = gradeCounts[0] + gradeCounts[1] + gradeCounts[2] + gradeCounts[3] + gradeCounts[4];
    if (m > 0)
      put("GPI", RoundFloat(double(gradeCounts[0] + 2 * gradeCounts[1] + 3 * gradeCounts[2] + 4 * gradeCounts[3] +
                                   5 * gradeCounts[4]) / m, 4));
    put("GradeStr", SheetGradeString(o.Sheet, gradeCounts));
    build.Rows.append(std::move(row));
  }
  close();
  return build;
}

TSheetBuild BuildResultSheet(DbConnection& db, const TStudentSelection& selection, const TSheetOptions& options,
                             const QString& dataPath) {
  const QList<TPrintedStudent> students = LoadResultStudents(db, SheetStudentColumns(options.Sheet), selection);
  if (students.isEmpty()) return {};
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db);
  const TClassDirectory classes = TClassDirectory::Load(db);
  const TResultRanks ranks = TResultRanks::Load(db);
  TAttendanceCounter attendance(db);
  TResultSheetBuilder builder(settings, classes, ranks, attendance);
  builder.SetDataPath(dataPath);
  MemDataset marks;
  std::unique_ptr<TYearMarkIndex> live;
  std::unique_ptr<TStoredResultIndex> stored;
  if (options.Recalc) {
    LoadYearMarksOfClasses(marks, db, options.Year, selection.FromClass.left(1) + u'1', selection.ToClass.left(1) + u'Z');
    live = std::make_unique<TYearMarkIndex>(marks);
    builder.SetLiveMarks(live.get());
    if (options.Sheet == TSheetOptions::PeriodSheet) builder.SetGrowth(TResultSheetBuilder::LoadGrowth(db, options.Year));
  } else {
    stored = std::make_unique<TStoredResultIndex>(db, options.Year);
    builder.SetStoredResults(stored.get());
  }
  return builder.Build(students, options);
}
