// Standard Maintenance on a real school database: the window opens through the form registry with
// its pages and the navigator buttons of each; on "Result Default" a DefTest box changes nothing
// while browsing and, after Edit, "Test 4" under "Semester 2" sets bit 9 which Post stores; the
// sorting page refuses a user who is not a supervisor and asks its question with the order text;
// a double click on a test closes it and a second one opens it again.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "framework/SysMems.h"
#include "framework/kdStdDm.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdStd.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/UserLock.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::NavBtn;

class tst_kdStd : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  std::unique_ptr<TfrmStdSub> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmStdSub"), *school_.main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmStdSub> w(qobject_cast<TfrmStdSub*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  int stored(const QString& sql, const QVariantList& params) {
    QSqlQuery q = db().Execute(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
  }
  static QTabWidget* pages(TfrmStdSub& w) { return w.findChild<QTabWidget*>(QStringLiteral("PageControl1")); }
  static void click(TfrmStdSub& w, NavBtn b) { w.DBNavigator1->Button(b)->click(); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stdsub.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    RegisterMarksForms();
    SysMem->ServiceUser = true;  // the navigator's rights: all (the window's own checks read the session)
  }
  void init() {
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
    school_.main->Session.Supervisor = true;
  }

  // The window, its pages, and Insert and Delete on the "Subject" page only.
  void opensWithPages() {
    auto w = open();
    QVERIFY2(w, "frmStdSub is not registered");
    QCOMPARE(w->objectName(), QStringLiteral("frmStdSub"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Standard Maintenance"));
    QTabWidget* tabs = pages(*w);
    QCOMPARE(tabs->count(), 9);
    QCOMPARE(tabs->tabText(5), QStringLiteral("Result Default"));
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("cboStd"))->currentText(), QStringLiteral("1"));
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbInsert));
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbDelete));
    auto* gen = w->findChild<QToolButton*>(QStringLiteral("sBtnGen"));
    QVERIFY(gen->isHidden());
    tabs->setCurrentIndex(2);  // "Test"
    QVERIFY(!w->DBNavigator1->IsButtonVisible(NavBtn::nbInsert));
    QVERIFY(!w->DBNavigator1->IsButtonVisible(NavBtn::nbDelete));
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbEdit));
    QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbRefresh));
    QVERIFY(!gen->isHidden());
    QCOMPARE(w->DataModule()->tblTest->RecordCount(), 6);
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'|')));
  }

  // The "Subject" page: the type list stores M, G, T; the first three columns are fixed except
  // while a row is inserted (the code is typed); Print opens the Standard Subject Listing.
  void subjectPage() {
    auto w = open();
    auto* grid = w->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdStd"));
    QCOMPARE(grid->FixedCols(), 3);
    click(*w, NavBtn::nbInsert);
    QCOMPARE(grid->FixedCols(), 0);
    click(*w, NavBtn::nbCancel);
    QCOMPARE(grid->FixedCols(), 3);
    QCOMPARE(grid->ColumnTitle(3), QStringLiteral("Type"));
    // A refused new row keeps its standard shown, still inserting.
    click(*w, NavBtn::nbInsert);
    auto* std = w->findChild<QComboBox*>(QStringLiteral("cboStd"));
    std->setCurrentText(QStringLiteral("5"));
    QCOMPARE(msgs().errors.size(), 1);
    QCOMPARE(std->currentText(), QStringLiteral("1"));
    QCOMPARE(w->DataModule()->Standard(), QStringLiteral("1"));
    QVERIFY(w->DataModule()->tblStd->State() == DataSetState::Insert);
    click(*w, NavBtn::nbCancel);
    QVERIFY(grid->IsCheckBoxField(QStringLiteral("CALC")));
    QVERIFY(grid->IsCheckBoxField(QStringLiteral("UPSRSUB")));
    w->sBtnPrintClick();
    QWidget* listing = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QLatin1String("repStdSubLs")) listing = top;
    QVERIFY(listing);
    delete listing;
  }

  // An unknown subject code typed on the "Subject" page and left with Tab is told once, although
  // the message box takes the focus from the code's cell as a real one does.
  void unknownCodeToldOnce() {
    auto w = open();
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    msgs().Hook = [](TMsgKind, const QString&, QMessageBox::StandardButtons) {
      QDialog box;
      box.show();
      QApplication::setActiveWindow(&box);
      box.activateWindow();
      QTest::qWait(30);
      return QMessageBox::Ok;
    };
    const auto unhook = qScopeGuard([this] { msgs().Hook = {}; });
    click(*w, NavBtn::nbInsert);
    auto* grid = w->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdStd"));
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("Z"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(50);
    QCOMPARE(msgs().errors, QStringList{QStringLiteral("Code ZZ Not Found !")});
    click(*w, NavBtn::nbCancel);
  }

  // A box changes nothing while browsing; after Edit, "Test 4" of "Semester 2" sets bit 9 and
  // Post stores it; the boxes follow the standard chosen.
  void defTestBoxes() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET DefTest = 1 WHERE Standard = '3'"));
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("3"));
    pages(*w)->setCurrentIndex(5);
    auto* sem2 = w->findChild<QGroupBox*>(QStringLiteral("gbSemester2"));
    QCheckBox* test4 = nullptr;
    for (QCheckBox* b : sem2->findChildren<QCheckBox*>())
      if (b->text() == QLatin1String("Test 4")) test4 = b;
    QVERIFY(test4);
    auto* sem1test1 = w->findChild<QCheckBox*>(QStringLiteral("chkTest1"));
    QVERIFY(sem1test1->isChecked());
    QVERIFY(!test4->isChecked());
    QVERIFY(!test4->isEnabledTo(w.get()));  // browsing: the page is not enabled
    test4->setChecked(true);
    QCOMPARE(w->DataModule()->tblResult->FieldByName(QStringLiteral("DEFTEST")).AsInteger(), 1);
    test4->setChecked(false);
    click(*w, NavBtn::nbEdit);
    QVERIFY(test4->isEnabledTo(w.get()));
    test4->click();
    QCOMPARE(w->DataModule()->tblResult->FieldByName(QStringLiteral("DEFTEST")).AsInteger(), 1 | (1 << 9));
    click(*w, NavBtn::nbPost);
    QCOMPARE(stored(QStringLiteral("SELECT DefTest FROM ResultDef WHERE Standard = ?"), {QStringLiteral("3")}), 513);
    QCOMPARE(stored(QStringLiteral("SELECT DefTest FROM ResultDef WHERE Standard = ?"), {QStringLiteral("4")}), 0);
    // Another standard shows its own bits.
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("4"));
    QVERIFY(!test4->isChecked());
    QVERIFY(!sem1test1->isChecked());
    QVERIFY2(msgs().errors.isEmpty(), qPrintable(msgs().errors.join(u'|')));
    click(*w, NavBtn::nbCancel);
  }

  // The sorting page: refused to a user who is neither supervisor nor the service user; for a
  // supervisor "Sort" asks with the order text of the row.
  void sortingPage() {
    school_.main->Session.Supervisor = false;
    school_.main->Session.ServiceUser = false;
    auto w = open();
    pages(*w)->setCurrentIndex(6);
    QCOMPARE(msgs().others, QStringList{QStringLiteral("Denied ! Only Supervisor allow to enter.")});
    QCOMPARE(pages(*w)->currentIndex(), 0);
    msgs().others.clear();
    school_.main->Session.Supervisor = true;
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("4"));
    pages(*w)->setCurrentIndex(6);
    QCOMPARE(pages(*w)->currentIndex(), 6);
    QVERIFY(msgs().others.isEmpty());
    click(*w, NavBtn::nbEdit);
    w->findChild<QRadioButton*>(QStringLiteral("rgGender1"))->click();  // "L -> P"
    w->findChild<QRadioButton*>(QStringLiteral("rgSortBy0"))->click();  // "Student Name"
    QCOMPARE(w->DataModule()->tblResult->FieldByName(QStringLiteral("BYGENDER")).AsInteger(), 1);
    // The progress window has closed by the time the sort is said to be done.
    QStringList progressShown;
    msgs().Answer = [&](const QString& text) {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmProgress") && top->isVisible()) progressShown << text;
      return QMessageBox::Ok;
    };
    const auto noAnswer = qScopeGuard([this] { msgs().Answer = {}; });
    w->findChild<QPushButton*>(QStringLiteral("bBtnSort"))->click();
    QCOMPARE(msgs().others.value(0),
             QStringLiteral("Sorting Student Seq No. for Standard 4 ?\n(Order By L -> P; Student Name)"));
    QCOMPARE(msgs().others.value(1), QStringLiteral("Sorting process completed."));
    QVERIFY2(!progressShown.contains(QStringLiteral("Sorting process completed.")), qPrintable(progressShown.join(u'\n')));
    QCOMPARE(stored(QStringLiteral("SELECT ByGender FROM ResultDef WHERE Standard = ?"), {QStringLiteral("4")}), 1);
    // "Generate ALL" on this page renumbers the standards from this one up and says it is done,
    // once its progress window is gone.
    msgs().others.clear();
    progressShown.clear();
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    QCOMPARE(msgs().others, (QStringList{QStringLiteral("Generate ALL base on current record setting ?"),
                                         QStringLiteral("Sorting process completed.")}));
    QVERIFY2(!progressShown.contains(QStringLiteral("Sorting process completed.")), qPrintable(progressShown.join(u'\n')));
    QCOMPARE(stored(QStringLiteral("SELECT ByGender FROM ResultDef WHERE Standard = ?"), {QStringLiteral("6")}), 1);
  }

  // "Generate ALL" on the sorting page numbers every open class of each standard it re-sorts, a
  // class stored without its standard (CLASSSTD empty or null) too: the standard is the first
  // character of the class code, and no pupil is left on seat 0.
  void generateAllSortOrderNumbersEveryClass() {
    const auto cleanup = qScopeGuard([this] {
      db().ExecuteNonQuery(QStringLiteral("DELETE FROM Student WHERE Code STARTING WITH 'G'"));
      db().ExecuteNonQuery(QStringLiteral("DELETE FROM Class"));
    });
    // Standard 3: boys first, then by name; Generate ALL gives standards 4 to 6 the same order.
    db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET ByGender = 1, MainOrder = 0 WHERE Standard = '3'"));
    const QString cls = QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, 0)");
    const QVariant noStandard{QMetaType(QMetaType::QString)};
    db().ExecuteNonQuery(cls, {QStringLiteral("3A"), QStringLiteral("Tiga Amanah"), QStringLiteral("3"), 1});
    db().ExecuteNonQuery(cls, {QStringLiteral("3B"), QStringLiteral("Tiga Bestari"), noStandard, 2});
    db().ExecuteNonQuery(cls, {QStringLiteral("3C"), QStringLiteral("Tiga Cerdik"), QString(), 3});
    db().ExecuteNonQuery(cls, {QStringLiteral("4A"), QStringLiteral("Empat Amanah"), noStandard, 1});
    struct Pupil {
      const char *code, *name, *sex, *cls;
      int seat;
    };
    for (const Pupil& p : std::initializer_list<Pupil>{{"GA1", "ZULKIFLI", "M", "3A", 5},
                                                       {"GA2", "AMINAH", "F", "3A", 1},
                                                       {"GA3", "CHONG WEI", "M", "3A", 2},
                                                       {"GB1", "YUSOF", "M", "3B", 4},
                                                       {"GB2", "BALA", "M", "3B", 3},
                                                       {"GB3", "DEVI", "F", "3B", 1},
                                                       {"GB4", "SITI", "F", "3B", 2},
                                                       {"GC1", "TAN MEI LING", "F", "3C", 2},
                                                       {"GC2", "RAVI", "M", "3C", 1},
                                                       {"GD1", "KAMAL", "M", "4A", 2},
                                                       {"GD2", "AHMAD", "M", "4A", 1},
                                                       {"GD3", "FARAH", "F", "4A", 3}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear) VALUES (?, ?, ?, ?, ?, 0)"),
                           {QLatin1String(p.code), QLatin1String(p.name), QLatin1String(p.sex), QLatin1String(p.cls), p.seat});
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("3"));
    pages(*w)->setCurrentIndex(6);
    QCOMPARE(pages(*w)->currentIndex(), 6);
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    QCOMPARE(msgs().Texts, (QStringList{QStringLiteral("Generate ALL base on current record setting ?"),
                                        QStringLiteral("Sorting process completed.")}));
    QStringList seats;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT Class, SeqNo, Code FROM Student WHERE Code STARTING WITH 'G' "
                                              "ORDER BY Class, SeqNo, Code"));
    while (q.next()) seats << q.value(0).toString() + u':' + q.value(1).toString() + u':' + q.value(2).toString();
    QCOMPARE(seats, (QStringList{"3A:1:GA3", "3A:2:GA1", "3A:3:GA2",                //
                                 "3B:1:GB2", "3B:2:GB1", "3B:3:GB3", "3B:4:GB4",   // no CLASSSTD
                                 "3C:1:GC2", "3C:2:GC1",                           // CLASSSTD empty
                                 "4A:1:GD2", "4A:2:GD1", "4A:3:GD3"}));            // no CLASSSTD
  }

  // While another user is logged in, "Sort" does nothing and says nothing.
  void sortWaitsForOtherUsers() {
    QDir().mkpath(SysMem->LockFolder);
    TUserLockFile me, other;
    QVERIFY(me.Acquire(UserLockFileName(SysMem->LockFolder, QStringLiteral("ME"))));
    QVERIFY(other.Acquire(UserLockFileName(SysMem->LockFolder, QStringLiteral("OTHER"))));
    db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET ByGender = 0 WHERE Standard = '5'"));
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("5"));
    pages(*w)->setCurrentIndex(6);
    click(*w, NavBtn::nbEdit);
    w->findChild<QRadioButton*>(QStringLiteral("rgGender2"))->click();
    w->findChild<QPushButton*>(QStringLiteral("bBtnSort"))->click();
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'|')));
    QCOMPARE(stored(QStringLiteral("SELECT ByGender FROM ResultDef WHERE Standard = ?"), {QStringLiteral("5")}), 0);
    other.Release();
    w->findChild<QPushButton*>(QStringLiteral("bBtnSort"))->click();
    QCOMPARE(msgs().others.value(1), QStringLiteral("Sorting process completed."));
    QCOMPARE(stored(QStringLiteral("SELECT ByGender FROM ResultDef WHERE Standard = ?"), {QStringLiteral("5")}), 2);
  }

  // "Generate ALL" on "Result Grade" copies the bands of the standard shown to the standards
  // above it; a Cancel copies nothing.
  void generateAllGrades() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE GradeTbl SET MarkFrom = 80, MarkTo = 100 WHERE Standard = '3' AND Grade = 'A'"));
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("3"));
    pages(*w)->setCurrentIndex(3);
    const QString sql = QStringLiteral("SELECT MarkFrom FROM GradeTbl WHERE Standard = ? AND Grade = 'A'");
    msgs().SetAnswer(QMessageBox::Cancel);
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    msgs().SetAnswer(QMessageBox::Yes);
    QCOMPARE(msgs().others, QStringList{QStringLiteral("Generate ALL base on current record setting ?")});
    QCOMPARE(stored(sql, {QStringLiteral("4")}), 0);
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    for (const char* s : {"4", "5", "6"}) QCOMPARE(stored(sql, {QLatin1String(s)}), 80);
    for (const char* s : {"1", "2"}) QCOMPARE(stored(sql, {QLatin1String(s)}), 0);
  }

  // "Generate ALL" on "Result Default" names in its question what it copies to the standards
  // above and what each keeps: the pass mark goes up, each standard's Pass Grade stays its own.
  void generateAllResultDefaultNamesWhatItCopies() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET PassLev = 50, PassGrd = 'ABC' WHERE Standard = '3'"));
    db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET PassLev = 40, PassGrd = 'ABCD' WHERE Standard = '5'"));
    const auto back = qScopeGuard([this] {
      db().ExecuteNonQuery(QStringLiteral("UPDATE ResultDef SET PassLev = 40, PassGrd = NULL"));
    });
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("3"));
    pages(*w)->setCurrentIndex(5);
    QCOMPARE(pages(*w)->tabText(5), QStringLiteral("Result Default"));
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    QCOMPARE(msgs().others,
             QStringList{QStringLiteral("Generate ALL base on current record setting ?\n\n"
                                        "Standards 4 to 6 take standard 3's Pass Level Mark, Pass Level TP and the boxes "
                                        "ticked on the Result Default page, and Mark -110 and Max Days (Attendance) of the "
                                        "Co-Curriculum page.\nNot copied: the Pass Grade and the Seq No. Sorting Order; "
                                        "each standard keeps its own.")});
    const QString sql = QStringLiteral("SELECT PassLev, COALESCE(PassGrd, '') FROM ResultDef WHERE Standard = ?");
    QStringList after;
    for (const char* st : {"3", "4", "5", "6"}) {
      QSqlQuery q = db().Execute(sql, {QLatin1String(st)});
      QVERIFY(q.next());
      after << QLatin1String(st) + u':' + q.value(0).toString() + u':' + q.value(1).toString().trimmed();
    }
    QCOMPARE(after, (QStringList{"3:50:ABC", "4:50:", "5:50:ABCD", "6:50:"}));
    // From standard 5 the question names standard 6 alone.
    msgs().others.clear();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("5"));
    msgs().SetAnswer(QMessageBox::Cancel);
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    msgs().SetAnswer(QMessageBox::Yes);
    QVERIFY2(msgs().others.value(0).contains(QStringLiteral("\n\nStandard 6 takes standard 5's Pass Level Mark")),
             qPrintable(msgs().others.join(u'|')));
  }

  // From standard 6 "Generate ALL" has no standard above to copy to: it says so, and copies
  // nothing.
  void generateAllFromTheLastStandardSaysWhy() {
    db().ExecuteNonQuery(QStringLiteral("UPDATE GradeTbl SET MarkFrom = 70, MarkTo = 100 WHERE Standard = '6' AND Grade = 'A'"));
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("6"));
    pages(*w)->setCurrentIndex(3);
    w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->click();
    QCOMPARE(msgs().Texts, QStringList({QStringLiteral("Generate ALL base on current record setting ?"),
                                        QStringLiteral("Generate ALL copies these settings to the higher standards: there is "
                                                       "none above Standard 6. Choose the standard to copy from.")}));
    for (const char* s : {"1", "5"})
      QVERIFY(stored(QStringLiteral("SELECT MarkFrom FROM GradeTbl WHERE Standard = ? AND Grade = 'A'"), {QLatin1String(s)}) != 70);
  }

  // "+" on the "Subject" page: the new row is typed from its first column, the code, whichever
  // column the clerk was in before.
  void newSubjectRowStartsInItsFirstColumn() {
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM StdSubj WHERE Standard = '1'"));
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('1', 'BM', 'M', 1)"));
    auto w = open();
    w->show();
    auto* grid = w->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdStd"));
    QVERIFY(grid && grid->ColumnCount() > 3);
    grid->SetCol(3);  // "Type", the last column used
    QCOMPARE(grid->Col(), 3);
    click(*w, NavBtn::nbInsert);
    QCOMPARE(grid->Col(), 0);
    QCOMPARE(grid->ColumnTitle(grid->Col()), grid->ColumnTitle(0));
    click(*w, NavBtn::nbCancel);
  }

  void sortOrderText_data() {
    QTest::addColumn<int>("mainOrder");
    QTest::addColumn<int>("byGender");
    QTest::addColumn<QString>("text");
    QTest::newRow("name") << 0 << 0 << "(Order By Student Name)";
    QTest::newRow("id") << 1 << 0 << "(Order By Student ID)";
    QTest::newRow("girls first, id") << 1 << 2 << "(Order By P -> L; Student ID)";
  }
  void sortOrderText() {
    QFETCH(int, mainOrder);
    QFETCH(int, byGender);
    QFETCH(QString, text);
    QCOMPARE(TfrmStdSub::SortOrderText(mainOrder, byGender), text);
  }

  // A test's description typed in the grid is posted when the grid is left.
  void gridPostsOnLeaving() {
    auto w = open();
    w->show();
    QApplication::setActiveWindow(w.get());
    pages(*w)->setCurrentIndex(2);
    auto* grid = w->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdTest"));
    grid->setFocus();
    click(*w, NavBtn::nbEdit);
    grid->SetCol(1);
    QTest::keyClick(grid, 'U');
    QLineEdit* editor = nullptr;
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("jian 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setFocus();
    QVERIFY2(!w->DataModule()->tblTest->IsEditing(), qPrintable(msgs().Texts.join(u'|')));
    QCOMPARE(w->DataModule()->tblTest->FieldByName(QStringLiteral("TDESC")).AsString(), QStringLiteral("Ujian 1"));
    QSqlQuery q = db().Execute(QStringLiteral("SELECT COUNT(*) FROM TestFile WHERE Standard = '1' AND TDesc = 'Ujian 1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
  }

  // A double click on a test closes it, a second one opens it again.
  void testClosedToggles() {
    auto w = open();
    pages(*w)->setCurrentIndex(2);
    const QString sql = QStringLiteral("SELECT Closed FROM TestFile WHERE Standard = '1' AND TestNo = ?");
    const QString testNo = w->DataModule()->tblTest->FieldByName(QStringLiteral("TESTNO")).AsString();
    QCOMPARE(stored(sql, {testNo}), 0);
    w->grdTestDblClick();
    QCOMPARE(stored(sql, {testNo}), 1);
    auto* grid = w->findChild<qv::widgets::DBGrid*>(QStringLiteral("grdTest"));
    QCOMPARE(grid->ColumnTitle(3), QStringLiteral("Closed"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("Yes"));
    w->grdTestDblClick();
    QCOMPARE(stored(sql, {testNo}), 0);
  }
};

QV_REGISTER_TEST(tst_kdStd)
#include "tst_kdStd.moc"
