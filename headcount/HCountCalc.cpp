/*
 * Holds the head-count arithmetic: it reads the settings of a standard, picks starting and tracked
 * marks by test code, and derives targets and intermediate marks from them. Grades are gathered in
 * THCTally, which can be scaled or moved towards a target and is then written as key lines into a
 * THCKeyList. A mark of -1 means that there is none. Two helpers serve the report builders, one
 * checking ranges and one emptying work tables around a fill.
 */
#include "HCountCalc.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const char* const kGradeLetters[] = {"A", "B", "C", "D", "E"};

// Reads one settings row through a column getter.
THeadCountDef ReadDef(const std::function<QVariant(const QString&)>& value) {
  THeadCountDef d;
  const auto i = [&](const QString& c) { return value(c).toInt(); };
  const auto s = [&](const QString& c) { return value(c).toString().trimmed(); };
  d.Standard = s(QStringLiteral("STANDARD"));
  // Nothing else here sets Found, so definitions made for a standard without a settings row keep
  // its default.
  d.Found = true;
  d.UseCurY = i(QStringLiteral("USECURY"));
  d.CanEdit = i(QStringLiteral("CANEDIT"));
  d.LastYear = i(QStringLiteral("LASTYEAR"));
  // Codes are put in upper case because the later test for a leading "T" is case-sensitive.
  d.TestNo = s(QStringLiteral("TESTNO")).toUpper();
  for (int k = 0; k < 4; ++k) d.ATI[k] = s(QStringLiteral("ATI%1").arg(k + 1)).toUpper();
  for (const TUpsrPaper& p : UpsrPapers()) {
    THCPaperDef pd;
    pd.Paper = p.Code;
    // The getter trims the subject, which FirstPaper needs, since it compares it exactly with a
    // trimmed code.
    pd.Subject = s(p.SettingColumn(QStringLiteral("S")).toUpper());
    pd.Total = i(p.SettingColumn(QStringLiteral("T")).toUpper());
    for (int g = 0; g < 5; ++g) pd.Grades[g] = i(p.SettingColumn(QLatin1String(kGradeLetters[g])).toUpper());
    pd.Rate = i(p.SettingColumn(QStringLiteral("R")).toUpper());
    pd.RateA = i(p.SettingColumn(QStringLiteral("AR")).toUpper());
    pd.RateB = i(p.SettingColumn(QStringLiteral("BR")).toUpper());
    pd.RateC = i(p.SettingColumn(QStringLiteral("CR")).toUpper());
    pd.RatePass = i(p.SettingColumn(QStringLiteral("PR")).toUpper());
    pd.RateDefault = i(p.SettingColumn(QStringLiteral("SR")).toUpper());
    pd.TovA = i(p.TovColumn(QStringLiteral("AR")).toUpper());
    pd.TovB = i(p.TovColumn(QStringLiteral("BR")).toUpper());
    pd.TovC = i(p.TovColumn(QStringLiteral("CR")).toUpper());
    pd.TovPass = i(p.TovColumn(QStringLiteral("PR")).toUpper());
    pd.TotStu = i(p.TotStuColumn().toUpper());
    d.Papers.insert(p.Code, pd);
  }
  return d;
}

// Cuts towards zero, so -2.7 becomes -2 and not -3.
double Trunc(double v) { return std::trunc(v); }
}  // namespace

THeadCountDef THeadCountDef::FromDataset(const Dataset& row) {
  return ReadDef([&](const QString& c) { return row.FieldValue(c); });
}

THeadCountDef THeadCountDef::Load(DbConnection& db, const QString& standard) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM HeadCDef WHERE Standard = ?"), {standard});
  // A standard without settings is no error: the caller gets a definition that carries only its
  // standard.
  if (!q.next()) {
    THeadCountDef d;
    d.Standard = standard;
    return d;
  }
  const QSqlRecord rec = q.record();
  return ReadDef([&](const QString& c) { return q.value(rec.indexOf(c)); });
}

QMap<QString, THeadCountDef> THeadCountDef::LoadAll(DbConnection& db) {
  QMap<QString, THeadCountDef> all;
  // Standards 1 to 6 are entered first so that each has an entry; a row read below replaces the
  // entry with the same key.
  for (int n = 1; n <= 6; ++n) {
    THeadCountDef d;
    d.Standard = QString::number(n);
    all.insert(d.Standard, d);
  }
  QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM HeadCDef ORDER BY Standard"));
  while (q.next()) {
    const QSqlRecord rec = q.record();
    THeadCountDef d = ReadDef([&](const QString& c) { return q.value(rec.indexOf(c)); });
    all.insert(d.Standard, d);
  }
  return all;
}

// The given order decides between papers with the same subject. The pointer leads into def.Papers,
// so it holds only while def lives and its papers stay unchanged.
const THCPaperDef* FirstPaper(const THeadCountDef& def, const QString& subject, const QStringList& order) {
  const QString want = subject.trimmed();
  // Without this a blank subject would match the first paper that has no subject set.
  if (want.isEmpty()) return nullptr;
  for (const QString& code : order) {
    auto it = def.Papers.constFind(code);
    if (it != def.Papers.constEnd() && it->Subject == want) return &*it;
  }
  return nullptr;
}

// The rate is a percentage of the starting mark itself: 60 at rate 10 gives 6, and HCTarget then
// makes 66.
int HCIncrease(double tov, int rate) { return int(Trunc(RoundUpDecimals(tov * rate / 100.0, 0))); }

// Keeps the target within 0 to 100, so 95 with an increase of 10 ends at 100.
double HCTarget(double tov, int increase) { return std::max(0.0, std::min(100.0, tov + increase)); }

// Goes one or two thirds of the way and cuts the fraction: from 50 to 70 the first step is 56.67,
// so 56, and the second 63.33, so 63.
double HCIntermediate(double tov, double etr, bool second) {
  const double v = Trunc(second ? tov + (etr - tov) * 2 / 3 : tov + (etr - tov) / 3);
  return v == 0 ? 0.0 : v;  // no "-0" for a fraction below zero cut away
}

// Reads just the second character: "T4" gives 4, while a shorter code or one without a digit there
// gives 0, which TestMark answers with -1.
int HCTestNumber(const QString& code) {
  if (code.size() < 2 || !code.at(1).isDigit()) return 0;
  return code.at(1).digitValue();
}

namespace {
double TestMark(const THCMarkInput& in, int n, int period) {
  if (n < 1 || n > 6 || !in.Def) return -1;
  return GetPeriodTestMark(*in.Def, n, in.Marks, period);
}
double Average(const THCMarkInput& in, int period) {
  if (!in.Def) return -1;
  return CalcPeriodAverage(*in.Def, in.Subject, in.Marks, period, in.TestPercents);
}
}  // namespace

// There are two kinds of empty answer: -1 says that no mark was found, nullopt that the code names
// neither a test nor one of the averages 1 to 3. Callers must check for nullopt before using the
// value.
std::optional<double> HCStartingMark(const THeadCountDef& def, const THCMarkInput& in) {
  if (def.UseCurY == 0) return in.Stored ? in.Stored(def.TestNo, def.LastYear) : -1;
  const QString code = def.TestNo;
  const int n = HCTestNumber(code);
  // Tests 1 to 3 belong to the first semester and 4 to 6 to the second, so "T4" is read with
  // perSem2.
  if (code.startsWith(u'T')) return TestMark(in, n, n > 3 ? perSem2 : perSem1);
  switch (n) {
    case 1: return Average(in, perSem1);
    case 2: return Average(in, perSem2);
    case 3: return Average(in, perYear);
    default: return std::nullopt;
  }
}

// The slot k decides how the code is read. Slots 1 and 3 take a test whatever the letter, while 2
// and 4 fall back to an average when the code does not start with "T".
double HCTrackedMark(int k, const QString& code, const THCMarkInput& in) {
  const int n = HCTestNumber(code);
  const bool test = code.startsWith(u'T');
  switch (k) {
    case 1: return TestMark(in, n, perSem1);
    case 2: return test ? TestMark(in, n, n > 3 ? perSem2 : perSem1) : Average(in, perSem1);
    case 3: return TestMark(in, n, n > 3 ? perSem2 : perSem1);
    case 4:
      if (test) return TestMark(in, n, perSem2);
      // An average code ending in 2 means the second semester; any other ending means the whole
      // year.
      return Average(in, code.endsWith(u'2') ? perSem2 : perYear);
    default: return -1;
  }
}

// Total grows for any grade, also one outside A to E, so the five counts may add up to less than
// Total.
void THCTally::Add(const QString& grade) {
  ++Total;
  for (int g = 0; g < 5; ++g)
    if (grade == QLatin1String(kGradeLetters[g])) ++Count[g];
}

int THCTally::Passes(bool dPasses) const { return Count[0] + Count[1] + Count[2] + (dPasses ? Count[3] : 0); }

THCTally ScaleDistribution(const THCTally& t, int newTotal) {
  THCTally out;
  out.Total = newTotal;
  // With nothing to scale from, the whole new total goes to D, which also avoids a division by
  // zero.
  if (t.Total <= 0) {
    out.Count[3] = newTotal;
    return out;
  }
  // Fractions are cut, and D takes what is left so that the counts add up to newTotal: one A, B
  // and C each out of 3, scaled to 10, give 3, 3 and 3, and D gets 1.
  for (int g : {0, 1, 2, 4}) out.Count[g] = int(Trunc(double(t.Count[g]) / t.Total * 100 * newTotal / 100));
  out.Count[3] = newTotal - out.Count[0] - out.Count[1] - out.Count[2] - out.Count[4];
  return out;
}

int ScaledPasses(const THCTally& t, bool dPasses) {
  // Taking E from the total is right only where the counts add up to it, as in the two
  // distributions that fill D with the remainder. For plain tallies use Passes.
  return dPasses ? t.Total - t.Count[4] : t.Count[0] + t.Count[1] + t.Count[2];
}

THCTally IntermediateDistribution(const THCTally& start, const THCTally& target, bool second) {
  THCTally out;
  out.Total = target.Total;
  for (int g : {0, 1, 2, 4}) {
    const double s = start.Count[g], t = target.Count[g];
    // From 2 to 8 A grades the first step gives 2 + 6 / 3 = 4 and the second 2 + 12 / 3 = 6. The
    // total of the start plays no part.
    out.Count[g] = int(Trunc(second ? s + 2 * (t - s) / 3 : s + (t - s) / 3));
  }
  out.Count[3] = out.Total - out.Count[0] - out.Count[1] - out.Count[2] - out.Count[4];
  return out;
}

// Keeps items_ sorted without regard to case, which lower_bound relies on. Setting a key again
// replaces its value but keeps its first spelling.
void THCKeyList::Set(const QString& key, const QString& value) {
  const auto less = [](const QPair<QString, QString>& a, const QString& k) {
    return a.first.compare(k, Qt::CaseInsensitive) < 0;
  };
  auto it = std::lower_bound(items_.begin(), items_.end(), key, less);
  if (it != items_.end() && it->first.compare(key, Qt::CaseInsensitive) == 0) it->second = value;
  else items_.insert(it, {key, value});
}

// A key that is not there gives an empty string, just like a key with an empty value; Has tells
// them apart.
QString THCKeyList::Value(const QString& key) const {
  for (const auto& [k, v] : items_)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool THCKeyList::Has(const QString& key) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const auto& kv) { return kv.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QString THCKeyList::Text() const {
  QString out;
  for (const auto& [k, v] : items_) out += k + u'=' + v + QStringLiteral("\r\n");
  return out;
}

void WriteTallyKeys(THCKeyList& list, const QString& family, const THCTally& t, int passes, const QString& suffix) {
  // The suffix comes after the whole name, so a percentage key is family, "GrdA", "p" and then the
  // suffix.
  const auto key = [&](const QString& name) { return family + name + suffix; };
  list.Set(key(QStringLiteral("TotS")), QString::number(t.Total));
  for (int g = 0; g < 5; ++g) list.Set(key(QStringLiteral("Grd") + QLatin1String(kGradeLetters[g])), QString::number(t.Count[g]));
  list.Set(key(QStringLiteral("TotP")), QString::number(passes));
  // An empty tally writes its counts but no percentages or mean, which would divide by zero;
  // readers must expect those keys to be absent.
  if (t.Total <= 0) return;
  const double total = t.Total;
  for (int g = 0; g < 5; ++g)
    list.Set(key(QStringLiteral("Grd") + QLatin1String(kGradeLetters[g]) + u'p'), FloatToStrGeneral(t.Count[g] / total * 100));
  list.Set(key(QStringLiteral("TotPp")), FloatToStrGeneral(passes / total * 100));
  const double points = t.Count[0] + 2.0 * t.Count[1] + 3.0 * t.Count[2] + 4.0 * t.Count[3] + 5.0 * t.Count[4];
  list.Set(key(QStringLiteral("TotGP")), FloatToStrGeneral(points / total));
}

void CheckHCRanges(const QString& fromClass, const QString& toClass, const QString& from, const QString& to,
                   const QString& caption) {
  // The class range is tested first, so when both ranges are bad its message is the one thrown.
  for (const auto& [f, t, c] : {std::tuple{fromClass, toClass, QStringLiteral("Class")}, std::tuple{from, to, caption}})
    if (const QString e = CodeRangeError(f, t, c); !e.isEmpty()) throw EQuorvelError(e);
}

// The tables are emptied before the fill and again if it fails, so no half-filled table is left.
// The bare throw passes the original exception on.
void FillOrEmpty(std::initializer_list<MemDataset*> tables, const std::function<void()>& fill) {
  for (MemDataset* t : tables) t->EmptyDataSet();
  try {
    fill();
  } catch (...) {
    for (MemDataset* t : tables) t->EmptyDataSet();
    throw;
  }
}

void WriteIntermediateKeys(THCKeyList& list, const THCTally& start, const THCTally& target, bool dPasses) {
  for (const bool second : {false, true}) {
    const THCTally o = IntermediateDistribution(start, target, second);
    WriteTallyKeys(list, second ? QStringLiteral("OTI2") : QStringLiteral("OTI1"), o, ScaledPasses(o, dPasses));
  }
}
