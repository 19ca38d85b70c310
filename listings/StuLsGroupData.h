#pragma once
// TStuLsGroupData, the data of the grouped student listings: the students arrive sorted by their
// group, each is written as the student listing row, and every group is padded with filler rows
// up to "Total Line" (TGroupedListing), so the sheet can be completed by hand.
//
//   listing            group                    filler row holds
//   Religion           Religion                 RELIGION (the religion's description)
//   SportGroup         SGroup                   SGROUP (the sport group's description)
//   PrintCheck         one group of everyone    nothing (entirely blank rows)
//   SecondarySchool    SecdrSch                 SECDRSCH (the school's description)
//   Standard           the class's standard     Std, and CLASS = standard + "z"
//   NextYearClass      NewClass                 NEWCLASS
//
// Every row has the guardian and class-teacher blocks and EXC1 .. EXC5; the secondary-school and
// next-year-class listings add the Chinese descriptions of the units and of the class, the
// next-year-class listing the father and mother and the teacher of the next year's class. By
// Standard is ordered by standard and name, or standard, class and code, after the build; the
// others keep the query's order. It needs no window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "listings/StuRow.h"

class Dataset;
class MemDataset;
class TdmMain;
struct TStuStatementCriteria;

class TStuLsGroupData {
 public:
  enum class Listing { Religion, SportGroup, PrintCheck, SecondarySchool, Standard, NextYearClass };
  TStuLsGroupData(TdmMain& main, Listing listing);
  ~TStuLsGroupData();

  static TStuRowOptions RowOptions(Listing listing);
  Listing Kind() const { return listing_; }

  // ---- the statement pieces of the listings
  // The sport group's sex filter: " AND Sex=:Sex" with the stored value ("M", "F"); none for "A".
  static void AddSexFilter(TStuStatementCriteria& c, const QString& sexValue);
  // The print check's "Report By" items, and each one's condition on Student (fixed texts).
  static QStringList PrintCheckItems();
  static QString PrintCheckCondition(int item);
  // The print check's whole statement: its condition, the status and the order (0: by name,
  // 1: by class and seat); no code range.
  static void SetPrintCheckStatement(TStuStatementCriteria& c, int item, int order);

  void OpenSharedTables();
  // Fills the work table from every row of `students`, sorted by the group; totalLine is cut to
  // a whole number. orderIndex: the "Order By" item (By Standard orders the rows by it).
  void Build(Dataset& students, double totalLine, int orderIndex, const QDate& workDate, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }

 private:
  QString keyOf(Dataset& students) const;
  void setFiller(Dataset& work, const QString& key) const;
  TdmMain& main_;
  Listing listing_;
  std::unique_ptr<MemDataset> work_;
};
