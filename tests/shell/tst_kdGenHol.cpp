// The holiday generator window on a real school database: its defaults (the work date's year and
// day), the period and week-day marks clearing each other, "All", a run through the window (Sundays of 2024 for "Std 1": 52
// rows, a second run adds none) and the period limit (91 days refused, nothing written).
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "shell/kdGenHol.h"
#include "shell/kdHDayDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdGenHol : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  std::unique_ptr<TdmHDay> dm_;
  std::unique_ptr<TfrmGenHol> w_;
  DbConnection& db() { return *school_->main->db; }
  int holidays() { return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(); }
  static bool checked(QListWidget* l, int i) { return l->item(i)->checkState() == Qt::Checked; }

 private Q_SLOTS:
  void init() {
    school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("genhol.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_->main->Session.Supervisor = true;
    dm_ = std::make_unique<TdmHDay>(*school_->main);
    w_ = std::make_unique<TfrmGenHol>(*dm_);
    w_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  void cleanup() {
    w_.reset();
    dm_.reset();
    school_.reset();
  }

  void defaultsAndMarks() {
    QCOMPARE(w_->windowTitle(), QStringLiteral("Generate Holiday"));
    QCOMPARE(w_->spnYear->value(), QDate::currentDate().year());
    QVERIFY(w_->chkSun->isChecked() && !w_->chkFri->isChecked());
    QVERIFY(checked(w_->chkSat, 0) && !checked(w_->chkSat, 1) && checked(w_->chkSat, 2));
    QVERIFY(!w_->chkPeriod->isChecked() && !w_->dtpSta->isEnabled() && !w_->edtRemark->isEnabled());
    QCOMPARE(w_->chkStd->count(), 10);
    QCOMPARE(w_->chkStd->item(0)->text(), QStringLiteral("Std 1"));
    QVERIFY(w_->MarkedStandards().isEmpty());
    // Period clears the week days, a week day clears Period.
    w_->chkPeriod->click();
    QVERIFY(!w_->chkSun->isChecked() && !checked(w_->chkSat, 0) && !checked(w_->chkSat, 2));
    QVERIFY(w_->dtpSta->isEnabled() && w_->dtpEnd->isEnabled() && w_->edtRemark->isEnabled());
    w_->chkSat->item(3)->setCheckState(Qt::Checked);
    QVERIFY(!w_->chkPeriod->isChecked() && !w_->dtpSta->isEnabled());
    w_->chkPeriod->click();
    w_->chkFri->click();
    QVERIFY(!w_->chkPeriod->isChecked());
    // Standards do not touch Period; All marks and clears them all.
    w_->chkPeriod->click();
    w_->chkA->click();
    QCOMPARE(w_->MarkedStandards(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    QVERIFY(w_->chkPeriod->isChecked());
    w_->chkA->click();
    QVERIFY(w_->MarkedStandards().isEmpty());
  }

  // A login on another day than the computer's: the year, "Today" and the period are the work
  // date's, and the Sundays generated with the year offered are that year's.
  void offersTheWorkDate() {
    const QDate work(2027, 1, 15);
    school_->main->Session.WorkDate = work;
    w_ = std::make_unique<TfrmGenHol>(*dm_);
    w_->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(w_->spnYear->value(), 2027);
    QCOMPARE(w_->edtToday->text(), QStringLiteral("15/01/2027"));
    QCOMPARE(w_->dtpSta->date(), work);
    QCOMPARE(w_->dtpEnd->date(), work);
    w_->chkSat->item(0)->setCheckState(Qt::Unchecked);
    w_->chkSat->item(2)->setCheckState(Qt::Unchecked);
    w_->chkStd->item(0)->setCheckState(Qt::Checked);
    w_->btnGen->click();
    QCOMPARE(school_->msgs->Texts, (QStringList{"Generate records for Selected Standard ?", "Process completed."}));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT MIN(HDate) FROM Holiday WHERE Standard = '1'")).toDate(), QDate(2027, 1, 3));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = '1'")).toInt(), 52);
  }

  void sundaysOnce() {
    w_->spnYear->setValue(2024);
    w_->chkSat->item(0)->setCheckState(Qt::Unchecked);
    w_->chkSat->item(2)->setCheckState(Qt::Unchecked);
    w_->chkStd->item(0)->setCheckState(Qt::Checked);
    w_->btnGen->click();
    QCOMPARE(school_->msgs->Texts, (QStringList{"Generate records for Selected Standard ?", "Process completed."}));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = '1' AND DateDesc = 'AHAD'")).toInt(), 52);
    w_->btnGen->click();
    QCOMPARE(holidays(), 52);
    // Answering No does nothing.
    school_->msgs->Answer = [](const QString&) { return QMessageBox::No; };
    w_->btnDel->click();
    QCOMPARE(holidays(), 52);
    school_->msgs->Answer = {};
    w_->btnDel->click();
    QCOMPARE(holidays(), 0);
  }

  void periodLimit() {
    w_->chkPeriod->click();
    w_->chkStd->item(0)->setCheckState(Qt::Checked);
    w_->chkStd->item(1)->setCheckState(Qt::Checked);
    w_->dtpSta->setDate(QDate(2024, 3, 1));
    w_->dtpEnd->setDate(QDate(2024, 5, 31));
    w_->btnGen->click();
    QCOMPARE(school_->msgs->errors, QStringList{QStringLiteral("The Period cannot exceed 90 days !")});
    QVERIFY(!school_->msgs->Texts.contains(QStringLiteral("Process completed.")));
    QCOMPARE(holidays(), 0);
    w_->dtpEnd->setDate(QDate(2024, 5, 30));
    w_->btnGen->click();
    QCOMPARE(holidays(), 2 * 91);
  }
};

QV_REGISTER_TEST(tst_kdGenHol)
#include "tst_kdGenHol.moc"
