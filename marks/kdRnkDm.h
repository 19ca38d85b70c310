#pragma once
// TdmRank: the ranking of a school year. A run reads the current students of one standard or of
// all ("0"), the year's marks (once, indexed), each standard's settings, the class-subject
// weights, the closed periods and the students left out of ranking; it builds every open
// period's rows with their class and standard positions in memory (RankRows, RankPositions) and
// stores them in one transaction: the open tables of the ranked standards cleared (also the rows
// the ranked students still have under another standard), the rows inserted complete, the
// subject statistics of StdSubj and the MA01/MA04 year grades of standards 4 to 6 written. A run
// that fails leaves every table as it was. A closed period keeps its rows, positions and hand
// corrections. A standard without its ResultDef row is left as it was and named in the result.
//
// It also holds the nine ranking tables for the edit window, with the student's names, in which
// only the class and standard positions are edited (whole numbers, 0 or more, or empty).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"
#include "marks/RankRows.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class TdmMain;

class TdmRank : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmRank(TdmMain& main, QObject* owner = nullptr);
  ~TdmRank() override;

  struct TRunResult {
    int Students = 0;     // students selected
    QStringList Ranked;   // the standards whose rows were rebuilt
    QStringList Skipped;  // standards with students but without a ResultDef row
  };
  // Ranks the year for standard "1".."6" or "0" (every class from 1A to 6Z). Throws
  // EQuorvelError for another standard text and the database's error when the store fails.
  TRunResult Run(int year, const QString& standard);
  // "Ranking Process Completed.", with the standards left out.
  static QString CompletionMessage(const TRunResult& result);
  // Said when Cancel stopped a run: its rows are stored in one transaction, so none were.
  static QString StoppedMessage() {
    return QStringLiteral("Ranking Process Stopped. Nothing was stored: the ranking is as it was before.");
  }

  // Told how far a run has got.
  TProgressFn OnProgress;

  // The nine ranking tables (StuRank1..3, StuTsRnk1..6) by Class;SeqNo, with StuName and
  // StuCName from the main module's students; opened by OpenRankTables.
  std::array<SqlTable*, kRankTables> tblRank{};
  std::array<DataSource*, kRankTables> dsRank{};
  void OpenRankTables();
  // Shows one class of a table ("" every row), on its first row.
  void FilterRankTable(int table, const QString& cls);
  // Unfiltered, back to the StuID order, closed.
  void CloseRankTables();

  // Refuses a position that is not a whole number of 0 or more (empty is accepted).
  static void ValidatePosition(Field& f);

 private:
  void Progress(int percent, const QString& text) const;

  TdmMain& main_;
};
