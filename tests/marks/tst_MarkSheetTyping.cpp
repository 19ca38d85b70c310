// Marks typed into Mark Sheet Processing as a teacher types them, the window opened through the
// menu on a real school: a click on a pupil's mark then a pause, Tab, Enter down the column of a
// new sheet, Ctrl+A on the last row; every mark is stored as typed, read back from the database.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "framework/LookCboDlg.h"
#include "framework/LookDlg.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdMark.h"
#include "marks/kdMarkDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_MarkSheetTyping : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  void exec(const QString& sql, const QVariantList& params = {}) { school_.main->db->ExecuteNonQuery(sql, params); }
  QVariant mark(const QString& student, int testNo) {
    return school_.main->db->Scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE Class='4A' AND Subject='BM' AND "
                                                   "TestYear=2024 AND TestNo=? AND StuID=?"),
                                    {testNo, student});
  }
  static void click(DBGrid* g, int row, int col) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->Model()->index(row, col)).center());
  }
  static void type(const QString& keys) {
    for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
  static int markCol(DBGrid* g) { return g->Model()->ColumnOf(QStringLiteral("Mark")); }
  TfrmMark* open(qvtest::MenuWindow& menu) {
    auto* f = qobject_cast<TfrmMark*>(menu.Open(QStringLiteral("frmMark")));
    if (!f) return nullptr;
    f->show();
    QApplication::setActiveWindow(f);
    if (!QTest::qWaitForWindowActive(f)) return nullptr;
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("marktyping.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (StDate1, StDate2, SecuChk) VALUES ('2024-01-02', '2024-06-03', 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4A', 'Empat Amanah', 'T01', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'BM', 'T01')"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description, CDesc) VALUES ('BM', 'Bahasa Melayu', 'Ma lai')"));
    exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, TestNo1, TestNo2, TestNo3, TestNo4, TestNo5, "
                        "TestNo6) VALUES ('4', 'BM', 'M', 1, 1, 1, 1, 1, 1)"));
    for (int t = 1; t <= 6; ++t)
      exec(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Percent, Closed) VALUES ('4', ?, ?, 0, 0)"),
           {t, QStringLiteral("Ujian %1").arg(t)});
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) VALUES (?,?,?,'4A',?,?,0)");
    exec(stu, {"A01", "Aminah", "", "F", 1});
    exec(stu, {"A02", "Bala", "", "M", 2});
    exec(stu, {"A03", "Chong", "Zhong", "M", 3});
    // Test 1's sheet is stored, nobody marked yet.
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2024, 1)"));
    for (int i = 1; i <= 3; ++i)
      exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                          "VALUES ('4A', 'BM', 2024, 1, ?, ?, -1, '')"),
           {i, QStringLiteral("A0%1").arg(i)});
    RegisterMarksForms();
  }

  // A stored sheet put into edit: a pupil's mark clicked, a pause, then typed and Tab; the cell
  // shows what is typed while it is typed.
  void storedSheetClickPauseType_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("11 on the first pupil") << 0 << "11" << false;
    QTest::newRow("85 on the second") << 1 << "85" << false;
    QTest::newRow("Ctrl+A then 91 on the last") << 2 << "91" << true;
  }
  void storedSheetClickPauseType() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    qvtest::MenuWindow menu(school_);
    TfrmMark* f = open(menu);
    QVERIFY(f);
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("TestNo")).AsInteger(), 1);
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbEdit), Qt::LeftButton);
    QTest::qWait(50);
    DBGrid* g = f->grdDetail;
    click(g, row, markCol(g));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    if (selectAll) {
      type(typed.left(1));
      key(Qt::Key_A, Qt::ControlModifier);
    }
    type(typed.left(1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::qWait(50);
    type(typed.mid(1));
    QCOMPARE(editor->text(), typed);
    key(Qt::Key_Tab);
    QTest::qWait(20);
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbPost), Qt::LeftButton);
    QVERIFY2(school_.msgs->errors.isEmpty(), qPrintable(school_.msgs->errors.join(u'\n')));
    QCOMPARE(f->dm->tblM->State(), DataSetState::Browse);
    QCOMPARE(mark(QStringLiteral("A0%1").arg(row + 1), 1).toDouble(), typed.toDouble());
  }

  // Tab or Down on the last pupil's mark adds no line that Save would drop: the cursor stays on
  // the last pupil, the mark typed is stored; the sheet offers no "Add Row" and no "Add".
  void noLinePastTheLastPupil_data() {
    QTest::addColumn<int>("leave");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Down") << int(Qt::Key_Down);
  }
  void noLinePastTheLastPupil() {
    QFETCH(int, leave);
    qvtest::MenuWindow menu(school_);
    TfrmMark* f = open(menu);
    QVERIFY(f);
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbEdit), Qt::LeftButton);
    QTest::qWait(50);
    DBGrid* g = f->grdDetail;
    QVERIFY(!f->btnAddRow->isVisible());
    QVERIFY(!f->mniAdd->isVisible());
    click(g, 2, markCol(g));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    type(QStringLiteral("64"));
    key(Qt::Key(leave));
    QTest::qWait(20);
    QCOMPARE(g->Model()->rowCount(), 3);
    QCOMPARE(g->currentIndex().row(), 2);
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbPost), Qt::LeftButton);
    QVERIFY2(school_.msgs->errors.isEmpty(), qPrintable(school_.msgs->errors.join(u'\n')));
    QCOMPARE(mark(QStringLiteral("A03"), 1).toDouble(), 64.0);
  }

  // The Search list of the sheets is wide enough for all its columns, Year and Test# included:
  // two sheets of a class and subject differ in sight.
  void searchShowsYearAndTest() {
    qvtest::MenuWindow menu(school_);
    TfrmMark* f = open(menu);
    QVERIFY(f);
    QStringList titles;
    int hiddenWidth = -1;
    qvtest::OnNextModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
      if (!dlg) return;
      QCoreApplication::processEvents();
      for (int c = 0; c < dlg->grdLookup->ColumnCount(); ++c) titles << dlg->grdLookup->ColumnTitle(c);
      hiddenWidth = dlg->grdLookup->horizontalScrollBar()->maximum();
      dlg->reject();
    });
    QTest::mouseClick(f->sBtnSearch, Qt::LeftButton);
    QCOMPARE(titles, (QStringList{"Class", "Subject", "Subject Desc.", "Year", "Test#"}));
    QCOMPARE(hiddenWidth, 0);
  }

  // A new sheet: its key chosen, the first mark clicked, marks typed down the column with Enter;
  // the last row's mark too.
  void newSheetDownTheColumn() {
    qvtest::MenuWindow menu(school_);
    TfrmMark* f = open(menu);
    QVERIFY(f);
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbInsert), Qt::LeftButton);
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    f->dm->tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("BM"));
    f->dm->tblM->FieldByName(QStringLiteral("TestYear")).SetValue(2024);
    f->dm->tblM->FieldByName(QStringLiteral("TestNo")).SetValue(2);
    DBGrid* g = f->grdDetail;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(5, 5));  // into the grid: the class is listed
    QTest::qWait(50);
    // The progress window of the listing has come and gone (the offscreen platform gives the
    // activation back to no window by itself).
    QApplication::setActiveWindow(f);
    QCOMPARE(g->Model()->rowCount(), 3);
    click(g, 0, markCol(g));  // typed at once: no pause after the click
    for (const QString& m : {QStringLiteral("70"), QStringLiteral("55"), QStringLiteral("40")}) {
      type(m);
      key(Qt::Key_Return);
      QTest::qWait(20);
    }
    QTest::mouseClick(f->DBNavigator1->Button(NavBtn::nbPost), Qt::LeftButton);
    QVERIFY2(school_.msgs->errors.isEmpty(), qPrintable(school_.msgs->errors.join(u'\n')));
    QCOMPARE(mark(QStringLiteral("A01"), 2).toDouble(), 70.0);
    QCOMPARE(mark(QStringLiteral("A02"), 2).toDouble(), 55.0);
    QCOMPARE(mark(QStringLiteral("A03"), 2).toDouble(), 40.0);
  }
};

QV_REGISTER_TEST(tst_MarkSheetTyping)
#include "tst_MarkSheetTyping.moc"
