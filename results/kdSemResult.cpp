/*
 * Sets up the one-year result sheet for a chosen period; Choose passes the selected entry on as a
 * number, the first entry being 1.
 */
#include "kdSemResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

TrepSemResult::TrepSemResult(TdmMain& main, QWidget* owner) : TrepResultSheet(main, TSheetOptions::PeriodSheet, owner) {
  setObjectName(QStringLiteral("repSemResult"));
  setWindowTitle(QStringLiteral("Semester Result Sheet"));
  cboPeriod = MakePeriodBox();
  crit_.Grade->setChecked(true);
  Finish(cboPeriod, QStringLiteral("Period"));
}

void TrepSemResult::Choose(TSheetOptions& o) const { o.Period = cboPeriod->currentIndex() + 1; }
