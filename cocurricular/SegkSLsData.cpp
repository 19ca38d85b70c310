/*
 * Builds the student rows of the fitness listing in memory, one row per student, from marks,
 * growth records and fitness scores. Build first loads what all students share into lookup tables,
 * then walks the students in class order and, for each, the one or three years asked for. Figures
 * of the chosen year go into the row's own fields and also into the "name=value" text of SubjStr;
 * those of earlier years go into that text only. TSegakBands turns scores into grades, GradePoints
 * turns the grades into points, and the points are graded once more by the same bands.
 */
#include "SegkSLsData.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const QStringList kTests{QStringLiteral("NTB"), QStringLiteral("TKT"), QStringLiteral("RTS"), QStringLiteral("JKM")};
const QString kHadir = QStringLiteral("HADIR");

// The tab keeps the parts of a key apart, so that "1" with "AB" and "1A" with "B" do not become
// the same key.
QString Key2(const QString& a, const QString& b) { return a + u'\t' + b; }
QString Key3(const QString& a, int b, int c) { return a + u'\t' + QString::number(b) + u'\t' + QString::number(c); }

// Gives the fewest digits that read back as the same double: 17.5 becomes "17.5", not "17.500000".
QString Shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// A stored result text as a number: a leading "*" dropped; none when empty or not a number.
std::optional<double> StoredValue(QString text) {
  text = text.trimmed();
  if (text.startsWith(u'*')) text = text.mid(1);
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// One semester's four scores and the class they were taken in.
struct TScores {
  QString Class;
  std::array<int, 4> Score{};
};
struct TGrowth {
  double Height = 0, Weight = 0;
};

// Sorted "name=value" lines; a name given twice keeps its first value.
class TKeyLines {
 public:
  void Add(const QString& base, int n, const QString& value) {
    // The year's position is appended last, after any semester suffix: base "NTB_S1" with n = 3
    // gives the name "NTB_S1_Y3".
    const QString name = base + QStringLiteral("_Y") + QString::number(n);
    if (!names_.contains(name)) {
      names_.insert(name);
      lines_ << name + u'=' + value;
    }
  }
  QString Text() {
    std::sort(lines_.begin(), lines_.end(), [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return lines_.join(u'\n');
  }

 private:
  QSet<QString> names_;
  QStringList lines_;
};
}  // namespace

// ---- TSegakBands

TSegakBands TSegakBands::Load(DbConnection& db) {
  TSegakBands b;
  // The order matters: the bands of a key are kept in grade order and Grade takes the first that
  // fits, so where two bands overlap the grade that sorts first wins.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo FROM SegakGrd ORDER BY Grade"));
  while (q.next())
    b.bands_[Key2(q.value(0).toString(), q.value(1).toString())].append(
        {q.value(2).toString(), q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
  return b;
}

// Both ends of a band belong to it. An unknown sex, a test and standard without bands, or a score
// lying between bands gives an empty grade, which GradePoints then counts as 0.
QString TSegakBands::Grade(int score, const QString& test, const QString& standard, const QString& sex) const {
  if (sex != u"L" && sex != u"P") return {};
  const bool boy = sex == u"L";
  for (const TSegakBand& band : bands_.value(Key2(test, standard))) {
    const int from = boy ? band.MFrom : band.FFrom, to = boy ? band.MTo : band.FTo;
    if (from <= score && score <= to) return band.Grade;
  }
  return {};
}

// ---- TSegkSLsData

const char* const TSegkSLsData::kMasterSQL =
    "SELECT m.Code,m.Name,m.CName,m.Class,m.Sex,m.SeqNo,m.IcNo,c.CDesc FROM Student m, Class c "
    "WHERE m.Class=c.Code AND m.Code BETWEEN :sFromCode AND :sToCode AND "
    "m.Class >= :sFromClass AND m.Class <= :sToClass AND m.QDate is null ORDER BY m.Class,m.SeqNo";

TSegkSLsData::TSegkSLsData(DbConnection* db) : db_(db), master_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("tblMaster");
  defineMaster();
}

TSegkSLsData::~TSegkSLsData() = default;

int TSegkSLsData::GradePoints(const QString& grade) {
  static const QString grades = QStringLiteral("EDCBA");
  // The length test is needed because indexOf finds an empty string at position 0, which would
  // score a missing grade as an E. For one letter, "E" gives 1 and "A" gives 5; a letter not in
  // the list gives -1 + 1 = 0.
  if (grade.size() != 1) return 0;
  return int(grades.indexOf(grade)) + 1;
}

// Height in metres squared, rounded to two decimals before anything is divided by it: 143 cm gives
// 1.43 * 1.43 = 2.0449, so 2.04.
double TSegkSLsData::SquaredHeight(double heightCm) {
  const double m = heightCm / 100;
  return RoundCurrency(Currency::FromDouble(m * m), 2).ToDouble();
}

// Divides by the rounded square, which can change the last digit: 41 kg at 143 cm is 41 / 2.04 =
// 20.098, so 20.1, where the unrounded square would give 20.0. A height of zero, or one so small
// that its square rounds to 0, gives no value instead of a division by zero.
std::optional<double> TSegkSLsData::BodyMassIndex(double heightCm, double weightKg) {
  const double h = SquaredHeight(heightCm);
  if (h <= 0) return std::nullopt;
  return RoundCurrency(Currency::FromDouble(weightKg / h), 1).ToDouble();
}

void TSegkSLsData::defineMaster() {
  MemDataset& t = *master_;
  using F = FieldType;
  t.AddField(QStringLiteral("SeqNo"), F::Integer);
  t.AddField(QStringLiteral("CODE"), F::String, 15);
  t.AddField(QStringLiteral("NAME"), F::String, 70);
  t.AddField(QStringLiteral("CNAME"), F::String, 12);
  t.AddField(QStringLiteral("Std"), F::String, 2);
  t.AddField(QStringLiteral("CLASS"), F::String, 2);
  t.AddField(QStringLiteral("CDesc"), F::String, 50);
  t.AddField(QStringLiteral("SEX"), F::String, 1);
  t.AddField(QStringLiteral("YEAR"), F::Integer);
  t.AddField(QStringLiteral("SemsNo"), F::Smallint);
  t.AddField(QStringLiteral("CLASSTEACHER"), F::String, 70);
  t.AddField(QStringLiteral("CLASSTEACHERC"), F::String, 12);
  // The fitness fields exist twice: without a suffix for the chosen semester, with "_S1" for
  // semester 1. Build composes the field names from the same parts, so a name changed here must
  // change there.
  for (const QString& suffix : {QString(), QStringLiteral("_S1")}) {
    for (const QString& s : kTests) t.AddField(s + suffix, F::Smallint);
    for (const QString& s : kTests) t.AddField(s + u'G' + suffix, F::String, 1);
    t.AddField(QStringLiteral("SKR") + suffix, F::Smallint);
    t.AddField(QStringLiteral("SKRG") + suffix, F::String, 1);
  }
  t.AddField(QStringLiteral("IcNo"), F::String, 25);
  for (const char* f : {"Height", "Weight", "BMI", "TOTAL", "AVERG", "Height_S1", "Weight_S1", "BMI_S1"})
    t.AddField(QLatin1String(f), F::Float);
  t.AddField(QStringLiteral("SubjStr"), F::Memo);
  t.CreateDataSet();
}

// Both ranges and the connection are checked before the table is touched, so a call that throws
// here leaves the previous listing in place.
void TSegkSLsData::Build(const TSegkSLsCriteria& c) {
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Student ID")); !e.isEmpty())
    throw EQuorvelError(e);
  if (!db_) throw EQuorvelError(QStringLiteral("No school database is open."));
  DbConnection& db = *db_;
  MemDataset& t = *master_;
  // The sort index is taken off while rows are added and set again at the end. When no student
  // matches, the method returns early with the table empty and unindexed.
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();

  // The students.
  struct TStudent {
    QString Code, Name, CName, Class, Sex, IcNo, CDesc;
    int SeqNo = 0;
  };
  QList<TStudent> students;
  {
    QString sql = QString::fromLatin1(kMasterSQL);
    // The named parameters become positional ones, so the values bound below must stand in the
    // order in which the names occur in kMasterSQL: codes first, then classes.
    sql.replace(QStringLiteral(":sFromCode"), QStringLiteral("?")).replace(QStringLiteral(":sToCode"), QStringLiteral("?"));
    sql.replace(QStringLiteral(":sFromClass"), QStringLiteral("?")).replace(QStringLiteral(":sToClass"), QStringLiteral("?"));
    QSqlQuery q = db.Execute(sql, {c.FromCode, c.ToCode, c.FromClass, c.ToClass});
    // SeqNo is column 5 of the query but the last member of TStudent, which is why its value is
    // read after columns 6 and 7.
    while (q.next())
      students.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(6).toString(), q.value(7).toString(), q.value(5).toInt()});
  }
  if (students.isEmpty()) return;
  QStringList codes;
  for (const TStudent& s : students) codes << s.Code;

  const int count = c.ThreeYears ? 3 : 1;
  // Every semester number other than 2 is treated as the first period.
  const int period = c.SmesNo == 2 ? perSem2 : perSem1;

  // What every student reads, loaded once: the year's marks of the whole standards, the class
  // weights, the classes and their form teachers, the bands, the sheets and the history.
  MemDataset marks;
  // Only the first character of each class, its standard, is kept: classes "3B" to "4C" load the
  // marks of "31" to "4Z".
  LoadYearMarksOfClasses(marks, db, c.Year, c.FromClass.left(1) + u'1', c.ToClass.left(1) + u'Z');
  const TYearMarkIndex markIndex(marks);
  QHash<QString, double> percents;  // class TAB subject
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, Percent FROM ClassD"));
    while (q.next()) percents.insert(Key2(q.value(0).toString(), q.value(1).toString()), q.value(2).toDouble());
  }
  QHash<QString, std::pair<QString, QString>> formTeachers;  // class -> current form teacher's names
  {
    // A class whose form teacher has a QDate gets no entry here, and its students' rows keep the
    // teacher fields unset.
    QSqlQuery q = db.Execute(QStringLiteral(
        "SELECT c.Code, t.Name, t.CName FROM Class c JOIN Teacher t ON t.Code = c.FormTch WHERE t.QDate IS NULL"));
    while (q.next()) formTeachers.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
  }
  const TSegakBands bands = TSegakBands::Load(db);
  QHash<QString, TScores> scores;  // student TAB year TAB semester: the chosen year's sheets, then the history
  {
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM FROM StuSegkD WHERE SmesYear = ? "
                       "ORDER BY Class, SmesNo, ItemNo"),
        {c.Year});
    auto read = [&scores](QSqlQuery& r) {
      while (r.next()) {
        const QString key = Key3(r.value(0).toString(), r.value(1).toInt(), r.value(2).toInt());
        // The first record read for a student, year and semester wins. The chosen year's sheets
        // are read in class order, so a student found on the sheets of both 3A and 3B keeps the
        // scores from 3A.
        if (scores.contains(key)) continue;
        TScores s{r.value(3).toString(), {}};
        for (int i = 0; i < 4; ++i) s.Score[std::size_t(i)] = r.value(4 + i).toInt();
        scores.insert(key, s);
      }
    };
    read(q);
    if (count > 1) {
      // Reads just the years before the chosen one: for 2010 with three years, 2008 and 2009.
      QSqlQuery h = db.Execute(QStringLiteral("SELECT StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM FROM StuSegkH "
                                              "WHERE SmesYear >= ? AND SmesYear < ?"),
                               {c.Year - (count - 1), c.Year});
      read(h);
    }
  }
  QHash<QString, TGrowth> growth;  // student TAB semester, the chosen year
  {
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ? ORDER BY Class, ItemNo"), {c.Year});
    while (q.next()) {
      // The semester enters the key as text, matching the QString::number(smes) used for the
      // lookup further down. As with the scores, the first record in class order is kept.
      const QString key = Key2(q.value(0).toString(), q.value(1).toString());
      if (!growth.contains(key)) growth.insert(key, {q.value(2).toDouble(), q.value(3).toDouble()});
    }
  }
  QHash<int, TStoredResultIndex> stored;  // the earlier years' results
  // Makes one index per earlier year, limited to the selected students: n = 1 is two years back
  // and n = 2 is last year. With a single year the loop does not run.
  for (int n = 1; n < count; ++n) stored.insert(c.Year - (count - n), TStoredResultIndex(db, c.Year - (count - n), codes));

  QString lastClass;
  TStandardSettings settings;
  std::array<double, 6> testPercents{};
  t.DisableControls();
  for (const TStudent& s : students) {
    // The students come sorted by class, so the settings are loaded once per class and not once
    // per student.
    if (s.Class != lastClass) {
      lastClass = s.Class;
      settings = TStandardSettings::Load(db, s.Class.left(1));
      // The test stands before Append, so no half-filled row is left behind; the rows already
      // posted stay and are still sorted below.
      if (!settings.HasResultDef) break;  // later classes are not printed
      testPercents = settings.TestPercents();
    }
    const QString standard = s.Class.left(1);
    // Grade knows only "L" and "P", so the stored "M" and "F" are translated first. With any other
    // value the sex stays blank, all grades come out empty and the points are 0.
    const QString sex = s.Sex == u"F" ? QStringLiteral("P") : s.Sex == u"M" ? QStringLiteral("L") : QString();
    t.Append();
    auto set = [&t](const QString& f, const QVariant& v) { t.FieldByName(f).SetValue(v); };
    set(QStringLiteral("Std"), QStringLiteral("S") + standard);
    set(QStringLiteral("CLASS"), s.Class);
    set(QStringLiteral("SeqNo"), s.SeqNo);
    set(QStringLiteral("IcNo"), s.IcNo);
    set(QStringLiteral("CODE"), s.Code);
    set(QStringLiteral("NAME"), s.Name);
    set(QStringLiteral("CNAME"), s.CName);
    set(QStringLiteral("YEAR"), c.Year);
    set(QStringLiteral("SemsNo"), c.SmesNo);
    set(QStringLiteral("SEX"), sex);
    set(QStringLiteral("CDesc"), s.CDesc);
    if (const auto it = formTeachers.constFind(s.Class); it != formTeachers.cend()) {
      set(QStringLiteral("CLASSTEACHER"), it->first);
      set(QStringLiteral("CLASSTEACHERC"), it->second);
    }
    TKeyLines lines;
    for (int n = 1; n <= count; ++n) {
      // Position 1 is the oldest year: for 2010 with three years, n = 1, 2, 3 stand for 2008,
      // 2009, 2010. With one year, n = 1 is the chosen year itself, so its names end in "_Y1".
      const int year = c.Year - (count - n);
      const bool chosen = year == c.Year;
      // Every earlier year was given its index above, so the lookup finds an existing entry and
      // inserts nothing that could move the others.
      const TStoredResultIndex* yearly = chosen ? nullptr : &stored[year];
      // A stored semester mark of that year's results ("" for the chosen year or none).
      const auto storedText = [&](const QString& subject, int smes) -> QString {
        return yearly ? yearly->Of(s.Code, subject).Period(QStringLiteral("M"), smes) : QString();
      };

      // Subject total and average.
      double total = 0, divisor = 0;
      for (const TStdSubject& subj : settings.Subjects) {
        if (subj.SubType == u"G") continue;
        const bool hadir = subj.Subject == kHadir;
        // A mark of -1 means that there is none; a real mark of 0 still counts towards the
        // average.
        double mark = -1, weight = 0, rawSum = 0, testCount = 0;
        if (chosen) {
          const THeldTestMarks& held = markIndex.Of(s.Code, subj.Subject);
          mark = CalcPeriodAverage(settings, subj.Subject, held.Marks, period, testPercents);
          const double percent = percents.value(Key2(s.Class, subj.Subject));
          if (!hadir && settings.AllTestS == 1) rawSum = SumPeriodMarks(settings, held.Marks, period, testCount, percent);
          // A percentage of 40 becomes the weight 0.4. A class and subject without an entry yields
          // 0, which the code below reads as "not weighted" and not as "worth nothing".
          weight = percent > 0 ? percent / 100 : 0;
        } else if (!hadir) {
          if (const std::optional<double> v = StoredValue(storedText(subj.Subject, c.SmesNo))) mark = *v;
        }
        // Attendance (HADIR) is in the subject list but never enters the total or the average.
        if (mark < 0 || hadir) continue;
        if (weight > 0) mark *= weight;
        if (subj.Calc != 1) continue;
        if (settings.AllTestS == 1) {
          divisor += testCount;
          total += rawSum;
        } else {
          // The divisor grows by the weight, so weighted and plain subjects can be mixed: 80 at 40
          // percent and a plain 70 give (32 + 70) / (0.4 + 1) = 72.857. A weight above 1 raises
          // the mark but adds only 1 to the divisor: 60 at 150 percent adds 90 to the total.
          divisor += weight > 0 ? std::min(weight, 1.0) : 1.0;
          total += RoundFloat(mark, 2);
        }
      }
      // Without a counted subject there is nothing to divide by, and the total and average are
      // left out altogether.
      if (divisor > 0) {
        const double average = RoundFloat(total / divisor, 3);
        if (chosen) {
          set(QStringLiteral("TOTAL"), total);
          set(QStringLiteral("AVERG"), average);
          lines.Add(QStringLiteral("TOTAL"), n, Shortest(total));
          lines.Add(QStringLiteral("AVERG"), n, Shortest(average));
        } else {
          // For an earlier year the stored texts are shown as they are; the sums worked out above
          // serve only for the test on the divisor.
          lines.Add(QStringLiteral("TOTAL"), n, storedText(QStringLiteral("TOTAL"), c.SmesNo));
          lines.Add(QStringLiteral("AVERG"), n, storedText(QStringLiteral("AVERG"), c.SmesNo));
        }
      }

      // Growth: semester 1, then the chosen semester.
      const auto growthOf = [&](int smes, const QString& suffix) {
        if (chosen) {
          const auto it = growth.constFind(Key2(s.Code, QString::number(smes)));
          // Without a growth record the fields stay unset and no lines are written, so a missing
          // measurement does not appear as 0.
          if (it == growth.cend()) return;
          set(QStringLiteral("Height") + suffix, it->Height);
          set(QStringLiteral("Weight") + suffix, it->Weight);
          lines.Add(QStringLiteral("HEIGHT") + suffix, n, Shortest(it->Height));
          lines.Add(QStringLiteral("WEIGHT") + suffix, n, Shortest(it->Weight));
          if (const std::optional<double> bmi = BodyMassIndex(it->Height, it->Weight)) {
            set(QStringLiteral("BMI") + suffix, *bmi);
            lines.Add(QStringLiteral("BMI") + suffix, n, Shortest(*bmi));
          }
        } else {
          const QString h = storedText(QStringLiteral("HEIGHT"), smes), w = storedText(QStringLiteral("WEIGHT"), smes);
          lines.Add(QStringLiteral("HEIGHT") + suffix, n, h);
          lines.Add(QStringLiteral("WEIGHT") + suffix, n, w);
          // A stored height that is missing or not a number is taken as 0, for which BodyMassIndex
          // gives no value, so no BMI line is written.
          if (const std::optional<double> bmi = BodyMassIndex(StoredValue(h).value_or(0), StoredValue(w).value_or(0)))
            lines.Add(QStringLiteral("BMI") + suffix, n, Shortest(*bmi));
        }
      };
      // When semester 1 is the chosen one, both calls read the same record and the "_S1" figures
      // equal the plain ones.
      growthOf(1, QStringLiteral("_S1"));
      growthOf(c.SmesNo, QString());

      // Fitness: semester 1, then the chosen semester.
      const auto fitnessOf = [&](int smes, const QString& suffix) {
        const auto it = scores.constFind(Key3(s.Code, year, smes));
        if (it == scores.cend()) return;
        // Bands differ by standard, so an earlier score is graded by the class it was recorded in:
        // a student now in 5A whose old scores were taken in 3B is graded there by the bands of
        // standard 3.
        const QString bandStd = chosen ? standard : it->Class.left(1);
        int points = 0;
        for (int i = 0; i < 4; ++i) {
          const int score = it->Score[std::size_t(i)];
          const QString grade = bands.Grade(score, kTests[i], bandStd, sex);
          points += GradePoints(grade);
          if (chosen) {
            set(kTests[i] + suffix, score);
            set(kTests[i] + u'G' + suffix, grade);
          }
          lines.Add(kTests[i] + suffix, n, QString::number(score));
          lines.Add(kTests[i] + u'G' + suffix, n, grade);
        }
        // The sum of the four tests' points, from 0 to 20, is itself looked up as a score under
        // "SKR": grades A, B, B, C give 5 + 4 + 4 + 3 = 16.
        const QString skrGrade = bands.Grade(points, QStringLiteral("SKR"), bandStd, sex);
        if (chosen) {
          set(QStringLiteral("SKR") + suffix, points);
          set(QStringLiteral("SKRG") + suffix, skrGrade);
        }
        lines.Add(QStringLiteral("SKR") + suffix, n, QString::number(points));
        lines.Add(QStringLiteral("SKRG") + suffix, n, skrGrade);
      };
      fitnessOf(1, QStringLiteral("_S1"));
      fitnessOf(c.SmesNo, QString());
    }
    set(QStringLiteral("SubjStr"), lines.Text());
    t.Post();
  }
  t.EnableControls();
  // Setting the index after the last Post sorts the finished rows once, by class and then seat;
  // First then puts the reader on the first row in that order.
  t.SetIndexFieldNames(QStringLiteral("CLASS;SeqNo"));
  t.First();
}
