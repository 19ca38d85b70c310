/*
 * Turns a student query into one certificate row per student, and keeps a second in-memory table
 * for the honour lines of one student at a time. Build first reads what serves the whole print
 * into hashes and maps, then walks the students. For each one ReadingSums fetches the raw reading
 * figures and CertReading, which does not touch the database, turns them into the printed counts.
 * Build ends on the first row with that student's honours loaded; for each further student the
 * caller has to call OpenHonours.
 */
#include "StuCertData.h"

#include <QSqlQuery>
#include <cmath>

#include "StuRow.h"
#include "framework/CcHonours.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "listings/ListingFieldTypes.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
using namespace listingtypes;

// The one set of options behind the table's layout, the list of shared tables and the filling of
// each row. A change here reaches all three, which keeps the fields written in step with the
// fields that exist.
TStuRowOptions CertRow() {
  TStuRowOptions o;
  o.GuardianIncome = false;
  o.ExcSlots = true;
  o.ExcChineseNames = true;
  o.Titles = true;
  o.DutyTexts = true;
  o.Notes = true;
  return o;
}

struct CertField {
  const char* name;
  FieldType type;
  int size;
};
// These come on top of the student row's own fields. Build finds them by name as text, so a field
// renamed here must be renamed there too; the compiler does not notice a mismatch.
const CertField kCertFields[] = {
    {"RegNo", S, 10},    {"CDesc", S, 50},    {"Attitude", S, 2},  {"Grade", S, 20},     {"GradeR", S, 1},
    {"Chi_BK", SI, 0},   {"Mal_BK", SI, 0},   {"Ing_BK", SI, 0},   {"Oth_BK", SI, 0},    {"Tot_BK", SI, 0},
    {"Tot_BK_LY", SI, 0}, {"Tot_BK_A", SI, 0}, {"Reward", S, 20},  {"Tot_RK", SI, 0},    {"Tot_RK_LY", SI, 0},
    {"Tot_RK_A", SI, 0}, {"RewardR", S, 20},  {"TotalRG", I, 0},   {"TotalRGH", I, 0},   {"Comen1C", M, 0},
    {"Comen1M", M, 0},   {"Comen2C", M, 0},   {"Comen2M", M, 0},   {"Comen3C", M, 0},    {"Comen3M", M, 0}};

// Both the keys of Build's hashes and the codes looked up in them pass through here, so a code
// padded with blanks in one table still meets its partner in another. A null gives an empty text.
QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

// The four language sums of a ReadBk statement's single row.
std::array<int, 4> BookSums(DbConnection& db, const QString& where, const QVariantList& params) {
  // The condition is joined into the statement as text, so values belong in params, in the order
  // of its question marks. The order of the four sums fixes the order of the array: Chinese,
  // Malay, English, other.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Sum(Chi_Bk+Chi_nBk), Sum(Mal_Bk+Mal_nBk), Sum(Ing_Bk+Ing_nBk), "
                                          "Sum(Oth_Bk+Oth_nBk) FROM ReadBk WHERE ") +
                               where,
                           params);
  std::array<int, 4> out{};
  // A sum over no rows still answers one row, of nulls, and toInt makes each of them 0.
  if (q.next())
    for (int i = 0; i < 4; ++i) out[std::size_t(i)] = q.value(i).toInt();
  return out;
}

QList<TLoanSum> LoanSums(DbConnection& db, const QString& stuId, const QDate& from, const QDate& before) {
  // The span takes in its first midnight and leaves out its last, so a loan at 00:00 on 1 January
  // counts for the new year only. The inner join drops loans whose book is not in Book.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT b.Language, Count(*), Sum(b.PageNo) FROM BkTrx t JOIN Book b ON b.Code=t.BookID "
                                          "WHERE t.DateOut >= ? AND t.DateOut < ? AND t.StuID = ? GROUP BY b.Language"),
                           {QDateTime(from, QTime(0, 0)), QDateTime(before, QTime(0, 0)), stuId});
  QList<TLoanSum> out;
  while (q.next()) out.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
  return out;
}
}  // namespace

TStandingLimits StandingLimits(int ranked) {
  // With 25 ranked, the products 2.5, 7.5, 17.5 and 22.5 become 2, 8, 18 and 22, because
  // nearbyint's default mode sends a half to the even neighbour. With five or fewer ranked the
  // first limit is 0, so rank 1 falls outside the top band.
  auto at = [ranked](int percent) { return int(std::nearbyint(double(ranked) * percent / 100.0)); };
  return {at(10), at(30), at(70), at(90)};
}

QString StandingBand(int stdRank, const TStandingLimits& l) {
  // The limits never fall from A to D, so the first test that holds gives the band. With limits 2,
  // 8, 18 and 22, rank 8 is "Pangkat II" and rank 23 passes every test and ends in "Pangkat V".
  if (stdRank <= l.A) return QStringLiteral("Pangkat I");
  if (stdRank <= l.B) return QStringLiteral("Pangkat II");
  if (stdRank <= l.C) return QStringLiteral("Pangkat III");
  if (stdRank <= l.D) return QStringLiteral("Pangkat IV");
  return QStringLiteral("Pangkat V");
}

TCertReading CertReading(const TCertReadingSums& s, const TReadingSettings& n) {
  TCertReading r;
  r.TotalRG = NilamPoints(s.Records);
  r.TotalRGH = s.HistoryPoints;
  for (std::size_t i = 0; i < 4; ++i) r.Books[i] = PagesToBooks(s.YearBooks[i], n.CntPage, n.PageTot);
  // A loan whose language has no slot (a negative answer) adds to none of the four columns. As
  // TotBK is summed from those columns afterwards, the printed total always equals what stands
  // beside it.
  if (n.CountsLoans())
    for (const TLoanSum& l : s.YearLoans)
      if (const int slot = ReadingLanguageSlot(l.Language); slot >= 0) r.Books[std::size_t(slot)] += LoanBooks(l.Loans, l.Pages, n);
  for (int b : r.Books) r.TotBK += b;
  for (int b : s.EarlierBooks) r.TotBKLY += PagesToBooks(b, n.CntPage, n.PageTot);
  if (n.CountsLoans())
    for (const TLoanSum& l : s.EarlierLoans) r.TotBKLY += LoanBooks(l.Loans, l.Pages, n);
  // The history figure is a count of books already and is added without conversion, whereas the
  // weekly sums and the loans go through the settings first.
  r.TotBKLY += s.HistoryBooks;
  r.TotBKA = r.TotBK + r.TotBKLY;
  r.TotRK = s.YearActivity;
  r.TotRKLY = s.EarlierActivity + s.HistoryActivity;
  r.TotRKA = r.TotRK + r.TotRKLY;
  return r;
}

// Only gathers sums; turning them into books is left to CertReading. The exception is the activity
// points, which ReaderMark works out row by row before they are added up.
TCertReadingSums TStuCertData::ReadingSums(DbConnection& db, const QString& stuId, int year, const TReadingSettings& settings,
                                           const QHash<QString, int>& activityMarks) {
  TCertReadingSums s;
  const QString weeks = ReadingYearPrefix(year) + u'%';
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Sum(R1_10), Sum(R1_20), Sum(R1_30), Sum(R1_40), Sum(R1_50), Sum(G1), Sum(G2), "
                                            "Sum(G3), Sum(G4), Sum(G5) FROM ReadNm WHERE YyMmW LIKE ? AND StuID = ?"),
                             {weeks, stuId});
    if (q.next())
      for (std::size_t i = 0; i < 5; ++i) {
        s.Records.R[i] = q.value(int(i)).toInt();
        // The column numbers follow the SELECT list: i = 2 takes columns 2 and 7, which are R1_30
        // and G3. A column added in the middle of the list would shift the rest.
        s.Records.G[i] = q.value(int(i) + 5).toInt();
      }
  }
  s.HistoryPoints = db.Scalar(QStringLiteral("SELECT Sum(TotalRG) FROM ReadNmH WHERE StuID = ?"), {stuId}).toInt();
  s.YearBooks = BookSums(db, QStringLiteral("YyMmW LIKE ? AND StuID = ?"), {weeks, stuId});
  // This has no lower limit and takes every week before the year, unlike the loans and activities,
  // which go back five years.
  s.EarlierBooks = BookSums(db, QStringLiteral("YyMmW < ? AND StuID = ?"), {ReadingYearStart(year), stuId});
  // For 2024 these are 1 January 2024, 2025 and 2019. The year runs from start up to but not
  // including next, the earlier span from earlier up to but not including start, so no day counts
  // twice.
  const QDate start(year, 1, 1), next(year + 1, 1, 1), earlier(year - 5, 1, 1);
  if (settings.CountsLoans()) {
    s.YearLoans = LoanSums(db, stuId, start, next);
    s.EarlierLoans = LoanSums(db, stuId, earlier, start);
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Sum(Mal_Bk+Ing_Bk+Chi_Bk+Oth_Bk+Mal_nBk+Ing_nBk+Chi_nBk+Oth_nBk), Sum(Marks) "
                                            "FROM ReadBkH WHERE StuID = ?"),
                             {stuId});
    if (q.next()) {
      s.HistoryBooks = q.value(0).toInt();
      s.HistoryActivity = q.value(1).toInt();
    }
  }
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Doc_Date, Activity, Listener, NumSess FROM ReadRk "
                                          "WHERE Doc_Date >= ? AND Doc_Date < ? AND StuID = ?"),
                           {earlier, next, stuId});
  // One query covers both spans and each row is sorted by its date: for 2024, a row of 31 December
  // 2023 goes to the earlier points. An activity code missing from the hash enters with a mark of
  // 0.
  while (q.next()) {
    const int points = ReaderMark(q.value(2).toInt(), q.value(3).toInt(), activityMarks.value(Trimmed(q.value(1)), 0));
    (q.value(0).toDate() >= start ? s.YearActivity : s.EarlierActivity) += points;
  }
  return s;
}

TReadingSettings TStuCertData::NilamSettings(DbConnection& db, const QString& standard) {
  TReadingSettings n;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT CntPage, PageTot, ImpLib FROM NilamDef WHERE Standard = ?"), {standard});
  if (q.next()) {
    n.CntPage = q.value(0).toInt();
    n.PageTot = q.value(1).toInt();
    n.ImpLib = q.value(2).toInt();
  }
  return n;
}

// The fields have to be added before CreateDataSet, which makes the table from them.
TStuCertData::TStuCertData(TdmMain& main)
    : main_(main), work_(std::make_unique<MemDataset>()), detail_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  AddStuRowFields(*work_, CertRow());
  for (const CertField& f : kCertFields) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  work_->CreateDataSet();
  detail_->Name = QStringLiteral("sqlDetail");
  AddHonourLineFields(*detail_);
  detail_->CreateDataSet();
}

TStuCertData::~TStuCertData() = default;

void TStuCertData::OpenSharedTables() {
  QList<Dataset*> shared = StuRowTables(main_, CertRow());
  shared << main_.tblComen << main_.tblActivity << main_.sqlStu;
  main_.OpenOrRefresh(shared);
}

// A null code, which Build passes when no certificate was made, arrives at the honours as an empty
// text.
void TStuCertData::OpenHonours(const QVariant& code) {
  FillPupilHonours(*main_.db, *detail_, code.toString(), THonourPrint::Certificate);
}

// Rows keep the order of the student query, since no index is set here. Calling it again starts
// afresh, because the work table is emptied first.
QStringList TStuCertData::Build(Dataset& students, int year, const QDate& workDate, const QString& dataPath) {
  DbConnection& db = *main_.db;
  Dataset& w = *work_;
  work_->EmptyDataSet();

  // Read once per print: the ranking, the settings of every standard, the year's marks, the
  // activities' marks and the year's comments.
  struct Ranked {
    QString Standard;
    double Mark = 0;
    int StdRank = 0;
  };
  QHash<QString, Ranked> ranked;
  QHash<QString, int> rankedInStandard;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Standard, Mark, StdRank FROM StuRank3"));
    while (q.next()) {
      const Ranked r{Trimmed(q.value(1)), q.value(2).toDouble(), q.value(3).toInt()};
      // Each row adds one to its standard's count, which starts at 0 on first use. This count is
      // the number that StandingLimits divides into bands.
      ranked.insert(Trimmed(q.value(0)), r);
      ++rankedInStandard[r.Standard];
    }
  }
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db);
  const std::unique_ptr<MemDataset> marks = YearMarks(db, year);
  const TYearMarkIndex conduct(*marks);
  QHash<QString, int> activityMarks;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Marks FROM Activity"));
    while (q.next()) activityMarks.insert(Trimmed(q.value(0)), q.value(1).toInt());
  }
  QHash<QString, std::array<QVariant, 3>> comments;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Comen1, Comen2, Comen3 FROM StuComeD WHERE SmesYear = ? AND SmesNo = 4"),
                             {year});
    // The first row found for a student is kept and later ones are passed over, whereas the
    // ranking above keeps the last.
    while (q.next())
      if (const QString id = Trimmed(q.value(0)); !comments.contains(id)) comments.insert(id, {q.value(1), q.value(2), q.value(3)});
  }

  QStringList warnings;
  QHash<QString, TReadingSettings> nilam;
  const TStuRowOptions options = CertRow();
  for (students.First(); !students.Eof(); students.Next()) {
    const QString code = Trimmed(students.FieldValue(QStringLiteral("CODE")));
    // The standard is the first character of the class code, so "3A" gives "3".
    const QString std = Trimmed(students.FieldValue(QStringLiteral("CLASS"))).left(1);
    const TStandardSettings def = settings.value(std);
    // This test comes before Append, so a student left out leaves no half-filled row behind. The
    // warning is added once per standard, however many of its students are met.
    if (!def.HasResultDef) {
      const QString warning = QStringLiteral("Standard %1 has no result settings: its certificates are left out !").arg(std);
      if (!warnings.contains(warning)) warnings << warning;
      continue;
    }
    // Read when the first student of a standard turns up, then kept. A standard without settings
    // is stored too, so its query is not repeated.
    if (!nilam.contains(std)) nilam.insert(std, NilamSettings(db, std));
    const TReadingSettings reading = nilam.value(std);

    // Everything up to Post writes to this one pending row. FillStuRow goes first, so the values
    // set after it are the ones that stand.
    w.Append();
    FillStuRow(main_, students, w, options, workDate, dataPath);
    for (const char* f : {"RegNo", "NOTE1", "NOTE2"})
      SetCut(w, QString::fromLatin1(f), students.FieldValue(QString::fromLatin1(f)));
    SetCut(w, QStringLiteral("CDesc"), DescribeCode(main_.tblClass, students.FieldValue(QStringLiteral("CLASS")), QStringLiteral("CDesc")));

    // Standing in the standard and the grade of the ranking mark.
    if (const auto r = ranked.constFind(code); r != ranked.constEnd()) {
      SetCut(w, QStringLiteral("Grade"), StandingBand(r->StdRank, StandingLimits(rankedInStandard.value(std))));
      SetCut(w, QStringLiteral("GradeR"), GradeFromTable(def.Grades, r->Mark));
    } else {
      // A student missing from the ranking gets a dash for the standing, and no grade is set.
      SetCut(w, QStringLiteral("Grade"), QStringLiteral("-"));
    }
    SetCut(w, QStringLiteral("Attitude"), LatestTestGrade(def, conduct.Of(code, QStringLiteral("LAKU")).Grades, perYear));

    // Both calls must get the same settings: ReadingSums fetches loans and CertReading counts them
    // under the same test.
    const TCertReading rd = CertReading(ReadingSums(db, code, year, reading, activityMarks), reading);
    // The names follow the order of the array, which is also that of the sums in BookSums.
    const char* const books[] = {"Chi_BK", "Mal_BK", "Ing_BK", "Oth_BK"};
    for (std::size_t i = 0; i < 4; ++i) w.FieldByName(QString::fromLatin1(books[i])).SetValue(rd.Books[i]);
    const std::pair<const char*, int> totals[] = {{"Tot_BK", rd.TotBK},   {"Tot_BK_LY", rd.TotBKLY}, {"Tot_BK_A", rd.TotBKA},
                                                  {"Tot_RK", rd.TotRK},   {"Tot_RK_LY", rd.TotRKLY}, {"Tot_RK_A", rd.TotRKA},
                                                  {"TotalRG", rd.TotalRG}, {"TotalRGH", rd.TotalRGH}};
    for (const auto& [f, v] : totals) w.FieldByName(QString::fromLatin1(f)).SetValue(v);
    // Each student's rewards are his own: a level outside 1-4 leaves the name empty.
    SetCut(w, QStringLiteral("Reward"), NilamRewardName(NilamLevelByBooks(db, QStringLiteral("NilamRew"), rd.TotBKA, std)));
    // Both rewards go by the totals over all years, not by the year's own: 0 points this year and
    // 120 earlier are looked up as 120.
    SetCut(w, QStringLiteral("RewardR"), NilamRewardName(NilamLevelByMarks(db, QStringLiteral("NilamRew"), rd.TotRKA, std)));

    if (const auto c = comments.constFind(code); c != comments.constEnd())
      for (std::size_t i = 0; i < 3; ++i) {
        // The slots count from 0 and the field names from 1, so i = 0 fills Comen1C and Comen1M
        // from the same code.
        const QVariant comment = (*c)[i];
        w.FieldByName(QStringLiteral("Comen%1C").arg(i + 1)).SetValue(DescribeCode(main_.tblComen, comment, QStringLiteral("CDesc")));
        w.FieldByName(QStringLiteral("Comen%1M").arg(i + 1)).SetValue(DescribeCode(main_.tblComen, comment, QStringLiteral("MDesc")));
      }
    w.Post();
  }
  // The loop leaves the table on its last row, so it must go back before the code for the honours
  // is read.
  w.First();
  // The honours' fields are known before the first certificate is printed.
  OpenHonours(w.IsEmpty() ? QVariant() : w.FieldValue(QStringLiteral("CODE")));
  return warnings;
}
