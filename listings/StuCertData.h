#pragma once
// TStuCertData, the data of the student certificate: one row per student of the student query
// (by class and seat) for a chosen year: the student's particulars as the listing row gives them
// (with the Chinese names of the co-curricular units, the positions held and the duties'
// texts), the class and class teacher, the guardian (without income), the standing in the
// standard ("Pangkat I" to "Pangkat V") and the grade of the ranking mark, the conduct grade, the
// reading figures of the year and of earlier years with the rewards reached, the year's
// comments in Chinese and Malay, and the photo (work table tblMaster, pipeline "plMaster"). The
// honours printed with each certificate come from sqlDetail (pipeline "plDetail"), re-opened for
// each student. It needs no window.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

#include "framework/kvReadFuc.h"

class Dataset;
class MemDataset;
class SqlQuery;
class TdmMain;
class DbConnection;

// ---- The standing in the standard

// The highest rank of each band for a standard of n ranked students: n×10/100, n×30/100,
// n×70/100 and n×90/100, each taken to the nearest whole number, a half to the even neighbour.
struct TStandingLimits {
  int A = 0, B = 0, C = 0, D = 0;
  bool operator==(const TStandingLimits&) const = default;
};
TStandingLimits StandingLimits(int ranked);
// "Pangkat I" for a rank up to A, "Pangkat II" up to B, "Pangkat III" up to C, "Pangkat IV" up to
// D, "Pangkat V" beyond.
QString StandingBand(int stdRank, const TStandingLimits& limits);

// ---- The reading figures of one student and year, from the sums the queries give

// A language's library loans: the number of loans and their pages.
struct TLoanSum {
  QString Language;
  int Loans = 0;
  int Pages = 0;
};

struct TCertReadingSums {
  TNilamRecordSums Records;              // ReadNm of the year
  int HistoryPoints = 0;                 // ReadNmH, every year kept
  std::array<int, 4> YearBooks{};        // ReadBk of the year: Chinese, Malay, English, other
  QList<TLoanSum> YearLoans;             // the year's loans by language
  std::array<int, 4> EarlierBooks{};     // ReadBk of the weeks before the year
  QList<TLoanSum> EarlierLoans;          // the loans of the five years before
  int HistoryBooks = 0;                  // ReadBkH, every year kept
  int YearActivity = 0;                  // reading-partner points of the year
  int EarlierActivity = 0;               // ... of the five years before
  int HistoryActivity = 0;               // ReadBkH.Marks, every year kept
};

struct TCertReading {
  int TotalRG = 0, TotalRGH = 0;
  std::array<int, 4> Books{};  // Chi_BK, Mal_BK, Ing_BK, Oth_BK
  int TotBK = 0, TotBKLY = 0, TotBKA = 0;
  int TotRK = 0, TotRKLY = 0, TotRKA = 0;
};
// Loans count only where the settings say so; pages become books where the standard counts
// pages.
TCertReading CertReading(const TCertReadingSums& sums, const TReadingSettings& settings);

class TStuCertData {
 public:
  explicit TStuCertData(TdmMain& main);
  ~TStuCertData();

  // The shared datasets the certificate reads.
  void OpenSharedTables();
  // Fills the work table from every row of `students` (all columns of Student, by class) for
  // the year. Students of a standard without result settings are left out; the answer names
  // each such standard.
  QStringList Build(Dataset& students, int year, const QDate& workDate, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }
  // The honours of the student whose code is given: the history's rows marked for the
  // certificate (HonourD), then the honours the Honour window keeps ticked Certificate (Honor,
  // HonorD) by year.
  MemDataset* Detail() const { return detail_.get(); }
  void OpenHonours(const QVariant& code);

  // The reading sums of a student for a year, read with bound queries; activityMarks: the marks
  // of each reading activity by code.
  static TCertReadingSums ReadingSums(DbConnection& db, const QString& stuId, int year, const TReadingSettings& settings,
                                      const QHash<QString, int>& activityMarks);
  // A standard's reading settings (all zero when it has none).
  static TReadingSettings NilamSettings(DbConnection& db, const QString& standard);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
  std::unique_ptr<MemDataset> detail_;
};
