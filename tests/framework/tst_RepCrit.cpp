// The criteria frame of the student reports, on a school database: the report-key policy and the
// layout a key falls back to (tables of cases); the defaults; "Check Date"; "Multi Selection"
// with the students picked in the search dialog, in pick order; each range message, a range left
// unchecked, the report's own check and bound clause, the empty pick, the empty result and the
// code check on leaving a field.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <optional>
#include <utility>

#include "framework/LookDlg.h"
#include "framework/RepCrit.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
TRepCritDef CardLikeDef() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repCritTest");
  d.Caption = QStringLiteral("Criteria Test");
  d.Ranges = {TRepCritRange::Class()};
  d.DateBeforeClass = true;
  d.OrderClause = QStringLiteral(" Order by Class,SeqNo");
  return d;
}

// A report on the frame whose builder keeps the codes it was given.
class TrepCritTest : public TrepCrit {
 public:
  TrepCritTest(TdmMain& main, TRepCritDef def) : TrepCrit(main, std::move(def)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateCriteria();
  }
  QStringList Built;
  int Builds = 0;

 protected:
  void BuildReportData(SqlQuery& students) override {
    ++Builds;
    Built.clear();
    for (students.First(); !students.Eof(); students.Next()) Built << students.FieldValue(QStringLiteral("CODE")).toString();
  }
};
// A report with a range check and a clause of its own (as a report whose standards select its
// classes, or whose sex filter limits the students).
class TrepCritOwn : public TrepCritTest {
 public:
  using TrepCritTest::TrepCritTest;
  QString OwnError;
  QString OnlyClass;

 protected:
  QString OwnRangeError() const override { return OwnError; }
  void OwnStatementCriteria(TStuStatementCriteria& c) const override {
    if (OnlyClass.isEmpty()) return;
    c.OwnClause += QStringLiteral(" AND Class=:OnlyClass");
    c.OwnParams.append({QStringLiteral("OnlyClass"), OnlyClass});
  }
};
}  // namespace

class tst_RepCrit : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};

  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }

 private Q_SLOTS:
  void reportKey_data() {
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("layout");
    QTest::newRow("base") << int(TRepKeyPolicy::Base) << "" << "repMarkClass-Mark Analysis By Class" << "Mark Analysis By Class";
    QTest::newRow("by order") << int(TRepKeyPolicy::ByOrder) << "Subject" << "Mark Analysis By Class - By Subject" << "By Subject";
    QTest::newRow("by type") << int(TRepKeyPolicy::ByType) << "Summary" << "Mark Analysis By Class - Summary" << "Summary";
    QTest::newRow("type alone: the whole key") << int(TRepKeyPolicy::TypeAlone) << "UPSR By Grade" << "UPSR By Grade" << "UPSR By Grade";
    QTest::newRow("type alone with a dash") << int(TRepKeyPolicy::TypeAlone) << "Grade (A-E)" << "Grade (A-E)" << "Grade (A-E)";
    QTest::newRow("base with a report type") << int(TRepKeyPolicy::BaseWithRepType) << "Card" << "repMarkClass-Card" << "Card";
    QTest::newRow("base with no type chosen") << int(TRepKeyPolicy::BaseWithRepType) << "" << "" << "";
  }
  void reportKey() {
    QFETCH(int, policy);
    QFETCH(QString, choice);
    QFETCH(QString, key);
    QFETCH(QString, layout);
    const QString form = QStringLiteral("repMarkClass");
    QCOMPARE(RepKeyFor(TRepKeyPolicy(policy), form, QStringLiteral("Mark Analysis By Class"), choice), key);
    QCOMPARE(TrepRbRep::DefaultLayoutName(key, form), layout);
  }

  void defaultLayoutNameOfOtherForms() {
    // A caption holding a dash stays whole after the form name; an order after " - ".
    QCOMPARE(TrepRbRep::DefaultLayoutName(QStringLiteral("repHCSum-Head Count (3-Summary)"), QStringLiteral("repHCSum")),
             QStringLiteral("Head Count (3-Summary)"));
    QCOMPARE(TrepRbRep::DefaultLayoutName(QStringLiteral("Head Count (3-Summary) - By Class"), QStringLiteral("repHCSum")),
             QStringLiteral("By Class"));
  }

  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("crit.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 0)"));
    for (const char* c : {"1A", "2B", "6B"})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES (?, ?, ?)"), {c, QStringLiteral("Kelas ") + c, QString(QChar(c[0]))});
    const QList<QVariantList> rows{{"A", "1A", 3, 0, QVariant()}, {"B", "2B", 1, 0, QVariant()}, {"C", "1A", 1, 0, QVariant()},
                                   {"D", "6B", 1, 0, QDate(2024, 1, 5)}, {"0G", "6B", 2, 2023, QVariant()}, {"ZG", "6B", 3, 2023, QVariant()}};
    for (const QVariantList& r : rows)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate, RegDate) VALUES (?, 'N', ?, ?, ?, ?, '2024-01-02')"), r);
  }
  void init() { school_.msgs->Texts.clear(); }

  void defaults() {
    TrepCritTest r(*school_.main, CardLikeDef());
    QCOMPARE(r.cboFromCode->Text(), QStringLiteral("A"));  // graduated students left out
    QCOMPARE(r.cboToCode->Text(), QStringLiteral("D"));
    QCOMPARE(r.RangeEdits.value(0).first->objectName(), QStringLiteral("cboFromClass"));
    QCOMPARE(r.RangeEdits.value(0).first->Text(), QStringLiteral("1A"));
    QCOMPARE(r.RangeEdits.value(0).second->Text(), QStringLiteral("6B"));
    QCOMPARE(r.cboStatus->currentText(), QStringLiteral("Current"));
    QVERIFY(!r.chkDate->isChecked());
    QVERIFY(!r.dtpStaDate->isEnabled());
    QCOMPARE(r.dtpPrintDate->date(), QDate::currentDate());
    QVERIFY(r.chkMultiSel->isVisibleTo(&r));
    QCOMPARE(r.ReportKey, QStringLiteral("repCritTest-Criteria Test"));
    // Printing at once: current students of every class, by class and seat.
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Built, (QStringList{"C", "A", "B"}));
    QCOMPARE(r.sqlMaster()->SQL(), QStringLiteral("SELECT * FROM Student\nWHERE \nCode BETWEEN :sFromCode AND :sToCode"
                                                  " AND Class >=:StaClass AND Class <=:EndClass AND QDate is null Order by Class,SeqNo"));
  }

  void linesDefault() {
    TRepCritDef d = CardLikeDef();
    d.Lines = true;
    TrepCritTest r(*school_.main, d);
    QCOMPARE(r.spnTotLin->value(), 55);  // RepLine 0
  }

  void checkDate() {
    TrepCritTest r(*school_.main, CardLikeDef());
    r.dtpStaDate->setDate(QDate(2000, 1, 1));
    r.chkDate->setChecked(true);
    const QDate today = QDate::currentDate();
    QVERIFY(r.dtpStaDate->isEnabled());
    QCOMPARE(r.dtpStaDate->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(r.dtpEndDate->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    r.chkDate->setChecked(false);
    QVERIFY(!r.dtpEndDate->isEnabled());
    QCOMPARE(r.dtpEndDate->date(), QDate(today.year(), today.month(), today.daysInMonth()));  // kept
    QVERIFY(!r.StatementCriteria().CheckDate);
  }

  // The criteria's date boxes take a whole date typed after Ctrl+A, whatever day they showed (a
  // 31st typed over a month of 30 days, a leap day before its year).
  void wholeDatesTyped() {
    TrepCritTest r(*school_.main, CardLikeDef());
    r.show();
    r.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&r));
    r.chkDate->setChecked(true);
    const struct {
      QDateEdit* box;
      QDate shown;
      const char* typed;
      QDate expected;
    } rows[] = {{r.dtpStaDate, {2026, 4, 1}, "31/10/2026", {2026, 10, 31}},
                {r.dtpEndDate, {2027, 6, 30}, "29022028", {2028, 2, 29}},
                {r.dtpPrintDate, {2026, 2, 2}, "1/12/2026", {2026, 12, 1}}};
    for (const auto& row : rows) {
      row.box->setDate(row.shown);
      row.box->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(row.box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(row.box, QString::fromLatin1(row.typed));
      QTest::keyClick(row.box, Qt::Key_Tab);
      QCOMPARE(row.box->date(), row.expected);
    }
  }

  void multiSelection() {
    TrepCritTest r(*school_.main, CardLikeDef());
    school_.msgs->Texts.clear();  // the test report has no layout
    r.chkMultiSel->click();
    QVERIFY(r.cboFromCode->Text().isEmpty());
    QVERIFY(!r.cboToCode->isEnabled());
    QVERIFY(!r.RangeEdits[0].first->isEnabled());
    QVERIFY(!r.cboStatus->isEnabled());
    QVERIFY(!r.chkDate->isEnabled());
    // Nothing picked yet.
    QVERIFY(!r.PrepareData());
    QCOMPARE(school_.msgs->Texts, QStringList{"No Record to print !!!"});
    QCOMPARE(r.Builds, 0);

    // Picked in the search dialog: C, then A, then B.
    qvtest::OnNextModal([](QWidget* w) {
      auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
      if (!dlg) return;
      for (const char* code : {"C", "A", "B"}) {
        dlg->DataSet()->Locate(QStringLiteral("CODE"), QString::fromLatin1(code));
        dlg->TogglePick();
      }
      dlg->Ok();
    });
    QVERIFY(r.cboFromCode->DropDown());
    QCOMPARE(r.Picked, (QStringList{"C", "A", "B"}));
    const TStuStatement s = r.Statement();
    QCOMPARE(s.SQL, QStringLiteral("SELECT * FROM Student WHERE Code IN (:sPick0, :sPick1, :sPick2) Order by Class,SeqNo"));
    QCOMPARE(s.Param(QStringLiteral("sPick0")), QVariant(QStringLiteral("C")));
    QCOMPARE(s.Param(QStringLiteral("sPick2")), QVariant(QStringLiteral("B")));
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Built, (QStringList{"C", "A", "B"}));

    // Back to a range: every student on file, graduated ones too; the pick is kept.
    r.chkMultiSel->click();
    QCOMPARE(r.cboFromCode->Text(), QStringLiteral("0G"));
    QCOMPARE(r.cboToCode->Text(), QStringLiteral("ZG"));
    QVERIFY(r.cboStatus->isEnabled());
    QVERIFY(r.chkDate->isEnabled());
    QVERIFY(!r.chkDate->isChecked());
    QCOMPARE(r.Picked.size(), 3);
  }

  void rangeMessages_data() {
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("fromCode");
    QTest::addColumn<QString>("toCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank start class") << "" << "6B" << "A" << "D" << "Starting Class Cannot Be Blank !";
    QTest::newRow("blank end class") << "1A" << "" << "A" << "D" << "Ending Class Cannot Be Blank !";
    QTest::newRow("class 6B to 1A") << "6B" << "1A" << "A" << "D" << "Invalid Range For Class";
    QTest::newRow("blank start student") << "1A" << "6B" << "" << "D" << "Starting Student ID Cannot Be Blank !";
    QTest::newRow("blank end student") << "1A" << "6B" << "A" << "" << "Ending Student ID Cannot Be Blank !";
    QTest::newRow("class checked first") << "6B" << "1A" << "D" << "A" << "Invalid Range For Class";
    QTest::newRow("students after the classes") << "1A" << "6B" << "D" << "A" << "Invalid Range For Student ID";
    QTest::newRow("no student in range") << "1A" << "1A" << "B" << "B" << "No record to print !";
  }
  void rangeMessages() {
    QFETCH(QString, fromClass);
    QFETCH(QString, toClass);
    QFETCH(QString, fromCode);
    QFETCH(QString, toCode);
    QFETCH(QString, message);
    TrepCritTest r(*school_.main, CardLikeDef());
    school_.msgs->Texts.clear();  // the test report has no layout
    r.RangeEdits[0].first->SetText(fromClass);
    r.RangeEdits[0].second->SetText(toClass);
    r.cboFromCode->SetText(fromCode);
    r.cboToCode->SetText(toCode);
    QVERIFY(!r.PrepareData());
    QVERIFY2(school_.msgs->Texts == QStringList{message}, qPrintable(school_.msgs->Texts.join(u'|')));
    QCOMPARE(r.Builds, 0);
  }

  void codeNotFoundOnLeaving() {
    TrepCritTest r(*school_.main, CardLikeDef());
    // A graduated student is not among the codes offered.
    for (auto [edit, text] : {std::pair{r.cboFromCode, QStringLiteral("0G")}, std::pair{r.RangeEdits[0].second, QStringLiteral("9Z")}}) {
      school_.msgs->Texts.clear();
      edit->Edit()->setText(text);
      QVERIFY(!edit->ValidateText());
      QCOMPARE(school_.msgs->Texts, QStringList{QStringLiteral("Code ") + text + QStringLiteral(" Not Found !")});
    }
    school_.msgs->Texts.clear();
    r.cboToCode->Edit()->setText(QString());
    QVERIFY(r.cboToCode->ValidateText());  // empty passes the check
    QVERIFY(school_.msgs->Texts.isEmpty());
  }

  void reKeysByOrder() {
    TRepCritDef d = CardLikeDef();
    d.Orders = {QStringLiteral("Class"), QStringLiteral("Name")};
    d.OrderClauses = {QStringLiteral(" Order by Class,SeqNo"), QStringLiteral(" Order by Name")};
    d.KeyPolicy = TRepKeyPolicy::ByOrder;
    TrepCritTest r(*school_.main, d);
    QCOMPARE(r.ReportKey, QStringLiteral("Criteria Test - By Class"));
    r.cboOrderBy->setCurrentIndex(1);
    QCOMPARE(r.ReportKey, QStringLiteral("Criteria Test - By Name"));
    QVERIFY(r.Statement().SQL.endsWith(QStringLiteral(" Order by Name")));
  }

  // A range that limits the query without being checked; the report's own check comes after its
  // ranges and before "Student ID"; its own clause is bound.
  void ownChecksAndClauses() {
    TRepCritDef d = CardLikeDef();
    d.Ranges[0].Checked = false;
    TrepCritOwn r(*school_.main, d);
    school_.msgs->Texts.clear();
    r.RangeEdits[0].first->SetText(QString());  // a blank class passes
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Built, (QStringList{"C", "A", "B"}));
    r.OnlyClass = QStringLiteral("1A");
    QVERIFY(r.PrepareData());
    QCOMPARE(r.Built, (QStringList{"C", "A"}));
    QVERIFY(r.sqlMaster()->SQL().contains(QStringLiteral(" AND Class=:OnlyClass AND QDate is null")));
    r.OwnError = QStringLiteral("Invalid Range For Standard");
    r.cboFromCode->SetText(QString());
    QVERIFY(!r.PrepareData());
    QCOMPARE(school_.msgs->Texts, QStringList{QStringLiteral("Invalid Range For Standard")});
  }
};

QV_REGISTER_TEST(tst_RepCrit)
#include "tst_RepCrit.moc"
