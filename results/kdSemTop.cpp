/*
 * Sets up the top-ranking list for a chosen period; Choose adds 1 to the box's index, so the first
 * entry becomes period 1.
 */
#include "kdSemTop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

TrepSemTop::TrepSemTop(TdmMain& main, QWidget* owner) : TrepTopRank(main, TSheetOptions::PeriodSheet, owner) {
  setObjectName(QStringLiteral("repSemTop"));
  setWindowTitle(QStringLiteral("Top Ranking (Semester)"));
  cboPeriod = MakePeriodBox();
  crit_.Grade->setChecked(true);
  Finish(cboPeriod, QStringLiteral("Period"));
}

void TrepSemTop::Choose(TSheetOptions& o) const { o.Period = cboPeriod->currentIndex() + 1; }
