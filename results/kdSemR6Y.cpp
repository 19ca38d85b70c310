/*
 * Sets up the six-year sheet for a chosen period; the constructor hands the box to the base, and
 * Choose turns its index into a number from 1.
 */
#include "kdSemR6Y.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

TrepSemR6Y::TrepSemR6Y(TdmMain& main, QWidget* owner) : TrepResult6Y(main, TSheetOptions::PeriodSheet, owner) {
  setObjectName(QStringLiteral("repSemR6Y"));
  setWindowTitle(QStringLiteral("Semester Result Sheet (6 Years)"));
  cboPeriod = MakePeriodBox();
  crit_.Grade->setChecked(true);
  Finish(cboPeriod, QStringLiteral("Period"));
}

void TrepSemR6Y::Choose(TSheetOptions& o) const { o.Period = cboPeriod->currentIndex() + 1; }
