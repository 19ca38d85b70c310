#pragma once
// The report cards of a semester, built without a window: one row per student with the marks and
// grades of every test and period as sorted name=value lines (SubjStr: "BM_T1M=*38",
// "BM_S3G=A", "BM_T1HM=95" ...), totals, averages and positions, attendance, height and weight,
// comments, reading totals and awards, co-curricular marks and grades, the class details and
// the photo.
//
// Marks come from the year's mark sheets (TYearMarkIndex, "Re-Calculate") or from the stored
// results (TStoredResultIndex). A student is looked up everywhere by one key, his OldCode when
// it is set, else his Code; CODE prints it. The yearly grades of the grade subjects MA01 and MA04
// of standards 4 to 6 are collected in semester 2 for the student record (WriteBackGrades after
// a completed build). Students of a standard without result settings are left out and the
// standard named.
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>

#include "framework/StdSettings.h"
#include "framework/WhereUsed.h"
#include "results/ResultSources.h"

class DbConnection;
class MemDataset;
class TAttendanceCounter;
class TStoredResultIndex;
class TYearMarkIndex;

// The highest, lowest and average marks the ranking keeps per subject of a standard (StdSubj):
// tests 1-6 ([0..5]) and the periods ([6..8]: semester 1, semester 2, year).
struct TSubjectFigures {
  std::array<double, 9> High{}, Low{}, Average{};
  static QHash<QString, TSubjectFigures> Load(DbConnection& db);  // by standard TAB subject
};

// Everything the card shows besides the subject marks, read once per print (code tables, the
// year's growth and comment records, co-curricular marks, reading records and loans).
class TCardSources {
 public:
  TCardSources(DbConnection& db, int year, const QString& dataPath, const QDate& workDate = {});
  ~TCardSources();

  struct TCode {
    QString Description, CDesc;
    int Mark = 0;
  };
  struct TGrowth {
    bool Found = false;
    double Height = 0, Weight = 0;
  };
  struct TComments {
    bool Found = false;
    QString Code1, Code2, Code3, Free;
  };
  struct TReading {
    int TotalRG = 0, TotalRGH = 0;
    int Chi = 0, Mal = 0, Ing = 0, Oth = 0, Books = 0, BooksEarlier = 0, BooksAll = 0;
    int Points = 0, PointsEarlier = 0, PointsAll = 0;
    int BookLevel = 0, PointLevel = 0;
  };
  struct TCoCurriculum {
    double MarkB = 0;
    std::array<double, 3> Marks{};  // U, C, S
    std::array<bool, 3> Has{};      // the student has a group of the type, or marks in it
    double Average = 0, Total = 0;
    bool Any() const { return Has[0] || Has[1] || Has[2] || MarkB != 0; }
  };

  TCode Code(const QString& table, const QString& code) const;  // Duty, ExClass, ExClassP, ExTitle, ExStage, ExAchiv, Comen
  TGrowth Growth(const QString& key, int semester) const;
  TComments Comments(const QString& key, int semester) const;
  TReading Reading(const QString& key, const QString& standard);
  TCoCurriculum CoCurriculum(const TPrintedStudent& s);
  QDate NextSemesterStart() const { return stDate2_; }
  QDate NextYearStart() const { return stDateNY_; }
  // The student's photo: <data folder>/Image/<key>.jpg, else .JPG (the folder looked into once).
  QByteArray Photo(const QString& key) const;
  TAttendanceCounter& Attendance() { return *attendance_; }

 private:
  struct TNilamDef {
    int PageTot = 0, CntPage = 0, ImpLib = 0;
  };
  struct TBookSums {
    int Chi = 0, Mal = 0, Ing = 0, Oth = 0;
  };
  struct TLoan {
    QString Language;
    int Books = 0, Pages = 0;
  };
  struct TSession {
    QString Activity;
    int Listener = 0, NumSess = 0;
  };
  int meetingDays(const QString& group);
  int level(bool books, int count, const QString& standard);  // the award level, asked once per count

  DbConnection& db_;
  int year_;
  QString dataPath_;
  mutable std::optional<QSet<QString>> images_;  // the names in the photo folder
  int ccAsses_ = 0;
  QDate stDate2_, stDateNY_;
  std::unique_ptr<TAttendanceCounter> attendance_;
  QHash<QString, QHash<QString, TCode>> codes_;
  QHash<QString, TGrowth> growth_;      // key TAB semester
  QHash<QString, TComments> comments_;  // key TAB semester
  QHash<QString, QList<std::array<double, 5>>> ccRows_;  // key: type index, Hd, Lb, Cp, Jw (in order)
  QHash<QString, int> meetings_;
  QHash<QString, int> levels_;
  QHash<QString, TNilamDef> nilamDefs_;
  QHash<QString, std::array<int, 10>> readNm_;
  QHash<QString, int> readNmH_;
  QHash<QString, TBookSums> booksYear_, booksEarlier_;
  QHash<QString, QList<TLoan>> loansYear_, loansEarlier_;
  QHash<QString, int> booksHist_, marksHist_;
  QHash<QString, QList<TSession>> sessionsYear_, sessionsEarlier_;
};

struct TRepCrdOptions {
  int Year = 0;
  int Period = 1;             // 1 semester 1, 2 semester 2
  bool Recalc = true;         // live marks; false: stored results
  bool GradeForNotCalc = false;  // a subject outside the totals prints its grade as its mark
  QDate WorkDate;  // the last day attendance counts (the session's work date when none given)
};

struct TRepCrdBuild {
  QList<QVariantHash> Rows;            // the card fields by name (DefineRepCrdFields)
  // One row per student and subject (HADIR left out), in the standard's subject order: the
  // subject's lines as columns (DefineRepCrdSubjectFields), for layouts that list every subject.
  QList<QVariantHash> Subjects;
  QList<TGradeWriteBack> GradeWrites;  // to write once the build completed
  QStringList MissingStandards;        // standards without result settings, students left out
  QList<int> UndatedSemesters;         // semesters without their dates: no attendance printed
  // Standards whose Result Default ticks no test in a period their cards show, with those periods
  // (0 semester 1, 1 semester 2, 2 the year): those marks would print empty. A standard whose
  // every period shown is so has its students left out.
  QMap<QString, QList<int>> UntestedPeriods;
};

// The periods a card of these options shows (semester 1; with semester 2 also semester 2 and the
// year) in which the standard's Result Default ticks no test (DefTest bits 0-5, 6-11, 12-17).
QList<int> PeriodsWithoutTests(const TStandardSettings& settings, const TRepCrdOptions& options);
// Whether no period the card shows counts a test: every mark of the card would be empty.
bool CountsNoTest(const TStandardSettings& settings, const TRepCrdOptions& options);

// The card record's fields, in order, with their types and sizes (for the work table).
void DefineRepCrdFields(MemDataset& t);
// CODE, ItemNo, SUBJECT, SubjDesc, T1M..T6M, T1G..T6G, S1M..S3M, S1G..S3G.
void DefineRepCrdSubjectFields(MemDataset& t);

class TRepCrdBuilder {
 public:
  // settings: every standard (TStandardSettings::LoadAll).
  TRepCrdBuilder(const QMap<QString, TStandardSettings>& settings, const TClassDirectory& classes,
                 const TResultRanks& ranks, const QHash<QString, TSubjectFigures>& figures, TCardSources& sources);
  void SetLiveMarks(const TYearMarkIndex* marks) { live_ = marks; }
  void SetStoredResults(const TStoredResultIndex* stored) { stored_ = stored; }

  TRepCrdBuild Build(const QList<TPrintedStudent>& students, const TRepCrdOptions& options);
  // Told before each student ("Student ID: <key>").
  TProgressFn OnProgress;

 private:
  void card(const TPrintedStudent& s, const TStandardSettings& settings, const TRepCrdOptions& o, QVariantHash& row,
            TRepCrdBuild& build);
  // A subject's highest, lowest and average lines of the tests or the periods, made once: each
  // line's place among the subject's lines (TSubjectLines) and the line.
  const QList<QPair<int, QString>>& figureLines(const QString& standard, const QString& subject, bool tests);
  QHash<QString, QList<QPair<int, QString>>> figureLines_;
  // A standard's subjects in their printing order (attendance left out), made once.
  const QList<const TStdSubject*>& printOrder(const TStandardSettings& settings);
  QHash<const TStandardSettings*, QList<const TStdSubject*>> printOrder_;
  const QMap<QString, TStandardSettings>& settings_;
  const TClassDirectory& classes_;
  const TResultRanks& ranks_;
  const QHash<QString, TSubjectFigures>& figures_;
  TCardSources& sources_;
  const TYearMarkIndex* live_ = nullptr;
  const TStoredResultIndex* stored_ = nullptr;
};

// The students' columns a card reads.
extern const char* const kRepCrdStudentColumns;

// The most students of one part of TRepCrdParts.
constexpr int kRepCrdPartSize = 60;

// The cards of a selection built a part at a time, for a print that walks them once (or once per
// pass of its layout): a part is the students of one class, at most partSize of them, in the
// order of the whole selection. What the cards share (settings, ranks, code tables, attendance,
// reading, the year's marks of the standards in range as a compact index) is read once; each
// part reads its own students and stored results, so a print holds one part's cards whatever the
// size of the selection. With partSize 0 the whole selection is one part, read as one.
// Students of a standard without result settings are in no part; the standard is named.
class TRepCrdParts {
 public:
  TRepCrdParts(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
               const QString& dataPath, int partSize = kRepCrdPartSize);
  ~TRepCrdParts();

  // The students whose cards print.
  int Printable() const { return printable_; }
  const QStringList& MissingStandards() const { return missing_; }
  const QMap<QString, QList<int>>& UntestedPeriods() const { return untested_; }
  // The semesters whose dates are missing (their attendance is left out), when any card prints.
  const QList<int>& UndatedSemesters() const { return undated_; }
  // Back to the first part.
  void Restart() { next_ = 0; }
  // The cards of the next part (Rows, Subjects, GradeWrites); false when every part was built.
  bool Next(TRepCrdBuild& part);
  // Every part was built at least once.
  bool Complete() const;
  // The yearly grades of the parts built, each student's once.
  QList<TGradeWriteBack> GradeWrites() const;
  // Told before each student of a part.
  TProgressFn OnProgress;

 private:
  DbConnection& db_;
  TStudentSelection selection_;
  TRepCrdOptions options_;
  int partSize_;
  QList<TPrintedStudent> whole_;  // partSize 0: the students
  QList<QStringList> parts_;      // the codes of each part
  QList<bool> built_;
  QList<QList<TGradeWriteBack>> writes_;
  int next_ = 0, printable_ = 0;
  QStringList missing_;
  QMap<QString, QList<int>> untested_;
  QList<int> undated_;
  QMap<QString, TStandardSettings> settings_;
  std::unique_ptr<TClassDirectory> classes_;
  std::unique_ptr<TResultRanks> ranks_;
  QHash<QString, TSubjectFigures> figures_;
  std::unique_ptr<TCardSources> sources_;
  std::unique_ptr<TYearMarkIndex> live_;
  std::unique_ptr<TRepCrdBuilder> builder_;
};

// Reads everything the cards of a selection need, once, and builds them; the students' marks
// from the year's mark sheets of the standards in range (the whole year for picked students) or
// the stored results. The grade write-back is the caller's, after the build completed.
TRepCrdBuild BuildReportCards(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
                              const QString& dataPath, const TProgressFn& progress = {});
// The print's data: the cards built, then the collected grades written (none when the build fails).
TRepCrdBuild PrepareReportCards(DbConnection& db, const TStudentSelection& selection, const TRepCrdOptions& options,
                                const QString& dataPath, const TProgressFn& progress = {});
