/*
 * Collects a year, week days or one period, and a set of standards, and hands them to TdmHDay to
 * create or delete holiday records. Week days and period exclude each other: ticking one side
 * clears the other, and the two click handlers keep this up. Both lists are tied to their data by
 * position alone, so item order matters. Generate and Delete share run, which asks, reads the
 * controls and reports success.
 */
#include "kdGenHol.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"

namespace {
// Giving the list to the item's constructor appends the item, and the list then owns it. A check
// state must be set once, or no box is drawn.
QListWidget* checkList(QWidget* parent, const char* name, const QStringList& items) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QLatin1String(name));
  for (const QString& s : items) {
    auto* it = new QListWidgetItem(s, l);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  return l;
}
void setAll(QListWidget* l, bool on) {
  for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
}  // namespace

TfrmGenHol::TfrmGenHol(TdmHDay& dm, QWidget* owner) : Tfrm(owner), dm_(dm) {
  setObjectName(QStringLiteral("frmGenHol"));
  setWindowTitle(QStringLiteral("Generate Holiday"));
  setWindowFlag(Qt::Window, true);
  SetPosition(TPosition::poScreenCenter);
  const QDate today = dm_.Today();

  spnYear = new QSpinBox(this);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1990, 2990);
  spnYear->setValue(today.year());
  edtToday = new QLineEdit(today.toString(QStringLiteral("dd/MM/yyyy")), this);
  edtToday->setObjectName(QStringLiteral("edtToday"));
  edtToday->setEnabled(false);

  auto* box = new QGroupBox(QStringLiteral("Select week days"), this);
  chkFri = new QCheckBox(QStringLiteral("Friday"), box);
  chkFri->setObjectName(QStringLiteral("chkFri"));
  chkSun = new QCheckBox(QStringLiteral("Sunday"), box);
  chkSun->setObjectName(QStringLiteral("chkSun"));
  chkSun->setChecked(true);
  chkSat = checkList(box, "chkSat", {QStringLiteral("1st week"), QStringLiteral("2nd week"), QStringLiteral("3rd week"),
                                     QStringLiteral("4th week"), QStringLiteral("5th week")});
  // With Sunday above, the 1st and 3rd Saturday are the starting choice. Set before the signals
  // are connected, so weekDayClick does not run on a half-built window.
  chkSat->item(0)->setCheckState(Qt::Checked);
  chkSat->item(2)->setCheckState(Qt::Checked);
  chkPeriod = new QCheckBox(QStringLiteral("Period"), box);
  chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
  auto date = [box, today](const char* name) {
    auto* d = new qv::widgets::DateBox(today, box);
    d->setObjectName(QLatin1String(name));
    return d;
  };
  dtpSta = date("dtpSta");
  dtpEnd = date("dtpEnd");
  edtRemark = new QLineEdit(box);
  edtRemark->setObjectName(QStringLiteral("edtRemark"));
  edtRemark->setMaxLength(50);
  connect(edtRemark, &QLineEdit::textEdited, edtRemark, [this](const QString& t) {
    const int pos = edtRemark->cursorPosition();
    edtRemark->setText(t.toUpper());
    edtRemark->setCursorPosition(pos);
  });
  auto* bg = new QGridLayout(box);
  bg->addWidget(chkFri, 0, 0);
  bg->addWidget(chkSun, 1, 0);
  bg->addWidget(new QLabel(QStringLiteral("Saturday"), box), 2, 0);
  bg->addWidget(chkSat, 3, 0, 1, 2);
  bg->addWidget(chkPeriod, 4, 0);
  bg->addWidget(dtpSta, 4, 1);
  bg->addWidget(dtpEnd, 4, 2);
  bg->addWidget(new QLabel(QStringLiteral("Desc."), box), 5, 0);
  bg->addWidget(edtRemark, 5, 1, 1, 2);

  QStringList standards;
  for (const THolidayStandard& s : HolidayStandards()) standards << s.ShortText;
  // One item per standard in the order of HolidayStandards; MarkedStandards relies on that order,
  // so the list must not be sorted or filtered.
  chkStd = checkList(this, "chkStd", standards);
  chkA = new QCheckBox(QStringLiteral("All"), this);
  chkA->setObjectName(QStringLiteral("chkA"));

  btnGen = new QPushButton(QStringLiteral("&Generate"), this);
  btnGen->setObjectName(QStringLiteral("btnGen"));
  btnDel = new QPushButton(QStringLiteral("&Delete"), this);
  btnDel->setObjectName(QStringLiteral("btnDel"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Year"), this), 0, 0);
  top->addWidget(spnYear, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Today"), this), 0, 2);
  top->addWidget(edtToday, 0, 3);
  auto* mid = new QHBoxLayout;
  mid->addWidget(box, 2);
  auto* stdCol = new QVBoxLayout;
  stdCol->addWidget(chkStd);
  stdCol->addWidget(chkA);
  mid->addLayout(stdCol, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {btnGen, btnDel, btnClose}) buttons->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(mid);
  v->addLayout(buttons);

  // clicked comes only from the user, so the setChecked calls in the handlers start no loop.
  // itemChanged of the Saturday list also fires for changes made by code, which chkPeriodClick has
  // to allow for.
  connect(chkPeriod, &QCheckBox::clicked, this, &TfrmGenHol::chkPeriodClick);
  connect(chkFri, &QCheckBox::clicked, this, &TfrmGenHol::weekDayClick);
  connect(chkSun, &QCheckBox::clicked, this, &TfrmGenHol::weekDayClick);
  connect(chkSat, &QListWidget::itemChanged, this, &TfrmGenHol::weekDayClick);
  connect(chkA, &QCheckBox::clicked, this, &TfrmGenHol::chkAClick);
  connect(btnGen, &QPushButton::clicked, this, &TfrmGenHol::btnGenAllClick);
  connect(btnDel, &QPushButton::clicked, this, &TfrmGenHol::btnDelAllClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  enablePeriod();
}

void TfrmGenHol::enablePeriod() {
  const bool on = chkPeriod->isChecked();
  dtpSta->setEnabled(on);
  dtpEnd->setEnabled(on);
  edtRemark->setEnabled(on);
}

void TfrmGenHol::chkPeriodClick() {
  if (chkPeriod->isChecked()) {
    chkFri->setChecked(false);
    chkSun->setChecked(false);
    // Each cleared item would otherwise call weekDayClick at once: with weeks 1 and 3 ticked,
    // clearing week 1 leaves week 3, which would untick the period the user has just chosen.
    const QSignalBlocker b(chkSat);
    setAll(chkSat, false);
  }
  enablePeriod();
}

// Also runs when a day is unticked. The period is dropped only if a day is still ticked; with none
// left it keeps its state, so both sides can be empty.
void TfrmGenHol::weekDayClick() {
  bool any = chkFri->isChecked() || chkSun->isChecked();
  for (int i = 0; i < chkSat->count(); ++i) any = any || chkSat->item(i)->checkState() == Qt::Checked;
  if (any) chkPeriod->setChecked(false);
  enablePeriod();
}

// Works one way: ticking single standards later does not change the All box.
void TfrmGenHol::chkAClick() { setAll(chkStd, chkA->isChecked()); }

// The period dates and remark are filled in even when Period is off, so s.Period tells whether
// they are meant. SaturdayWeeks index 0 is the 1st week; the double bound keeps the loop inside
// both the list and the array.
THolidaySelection TfrmGenHol::Selection() const {
  THolidaySelection s;
  s.Year = spnYear->value();
  s.Friday = chkFri->isChecked();
  s.Sunday = chkSun->isChecked();
  for (int i = 0; i < chkSat->count() && i < int(s.SaturdayWeeks.size()); ++i)
    s.SaturdayWeeks[i] = chkSat->item(i)->checkState() == Qt::Checked;
  s.Period = chkPeriod->isChecked();
  s.From = dtpSta->date();
  s.To = dtpEnd->date();
  s.Remark = edtRemark->text();
  return s;
}

// Item i stands for entry i of HolidayStandards: the list shows ShortText, and the Code at the
// same place is returned. With nothing marked, the result is empty.
QStringList TfrmGenHol::MarkedStandards() const {
  QStringList codes;
  const QList<THolidayStandard>& all = HolidayStandards();
  for (int i = 0; i < chkStd->count() && i < all.size(); ++i)
    if (chkStd->item(i)->checkState() == Qt::Checked) codes << all[i].Code;
  return codes;
}

void TfrmGenHol::run(bool generate) {
  if (!AskYesNo(generate ? QStringLiteral("Generate records for Selected Standard ?")
                         : QStringLiteral("Delete records for Selected Standard ?")))
    return;
  const THolidaySelection s = Selection();
  const QStringList standards = MarkedStandards();
  const bool done = qv::widgets::Guarded([&] {
    // Destroyed with the lambda, also on an exception, so the busy state ends before the
    // completion message.
    qv::widgets::BusyCursor busy;
    if (generate)
      dm_.Generate(standards, s);
    else
      dm_.Delete(standards, s);
  });
  if (done) ShowInfo(QStringLiteral("Process completed."));
}

void TfrmGenHol::btnGenAllClick() { run(true); }
void TfrmGenHol::btnDelAllClick() { run(false); }
