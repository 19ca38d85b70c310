#pragma once
// TStuLsByCCData, the data of the student listing by co-curriculum: one row per student and
// co-curricular unit, so the layout can group the students of each unit. The type picks the
// slots looked at: "A" (ALL) the five slots ExC1 .. ExC5 in turn, "U" (Uniform) ExC1, "C" (Club)
// ExC2, "S" (Sport) ExC3, "1" and "2" (Others) ExC4 and ExC5. A slot that is empty (blanks and
// control characters only) writes no row. The row is the student listing row with the unit's
// description (EXC1), Chinese description (EXC1C), the student's title in it (EXC1T, slots 1 to 3
// only) and the class's Chinese description (ClassD); rows are ordered by the unit's description,
// then by name or by class and seat. It needs no window.
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

#include "listings/StuRow.h"

class Dataset;
class MemDataset;
class TdmMain;
struct TStuStatementCriteria;

// One co-curricular slot of a student: its column and the column of the student's title in it
// (empty for the slots without a title).
struct TCcSlot {
  int Slot = 0;
  QString Column, TitleColumn;
};

class TStuLsByCCData {
 public:
  enum class Order { Name, ClassSeq };
  explicit TStuLsByCCData(TdmMain& main);
  ~TStuLsByCCData();

  static TStuRowOptions RowOptions();
  // The slots a type looks at, in order ("A": all five; an unknown type none).
  static QList<TCcSlot> SlotsOfType(QChar type);
  // A slot's code holds nothing but blanks and control characters.
  static bool EmptySlot(const QString& code);
  // The type's range over its one slot (" AND ExCn >=:StaCC AND ExCn <=:EndCC"); none for "A".
  static void AddTypeRange(TStuStatementCriteria& c, QChar type, const QString& from, const QString& to);

  void OpenSharedTables();
  void Build(Dataset& students, QChar type, Order order, const QDate& workDate, const QString& dataPath);
  MemDataset* Master() const { return work_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
};
