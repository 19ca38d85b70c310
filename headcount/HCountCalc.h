#pragma once
// The arithmetic of the academic targets (head count), free of windows and of the database:
//   - THeadCountDef: one standard's head-count settings row (HEADCDEF) as values, read once per
//     run for every standard (never by positioning a shared table);
//   - the paper a subject maps to, by the order each caller compares the eight papers in;
//   - a student's starting mark (TOV) by the standard's settings, the increase and the target
//     (ETR), the marks of the four tracked tests (ATI1..ATI4), the intermediate targets (OTI);
//   - grade tallies, their name=value keys, a distribution scaled to another total and the
//     thirds between a starting and a target distribution.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

#include "framework/UpsrPapers.h"
#include "framework/kvMarkFuc.h"

class Dataset;
class DbConnection;
struct TStandardSettings;

// One paper's columns of a settings row.
struct THCPaperDef {
  QString Paper;    // "B1" ...
  QString Subject;  // UPSR<x>S: the school subject it maps to ("" none)
  int Total = 0;    // UPSR<x>T, always A + B + C + D + E
  std::array<int, 5> Grades{};  // UPSR<x>A .. UPSR<x>E: best-year counts
  int Rate = 0;     // UPSR<x>R: "ETR %"
  int RateA = 0, RateB = 0, RateC = 0, RatePass = 0, RateDefault = 0;  // UPSR<x>AR .. UPSR<x>SR
  int TovA = 0, TovB = 0, TovC = 0, TovPass = 0, TotStu = 0;          // TOV<x>AR .. TotStu<x>
};

struct THeadCountDef {
  QString Standard;
  bool Found = false;  // the standard has its row
  int UseCurY = 0, CanEdit = 0, LastYear = 0;
  QString TestNo;                // "T1".."T6", "S1".."S3"
  std::array<QString, 4> ATI;    // ATI1 .. ATI4
  QMap<QString, THCPaperDef> Papers;  // by paper code

  // The current row of a HEADCDEF dataset.
  static THeadCountDef FromDataset(const Dataset& row);
  static THeadCountDef Load(DbConnection& db, const QString& standard);
  // "1" to "6", with or without rows.
  static QMap<QString, THeadCountDef> LoadAll(DbConnection& db);
};

// The orders the head-count work compares the papers in.
namespace hcorder {
// The processing sheet, Head Count (2,3) and (3-Summary).
inline const QStringList Sheet = {"C1", "C2", "B1", "B2", "E1", "E", "M", "S"};
// The advance process and Head Count (5).
inline const QStringList Advance = {"B2", "B1", "E", "E1", "M", "S", "C2", "C1"};
// Head Count (1), (4) and (6).
inline const QStringList Listing = {"B1", "B2", "E1", "E", "M", "S", "C1", "C2"};
}  // namespace hcorder

// The first paper, in the order given, that the settings map to the subject; null when none.
const THCPaperDef* FirstPaper(const THeadCountDef& def, const QString& subject, const QStringList& order);

// The increase a rate gives a starting mark: the whole part of rate percent of it, rounded up
// (a fraction of at most 0.000001 excepted; a negative product is cut toward zero).
int HCIncrease(double tov, int rate);
// The target: the starting mark plus the increase, kept within 0..100.
double HCTarget(double tov, int increase);
// The intermediate targets a third (second false) and two thirds (true) of the way.
double HCIntermediate(double tov, double etr, bool second);

// The code of a test or period ("T5", "S2"): its test number (the second character), 0 when none.
int HCTestNumber(const QString& code);

// What a starting mark is read from: the year's marks of the student's subject, and the stored
// result of a column ("T1".."S3") in a year (LookupStoredMark; -1 when none).
struct THCMarkInput {
  const TResultDef* Def = nullptr;
  TTestMarks Marks;
  std::array<double, 6> TestPercents{};
  QString Subject;
  std::function<double(const QString& column, int year)> Stored;
};

// The starting mark by the settings: UseCurY 0 the stored result of TestNo in LastYear; else
// "Tn" test n's mark (second semester when n > 3), any other letter the average of period 0, 1 or
// 2 for the digits 1, 2, 3. Another digit gives no mark (nullopt).
std::optional<double> HCStartingMark(const THeadCountDef& def, const THCMarkInput& in);
// The mark of tracked test k (1..4) for its code; -1 no mark, -2 not counted in its period.
double HCTrackedMark(int k, const QString& code, const THCMarkInput& in);

// A family of grade counts: how many values were graded, and how many had A .. E.
struct THCTally {
  int Total = 0;
  std::array<int, 5> Count{};  // A .. E
  void Add(const QString& grade);
  int Passes(bool dPasses) const;  // A + B + C, and D when D is a pass grade
  bool operator==(const THCTally&) const = default;
};

// The counts scaled to a new total: A, B, C and E by their share, D the rest.
THCTally ScaleDistribution(const THCTally& t, int newTotal);
// The passes of a scaled or intermediate distribution: A + B + C, or the total less E when D is
// a pass grade.
int ScaledPasses(const THCTally& t, bool dPasses);
// The intermediate distribution a third (second false) or two thirds of the way from the
// starting counts to the target counts, over the target's total; D takes the rest.
THCTally IntermediateDistribution(const THCTally& start, const THCTally& target, bool second);

class MemDataset;

// Throws the fault of the class range ("Class"), else of the second range (its caption).
void CheckHCRanges(const QString& fromClass, const QString& toClass, const QString& from, const QString& to,
                   const QString& caption);
// Empties the work tables and fills them; a fill that throws leaves them empty.
void FillOrEmpty(std::initializer_list<MemDataset*> tables, const std::function<void()>& fill);

// A sorted list of key=value lines (case-insensitive order), its text lines ended by CR LF.
class THCKeyList {
 public:
  void Clear() { items_.clear(); }
  void Set(const QString& key, const QString& value);
  QString Value(const QString& key) const;
  bool Has(const QString& key) const;
  QString Text() const;
  qsizetype Count() const { return items_.size(); }

 private:
  QList<QPair<QString, QString>> items_;
};

// The keys of a family: F+"TotS", F+"GrdA".."GrdE", F+"TotP", and when the total is above 0
// F+"GrdAp".."GrdEp", F+"TotPp", F+"TotGP", each followed by the suffix ("_C").
void WriteTallyKeys(THCKeyList& list, const QString& family, const THCTally& t, int passes,
                    const QString& suffix = {});
// The OTI1 and OTI2 families: the intermediate distributions from the start to the target.
void WriteIntermediateKeys(THCKeyList& list, const THCTally& start, const THCTally& target, bool dPasses);
