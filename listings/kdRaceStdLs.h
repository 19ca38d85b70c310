#pragma once
// TrepRaceStdLs, "Student Statistic By Standard (Race)" (form name "repRaceStdLs"): the students on the roll at a month's end by sex,
// race and citizenship, one row per standard and session (twelve rows) with its open classes.
#include "listings/EnrolStatRep.h"

class TrepRaceStdLs : public TrepEnrolStat {
  Q_OBJECT
 public:
  explicit TrepRaceStdLs(TdmMain& main, QWidget* owner = nullptr)
      : TrepEnrolStat(main, TEnrolStatKind::RaceByStandard, QStringLiteral("repRaceStdLs"), QStringLiteral("Student Statistic By Standard (Race)"), EnrolRaceTitle(), owner) {}
};
