/*
 * Builds the printed report card of each selected student as a hash of field values, together with
 * rows for the student's subjects. TRepCrdParts selects the students, loads what the cards share
 * and deals the students out in parts, and each call of Next lends the marks to TRepCrdBuilder and
 * builds one part. The builder takes results either from live marks or from stored results, and
 * asks TCardSources for code texts, reading, growth, comments and photos. Year grades meant for
 * the student records are only collected during the build; PrepareReportCards writes them once the
 * cards are done.
 */
#include "RepCrdData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "framework/CcMarks.h"
#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvCalendar.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvReadFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

// In SQL, joining a text with null gives null, so each half is wrapped in Coalesce: a remark with
// only one half filled still comes through. The aliases let the card look the joined texts up as
// EXREM1 and EXREM.
const char* const kRepCrdStudentColumns =
    "Code, Name, CName, Class, Sex, BDate, IcNo, Religion, RegDate, Regno, NewClass, SeqNo, OldCode, Remark, "
    "Coalesce(ExRem1, '') || Coalesce(ExRem1Ud, '') AS ExRem1, Coalesce(ExRem, '') || Coalesce(ExRemUd, '') AS ExRem, "
    "ExRemM, ExC1, ExC2, ExC3, ExC4, ExC5, ExC1P, ExC2P, ExC3P, ExTitle, ExBonus, ExC1C, ExC2C, ExC3C, ExC1A, ExC2A, "
    "ExC3A, UnifInt, UnifTal, SociInt, SociTal, SporInt, SporTal, BCert, UpsrNo, Duty1, Duty2, Duty3";

namespace {

// "<head><n><tail>" (Duty2C, TOTAL_T3): a field of the card record that is one of several.
QString Numbered(const char* head, int n, const char* tail = "") {
  const QLatin1String h(head), t(tail);
  QString name;
  name.reserve(h.size() + 2 + t.size());
  name += h;
  // Single digits are appended directly, without the temporary string that QString::number makes;
  // a card asks for dozens of such names. Numbered("DUTY", 2, "C") gives "DUTY2C".
  if (n >= 0 && n <= 9) name += QChar(char16_t(u'0' + n));
  else name += QString::number(n);
  name += t;
  return name;
}

// "<a>/<b>": a position among a class's pupils, days present of the school days.
QString Fraction(int a, int b) { return QString::number(a) + u'/' + QString::number(b); }

// Attendance is listed among a standard's subjects under this code. Its period mark is a number of
// present days, so the card keeps it out of the test lines, the totals and the printed subject
// rows.
const QString kAttendance = QStringLiteral("HADIR");

// The name=value lines of a card's subjects (SubjStr): "<subject>_<kind><n><what>", kind T for a
// test (n 1-6) or S for a period (n 1-3), what M the mark, G the grade, HM, LM and AM the
// standard's highest, lowest and average marks. Kept a block per subject and handed to the card's
// list in the order the list keeps its lines (which then need no sorting), and read back by
// subject for the subject rows without a search of the list.
class TSubjectLines {
 public:
  // The order is part of the place number and must match the texts of kWhat in Suffixes().
  enum What { M, G, HM, LM, AM };
  // Nine columns, six tests and three periods, with five kinds of figure each: 45 places.
  static constexpr int kPlaces = 9 * 5;
  // Numbers run from 0 to 44, tests before periods. The grade of test 3 is (0 + 3 - 1) * 5 + 1 =
  // 11, the mark of period 1 is (6 + 1 - 1) * 5 + 0 = 30, and the average of period 3 is the last,
  // 44. No range check is made, so n must be 1 to 6 for a test and 1 to 3 for a period.
  static int Place(char16_t kind, int n, What what) { return ((kind == u'T' ? 0 : 6) + n - 1) * 5 + what; }
  // The whole line of a subject's place.
  static QString Line(const QString& subject, int place, const QString& value) {
    // Subject "BM" at place 0 with the value "72" becomes "BM_T1M=72".
    const QString& suffix = Suffixes()[std::size_t(place)];
    QString line;
    line.reserve(subject.size() + suffix.size() + 1 + value.size());
    line += subject;
    line += suffix;
    line += u'=';
    line += value;
    return line;
  }

  void Add(const QString& subject, int place, const QString& value) { AddLine(subject, place, Line(subject, place, value)); }
  // A line made already by Line().
  void AddLine(const QString& subject, int place, const QString& line) {
    // The pointer leads into blocks_, which may move when it grows, so it is taken again after
    // emplace_back and not kept beyond this call.
    TBlock* block = nullptr;
    // The search goes on after a match, so that codes differing only in case, such as "BM" and
    // "Bm", are noticed. For such codes the blocks may not answer as the list would, and Value()
    // then asks the list.
    for (TBlock& b : blocks_)
      if (b.Subject == subject) block = &b;
      else if (b.Subject.compare(subject, Qt::CaseInsensitive) == 0) irregular_ = true;
    if (!block) {
      blocks_.emplace_back();
      block = &blocks_.back();
      block->Subject = subject;
      // The underscore belongs to the sort key because whole lines begin with it. Codes "A" and
      // "A1" alone would sort in that order, but "A1_" comes before "A_", since a digit sorts
      // before the underscore.
      block->Order = subject + u'_';
    }
    QString& kept = block->Lines[std::size_t(place)];
    // Null means no line yet. A line once made is not null even when its value is empty, because
    // it holds at least the suffix and the equals sign. The same line given again is dropped.
    if (kept.isNull()) {
      kept = line;
    } else if (kept != line) {
      // A line given twice with two values: both are lines of the list.
      irregular_ = true;
      extra_.append(line);
    }
  }

  // The lines, written into the list.
  void WriteTo(TNameValueList& lines) const {
    // Pointers are sorted rather than the blocks themselves, which lets the method stay const and
    // leaves blocks_ in the order the subjects were met. The extra lines come last, and the list
    // finds their position itself.
    std::vector<const TBlock*> sorted;
    for (const TBlock& b : blocks_) sorted.push_back(&b);
    std::stable_sort(sorted.begin(), sorted.end(), [](const TBlock* a, const TBlock* b) {
      return QString::compare(a->Order, b->Order, Qt::CaseInsensitive) < 0;
    });
    for (const TBlock* b : sorted)
      for (const int place : Order())
        if (const QString& line = b->Lines[std::size_t(place)]; !line.isNull()) lines.AddLine(line);
    for (const QString& line : extra_) lines.AddLine(line);
  }

  // The value of a subject's line as the list written gives it ("" when it has none).
  QString Value(const QString& subject, int place, const TNameValueList& written) const {
    const QString& suffix = Suffixes()[std::size_t(place)];
    // With irregular subjects the finished list decides which of several matching lines counts, so
    // WriteTo must have filled it before this is called.
    if (irregular_) return written.Value(subject + suffix);
    for (const TBlock& b : blocks_)
      if (b.Subject == subject) {
        const QString& line = b.Lines[std::size_t(place)];
        // Cuts off the subject, the suffix and the equals sign: for "BM_T1M=72" that is 2 + 4 + 1
        // = 7 characters, leaving "72".
        return line.isNull() ? QString() : line.mid(subject.size() + suffix.size() + 1);
      }
    return {};
  }

 private:
  struct TBlock {
    QString Subject;
    QString Order;  // "<subject>_": the blocks are handed over in its order
    std::array<QString, kPlaces> Lines;  // null: no line
  };
  // "_T1M" ... of each place.
  static const std::array<QString, kPlaces>& Suffixes() {
    // Made once, with the index taken from Place() itself, so the text of a suffix and its number
    // cannot drift apart.
    static const std::array<QString, kPlaces> suffixes = [] {
      std::array<QString, kPlaces> out;
      static const char* const kWhat[] = {"M", "G", "HM", "LM", "AM"};
      for (const char16_t kind : {u'T', u'S'})
        for (int n = 1; n <= (kind == u'T' ? 6 : 3); ++n)
          for (int w = 0; w < 5; ++w)
            out[std::size_t(Place(kind, n, What(w)))] =
                u'_' + QString(QChar(kind)) + QString::number(n) + QLatin1String(kWhat[w]);
      return out;
    }();
    return suffixes;
  }
  // The places in the order the list keeps a subject's lines: the order it sorts them in.
  static const std::array<int, kPlaces>& Order() {
    // The order is learned from the list rather than written down here: one line per place goes
    // into a probe list, and the lines are then matched in the order the probe returns them.
    // Should the list's sorting change, this follows. It is worked out once per run of the
    // program.
    static const std::array<int, kPlaces> order = [] {
      TNameValueList probe;
      for (int place = 0; place < kPlaces; ++place) probe.AddLine(Line(QStringLiteral("S"), place, {}));
      std::array<int, kPlaces> out{};
      std::size_t i = 0;
      for (const QString& line : probe.Lines())
        for (int place = 0; place < kPlaces; ++place)
          if (line == Line(QStringLiteral("S"), place, {})) out[i++] = place;
      return out;
    }();
    return order;
  }

  std::vector<TBlock> blocks_;  // in the order their subjects were first met
  QStringList extra_;
  bool irregular_ = false;  // subjects alike but for case, or a line given twice: the list is read instead
};

// For these three codes the test grade is not repeated in the mark's place, and no period lines
// are written at all.
bool GradeOnlyListing(const QString& subject) {
  return subject == u"BERSIH" || subject == u"LAKU" || subject == u"GIGI";
}
// Types M and T carry numeric marks that can be weighted and totalled; subjects of other types go
// through the letter grade branches of card().
bool Marked(const TStdSubject& s) { return s.SubType == u"M" || s.SubType == u"T"; }

// The tab keeps joined keys apart: "1" with 12 and "11" with 2 would both read "112" without it.
QString Key2(const QString& a, int b) { return a + u'\t' + QString::number(b); }
QString Key2(const QString& a, const QString& b) { return a + u'\t' + b; }

// Expects a four-digit year: 2024 gives "24" and 2007 gives "07", the prefix of the YyMmW keys.
QString YearDigits(int year) { return QString::number(year).mid(2); }

// One field of the card record.
struct TCardField {
  // Only a pointer, so the text must outlive the field list. Literals do, and CardFields() keeps
  // its composed names in a static list for this reason.
  const char* Name;
  FieldType Type;
  int Size;
};
}  // namespace

// ---- Subject figures

QHash<QString, TSubjectFigures> TSubjectFigures::Load(DbConnection& db) {
  QHash<QString, TSubjectFigures> out;
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT Standard, Subject, Test1HM, Test2HM, Test3HM, Test4HM, Test5HM, Test6HM, Smes1HM, Smes2HM, YearyHM, "
      "Test1LM, Test2LM, Test3LM, Test4LM, Test5LM, Test6LM, Smes1LM, Smes2LM, YearyLM, "
      "Test1AM, Test2AM, Test3AM, Test4AM, Test5AM, Test6AM, Smes1AM, Smes2AM, YearyAM FROM StdSubj"));
  while (q.next()) {
    // The nine figures of each kind lie side by side in the select: highest from column 2, lowest
    // from 11, average from 20. Within each, indexes 0 to 5 are the tests, 6 and 7 the semesters
    // and 8 the year, which figureLines() relies on. A null figure is read as 0.
    TSubjectFigures& f = out[Key2(q.value(0).toString(), q.value(1).toString())];
    for (int i = 0; i < 9; ++i) {
      f.High[std::size_t(i)] = q.value(2 + i).toDouble();
      f.Low[std::size_t(i)] = q.value(11 + i).toDouble();
      f.Average[std::size_t(i)] = q.value(20 + i).toDouble();
    }
  }
  return out;
}

// ---- Card sources

TCardSources::TCardSources(DbConnection& db, int year, const QString& dataPath, const QDate& workDate)
    : db_(db), year_(year), dataPath_(dataPath), attendance_(std::make_unique<TAttendanceCounter>(db, workDate)) {
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT CcAsses, StDate2, StDateNY FROM SysConfig"));
    // Only the first SysConfig row is used; with an empty table the three members keep their
    // initial values.
    if (q.next()) {
      ccAsses_ = q.value(0).toInt();
      stDate2_ = q.value(1).toDate();
      stDateNY_ = q.value(2).toDate();
    }
  }
  // Each select must deliver four columns in the order code, description, second description,
  // number. Tables lacking one of them supply '' or 0, so a single TCode serves them all. If a
  // code occurs twice, the later row replaces the earlier.
  const auto codes = [&](const QString& table, const QString& select) {
    QHash<QString, TCode>& t = codes_[table];
    QSqlQuery q = db.Execute(select);
    while (q.next()) t.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
  };
  codes("Duty", QStringLiteral("SELECT Code, Description, CDesc, 0 FROM Duty"));
  codes("ExClass", QStringLiteral("SELECT Code, Description, CDesc, 0 FROM ExClass"));
  codes("ExClassP", QStringLiteral("SELECT Code, Description, CDesc, Mark FROM ExClassP"));
  codes("ExTitle", QStringLiteral("SELECT Code, Description, CDesc, Mark FROM ExTitle"));
  codes("ExStage", QStringLiteral("SELECT Code, Description, '', Mark FROM ExStage"));
  codes("ExAchiv", QStringLiteral("SELECT Code, Description, '', Mark FROM ExAchiv"));
  // MDesc takes the description's place here, which is why the card's comment fields ending in M
  // are filled from Description and those ending in C from CDesc.
  codes("Comen", QStringLiteral("SELECT Code, MDesc, CDesc, 0 FROM Comen"));
  codes("Subject", QStringLiteral("SELECT Code, Description, CDesc, OrdSeq FROM Subject"));  // Mark: the printing order
  codes("Activity", QStringLiteral("SELECT Code, Description, CDesc, Marks FROM Activity"));
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SmesNo, Height, Weight FROM StuGrowD WHERE SmesYear = ? "
                                            "ORDER BY Class, SmesNo, ItemNo"),
                             {year});
    while (q.next()) {
      // Indexing creates an entry with Found unset, and the first row fills it. The sort order
      // therefore decides which of several records counts: the lowest class, then the lowest item
      // number.
      TGrowth& g = growth_[Key2(q.value(0).toString(), q.value(1).toInt())];
      if (g.Found) continue;  // the first record of a semester
      g = {true, q.value(2).toDouble(), q.value(3).toDouble()};
    }
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SmesNo, Comen1, Comen2, Comen3, Comen4 FROM StuComeD "
                                            "WHERE SmesYear = ? ORDER BY Class, SmesNo, ItemNo"),
                             {year});
    while (q.next()) {
      // The first record of a student and semester wins here too, so the ORDER BY of this query
      // must stay.
      TComments& c = comments_[Key2(q.value(0).toString(), q.value(1).toInt())];
      if (c.Found) continue;
      c = {true, q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    }
  }
  // With the setting at 1 the co-curricular marks are worked out in CoCurriculum() from attendance
  // and code tables, so the entered marks are not needed and not read.
  if (ccAsses_ != 1) {
    // The rows of all years are read, oldest first. CoCurriculum() lets a later row replace an
    // earlier one of the same type, so the newest year wins because of this order.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, CcType, MarkHd, MarkLb, MarkCp, MarkJw FROM MarkCcD "
                                            "ORDER BY CcYear, Class, ItemNo"));
    while (q.next()) {
      const int type = CcTypeIndex(q.value(1).toString());
      // The type is later used as an array index, so a row whose type is not recognised must not
      // get in. It is stored as the first number of the row, beside the four marks.
      if (type < 0) continue;
      ccRows_[q.value(0).toString()].append(
          {double(type), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()});
    }
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard, PageTot, CntPage, ImpLib FROM NilamDef"));
    while (q.next()) nilamDefs_.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
  }
  // Reading records: this year's weeks ("yy%") and the weeks before week 1 of this January.
  const QString yy = YearDigits(year);
  {
    // For 2024 the bound pattern is "24%". Values 0 to 4 of the kept array are the R sums and 5 to
    // 9 the G sums; Reading() splits them again by these positions.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SUM(R1_10), SUM(R1_20), SUM(R1_30), SUM(R1_40), SUM(R1_50), "
                                            "SUM(G1), SUM(G2), SUM(G3), SUM(G4), SUM(G5) FROM ReadNm WHERE YyMmW LIKE ? "
                                            "GROUP BY StuID"),
                             {yy + u'%'});
    while (q.next()) {
      std::array<int, 10> v{};
      for (int i = 0; i < 10; ++i) v[std::size_t(i)] = q.value(1 + i).toInt();
      readNm_.insert(q.value(0).toString(), v);
    }
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SUM(TotalRG) FROM ReadNmH GROUP BY StuID"));
    while (q.next()) readNmH_.insert(q.value(0).toString(), q.value(1).toInt());
  }
  const QString books = QStringLiteral(
      "SELECT StuID, SUM(Chi_Bk + Chi_nBk), SUM(Mal_Bk + Mal_nBk), SUM(Ing_Bk + Ing_nBk), SUM(Oth_Bk + Oth_nBk) "
      "FROM ReadBk WHERE %1 GROUP BY StuID");
  // Only the fixed condition is put into the SQL text; the value itself is bound. Both spans are
  // read by the same select, so their four language sums keep the same order.
  const auto readBooks = [&](QHash<QString, TBookSums>& into, const QString& where, const QString& value) {
    QSqlQuery q = db.Execute(books.arg(where), {value});
    while (q.next()) into.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
  };
  readBooks(booksYear_, QStringLiteral("YyMmW LIKE ?"), yy + u'%');
  // The keys compare as text: for 2024 the bound is "24011", and a key beginning with "23" lies
  // before it.
  readBooks(booksEarlier_, QStringLiteral("YyMmW < ?"), yy + QStringLiteral("011"));
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, SUM(Mal_Bk + Ing_Bk + Chi_Bk + Oth_Bk + Mal_nBk + Ing_nBk + "
                                            "Chi_nBk + Oth_nBk), SUM(Marks) FROM ReadBkH GROUP BY StuID"));
    while (q.next()) {
      booksHist_.insert(q.value(0).toString(), q.value(1).toInt());
      marksHist_.insert(q.value(0).toString(), q.value(2).toInt());
    }
  }
  // Library loans and reading sessions: this year, and the five years before. A loan counts when
  // it went out before the first day after the span (a loan during the last day included).
  const QDate yearStart(year, 1, 1), nextYear(year + 1, 1, 1), earlierStart(year - 5, 1, 1);
  // The span includes its first day and excludes the day after its end, both as midnight, so
  // consecutive spans neither overlap nor leave a gap. For 2024 the earlier loans run from 1
  // January 2019 up to, but not including, 1 January 2024. The join leaves out loans whose book
  // has no Book record.
  const auto loans = [&](QHash<QString, QList<TLoan>>& into, const QDate& from, const QDate& before) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT t.StuID, b.Language, COUNT(*), SUM(b.PageNo) FROM BkTrx t "
                                            "JOIN Book b ON b.Code = t.BookID WHERE t.DateOut >= ? AND t.DateOut < ? "
                                            "GROUP BY t.StuID, b.Language"),
                             {QDateTime(from, QTime(0, 0)), QDateTime(before, QTime(0, 0))});
    while (q.next()) into[q.value(0).toString()].append({q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
  };
  loans(loansYear_, yearStart, nextYear);
  loans(loansEarlier_, earlierStart, yearStart);
  // Sessions are kept one by one instead of summed, because the mark of each depends on its own
  // activity, listener and session count.
  const auto sessions = [&](QHash<QString, QList<TSession>>& into, const QDate& from, const QDate& before) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Activity, Listener, NumSess FROM ReadRk "
                                            "WHERE Doc_Date >= ? AND Doc_Date < ?"),
                             {from, before});
    while (q.next()) into[q.value(0).toString()].append({q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
  };
  sessions(sessionsYear_, yearStart, nextYear);
  sessions(sessionsEarlier_, earlierStart, yearStart);
}

TCardSources::~TCardSources() = default;

// An empty code, an unknown table or an unknown code gives a default TCode, so callers can read
// its texts and mark without a test.
TCardSources::TCode TCardSources::Code(const QString& table, const QString& code) const {
  if (code.isEmpty()) return {};
  return codes_.value(table).value(code);
}

// A student without a record for the semester gets a default value, and the card looks at Found
// before printing it.
TCardSources::TGrowth TCardSources::Growth(const QString& key, int semester) const {
  return growth_.value(Key2(key, semester));
}

TCardSources::TComments TCardSources::Comments(const QString& key, int semester) const {
  return comments_.value(Key2(key, semester));
}

// Answers are kept by kind, count and standard, because many students share the same count and a
// lookup would otherwise go to the database for each. Books with count 12 in standard 4 have the
// key "1", "12", "4" joined by tabs.
int TCardSources::level(bool books, int count, const QString& standard) {
  const QString key = QStringLiteral("%1\t%2\t").arg(books ? 1 : 0).arg(count) + standard;
  auto it = levels_.find(key);
  if (it == levels_.end())
    it = levels_.insert(key, books ? NilamLevelByBooks(db_, QStringLiteral("NilamRew"), count, standard)
                                   : NilamLevelByMarks(db_, QStringLiteral("NilamRew"), count, standard));
  return *it;
}

// A group's meeting days are the same for all its members, so they are counted once and kept;
// absences differ by student and are counted in CoCurriculum().
int TCardSources::meetingDays(const QString& group) {
  auto it = meetings_.find(group);
  if (it == meetings_.end()) it = meetings_.insert(group, CountCcMeetingDays(db_, group));
  return *it;
}

// Collects the attendance, stage, achievement and post marks of three activity types in one
// TCcMark, which then yields the type marks, the average and the total. With ccAsses_ at 1 the
// parts are derived from the student's codes and attendance; otherwise the entered marks are taken
// as they stand. Has tells the card which types to print, so a type that earned 0 can be told from
// one not taken.
TCardSources::TCoCurriculum TCardSources::CoCurriculum(const TPrintedStudent& s) {
  TCcMark m;
  std::array<bool, 3> has{};
  const QString key = s.Key();
  if (ccAsses_ == 1) {
    m.Bonus = Code("ExTitle", s.Text("EXTITLE")).Mark;
    static const char* const groups[3][4] = {{"EXC1", "EXC1C", "EXC1A", "EXC1P"},
                                             {"EXC2", "EXC2C", "EXC2A", "EXC2P"},
                                             {"EXC3", "EXC3C", "EXC3A", "EXC3P"}};
    for (std::size_t g = 0; g < 3; ++g) {
      const QString group = s.Text(groups[g][0]);
      has[g] = !group.isEmpty();
      const int meetings = meetingDays(group);
      // Without meetings there is nothing to be absent from, and the query is saved.
      const int absent = meetings > 0 ? CountCcAbsentDays(db_, group, key) : 0;
      TCcParts& p = m.Types[g];
      p.Hd = CcAttendanceMark(CcAttendanceRatio(meetings, absent, 0), false);
      p.Lb = Code("ExStage", s.Text(groups[g][1])).Mark;
      p.Cp = Code("ExAchiv", s.Text(groups[g][2])).Mark;
      p.Jw = Code("ExClassP", s.Text(groups[g][3])).Mark;
    }
  } else {
    m.Bonus = s.Values.value(QStringLiteral("EXBONUS")).toDouble();
    for (std::size_t g = 0; g < 3; ++g) has[g] = !s.Text(QStringLiteral("EXC%1").arg(g + 1).toLatin1().constData()).isEmpty();
    for (const auto& r : ccRows_.value(key)) {
      TCcParts& p = m.Types[std::size_t(r[0])];
      // An entered mark row counts as taking part, even if the student's record names no group for
      // that type.
      has[std::size_t(r[0])] = true;
      // The parts are cleared first so that a later year's row replaces the earlier one whole.
      p = {};
      p.Hd = r[1];
      p.Lb = r[2];
      p.Cp = r[3];
      p.Jw = r[4];
    }
  }
  TCoCurriculum c;
  c.Has = has;
  c.MarkB = m.Bonus;
  for (int t = 0; t < 3; ++t) c.Marks[std::size_t(t)] = m.TypeMark(t);
  c.Average = m.Average();
  c.Total = m.Total();
  return c;
}

// Puts together books and reading points for this year, for the time before and for both together.
// The levels depend on the combined figures, so they are looked up after their sums are complete.
TCardSources::TReading TCardSources::Reading(const QString& key, const QString& standard) {
  TReading r;
  // Without the standard's reading settings: books as they are, no library loans.
  const TNilamDef def = nilamDefs_.value(standard);
  const auto books = [&def](int n) { return PagesToBooks(n, def.CntPage, def.PageTot); };
  // When the standard counts pages, the pages of a language are divided by the pages per book and
  // the rest is dropped: 250 pages at 100 a book make 2. Otherwise each loan counts as one book.
  const auto loanBooks = [&def](const TLoan& l) { return CountsPages(def.CntPage, def.PageTot) ? l.Pages / def.PageTot : l.Books; };
  if (readNm_.contains(key)) {
    const std::array<int, 10> v = readNm_.value(key);
    TNilamRecordSums sums;
    for (std::size_t i = 0; i < 5; ++i) {
      sums.R[i] = v[i];
      sums.G[i] = v[5 + i];
    }
    r.TotalRG = NilamPoints(sums);
  }
  r.TotalRGH = readNmH_.value(key);
  const TBookSums year = booksYear_.value(key);
  r.Chi = books(year.Chi);
  r.Mal = books(year.Mal);
  r.Ing = books(year.Ing);
  r.Oth = books(year.Oth);
  // Library loans count only if the standard's settings ask for them. They must be added before
  // Books is summed below, as that figure is the sum of the four language columns; languages O and
  // T share the last one.
  if (def.ImpLib == 1) {
    for (const TLoan& l : loansYear_.value(key)) {
      const int n = loanBooks(l);
      if (l.Language == u"C") r.Chi += n;
      else if (l.Language == u"E") r.Ing += n;
      else if (l.Language == u"M") r.Mal += n;
      else if (l.Language == u"O" || l.Language == u"T") r.Oth += n;
    }
  }
  r.Books = r.Chi + r.Mal + r.Ing + r.Oth;
  const TBookSums earlier = booksEarlier_.value(key);
  // Each language is turned into books on its own before adding, as is done for this year's
  // columns.
  r.BooksEarlier = books(earlier.Chi) + books(earlier.Mal) + books(earlier.Ing) + books(earlier.Oth);
  if (def.ImpLib == 1)
    for (const TLoan& l : loansEarlier_.value(key)) r.BooksEarlier += loanBooks(l);
  // The history table's sum is added as it is, without the page conversion, since its figures are
  // taken as books already.
  r.BooksEarlier += booksHist_.value(key);
  r.BooksAll = r.BooksEarlier + r.Books;
  r.BookLevel = level(true, r.BooksAll, standard);
  // The activity's code table supplies the basic mark, and ReaderMark combines it with listener
  // and session count. An activity without a code enters with the default mark.
  const auto points = [this](const QList<TSession>& list) {
    int sum = 0;
    for (const TSession& s : list) sum += ReaderMark(s.Listener, s.NumSess, Code("Activity", s.Activity).Mark);
    return sum;
  };
  r.Points = points(sessionsYear_.value(key));
  // Older points come from two places, the sessions of the five years before and the summed marks
  // of the history table.
  r.PointsEarlier = points(sessionsEarlier_.value(key)) + marksHist_.value(key);
  r.PointsAll = r.PointsEarlier + r.Points;
  r.PointLevel = level(false, r.PointsAll, standard);
  return r;
}

// Returns the bytes of the student's picture, or an empty array for a blank code, a missing file
// or one that cannot be opened. The card then leaves its Photo field out.
QByteArray TCardSources::Photo(const QString& key) const {
  const QString code = key.trimmed();
  if (code.isEmpty()) return {};
  // The photo folder's names are read once, rather than the disk asked for each pupil's photo
  // under both its names.
  const QDir folder(QDir(dataPath_).filePath(QStringLiteral("Image")));
  // The names are kept from the first call on, so a picture added to the folder later is not among
  // them.
  if (!images_) {
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    images_ = QSet<QString>(names.cbegin(), names.cend());
  }
  const QString base = CodeToFileName(code);
  // The lower-case ending is tried first and wins if both files are there.
  for (const QString& name : {base + QStringLiteral(".jpg"), base + QStringLiteral(".JPG")})
    if (images_->contains(name)) {
      QFile f(folder.filePath(name));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
  return {};
}

// ---- The card record

namespace {
// The order of this list is the field order of the card table. The names must agree with those
// card() puts into its row, or the value has no field to go to.
QList<TCardField> CardFields() {
  using enum FieldType;
  QList<TCardField> f{
      {"CODE", String, 10}, {"NAME", String, 70}, {"CNAME", String, 12}, {"CLASS", String, 2}, {"NEWCLASS", String, 2},
      {"SEX", String, 1}, {"REGDATE", DateTime, 0}, {"EXREM", Memo, 0}, {"EXREMM", Memo, 0},
      {"UNIFINT", String, 1}, {"UNIFTAL", String, 3}, {"SOCIINT", String, 1}, {"SOCITAL", String, 3},
      {"SPORINT", String, 1}, {"SPORTAL", String, 3}, {"EXC1", String, 35}, {"EXC2", String, 35}, {"EXC3", String, 35},
      {"EXC4", String, 35}, {"EXC5", String, 35}, {"Photo", Blob, 0}, {"ClassTeacher", String, 70},
      {"ClassTeacherC", String, 12}};
  static const char* const tests[] = {"T1", "T2", "T3", "T4", "T5", "T6", "S1", "S2", "S3"};
  // Static because TCardField stores bare pointers: the composed names have to live on after this
  // function has returned its list.
  static const QList<QByteArray> names = [] {
    QList<QByteArray> n;
    for (const char* prefix : {"TOTAL_", "AVERG_", "CLSRNK_", "STDRNK_"})
      for (const char* t : tests) n.append(QByteArray(prefix) + t);
    for (const char* g : {"HADIR_S1", "HADIR_S2", "HADIR_S3", "HEIGHT_S1", "HEIGHT_S2", "WEIGHT_S1", "WEIGHT_S2"})
      n.append(g);
    return n;
  }();
  for (const QByteArray& n : names) {
    // Positions and attendance are stored as text since they hold fractions such as "3/35";
    // totals, averages, heights and weights are numbers.
    const bool text = n.startsWith("CLSRNK") || n.startsWith("STDRNK") || n.startsWith("HADIR");
    f.append({n.constData(), text ? String : Float, text ? 10 : 0});
  }
  f += QList<TCardField>{
      {"ClassDesc", String, 50}, {"Comen1C", Memo, 0}, {"Comen2C", Memo, 0}, {"Comen3C", Memo, 0},
      {"Comen1M", Memo, 0}, {"Comen2M", Memo, 0}, {"Comen3M", Memo, 0}, {"TDKHADIR_S1", Smallint, 0},
      {"TDKHADIR_S2", Smallint, 0}, {"TDKHADIR_S3", Smallint, 0}, {"NxtSemSDate", Date, 0}, {"SeqNo", Integer, 0},
      {"SubjStr", Memo, 0}, {"NxtYearSDate", Date, 0}, {"ExC1C", String, 30}, {"ExC2C", String, 30},
      {"ExC3C", String, 30}, {"ExC4C", String, 30}, {"ExC5C", String, 30}, {"TestDesc1", String, 20},
      {"TestDesc2", String, 20}, {"TestDesc3", String, 20}, {"TestDesc4", String, 20}, {"TestDesc5", String, 20},
      {"TestDesc6", String, 20}, {"Remark", Memo, 0}, {"Chi_BK", Smallint, 0}, {"Mal_BK", Smallint, 0},
      {"Ing_BK", Smallint, 0}, {"Oth_BK", Smallint, 0}, {"Tot_BK", Smallint, 0}, {"Tot_BK_LY", Smallint, 0},
      {"ComenS11C", Memo, 0}, {"ComenS12C", Memo, 0}, {"ComenS13C", Memo, 0}, {"ComenS11M", Memo, 0},
      {"ComenS12M", Memo, 0}, {"ComenS13M", Memo, 0}, {"Tot_BK_A", Smallint, 0}, {"Reward", String, 20},
      {"Tot_RK", Smallint, 0}, {"Tot_RK_LY", Smallint, 0}, {"Tot_RK_A", Smallint, 0}, {"RewardR", String, 20},
      {"Session", String, 2}, {"Upsrno", String, 20}, {"BCert", String, 25}, {"Duty1", String, 25},
      {"Duty2", String, 25}, {"Duty3", String, 25}, {"ExRem1", Memo, 0}, {"Regno", String, 20}, {"BDate", DateTime, 0},
      {"ExC1P", String, 25}, {"ExC2P", String, 25}, {"ExC3P", String, 25}, {"Mark_B", Smallint, 0},
      {"Mark_U", Currency, 0}, {"Mark_C", Currency, 0}, {"Mark_S", Currency, 0}, {"Mark_A", Currency, 0},
      {"Mark_T", Currency, 0}, {"Grade_U", String, 1}, {"Grade_C", String, 1}, {"Grade_S", String, 1},
      {"Grade", String, 20}, {"ClsRnkF_S1", Currency, 0}, {"StdRnkF_S1", Currency, 0}, {"ClsRnkF_S2", Currency, 0},
      {"StdRnkF_S2", Currency, 0}, {"ClsRnkF_S3", Currency, 0}, {"StdRnkF_S3", Currency, 0},
      {"ClsRnkL_S1", Currency, 0}, {"StdRnkL_S1", Currency, 0}, {"ClsRnkL_S2", Currency, 0},
      {"StdRnkL_S2", Currency, 0}, {"ClsRnkL_S3", Currency, 0}, {"StdRnkL_S3", Currency, 0}, {"IcNo", String, 25},
      {"TotalRG", Integer, 0}, {"TotalRGH", Integer, 0}, {"Comen4", String, 200}, {"Duty1C", String, 35},
      {"Duty1M", String, 35}, {"Duty2C", String, 35}, {"Duty2M", String, 35}, {"Duty3C", String, 35},
      {"Duty3M", String, 35}, {"Religion", String, 1}, {"CcText", String, 200}, {"CcTotal", String, 80}};
  return f;
}
}  // namespace

// The result columns, T1M to T6M, T1G to T6G, S1M to S3M and S1G to S3G, must keep the names used
// by the column table in card(), which fills the rows by these names.
void DefineRepCrdSubjectFields(MemDataset& t) {
  t.AddField(QStringLiteral("CODE"), FieldType::String, 10);
  t.AddField(QStringLiteral("ItemNo"), FieldType::Integer);
  t.AddField(QStringLiteral("SUBJECT"), FieldType::String, 6);
  t.AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  for (const char* kind : {"M", "G"})
    for (int n = 1; n <= 6; ++n) t.AddField(QStringLiteral("T%1").arg(n) + QLatin1String(kind), FieldType::String, 10);
  for (const char* kind : {"M", "G"})
    for (int p = 1; p <= 3; ++p) t.AddField(QStringLiteral("S%1").arg(p) + QLatin1String(kind), FieldType::String, 10);
}

void DefineRepCrdFields(MemDataset& t) {
  for (const TCardField& f : CardFields()) t.AddField(QString::fromLatin1(f.Name), f.Type, f.Size, QByteArray(f.Name) == "CODE");
}

// DefTest holds six bits per period: 0 to 5 for the first semester, 6 to 11 for the second and 12
// to 17 for the year. A period with none of its bits set is returned by its zero-based number. A
// first semester card is checked for period 0 only, a later one for all three.
QList<int> PeriodsWithoutTests(const TStandardSettings& settings, const TRepCrdOptions& options) {
  QList<int> none;
  const int shown = options.Period >= 2 ? 3 : 1;
  for (int period = 0; period < shown; ++period) {
    bool any = false;
    for (int bit = period * 6; bit < period * 6 + 6; ++bit) any = any || TestBit(settings.DefTest, bit);
    if (!any) none.append(period);
  }
  return none;
}

// True only if none of the periods shown has a test. For a second semester card with periods 0 and
// 1 untested the list has 2 entries, not 3, and the card is still printed.
bool CountsNoTest(const TStandardSettings& settings, const TRepCrdOptions& options) {
  return PeriodsWithoutTests(settings, options).size() == (options.Period >= 2 ? 3 : 1);
}

// ---- The builder

TRepCrdBuilder::TRepCrdBuilder(const QMap<QString, TStandardSettings>& settings, const TClassDirectory& classes,
                               const TResultRanks& ranks, const QHash<QString, TSubjectFigures>& figures,
                               TCardSources& sources)
    : settings_(settings), classes_(classes), ranks_(ranks), figures_(figures), sources_(sources) {}

// Makes the cards in the order of the students given. A student whose standard lacks result
// settings, or has no test in any period shown, gets no card, and the standard is noted so the
// caller can report it; the other students go on.
TRepCrdBuild TRepCrdBuilder::Build(const QList<TPrintedStudent>& students, const TRepCrdOptions& options) {
  TRepCrdBuild build;
  int done = 0;
  for (const TPrintedStudent& s : students) {
    // The 100LL makes the product 64 bits wide before the division. The count is raised first, so
    // of 4 students the first reports 25 and the last 100, skipped students included.
    if (OnProgress) OnProgress(int(++done * 100LL / students.size()), QStringLiteral("Student ID: ") + s.Key());
    const QString standard = s.Standard();
    const auto it = settings_.constFind(standard);
    if (it == settings_.cend() || !it->HasResultDef) {
      if (!build.MissingStandards.contains(standard)) build.MissingStandards.append(standard);
      continue;
    }
    if (const QList<int> none = PeriodsWithoutTests(*it, options); !none.isEmpty()) {
      // Noted even when the card is still printed, so that a period without tests can be reported
      // as well.
      build.UntestedPeriods.insert(standard, none);
      if (CountsNoTest(*it, options)) continue;
    }
    QVariantHash row;
    card(s, *it, options, row, build);
    build.Rows.append(std::move(row));
  }
  return build;
}

// The figures depend on standard and subject, not on the student, so the finished lines are made
// once and reused for the other cards. The returned reference should be used up before the next
// call, as adding an entry may move the kept ones.
const QList<QPair<int, QString>>& TRepCrdBuilder::figureLines(const QString& standard, const QString& subject, bool tests) {
  const QString key = Key2(standard, subject) + (tests ? QStringLiteral("\tT") : QStringLiteral("\tP"));
  auto it = figureLines_.find(key);
  if (it != figureLines_.end()) return *it;
  QList<QPair<int, QString>> out;
  const TSubjectFigures f = figures_.value(Key2(standard, subject));
  // Tests use indexes 0 to 5 of the figures and periods 6 to 8. For i = 1 with periods, index 7 is
  // read and written as the lines of S2.
  const int n = tests ? 6 : 3, from = tests ? 0 : 6;
  const char16_t kind = tests ? u'T' : u'S';
  for (int i = 0; i < n; ++i) {
    const auto j = std::size_t(from + i);
    for (const auto& [what, figure] : {std::pair(TSubjectLines::HM, f.High[j]), std::pair(TSubjectLines::LM, f.Low[j]),
                                       std::pair(TSubjectLines::AM, f.Average[j])}) {
      const int place = TSubjectLines::Place(kind, i + 1, what);
      out.append({place, TSubjectLines::Line(subject, place, FigureText(figure))});
    }
  }
  return *figureLines_.insert(key, out);
}

const QList<const TStdSubject*>& TRepCrdBuilder::printOrder(const TStandardSettings& settings) {
  // The cache key is the address of the settings, not the standard's name. The settings must
  // therefore stay where they are, unchanged, for as long as the builder is used.
  if (const auto it = printOrder_.constFind(&settings); it != printOrder_.cend()) return *it;
  // The subjects in their printing order (a subject without one after those with one), then by code.
  QList<const TStdSubject*> printed;
  for (const TStdSubject& sub : settings.Subjects)
    if (sub.Subject != kAttendance) printed.append(&sub);
  // A subject with order number 3 sorts as (3, code); one with 0 or no Subject record sorts as
  // (99, code). The code as second part settles ties.
  const auto order = [this](const TStdSubject* s) {
    const int n = sources_.Code("Subject", s->Subject).Mark;
    return std::pair(n > 0 ? n : 99, s->Subject);
  };
  std::stable_sort(printed.begin(), printed.end(), [&](const TStdSubject* a, const TStdSubject* b) { return order(a) < order(b); });
  return *printOrder_.insert(&settings, printed);
}

// Fills one student's card from top to bottom. Test and period results go into lines as well as
// into totals; the lines are written to SubjStr once both loops are done, and the subject rows are
// read back from them. Fields without a value are mostly not put at all, which leaves them blank
// in the table. Besides the row it adds to build the subject rows, the grades to write back and
// the semesters without dates.
void TRepCrdBuilder::card(const TPrintedStudent& s, const TStandardSettings& settings, const TRepCrdOptions& o,
                          QVariantHash& row, TRepCrdBuild& build) {
  const QString key = s.Key();
  const QString cls = s.Class();
  const QString standard = settings.Standard;
  const bool sem2 = o.Period >= 2;
  // Recalculation needs both the option and the marks themselves; without either, the stored
  // results are printed.
  const bool live = o.Recalc && live_;
  // An empty index stands in when no stored results were set, so the code below can ask for any
  // student and subject without testing a pointer.
  static const TStoredResultIndex noStored;
  const TStoredResultIndex& stored = stored_ ? *stored_ : noStored;
  TSubjectLines lines;
  const auto put = [&row](const QString& name, const QVariant& v) { row.insert(name, v); };
  row.reserve(256);  // a card's fields, without growing the table on the way

  // ---- Student data, code descriptions and co-curriculum
  put(QStringLiteral("SeqNo"), s.Values.value(QStringLiteral("SEQNO")));
  put(QStringLiteral("CODE"), key);
  static const QString kCopied[] = {QStringLiteral("NAME"),    QStringLiteral("CNAME"),   QStringLiteral("CLASS"),
                                    QStringLiteral("NEWCLASS"), QStringLiteral("REGDATE"), QStringLiteral("EXREM"),
                                    QStringLiteral("EXREMM"),   QStringLiteral("UNIFINT"), QStringLiteral("SOCIINT"),
                                    QStringLiteral("SPORINT")};
  for (const QString& c : kCopied) put(c, s.Values.value(c));
  static const std::pair<QString, QString> kRenamed[] = {
      {QStringLiteral("Religion"), QStringLiteral("RELIGION")}, {QStringLiteral("BDate"), QStringLiteral("BDATE")},
      {QStringLiteral("Regno"), QStringLiteral("REGNO")},       {QStringLiteral("Remark"), QStringLiteral("REMARK")},
      {QStringLiteral("IcNo"), QStringLiteral("ICNO")},         {QStringLiteral("BCert"), QStringLiteral("BCERT")},
      {QStringLiteral("Upsrno"), QStringLiteral("UPSRNO")},     {QStringLiteral("ExRem1"), QStringLiteral("EXREM1")},
      {QStringLiteral("Duty1"), QStringLiteral("DUTY1")},       {QStringLiteral("Duty2"), QStringLiteral("DUTY2")},
      {QStringLiteral("Duty3"), QStringLiteral("DUTY3")}};
  for (const auto& [field, column] : kRenamed) put(field, s.Values.value(column));
  for (int d = 1; d <= 3; ++d) {
    const TCardSources::TCode duty = sources_.Code("Duty", s.Values.value(Numbered("DUTY", d)).toString());
    put(Numbered("Duty", d, "C"), duty.CDesc);
    put(Numbered("Duty", d, "M"), duty.Description);
  }
  // The student record holds the group's code, whereas the card field of the same name receives
  // its description, and the one ending in C the second description.
  for (int g = 1; g <= 5; ++g) {
    const TCardSources::TCode group = sources_.Code("ExClass", s.Values.value(Numbered("EXC", g)).toString());
    put(Numbered("EXC", g), group.Description);
    put(Numbered("ExC", g, "C"), group.CDesc);
  }
  for (int g = 1; g <= 3; ++g)
    put(Numbered("ExC", g, "P"), sources_.Code("ExClassP", s.Values.value(Numbered("EXC", g, "P")).toString()).Description);
  // Co-curriculum: the marks and grades of the types the student takes part in; a student with
  // no co-curricular record has no marks and no grade (CcText and CcTotal print a dash).
  const TCardSources::TCoCurriculum cc = sources_.CoCurriculum(s);
  static const char* const ccTypes[] = {"U", "C", "S"};
  QStringList ccParts;
  for (std::size_t t = 0; t < 3; ++t) {
    if (!cc.Has[t]) continue;
    // Co-curricular marks are graded by the standard's own grade table, the same one for each type
    // and for the total.
    const QString grade = GradeFromTable(settings.Grades, cc.Marks[t]);
    put(QStringLiteral("Mark_") + QLatin1String(ccTypes[t]), cc.Marks[t]);
    put(QStringLiteral("Grade_") + QLatin1String(ccTypes[t]), grade);
    const QString group = sources_.Code("ExClass", s.Values.value(Numbered("EXC", int(t + 1))).toString()).Description;
    ccParts.append((group.isEmpty() ? QString() : group + u' ') + FigureText(cc.Marks[t]) + QStringLiteral(" (") + grade + u')');
  }
  put(QStringLiteral("CcText"), ccParts.isEmpty() ? QStringLiteral("-") : ccParts.join(QStringLiteral("   ")));
  if (cc.Any()) {
    const QString grade = GradeFromTable(settings.Grades, cc.Total);
    // Mark_B is a whole-number field, so a bonus of 2.5 becomes 2 there, while the CcTotal text is
    // made from the uncut value.
    put(QStringLiteral("Mark_B"), int(cc.MarkB));
    put(QStringLiteral("Mark_A"), cc.Average);
    put(QStringLiteral("Mark_T"), cc.Total);
    put(QStringLiteral("Grade"), grade);
    put(QStringLiteral("CcTotal"), FigureText(cc.Average) + QStringLiteral(" + bonus ") + FigureText(cc.MarkB) + QStringLiteral(" = ") +
                       FigureText(cc.Total) + QStringLiteral("   Grade : ") + grade);
  } else {
    put(QStringLiteral("CcTotal"), QStringLiteral("-"));
  }
  for (const auto& [group, field, talent] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
           {"EXC1", "UNIFTAL", "UNIFTAL"}, {"EXC2", "SOCITAL", "SOCITAL"}, {"EXC3", "SPORTAL", "SPORTAL"}})
    if (!s.Text(group).isEmpty()) put(QString::fromLatin1(field), s.Values.value(talent).toInt() != 0 ? "BKT" : "BMB");
  const QString sex = s.Text("SEX");
  // Any value other than F or M leaves the SEX field out.
  if (sex == u"F") put(QStringLiteral("SEX"), "P");
  else if (sex == u"M") put(QStringLiteral("SEX"), "L");

  // ---- Test names
  if (std::any_of(settings.Tests.cbegin(), settings.Tests.cend(), [](const TTestSetting& t) { return t.TestNo == 1; }))
    for (const TTestSetting& t : settings.Tests)
      // A test without a name is headed by its number; a test the standard does not hold has no
      // heading, so its column stays empty.
      if (t.TestNo >= 1 && t.TestNo <= 6)
        put(Numbered("TestDesc", t.TestNo), t.TDesc.trimmed().isEmpty() ? QStringLiteral("Test %1").arg(t.TestNo) : t.TDesc);

  // ---- Tests
  std::array<double, 6> testCount{};
  // The count beside it adds up CountShare values rather than subjects, so a weighted subject
  // takes part in the average according to its weight.
  std::array<Currency, 6> testTotal{};
  for (const TStdSubject& sub : settings.Subjects) {
    const QString& S = sub.Subject;
    if (S == kAttendance) continue;
    // A null pointer here means stored results, and the loops below choose their source by it.
    // Both sources are looked up under the same student key and subject.
    const THeldTestMarks* held = live ? &live_->Of(key, S) : nullptr;
    const TStoredResult& st = stored.Of(key, S);
    // A first semester card shows tests 1 to 3; later cards show all six.
    const int lastTest = sem2 ? 6 : 3;
    if (!Marked(sub)) {
      for (int n = 1; n <= lastTest; ++n) {
        // Tests 1 to 3 are looked up as part of the first semester and 4 to 6 as part of the
        // second, whatever period the card is for.
        const QString grade = held ? GetPeriodTestGrade(settings, n, held->Grades, n <= 3 ? perSem1 : perSem2)
                                   : st.Test(QStringLiteral("G"), n);
        if (grade.isEmpty()) continue;
        const QString shown = StarredGrade(grade, settings.PassGrd);
        // The letter also takes the mark's place, so that a layout printing marks does not show an
        // empty column for a grade subject.
        if (!GradeOnlyListing(S)) lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::M), shown);
        lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::G), shown);
      }
      continue;
    }
    const double weight = classes_.Weight(cls, S);
    for (int n = 1; n <= lastTest; ++n) {
      const auto i = std::size_t(n - 1);
      // Stored texts are printed as they are and not added up; the totals belonging to them are
      // stored too and are read after this loop.
      if (!held) {
        const QString markText = st.Test(QStringLiteral("M"), n);
        if (markText.isEmpty()) continue;
        lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::M), markText);
        lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::G), st.Test(QStringLiteral("G"), n));
        continue;
      }
      double mark = GetPeriodTestMark(settings, n, held->Marks, n <= 3 ? perSem1 : perSem2);
      // A negative value means there is no mark to show: no line is written, and the test adds
      // nothing to total or count.
      if (mark < 0) continue;
      // The text is made before the weighting. With a weight of 2, a mark of 40 is still printed
      // as 40 but adds 80 to the total.
      TMarkAndGrade shown = FormatMarkAndGrade(settings, mark, sub.SubType);
      if (weight > 0) mark *= weight;
      if (weight > 100) shown = FormatMarkAndGrade(settings, mark, sub.SubType);
      // Only subjects with Calc 1 enter the totals. The others are printed all the same, and with
      // GradeForNotCalc their letter replaces the mark so the reader can tell them apart.
      if (sub.Calc == 1) {
        testCount[i] += CountShare(weight);
        testTotal[i] += RoundResultMark(mark);
      } else if (o.GradeForNotCalc) {
        shown.MarkText = shown.Grade;
      }
      lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::M), shown.MarkText);
      lines.Add(S, TSubjectLines::Place(u'T', n, TSubjectLines::G), shown.Grade);
    }
    if (settings.SubjHLM == 1)
      for (const auto& [place, line] : figureLines(standard, S, true)) lines.AddLine(S, place, line);
  }
  // Totals and averages are stored under reserved subject names. A missing or unreadable number
  // comes back as an invalid variant, and the field is then left blank instead of showing 0.
  const auto storedFigure = [&](const QString& reserved, bool test, int n) -> QVariant {
    const TStoredResult& r = stored.Of(key, reserved);
    const std::optional<double> v = StoredNumber(test ? r.Test(QStringLiteral("M"), n) : r.Period(QStringLiteral("M"), n));
    return v ? QVariant(*v) : QVariant();
  };
  for (int n = 1; n <= 6; ++n) {
    const auto i = std::size_t(n - 1);
    if (live) {
      // Keeps the division below from dividing by zero and leaves a test without counted marks
      // blank. A total of 200 over a count of 3 gives an average of 66.667.
      if (testCount[i] > 0) {
        put(Numbered("TOTAL_T", n), testTotal[i].ToDouble());
        put(Numbered("AVERG_T", n), RoundFloat(testTotal[i].ToDouble() / testCount[i], 3));
      }
    } else {
      if (const QVariant v = storedFigure(QStringLiteral("TOTAL"), true, n); v.isValid()) put(Numbered("TOTAL_T", n), v);
      if (const QVariant v = storedFigure(QStringLiteral("AVERG"), true, n); v.isValid()) put(Numbered("AVERG_T", n), v);
    }
    // Bits 24 and 25 of DefTest switch the class and standard positions for all six tests. A third
    // place among 35 students prints as "3/35".
    const TRankTable& table = ranks_.Tests[i];
    const TRankTable::TPosition pos = table.Of(key);
    // A position only for a ranked student; the standard's only once all its classes are ranked.
    if (TestBit(settings.DefTest, 24) && pos.Cls > 0)
      put(Numbered("CLSRNK_T", n), Fraction(pos.Cls, table.ClassSizes.value(cls)));
    if (TestBit(settings.DefTest, 25) && pos.Std > 0 && table.StandardComplete(standard))
      put(Numbered("STDRNK_T", n), Fraction(pos.Std, table.StandardSizes.value(standard)));
  }

  // ---- Periods
  std::array<double, 3> periodCount{};
  std::array<Currency, 3> periodTotal{};
  // Minus one means that no attendance figure was found among the marks; the attendance part below
  // then falls back on counting the days.
  std::array<int, 3> present{-1, -1, -1};
  const std::array<double, 6> testPercents = settings.TestPercents();
  const int lastPeriod = sem2 ? 3 : 1;
  // Unlike the test loop, this one does not pass over the attendance subject at the start, because
  // its period mark supplies the present days.
  for (const TStdSubject& sub : settings.Subjects) {
    const QString& S = sub.Subject;
    const THeldTestMarks* held = live ? &live_->Of(key, S) : nullptr;
    const TStoredResult& st = stored.Of(key, S);
    if (!Marked(sub)) {
      for (int p = 1; p <= lastPeriod; ++p) {
        // The mark functions number the periods from 0 and the card from 1, hence p - 1.
        const QString grade = held ? LatestTestGrade(settings, held->Grades, p - 1) : st.Period(QStringLiteral("G"), p);
        if (grade.isEmpty() || GradeOnlyListing(S)) continue;
        const QString shown = StarredGrade(grade, settings.PassGrd);
        lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::M), shown);
        lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::G), shown);
      }
      const QString column = GradeWriteBackColumn(S, standard);
      // The year's grade is known only on a card that covers the whole year. It is collected here
      // and not written, so building cards leaves the student records alone. An empty grade is
      // collected as well.
      if (sem2 && !column.isEmpty()) {
        const QString year = held ? LatestTestGrade(settings, held->Grades, perYear) : st.Period(QStringLiteral("G"), 3);
        build.GradeWrites.append({s.Code(), column, year});
      }
      continue;
    }
    const double weight = classes_.Weight(cls, S);
    // A subject not set up for the class has no entry, and its percentage is then 0.
    const int percent = classes_.Subject(cls, S) ? classes_.Subject(cls, S)->Percent : 0;
    for (int p = 1; p <= lastPeriod; ++p) {
      const auto i = std::size_t(p - 1);
      if (!held) {
        const QString markText = st.Period(QStringLiteral("M"), p);
        if (markText.isEmpty()) continue;
        lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::M), markText);
        lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::G), st.Period(QStringLiteral("G"), p));
        continue;
      }
      double mark = CalcPeriodAverage(settings, S, held->Marks, p - 1, testPercents);
      // The year follows AllTest and the two semesters AllTestS. With the setting on, the total
      // adds the marks of the single tests and the count their number, which SumPeriodMarks hands
      // back through tests; with it off, the subject adds its one period average.
      const bool allTests = (p == 3 ? settings.AllTest : settings.AllTestS) == 1;
      double tests = 0, sum = 0;
      if (S != kAttendance && allTests) sum = SumPeriodMarks(settings, held->Marks, p - 1, tests, percent);
      if (mark < 0) continue;
      // The value is a number of days, so it is kept for the attendance part and must not be
      // graded, weighted or totalled.
      if (S == kAttendance) {
        present[i] = int(std::trunc(mark));
        continue;
      }
      TMarkAndGrade shown = FormatMarkAndGrade(settings, mark, sub.SubType);
      // As with the tests, the printed text is made before the weight is applied, and the weighted
      // value goes into the total.
      if (weight > 0) mark *= weight;
      if (weight > 100) shown = FormatMarkAndGrade(settings, mark, sub.SubType);
      if (sub.Calc == 1) {
        if (allTests) {
          periodCount[i] += tests;
          periodTotal[i] += Currency::FromDouble(sum);
        } else {
          periodCount[i] += CountShare(weight);
          periodTotal[i] += RoundResultMark(mark);
        }
      } else if (o.GradeForNotCalc) {
        shown.MarkText = shown.Grade;
      }
      lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::M), shown.MarkText);
      lines.Add(S, TSubjectLines::Place(u'S', p, TSubjectLines::G), shown.Grade);
    }
    if (settings.SubjHLM == 1)
      for (const auto& [place, line] : figureLines(standard, S, false)) lines.AddLine(S, place, line);
  }
  for (int p = 1; p <= 3; ++p) {
    const auto i = std::size_t(p - 1);
    if (live) {
      if (periodCount[i] > 0) {
        put(Numbered("TOTAL_S", p), periodTotal[i].ToDouble());
        put(Numbered("AVERG_S", p), RoundFloat(periodTotal[i].ToDouble() / periodCount[i], 3));
      }
    } else {
      if (const QVariant v = storedFigure(QStringLiteral("TOTAL"), false, p); v.isValid()) put(Numbered("TOTAL_S", p), v);
      if (const QVariant v = storedFigure(QStringLiteral("AVERG"), false, p); v.isValid()) put(Numbered("AVERG_S", p), v);
    }
    const TRankTable& table = ranks_.Periods[i];
    const TRankTable::TPosition pos = table.Of(key);
    // Each period has two bits, class position first and standard position after it: 18 and 19, 20
    // and 21, 22 and 23.
    const int bit = 18 + 2 * int(i);
    if (TestBit(settings.DefTest, bit) && pos.Cls > 0) {
      put(Numbered("CLSRNK_S", p), Fraction(pos.Cls, table.ClassSizes.value(cls)));
      put(Numbered("ClsRnkF_S", p), table.ClassFirst.value(cls));
      put(Numbered("ClsRnkL_S", p), table.ClassLast.value(cls));
    }
    if (TestBit(settings.DefTest, bit + 1) && pos.Std > 0 && table.StandardComplete(standard)) {
      put(Numbered("STDRNK_S", p), Fraction(pos.Std, table.StandardSizes.value(standard)));
      put(Numbered("StdRnkF_S", p), table.StandardFirst.value(standard));
      put(Numbered("StdRnkL_S", p), table.StandardLast.value(standard));
    }
  }

  // ---- Attendance: present days "/" school days of each semester and the year.
  const QDate regDate = s.Values.value("REGDATE").toDate();
  // Index 0 and 1 are the semesters and 2 the year, for school days and present days alike.
  std::array<int, 3> days{};
  std::array<std::optional<int>, 3> presentDays;
  TAttendanceCounter& counter = sources_.Attendance();
  // A semester without its dates has no school days to count: its figures (and the year's) are
  // left out, and the build says so.
  const std::array<bool, 2> dated{counter.SemesterDated(1), counter.SemesterDated(2)};
  for (int sem = 1; sem <= 2; ++sem)
    if (!dated[std::size_t(sem - 1)] && (sem == 1 || sem2) && !build.UndatedSemesters.contains(sem))
      build.UndatedSemesters.append(sem);
  // The year needs both semesters dated. An undated second semester is reported only for a card
  // that covers it, but the year is left out in either case.
  const std::array<bool, 3> countable{dated[0], dated[1], dated[0] && dated[1]};
  if (live) {
    int d = 0;
    // The counter returns the present days and hands the school days back through d, which the
    // next call overwrites; it is copied out in between.
    const int p1 = counter.PresentDaysSem1(standard, key, d, regDate, cls);
    days[0] = d;
    const int p2 = counter.PresentDaysSem2(standard, key, d, regDate, cls);
    days[1] = d;
    // Present days entered as marks take precedence over counted ones. The year comes last because
    // without an entry of its own it is the sum of the two semesters: 95 and 90 give 185.
    presentDays[0] = present[0] >= 0 ? present[0] : p1;
    presentDays[1] = present[1] >= 0 ? present[1] : p2;
    presentDays[2] = present[2] >= 0 ? present[2] : *presentDays[0] + *presentDays[1];
    days[2] = days[0] + days[1];
    for (std::size_t i = 0; i < 3; ++i) {
      if (!countable[i]) {
        // Clearing the value also keeps the days absent from being printed further down.
        presentDays[i].reset();
        continue;
      }
      put(Numbered("HADIR_S", int(i + 1)), Fraction(*presentDays[i], days[i]));
    }
  } else {
    int d = 0;
    // Only the school days are wanted here, so the result is ignored; the present days come from
    // the stored text.
    counter.PresentDaysSem1(standard, key, d, regDate, cls);
    days[0] = d;
    counter.PresentDaysSem2(standard, key, d, regDate, cls);
    days[1] = d;
    days[2] = days[0] + days[1];
    const TStoredResult& h = stored.Of(key, kAttendance);
    for (int p = 1; p <= 3; ++p) {
      const QString text = h.Period(QStringLiteral("M"), p);
      if (!text.isEmpty()) put(Numbered("HADIR_S", p), text);
      presentDays[std::size_t(p - 1)] = StoredPresentDays(text);
    }
  }
  for (std::size_t i = 0; i < 3; ++i)
    if (presentDays[i] && countable[i]) put(Numbered("TDKHADIR_S", int(i + 1)), days[i] - *presentDays[i]);

  // ---- Dates, growth, comments
  TNameValueList written;
  // Has to follow both loops, when the lines are complete, and precede the subject rows, which may
  // read their values back from this list.
  lines.WriteTo(written);
  put(QStringLiteral("SubjStr"), written.Text());
  int item = 0;
  // ItemNo numbers the subjects from 1 in printing order, and CODE ties the rows to their card,
  // since the rows of all students share one list in build.
  for (const TStdSubject* subject : printOrder(settings)) {
    const TStdSubject& sub = *subject;
    QVariantHash r;
    r.reserve(32);
    r.insert(QStringLiteral("CODE"), key);
    r.insert(QStringLiteral("ItemNo"), ++item);
    r.insert(QStringLiteral("SUBJECT"), sub.Subject);
    r.insert(QStringLiteral("SubjDesc"), sources_.Code("Subject", sub.Subject).Description);
    // The subject's marks and grades of each test and period, from its lines.
    static const std::pair<QString, int> kColumns[] = {
        {QStringLiteral("T1M"), TSubjectLines::Place(u'T', 1, TSubjectLines::M)},
        {QStringLiteral("T2M"), TSubjectLines::Place(u'T', 2, TSubjectLines::M)},
        {QStringLiteral("T3M"), TSubjectLines::Place(u'T', 3, TSubjectLines::M)},
        {QStringLiteral("T4M"), TSubjectLines::Place(u'T', 4, TSubjectLines::M)},
        {QStringLiteral("T5M"), TSubjectLines::Place(u'T', 5, TSubjectLines::M)},
        {QStringLiteral("T6M"), TSubjectLines::Place(u'T', 6, TSubjectLines::M)},
        {QStringLiteral("S1M"), TSubjectLines::Place(u'S', 1, TSubjectLines::M)},
        {QStringLiteral("S2M"), TSubjectLines::Place(u'S', 2, TSubjectLines::M)},
        {QStringLiteral("S3M"), TSubjectLines::Place(u'S', 3, TSubjectLines::M)},
        {QStringLiteral("T1G"), TSubjectLines::Place(u'T', 1, TSubjectLines::G)},
        {QStringLiteral("T2G"), TSubjectLines::Place(u'T', 2, TSubjectLines::G)},
        {QStringLiteral("T3G"), TSubjectLines::Place(u'T', 3, TSubjectLines::G)},
        {QStringLiteral("T4G"), TSubjectLines::Place(u'T', 4, TSubjectLines::G)},
        {QStringLiteral("T5G"), TSubjectLines::Place(u'T', 5, TSubjectLines::G)},
        {QStringLiteral("T6G"), TSubjectLines::Place(u'T', 6, TSubjectLines::G)},
        {QStringLiteral("S1G"), TSubjectLines::Place(u'S', 1, TSubjectLines::G)},
        {QStringLiteral("S2G"), TSubjectLines::Place(u'S', 2, TSubjectLines::G)},
        {QStringLiteral("S3G"), TSubjectLines::Place(u'S', 3, TSubjectLines::G)}};
    // A result that was not found leaves its column out of the row, so the field stays blank.
    for (const auto& [column, place] : kColumns)
      if (const QString v = lines.Value(sub.Subject, place, written); !v.isEmpty()) r.insert(column, v);
    build.Subjects.append(std::move(r));
  }
  put(QStringLiteral("NxtSemSDate"), sources_.NextSemesterStart());
  put(QStringLiteral("NxtYearSDate"), sources_.NextYearStart());
  for (int sm = 1; sm <= 2; ++sm) {
    if (live) {
      const TCardSources::TGrowth g = sources_.Growth(key, sm);
      if (!g.Found) continue;
      put(Numbered("HEIGHT_S", sm), g.Height);
      put(Numbered("WEIGHT_S", sm), g.Weight);
    } else {
      // Measurements are stored like subjects named HEIGHT and WEIGHT, with the semester as the
      // period.
      for (const char* what : {"HEIGHT", "WEIGHT"}) {
        const std::optional<double> v = StoredNumber(stored.Of(key, QString::fromLatin1(what)).Period(QStringLiteral("M"), sm));
        // The calculation stores 0 for a semester the pupil was not measured in: printed blank, as
        // when the card reads the measurements themselves.
        if (v && *v != 0) put(QStringLiteral("%1_S%2").arg(QLatin1String(what)).arg(sm), *v);
      }
    }
  }
  // Three coded comments and one free text of a semester. With the prefix "Comen%1" the first code
  // fills Comen1C and Comen1M. A code that is empty or has no text in either language puts
  // nothing, so the field stays blank.
  const auto comments = [&](int semester, const QString& prefix, bool free) {
    const TCardSources::TComments c = sources_.Comments(key, semester);
    if (!c.Found) return;
    const QString codes[3] = {c.Code1, c.Code2, c.Code3};
    for (int k = 0; k < 3; ++k) {
      const TCardSources::TCode code = sources_.Code("Comen", codes[k]);
      if (codes[k].isEmpty() || (code.CDesc.isEmpty() && code.Description.isEmpty())) continue;
      put(prefix.arg(k + 1) + u'C', code.CDesc);
      put(prefix.arg(k + 1) + u'M', code.Description);
    }
    if (free) put(QStringLiteral("Comen4"), c.Free);
  };
  comments(o.Period, QStringLiteral("Comen%1"), true);
  // From the second period on, the first semester's comments are printed beside the current ones,
  // in fields of their own: ComenS11C to ComenS13M. Its free text is left out, as Comen4 already
  // holds the current one.
  if (sem2) comments(1, QStringLiteral("ComenS1%1"), false);

  // ---- Reading
  const TCardSources::TReading r = sources_.Reading(key, standard);
  put(QStringLiteral("TotalRG"), r.TotalRG);
  put(QStringLiteral("TotalRGH"), r.TotalRGH);
  put(QStringLiteral("Chi_BK"), r.Chi);
  put(QStringLiteral("Mal_BK"), r.Mal);
  put(QStringLiteral("Ing_BK"), r.Ing);
  put(QStringLiteral("Oth_BK"), r.Oth);
  put(QStringLiteral("Tot_BK"), r.Books);
  put(QStringLiteral("Tot_BK_LY"), r.BooksEarlier);
  put(QStringLiteral("Tot_BK_A"), r.BooksAll);
  put(QStringLiteral("Reward"), NilamRewardName(r.BookLevel));
  put(QStringLiteral("Tot_RK"), r.Points);
  put(QStringLiteral("Tot_RK_LY"), r.PointsEarlier);
  put(QStringLiteral("Tot_RK_A"), r.PointsAll);
  put(QStringLiteral("RewardR"), NilamRewardName(r.PointLevel));

  // ---- Class, teacher, next year's session, photo
  const auto c = classes_.Classes.constFind(cls);
  // A class without a record leaves its description and teacher blank, and a class without a known
  // form teacher only the teacher.
  if (c != classes_.Classes.cend()) {
    put(QStringLiteral("ClassDesc"), c->CDesc);
    if (const TClassDirectory::TTeacher* t = classes_.Teacher(c->FormTch)) {
      put(QStringLiteral("ClassTeacher"), t->Name);
      put(QStringLiteral("ClassTeacherC"), t->CName);
    }
  }
  const auto next = classes_.Classes.constFind(s.Text("NEWCLASS"));
  // The session is that of the class the student moves to, not the present one; without a known
  // new class the field is left out.
  if (next != classes_.Classes.cend()) put(QStringLiteral("Session"), next->Session == u"M" ? "Pg" : "Pt");
  const QByteArray photo = sources_.Photo(key);
  if (!photo.isEmpty()) put(QStringLiteral("Photo"), photo);
}

TRepCrdParts::TRepCrdParts(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
                           const QString& dataPath, int partSize)
    : db_(db), selection_(selection), options_(options), partSize_(partSize) {
  // Everything the cards share, read in one read-only transaction: one state of the school, and
  // one transaction for the engine to end rather than one a statement.
  const ReadTransaction reading(db);
  // The whole selection at once, or its codes and classes to part it by.
  const QList<TPrintedStudent> students = LoadResultStudents(
      db, partSize > 0 ? QStringLiteral("Code, Class") : QString::fromLatin1(kRepCrdStudentColumns), selection);
  // With no students there are no parts: Next() returns false at once and Complete() is true.
  if (students.isEmpty()) return;
  settings_ = TStandardSettings::LoadAll(db);
  QString partClass;
  // The same tests as in the builder, made here over the whole selection. Parts then hold only
  // students who get a card, and the standards to report are known before the first part is built.
  for (const TPrintedStudent& s : students) {
    const QString standard = s.Standard();
    const auto it = settings_.constFind(standard);
    if (it == settings_.cend() || !it->HasResultDef) {
      if (!missing_.contains(standard)) missing_.append(standard);
      continue;
    }
    if (const QList<int> none = PeriodsWithoutTests(*it, options); !none.isEmpty()) {
      untested_.insert(standard, none);
      if (CountsNoTest(*it, options)) continue;
    }
    ++printable_;
    if (partSize <= 0) continue;
    // A part ends when the class changes or when it is full. With a part size of 20, a class of 45
    // makes parts of 20, 20 and 5. The test for an empty list comes first because last() needs an
    // element.
    if (parts_.isEmpty() || s.Class() != partClass || parts_.last().size() >= partSize) {
      parts_.append(QStringList());
      partClass = s.Class();
    }
    parts_.last().append(s.Code());
  }
  if (partSize <= 0) {
    // The undivided selection still holds students without a card; the builder passes over them
    // again.
    whole_ = students;
    parts_.append(QStringList());  // the one part: whole_
  }
  // One flag and one list of grades per part, so that both can be found by the part's number.
  built_.fill(false, parts_.size());
  writes_.resize(parts_.size());
  classes_ = std::make_unique<TClassDirectory>(TClassDirectory::Load(db));
  ranks_ = std::make_unique<TResultRanks>(TResultRanks::Load(db));
  figures_ = TSubjectFigures::Load(db);
  sources_ = std::make_unique<TCardSources>(db, options.Year, dataPath, options.WorkDate);
  builder_ = std::make_unique<TRepCrdBuilder>(settings_, *classes_, *ranks_, figures_, *sources_);
  // The year's marks of the standards in range (of every class for picked students), read once
  // into a compact index by student and subject.
  if (options.Recalc) {
    // Classes 3B to 5A are widened to "31" up to "5Z", which takes in whole standards, because
    // digits sort before letters.
    const bool picked = !selection.Picked.isEmpty();
    live_ = std::make_unique<TYearMarkIndex>(db, options.Year, picked ? QStringLiteral("1A") : selection.FromClass.left(1) + u'1',
                                             picked ? QStringLiteral("6Z") : selection.ToClass.left(1) + u'Z');
  }
  if (printable_ > 0)
    for (int sem = 1; sem <= (options.Period >= 2 ? 2 : 1); ++sem)
      if (!sources_->Attendance().SemesterDated(sem)) undated_.append(sem);
}

TRepCrdParts::~TRepCrdParts() = default;

// Builds the next part and returns false when none is left, with the result emptied in either
// case. The number moves on before the work starts, so a part whose build throws is not tried
// again, and its flag keeps Complete() false.
bool TRepCrdParts::Next(TRepCrdBuild& part) {
  part = {};
  if (next_ >= parts_.size()) return false;
  const int index = next_++;
  // A part's own reads in one read-only transaction.
  const ReadTransaction reading(db_);
  QList<TPrintedStudent> students;
  if (partSize_ <= 0) {
    students = whole_;
  } else {
    // The part's students in the order of the whole selection.
    TStudentSelection codes;
    codes.Picked = parts_[index];
    // The query for picked codes need not return them in the order of the part, so they are sorted
    // back by code. A student no longer found is left out.
    QHash<QString, TPrintedStudent> byCode;
    for (TPrintedStudent& s : LoadResultStudents(db_, QString::fromLatin1(kRepCrdStudentColumns), codes)) byCode.insert(s.Code(), std::move(s));
    for (const QString& code : parts_[index])
      if (const auto it = byCode.constFind(code); it != byCode.cend()) students.append(*it);
  }
  builder_->OnProgress = OnProgress;
  builder_->SetLiveMarks(live_.get());
  std::unique_ptr<TStoredResultIndex> stored;
  if (!options_.Recalc) {
    // The stored results of the part's students (of the whole year for the whole selection).
    QStringList keys;
    // Without keys the index covers the whole year, which suits a whole range of classes; parts
    // and picked students ask only for their own.
    if (partSize_ > 0 || !selection_.Picked.isEmpty())
      for (const TPrintedStudent& s : students) keys.append(s.Key());
    stored = std::make_unique<TStoredResultIndex>(db_, options_.Year, keys);
    builder_->SetStoredResults(stored.get());
  }
  part = builder_->Build(students, options_);
  // The builder outlives this call while the stored index ends with it, so the borrowed pointers
  // are taken back here.
  builder_->SetLiveMarks(nullptr);
  builder_->SetStoredResults(nullptr);
  writes_[index] = part.GradeWrites;
  built_[index] = true;
  return true;
}

// False as long as a part is still to be built or its build has thrown.
bool TRepCrdParts::Complete() const { return !built_.contains(false); }

// Joined in the order of the parts; a part not yet built adds nothing.
QList<TGradeWriteBack> TRepCrdParts::GradeWrites() const {
  QList<TGradeWriteBack> all;
  for (const QList<TGradeWriteBack>& w : writes_) all += w;
  return all;
}

// Part size 0 makes the whole selection one part, so a single Next() does all the work. With
// nobody selected that call fails and the build stays empty. Nothing is written to the database
// here.
TRepCrdBuild BuildReportCards(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
                              const QString& dataPath, const TProgressFn& progress) {
  TRepCrdParts parts(db, selection, options, dataPath, 0);
  parts.OnProgress = progress;
  TRepCrdBuild build;
  parts.Next(build);
  // Taken from the parts object, whose lists come from checking the whole selection at the start.
  build.MissingStandards = parts.MissingStandards();
  build.UntestedPeriods = parts.UntestedPeriods();
  return build;
}

// The same build, followed by writing the year grades into the student records. The writing waits
// until the cards are finished, so an error during the build leaves the records as they were.
TRepCrdBuild PrepareReportCards(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
                                const QString& dataPath, const TProgressFn& progress) {
  TRepCrdBuild build = BuildReportCards(db, selection, options, dataPath, progress);
  WriteBackGrades(db, build.GradeWrites);
  return build;
}
