// The co-curriculum windows open from their menu items under their names; the mark sheet's entry
// into the grid needs the standard's result settings and lists the class's group members; the
// SEGAK sheet's entry needs the "HEALTH" right and its Print opens the score report.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "cocurricular/CocurricularForms.h"
#include "cocurricular/kdCcMark.h"
#include "cocurricular/kdCcMarkDm.h"
#include "cocurricular/kdSegk.h"
#include "cocurricular/kdSegkDm.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;
using qv::widgets::NavBtn;

namespace {
// What a user's choice in a combo does: the item shown and its value written.
void Choose(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i);
  Q_EMIT box->activated(i);
}
}  // namespace

class tst_CocurricularForms : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowsFromMenuItems() {
    CC_SCHOOL(school, "ccforms.fdb");
    RegisterCocurricularForms();
    RegisterCocurricularForms();  // a second call is harmless
    SysMem->ServiceUser = true;
    const QList<std::pair<const char*, const char*>> windows{{"frmCcMark", "Co-Curriculum Mark Processing"},
                                                             {"frmSegk", "Segak Processing"},
                                                             {"frmGrow", "Height and Weight Processing"},
                                                             {"frmStdSgk", "Standard Maintenance (Segak)"}};
    for (const auto& [name, caption] : windows) {
      const TMenuDef* item = FindMenuDef(QLatin1String(name));
      QVERIFY2(item, name);
      const FormFactory make = FindFormClass(MenuFormName(QLatin1String(item->Name), false), main);
      QVERIFY2(make, name);
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->objectName(), QLatin1String(name));
      QCOMPARE(w->windowTitle(), QLatin1String(caption));
    }
    QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
  }

  void markWindow() {
    CC_SCHOOL(school, "ccwin.fdb");
    SysMem->ServiceUser = true;
    TfrmCcMark w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!w.chkReGen->isHidden());
    QVERIFY(!w.sBtnPrint->isEnabled());
    auto* cls = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
    auto* type = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboType"));
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    Choose(cls, QStringLiteral("3A"));
    Choose(type, QStringLiteral("Persatuan"));
    QCOMPARE(w.dm->tblM->FieldValue(QStringLiteral("CcType")).toString(), QStringLiteral("C"));
    // Without result settings the grid is not entered.
    Exec(main, QStringLiteral("DELETE FROM ResultDef"));
    w.grdDetailEnter();
    QVERIFY(w.dm->tblD->IsEmpty());
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("Standard 3 has no result settings !")));
    Exec(main, QStringLiteral("INSERT INTO ResultDef (Standard, CcM110) VALUES ('3', 1)"));
    w.grdDetailEnter();
    QCOMPARE(Rows(*w.dm->tblD), QStringList{"1:S01"});
    QCOMPARE(w.grdDetail->ColumnTitle(4), QStringLiteral("Attd."));
    QCOMPARE(w.grdDetail->ColumnTitle(14), QStringLiteral("Khidm."));
    QCOMPARE(w.grdDetail->FixedCols(), 4);
    w.DBNavigator1->BtnClick(NavBtn::nbCancel);
  }

  void segakWindow() {
    CC_SCHOOL(school, "segkwin.fdb");
    RegisterCocurricularForms();
    SysMem->ServiceUser = true;  // the navigator's rights: all (the class right reads the session)
    Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    Exec(main, QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('3A', 'PJ', 'T07')"));
    Login(main, QStringLiteral("T07"), false);
    TfrmSegk w(main);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* cls = w.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
    QCOMPARE(cls->count(), 1);  // the subject teacher's class
    QVERIFY(w.sBtnPrint->isEnabled());  // the score report is registered
    QVERIFY(w.DBNavigator1->BtnClick(NavBtn::nbInsert));
    Choose(cls, QStringLiteral("3A"));
    w.grdDetailEnter();
    QVERIFY(w.dm->tblD->IsEmpty());
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("You have no right to add/edit/delete.")));
    w.DBNavigator1->BtnClick(NavBtn::nbCancel);
    // The health teacher enters.
    Login(main, QStringLiteral("T02"), false);
    TfrmSegk h(main);
    h.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(h.DBNavigator1->BtnClick(NavBtn::nbInsert));
    {
      auto* c = h.findChild<qv::widgets::DBComboBox*>(QStringLiteral("cboClass"));
      Choose(c, QStringLiteral("3A"));
    }
    h.grdDetailEnter();
    QCOMPARE(h.dm->tblD->RecordCount(), 3);
    QCOMPARE(h.grdDetail->ColumnTitle(7), QStringLiteral("JKM"));
    h.DBNavigator1->BtnClick(NavBtn::nbCancel);
  }
};

QV_REGISTER_TEST(tst_CocurricularForms)
#include "tst_CocurricularForms.moc"
