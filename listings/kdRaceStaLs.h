#pragma once
// TrepRaceStaLs, "Student Statistic By Class (Race)" (form name "repRaceStaLs"): the students on the roll at a month's end by sex, race
// and citizenship, one row per open class with the school days of its standard in the month.
#include "listings/EnrolStatRep.h"

class TrepRaceStaLs : public TrepEnrolStat {
  Q_OBJECT
 public:
  explicit TrepRaceStaLs(TdmMain& main, QWidget* owner = nullptr)
      : TrepEnrolStat(main, TEnrolStatKind::RaceByClass, QStringLiteral("repRaceStaLs"), QStringLiteral("Student Statistic By Class (Race)"), EnrolRaceTitle(), owner) {}
};
