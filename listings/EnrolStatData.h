#pragma once
// TEnrolStatData, the data of the four monthly enrolment statistics: how many students were on
// the roll at the end of a month, by sex and by race and citizenship (or by religion), one row
// per open class, per standard and session, or per secondary school (work table tblMaster,
// pipeline "plMaster", rows in the order they are made).
//
// A student is on the roll at the month's end when he registered by its last day, had not quit
// by then (no quit date, or one after it) and was in his present class by then (no transfer
// date, or one on or before it). A citizen's Nation begins with "MALAYSIA". A student on the
// roll is counted whatever was left blank: no Nation counts as a non-citizen (as an empty one
// does), a citizen with no Race under the other races, no Religion under the other religions; so
// the totals of a row are the roll of its class. Only a sex other than "M" and "F" counts in no
// cell (the sheet has no column for it).
//
// The counts come from one grouped query per print, or from one count query per cell; both give
// the same figures. Every value is bound. It needs no window.
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class MemDataset;
class TdmMain;

// The first and last day of a month; throws EQuorvelError for a month or year that makes no
// date.
struct TMonthWindow {
  QDate First, Last;
  static TMonthWindow Of(int month, int year);
};

enum class TEnrolStatKind { RaceByClass, RaceByStandard, ReligionByClass, RaceBySecSchool };
enum class TEnrolCount { Grouped, PerCell };

// The cells of a row in the order they are counted: race members LO, LM, LC, LI, LWNA, then PO,
// PM, PC, PI, PWNA; the religion member LO, LI, LB, LH, LC, then PO, PI, PB, PH, PC.
QStringList EnrolStatCells(TEnrolStatKind kind);
// The cell (an index into EnrolStatCells) a student's values count in, or -1.
int RaceCell(const QVariant& sex, const QVariant& race, const QVariant& nation);
int ReligionCell(const QVariant& sex, const QVariant& religion);

struct TEnrolStatCriteria {
  int Month = 1;
  int Year = 2000;
  // By class (race) only: students with an absence of the month not late, representing or
  // permitted, on a school day of the class (none in the semester break or on a holiday).
  bool WithAbsent = false;
};

class TEnrolStatData {
 public:
  TEnrolStatData(TdmMain& main, TEnrolStatKind kind);
  ~TEnrolStatData();
  void Build(const TEnrolStatCriteria& c, TEnrolCount how = TEnrolCount::Grouped);
  MemDataset* Master() const { return work_.get(); }
  TEnrolStatKind Kind() const { return kind_; }

 private:
  TdmMain& main_;
  TEnrolStatKind kind_;
  std::unique_ptr<MemDataset> work_;
};
