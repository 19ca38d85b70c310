/*
 * Reads the settings tables of one standard or of all of them into plain value objects, and
 * answers questions on those values without going back to the database. Load and LoadAll both go
 * through LoadInto, which runs one query per table and collects the rows in a map keyed by
 * standard. ReadRows shapes each query for the one case or the other and hands every row to a fill
 * function. The order of the lists in the result comes from the ORDER BY of the queries.
 */
#include "StdSettings.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "platform/db/Connection.h"

namespace {
int IntOf(const QSqlQuery& q, const char* name) { return q.value(QLatin1String(name)).toInt(); }

// The rows of one table for one standard or for all ("" = every standard), by standard.
template <class Fill>
void ReadRows(DbConnection& db, const QString& sql, const QString& standard, Fill fill) {
  // QString::arg fills the lowest-numbered marker first, so the first call sets the WHERE part and
  // the second the sort prefix. For TestFile, one standard gives "WHERE Standard=? ORDER BY
  // TestNo", and all give "ORDER BY Standard, TestNo" with no condition.
  QSqlQuery q = standard.isEmpty() ? db.Execute(sql.arg(QString()).arg(QStringLiteral("Standard, ")))
                                   : db.Execute(sql.arg(QStringLiteral(" WHERE Standard=?")).arg(QString()), {standard});
  while (q.next()) fill(q.value(QStringLiteral("STANDARD")).toString(), q);
}

void LoadInto(DbConnection& db, const QString& standard, QMap<QString, TStandardSettings>& out) {
  // Creates the entry at the first row seen for a standard, whichever table it comes from. A
  // standard with subjects but no ResultDef row therefore still gets an entry, with HasResultDef
  // false.
  auto row = [&](const QString& s) -> TStandardSettings& {
    TStandardSettings& st = out[s];
    st.Standard = s;
    return st;
  };
  ReadRows(db, QStringLiteral("SELECT * FROM ResultDef%1 ORDER BY %2Standard"), standard,
           [&](const QString& s, const QSqlQuery& q) {
             TStandardSettings& st = row(s);
             st.HasResultDef = true;
             st.DefTest = IntOf(q, "DEFTEST");
             st.AllTestP = IntOf(q, "ALLTESTP");
             st.SubjTyAvr = IntOf(q, "SUBJTYAVR");
             st.AllTest = IntOf(q, "ALLTEST");
             st.AllTestS = IntOf(q, "ALLTESTS");
             st.TopSubj = IntOf(q, "TOPSUBJ");
             st.PrioSubj = IntOf(q, "PRIOSUBJ");
             st.SubjHLM = IntOf(q, "SUBJHLM");
             st.PassLev = IntOf(q, "PASSLEV");
             st.PassGrd = q.value(QStringLiteral("PASSGRD")).toString();
             st.PassLevTP = IntOf(q, "PASSLEVTP");
             st.MainOrder = IntOf(q, "MAINORDER");
             st.ByGender = IntOf(q, "BYGENDER");
             st.CcM110 = IntOf(q, "CCM110");
             st.MaxDays_U = IntOf(q, "MAXDAYS_U");
             st.MaxDays_C = IntOf(q, "MAXDAYS_C");
             st.MaxDays_S = IntOf(q, "MAXDAYS_S");
           });
  ReadRows(db,
           QStringLiteral("SELECT Standard, Subject, SubType, Calc, TopSubj, UPSRSub, NoAnlys, PrioOrd, TestNo1, TestNo2, "
                          "TestNo3, TestNo4, TestNo5, TestNo6 FROM StdSubj%1 ORDER BY %2Subject"),
           standard, [&](const QString& s, const QSqlQuery& q) {
             TStdSubject subj{q.value(QStringLiteral("SUBJECT")).toString(),
                              q.value(QStringLiteral("SUBTYPE")).toString(),
                              IntOf(q, "CALC"),
                              IntOf(q, "TOPSUBJ"),
                              IntOf(q, "UPSRSUB"),
                              IntOf(q, "NOANLYS"),
                              IntOf(q, "PRIOORD"),
                              {}};
             // The columns count from 1 and the array from 0: TESTNO1 goes to TestNo[0], TESTNO6
             // to TestNo[5].
             for (int n = 0; n < 6; ++n) subj.TestNo[std::size_t(n)] = q.value(QStringLiteral("TESTNO%1").arg(n + 1)).toInt();
             row(s).Subjects << subj;
           });
  ReadRows(db, QStringLiteral("SELECT Standard, TestNo, TDesc, Percent, Closed FROM TestFile%1 ORDER BY %2TestNo"), standard,
           [&](const QString& s, const QSqlQuery& q) {
             row(s).Tests << TTestSetting{IntOf(q, "TESTNO"), q.value(QStringLiteral("TDESC")).toString(), IntOf(q, "PERCENT"),
                                          IntOf(q, "CLOSED") == 1};
           });
  // Both grade tables share one query text. The table name takes %1 here, which leaves %2 and %3
  // as the lowest markers for ReadRows to fill.
  for (const bool tp : {false, true})
    ReadRows(db, QStringLiteral("SELECT Standard, Grade, MarkFrom, MarkTo FROM %1%2 ORDER BY %3Grade")
                     .arg(tp ? QStringLiteral("TPGradeTbl") : QStringLiteral("GradeTbl")),
             standard, [&](const QString& s, const QSqlQuery& q) {
               TGradeBand b{q.value(QStringLiteral("GRADE")).toString(), q.value(QStringLiteral("MARKFROM")).toDouble(),
                            q.value(QStringLiteral("MARKTO")).toDouble()};
               (tp ? row(s).TPGrades : row(s).Grades) << b;
             });
}
}  // namespace

// The pointer leads into Subjects, so it holds only while this object lives and the list is not
// changed.
const TStdSubject* TStandardSettings::FindSubject(const QString& subject) const {
  for (const TStdSubject& s : Subjects)
    if (s.Subject == subject) return &s;
  return nullptr;
}

// The weight of test 3 lands in p[2]. Tests outside 1 to 6 are passed over, as they have no slot,
// and a test without a row keeps weight 0.
std::array<double, 6> TStandardSettings::TestPercents() const {
  std::array<double, 6> p{};
  for (const TTestSetting& t : Tests)
    if (t.TestNo >= 1 && t.TestNo <= 6) p[std::size_t(t.TestNo - 1)] = t.Percent;
  return p;
}

// A test number without a row counts as open.
bool TStandardSettings::TestClosed(int testNo) const {
  for (const TTestSetting& t : Tests)
    if (t.TestNo == testNo) return t.Closed;
  return false;
}

bool TStandardSettings::Passes(const QString& subType, double mark, const QString& letter) const {
  // The empty check is needed because contains() is true for an empty string. PassGrd is searched
  // as plain text: with "ABC" the letter "B" passes and "D" does not. The mark plays no part for
  // this type.
  if (subType == u"G") return !letter.isEmpty() && PassGrd.contains(letter);
  if (mark < 0) return false;
  if (subType == u"T") return mark >= PassLevTP;
  // Reached by every type other than "G" and "T". The limit itself passes: with PassLev 40, a mark
  // of 40 passes and 39.5 does not.
  return mark >= PassLev;
}

bool TStandardSettings::CoreSubject(const TStdSubject& subject) const {
  if (subject.Subject == u"HADIR") return false;
  // A single subject with UPSRSub 1 switches the whole standard to that flag. If one of three
  // subjects with Calc 1 has it, only that one is core; if none has it, all three are.
  const bool examined = std::any_of(Subjects.cbegin(), Subjects.cend(), [](const TStdSubject& s) { return s.UPSRSub == 1; });
  return examined ? subject.UPSRSub == 1 : subject.Calc == 1;
}

// The fields are listed by hand, so a new one takes part in the comparison only once it is added
// here. Lists are equal only with the same entries in the same order.
bool TStandardSettings::operator==(const TStandardSettings& o) const {
  return DefTest == o.DefTest && AllTestP == o.AllTestP && SubjTyAvr == o.SubjTyAvr && Standard == o.Standard &&
         HasResultDef == o.HasResultDef && AllTest == o.AllTest && AllTestS == o.AllTestS && TopSubj == o.TopSubj &&
         PrioSubj == o.PrioSubj && SubjHLM == o.SubjHLM && PassLev == o.PassLev && PassGrd == o.PassGrd &&
         PassLevTP == o.PassLevTP && MainOrder == o.MainOrder && ByGender == o.ByGender && CcM110 == o.CcM110 &&
         MaxDays_U == o.MaxDays_U && MaxDays_C == o.MaxDays_C && MaxDays_S == o.MaxDays_S && Subjects == o.Subjects &&
         Tests == o.Tests && Grades == o.Grades && TPGrades == o.TPGrades;
}

// The standard must not be empty, since LoadInto takes an empty one as a request for all. With no
// rows found, the result holds default values and still carries the standard asked for.
TStandardSettings TStandardSettings::Load(DbConnection& db, const QString& standard) {
  QMap<QString, TStandardSettings> one;
  LoadInto(db, standard, one);
  TStandardSettings s = one.value(standard);
  s.Standard = standard;
  return s;
}

QMap<QString, TStandardSettings> TStandardSettings::LoadAll(DbConnection& db) {
  QMap<QString, TStandardSettings> all;
  LoadInto(db, {}, all);
  // Fills the gaps after the rows are read, so callers find entries 1 to 6 even in empty tables.
  // Other standards found in the rows stay in the map as well.
  for (int n = 1; n <= 6; ++n) {
    const QString s = QString::number(n);
    if (!all.contains(s)) all[s].Standard = s;
  }
  return all;
}
