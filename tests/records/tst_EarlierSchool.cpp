// The school an earlier build of the program made and filled (tests/framework/fixtures/README.md),
// opened by this one as a school office upgrading would: Student Maintenance finds and opens the
// student that build stored with class "-" and says his class must be chosen; the students of a
// class open as before, their Chinese names kept.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "framework/LookDlg.h"
#include "framework/SysMems.h"
#include "records/kdStu.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/records/StudentSearch.h"
#include "tests/support/TestRegistry.h"

class tst_EarlierSchool : public QObject {
  Q_OBJECT
  recordstest::School school_{recordstest::School::RecordMessages};

  std::unique_ptr<TfrmStu> openForm() {
    school_.main->Session = SysMem->Session();
    auto f = std::make_unique<TfrmStu>(*school_.main);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QString why;
    QVERIFY2(school_.OpenEarlier(&why), qPrintable(why + u'\n' + school_.msgs->Texts.join(u'\n')));
    const QString said = school_.msgs->Texts.join(u'\n');
    QVERIFY2(said.contains(QStringLiteral("The structure of the school database was brought up to date")) &&
                 said.contains(QStringLiteral("Factory report formats brought up to this version")),
             qPrintable(said));
    QVERIFY2(school_.msgs->errors.isEmpty(), qPrintable(said));
    recordstest::LogInSupervisor(school_);
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  void studentOfClassDashOpens() {
    school_.msgs->Texts.clear();
    auto f = openForm();
    auto* kelas = f->findChild<QComboBox*>(QStringLiteral("cboKelas"));
    QVERIFY(kelas);
    QVERIFY2(kelas->findText(QStringLiteral("-")) >= 0, "the class box offers no \"-\"");
    recordstest::SearchStudent(*f, QStringLiteral("S006"));
    QCOMPARE(kelas->currentText(), QStringLiteral("-"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("S006"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("MUTHU A/L RAMASAMY"));
    QVERIFY2(school_.msgs->Texts.join(u'\n').contains(QStringLiteral("S006 MUTHU A/L RAMASAMY has no class")),
             qPrintable(school_.msgs->Texts.join(u'\n')));
    // A student of a class, as before, without a word.
    school_.msgs->Texts.clear();
    recordstest::SearchStudent(*f, QStringLiteral("S005"));
    QCOMPARE(kelas->currentText(), QStringLiteral("2B"));
    QCOMPARE(f->Data().tblStu->FieldValue(QStringLiteral("CNAME")).toString(), QStringLiteral("欧阳诸葛司马上官东方南宫"));
    QVERIFY2(school_.msgs->Texts.isEmpty(), qPrintable(school_.msgs->Texts.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_EarlierSchool)
#include "tst_EarlierSchool.moc"
