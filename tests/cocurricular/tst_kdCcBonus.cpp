// The bonus window lists the current students of a class in all three groups ("A00" counts),
// posts every bonus in one transaction (a failing row writes none), and asks before closing over
// edits not posted.
#include <QPushButton>
#include <QTest>

#include "cocurricular/kdCcBonus.h"
#include "framework/LookCbo.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
QStringList Codes(const QList<TfrmCcBonus::TStudentBonus>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.Code;
  return out;
}
QStringList Bonuses(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT Code, ExBonus FROM Student ORDER BY Code"));
  while (q.next()) out << q.value(0).toString() + u':' + q.value(1).toString();
  return out;
}
void SetBonus(TfrmCcBonus& w, const QString& code, int bonus) {
  QVERIFY(w.tblStuCc->Locate(QStringLiteral("CODE"), code));
  w.tblStuCc->Edit();
  w.tblStuCc->FieldByName(QStringLiteral("BONUS")).SetValue(bonus);
  w.tblStuCc->Post();
}
}  // namespace

class tst_kdCcBonus : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void listsStudentsOfAllThreeGroups() {
    CC_SCHOOL(school, "ccbonus_list.fdb");
    const QString groups = QStringLiteral("UPDATE Student SET ExC1=?, ExC2=?, ExC3=?, ExBonus=? WHERE Code=?");
    const QVariant null{QMetaType(QMetaType::QString)};
    Exec(main, groups, {"A00", "A00", "A00", 2, "S03"});  // "A00" counts as set
    Exec(main, groups, {"P01", "K01", null, 0, "S02"});   // no sport
    Exec(main, groups, {"P01", "K01", "S01", 0, "S04"});  // left
    Exec(main, groups, {"P01", "K01", "S01", 0, "S05"});  // graduated
    const auto rows = TfrmCcBonus::Students(*main.db, QStringLiteral("3A"));
    QCOMPARE(Codes(rows), (QStringList{"S01", "S03"}));  // by seat
    QCOMPARE(rows[1].Bonus, 2);
    QCOMPARE(Codes(TfrmCcBonus::Students(*main.db, QStringLiteral("3B"))), QStringList{"S11"});
    QVERIFY(TfrmCcBonus::Students(*main.db, QStringLiteral("9Z")).isEmpty());
  }

  void postIsAllOrNone() {
    CC_SCHOOL(school, "ccbonus_post.fdb");
    // The school refuses any change of S11's record.
    Exec(main, QStringLiteral("CREATE EXCEPTION E_NO_S11 'S11 is locked'"));
    Exec(main, QStringLiteral("CREATE TRIGGER T_NO_S11 FOR Student BEFORE UPDATE AS BEGIN "
                              "IF (NEW.Code = 'S11') THEN EXCEPTION E_NO_S11; END"));
    const QStringList before = Bonuses(main);
    // The second update fails: the first is not kept.
    QVERIFY_THROWS_EXCEPTION(std::exception, TfrmCcBonus::PostBonuses(*main.db, qvtest::SupervisorSession(), {{"S01", {}, {}, {}, "3A", 1, 5},
                                                                                  {"S11", {}, {}, {}, "3B", 1, 7}}));
    QCOMPARE(Bonuses(main), before);
    QVERIFY(!main.db->InTransaction());
    TfrmCcBonus::PostBonuses(*main.db, qvtest::SupervisorSession(), {});  // nothing to write
    QCOMPARE(Bonuses(main), before);
    int told = 0;
    TfrmCcBonus::PostBonuses(*main.db, qvtest::SupervisorSession(), {{"S01", {}, {}, {}, "3A", 1, 5}, {"S02", {}, {}, {}, "3A", 2, -3}},
                             [&](int done, const TfrmCcBonus::TStudentBonus&) { QCOMPARE(done, told++); });
    QCOMPARE(told, 2);
    QVERIFY(Bonuses(main).contains(QStringLiteral("S01:5")));
    QVERIFY(Bonuses(main).contains(QStringLiteral("S02:-3")));
  }

  void windowGeneratePostAndClose() {
    CC_SCHOOL(school, "ccbonus_win.fdb");
    TfrmCcBonus w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!w.btnPost->isEnabled());
    QCOMPARE(w.grdDetail->FixedCols(), 6);
    // An unknown class.
    w.cboClass->SetText(QStringLiteral("9Z"));
    QVERIFY(!w.cboClassExit());
    QVERIFY(school.msgs->errors.contains(QStringLiteral("Class 9Z Not Found !")));
    w.btnGenClick();
    QVERIFY(w.tblStuCc->IsEmpty());
    QVERIFY(!w.btnPost->isEnabled());
    // Generate, edit; changing the class empties the list and writes nothing.
    w.cboClass->SetText(QStringLiteral("3A"));
    QVERIFY(w.cboClassExit());
    w.btnGenClick();
    QCOMPARE(w.tblStuCc->RecordCount(), 1);
    QVERIFY(w.btnPost->isEnabled());
    QVERIFY(!w.Changed);
    SetBonus(w, QStringLiteral("S01"), 4);
    QVERIFY(w.Changed);
    w.cboClassChange();
    QVERIFY(w.tblStuCc->IsEmpty());
    QVERIFY(!w.Changed);
    QVERIFY(!w.btnPost->isEnabled());
    QVERIFY(Bonuses(main).contains(QStringLiteral("S01:0")));
    // An edit not posted asks on closing; No keeps the window.
    w.btnGenClick();
    SetBonus(w, QStringLiteral("S01"), 4);
    school.msgs->Answer = [](const QString&) { return QMessageBox::No; };
    school.msgs->Texts.clear();
    QVERIFY(!w.close());
    QCOMPARE(school.msgs->Texts, QStringList{"Changes have been made, exit anyway without post ?"});
    // Post writes, empties the list, and closing asks nothing.
    w.btnPostClick();
    QVERIFY(Bonuses(main).contains(QStringLiteral("S01:4")));
    QVERIFY(w.tblStuCc->IsEmpty());
    QVERIFY(!w.Changed);
    school.msgs->Texts.clear();
    QVERIFY(w.close());
    QVERIFY(school.msgs->Texts.isEmpty());
  }
};

QV_REGISTER_TEST(tst_kdCcBonus)
#include "tst_kdCcBonus.moc"
