#pragma once
// TStuAbsAnData, the data of "Student Absent Analysis" (pipeline "plMaster"), built without a
// window: every student of a class range on roll in a span of dates, with the school days he
// attended (Hadir: the school days of his own span, from his registration to his quit date, less
// his counted absences; truancy, late, school representation and permission are no absence) and
// the number of his register lines of each kind in the whole span: sick ("S"), absent ("B", "0"),
// representing the school ("W"), with permission ("K"), late ("L"), on leave ("C"), truant ("P").
// Ordered by class and seat.
#include <QDate>
#include <QString>
#include <memory>

class MemDataset;
class TdmMain;

struct TStuAbsAnCriteria {
  QString FromClass, ToClass;
  QDate FromDate, ToDate;
};

class TStuAbsAnData {
 public:
  explicit TStuAbsAnData(TdmMain& main);
  ~TStuAbsAnData();
  // Checks the class range ("Class ID"), then one line per student (none: Master() empty).
  void Build(const TStuAbsAnCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  // The column a register mark is counted in ("" for a mark counted nowhere).
  static QString MarkColumn(const QString& mark);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};
