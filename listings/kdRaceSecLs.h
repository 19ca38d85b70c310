#pragma once
// TrepRaceSecLs, "Student Statistic By Secondary School (Race)" (form name "repRaceSecLs"): the students on the roll at a month's
// end by sex, race and citizenship, one row per secondary school.
#include "listings/EnrolStatRep.h"

class TrepRaceSecLs : public TrepEnrolStat {
  Q_OBJECT
 public:
  explicit TrepRaceSecLs(TdmMain& main, QWidget* owner = nullptr)
      : TrepEnrolStat(main, TEnrolStatKind::RaceBySecSchool, QStringLiteral("repRaceSecLs"), QStringLiteral("Student Statistic By Secondary School (Race)"), EnrolRaceTitle(), owner) {}
};
