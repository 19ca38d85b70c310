// The holiday window on a real school database: opened through the form registry, one standard's
// rows at a time, a new row taking the chosen standard, and "Generate Week End" by the generate
// rule (disabled without the second extra right and while a row is edited).
#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "shell/kdHDay.h"
#include "shell/kdHDayDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdHDay : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  DbConnection& db() { return *school_->main->db; }

  std::unique_ptr<TfrmHDay> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmHDay"), *school_->main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmHDay> w(qobject_cast<TfrmHDay*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }

 private Q_SLOTS:
  void initTestCase() { RegisterShellForms(); }
  void init() {
    school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("hday.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_->main->Session.Supervisor = true;
    for (const auto& [standard, day] : {std::pair{"1", 7}, {"1", 14}, {"2", 7}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, 'AHAD')"),
                           {QString::fromLatin1(standard), QDate(2024, 1, day)});
  }
  void cleanup() { school_.reset(); }

  void oneStandardAtATime() {
    auto w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Holiday Maintenance"));
    w->show();
    auto* cbo = w->cboStd;
    QCOMPARE(cbo->count(), 10);
    QCOMPARE(cbo->currentText(), QStringLiteral("Standard 1"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 2);
    cbo->setCurrentIndex(1);
    QCOMPARE(w->dm->Standard(), QStringLiteral("2"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 1);
    cbo->setCurrentIndex(9);
    QCOMPARE(w->dm->Standard(), QStringLiteral("0"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 0);
    // A new row takes the chosen standard; Generate is off while it is edited.
    QVERIFY(w->sBtnGen->isEnabled());
    w->dm->tblHoliday->Append();
    QVERIFY(!w->sBtnGen->isEnabled());
    QCOMPARE(w->dm->tblHoliday->FieldByName(QStringLiteral("STANDARD")).AsString(), QStringLiteral("0"));
    w->dm->tblHoliday->Cancel();
    QVERIFY(w->sBtnGen->isEnabled());
    QVERIFY2(school_->msgs->Texts.isEmpty(), qPrintable(school_->msgs->Texts.join(u'|')));
  }

  void generateRule_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("supervisor") << true << 0 << true;
    QTest::newRow("second extra right") << false << 0x2F << true;
    QTest::newRow("all but the second extra right") << false << 0x1F << false;
  }
  void generateRule() {
    QFETCH(bool, supervisor);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    school_->main->Session.UserCode = QStringLiteral("T01");
    school_->main->Session.Supervisor = supervisor;
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMHDAY', ?)"),
                         {rights});
    auto w = open();
    QCOMPARE(w->MayGenerate(), enabled);
    QCOMPARE(w->sBtnGen->isEnabled(), enabled);
  }
};

QV_REGISTER_TEST(tst_kdHDay)
#include "tst_kdHDay.moc"
