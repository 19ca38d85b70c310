#pragma once
// TrepAgmStaLs, "Student Statistic By Class (Religion)" (form name "repAgmStaLs"): the students on the roll at a month's end by sex
// and religion, one row per open class.
#include "listings/EnrolStatRep.h"

class TrepAgmStaLs : public TrepEnrolStat {
  Q_OBJECT
 public:
  explicit TrepAgmStaLs(TdmMain& main, QWidget* owner = nullptr)
      : TrepEnrolStat(main, TEnrolStatKind::ReligionByClass, QStringLiteral("repAgmStaLs"), QStringLiteral("Student Statistic By Class (Religion)"), EnrolReligionTitle(), owner) {}
};
