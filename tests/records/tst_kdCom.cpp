// The comment window, offscreen, on a real school: reached under its menu name with its header
// defaults and the open classes offered; a new document through the navigator whose first entry
// into the grid lists the class's active students in seat order (and refuses an incomplete key
// with its message), posted; the comment lookups' "+ New" handing the code it gets to the
// lookup dialog's search box; Print opening the Student Comment Listing.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/kdCom.h"
#include "records/kdComDm.h"
#include "records/kdSComLs.h"
#include "shell/FormRegistry.h"
#include "shell/kdTblComm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
int addCalls = 0;
// Stands in for the add-code panel: stores a code as the panel does and answers it.
QString FakeAddCode(TdmMain& main, QWidget*) {
  ++addCalls;
  main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('NEW1', 'Xin', 'Baru')"));
  return QStringLiteral("NEW1");
}

QStringList Column(Dataset& ds, const QString& field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(field).AsString();
  return out;
}
}  // namespace

class tst_kdCom : public QObject {
  Q_OBJECT
  recordstest::School school_{recordstest::School::RecordMessages};

  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }
  std::unique_ptr<TfrmComen> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmComen"), main());
    if (!make) return {};
    std::unique_ptr<TfrmComen> f(qobject_cast<TfrmComen*>(make(nullptr)));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("comform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.UserCode = QStringLiteral("SUP");
    SysMem->UserCode = QStringLiteral("SUP");  // the windows' rights
    SysMem->Supervisor = true;
    main().Session.Supervisor = true;
    main().Session.WorkDate = QDate(2024, 7, 1);
    exec(QStringLiteral("INSERT INTO SysConfig (StDate1, StDate2, SecuChk) VALUES ('2024-01-02', '2024-06-03', 0)"));
    const QString cls = QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?,?,?,?,?)");
    exec(cls, {"4B", "Empat Bestari", "4", 2, 0});
    exec(cls, {"4A", "Empat Amanah", "4", 1, 0});
    exec(cls, {"3Z", "Tiga Lama", "3", 9, 1});  // closed
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?)");
    exec(stu, {"S02", "Bala", "4B", "M", 2, 0});
    exec(stu, {"S01", "Aminah", "4B", "F", 1, 0});
    exec(stu, {"S09", "Old", "4B", "M", 3, 2023});
    exec(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G1', 'Hao', 'Baik')"));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }

  void newDocumentThroughTheWindow() {
    main().Session.WorkDate = QDate(2024, 1, 1);  // before the first semester: no semester yet
    auto f = openForm();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Comment Processing"));
    QCOMPARE(f->ClassCodes(), QStringList({"4A", "4B"}));
    QCOMPARE(f->PageControl1->tabText(0), QStringLiteral("Detail (Press F4 to begin Edit...)"));
    QCOMPARE(f->grdDetail->Columns().size(), 8);
    QCOMPARE(f->grdDetail->ColumnTitle(4), QStringLiteral("Comment 1"));

    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(f->dm->tblM->FieldValue(QStringLiteral("SmesYear")).toInt(), 2024);
    QVERIFY(f->dm->tblM->FieldValue(QStringLiteral("SmesNo")).isNull());
    f->grdDetailEnter();
    QVERIFY(school_.msgs->errors.contains(QStringLiteral("Class, Year, Smester# must have value ! ")));
    QVERIFY(f->dm->tblD->IsEmpty());

    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    f->dm->tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(2);
    QCOMPARE(f->findChild<QLineEdit*>(QStringLiteral("edtClassDesc"))->text(), QStringLiteral("Empat Bestari"));
    // Generating and posting show their progress in the progress window, closed at the end.
    QStringList shown;
    const TBatchProgressFn show = f->dm->OnProgress;
    QVERIFY(show);
    f->dm->OnProgress = [&shown, show](const TBatchProgress& p) {
      show(p);
      TfrmProgress* w = TProgressDlg::Current();
      if (!p.Finished && w) shown << w->windowTitle() + u'|' + w->Label1->text();
      if (p.Finished && w) shown << QStringLiteral("still open");
    };
    f->grdDetailEnter();
    QVERIFY(shown.contains(QStringLiteral("Generate Process|Generating record, Class: 4B")));
    QVERIFY(!f->Panel2->isEnabled());
    QCOMPARE(Column(*f->dm->tblD, QStringLiteral("StuID")), QStringList({"S01", "S02"}));
    f->dm->tblD->First();
    f->dm->tblD->Edit();
    f->dm->tblD->FieldByName(QStringLiteral("Comen1")).SetValue(QStringLiteral("G1"));
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT COUNT(*) FROM StuComeD WHERE Class='4B' AND SmesNo=2")).toInt(), 2);
    QVERIFY(shown.contains(QStringLiteral("Post Entry|Posting record, Class: 4B SmesYear: 2024 Smes#: 2")));
    QVERIFY(!shown.contains(QStringLiteral("still open")));
    QVERIFY(!TProgressDlg::Current());
    QCOMPARE(f->dm->sqlLookup->FieldValue(QStringLiteral("CLASS")).toString(), QStringLiteral("4B"));
    main().Session.WorkDate = QDate(2024, 7, 1);
  }

  void newCommentCode() {
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(f->AddCode == &AddCommentCode);  // the comment-code window's panel
    f->AddCode = &FakeAddCode;
    auto* combo = f->findChild<TLookupCombo*>(QStringLiteral("cboComen2"));
    QVERIFY(combo);
    QCOMPARE(combo->UserButton1Caption, QStringLiteral("+ New"));
    TfrmLookupDlg dlg(main().tblComen, combo->Selected);
    QVERIFY(combo->OnUserButton1Click);
    combo->OnUserButton1Click(dlg);
    QCOMPARE(addCalls, 1);
    QCOMPARE(dlg.edtSearchChr->text(), QStringLiteral("NEW1"));
    // The shared code table was read again: the new code is there for the lookups.
    QVERIFY(main().tblComen->Locate(QStringLiteral("Code"), QStringLiteral("NEW1")));
  }

  // Comment 1 is typed in its cell through the comment lookup; a code added through its "+ New"
  // (the comment-code window's add-code panel) can be picked there at once.
  void gridEditorPicksANewCode() {
    auto f = openForm();
    QVERIFY(f);
    QCOMPARE(f->dm->tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4B"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    f->grdDetailEnter();
    f->dm->tblD->First();
    const QString student = f->dm->tblD->FieldByName(QStringLiteral("StuID")).AsString();
    f->grdDetail->SetSelectedField(QStringLiteral("Comen1"));
    f->grdDetail->edit(f->grdDetail->currentIndex());
    auto* cell = f->grdDetail->findChild<TLookupCombo*>(QStringLiteral("cboGridComen1"));
    QVERIFY(cell);
    QCOMPARE(cell->Caption, QStringLiteral("Lookup Comment"));
    QCOMPARE(cell->UserButton1Caption, QStringLiteral("+ New"));

    // "+ New" in the cell's lookup dialog: the add-code panel stores NEW2.
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* add = qobject_cast<TfrmTblComm*>(w); add && add->isVisible() && add->AddPanelShown()) {
          QTest::keyClicks(add->findChild<QLineEdit*>(QStringLiteral("edtCode")), QStringLiteral("new2"));
          QTest::keyClicks(add->findChild<QLineEdit*>(QStringLiteral("edtCDesc")), QStringLiteral("Xin2"));
          QTest::keyClicks(add->findChild<QLineEdit*>(QStringLiteral("edtMDesc")), QStringLiteral("Baru2"));
          add->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        }
    });
    TfrmLookupDlg dlg(main().tblComen, cell->Selected);
    cell->OnUserButton1Click(dlg);
    QCOMPARE(dlg.edtSearchChr->text(), QStringLiteral("NEW2"));

    cell->Edit()->setText(QStringLiteral("NEW2"));
    f->grdDetail->CommitEditor();
    QCOMPARE(f->dm->tblD->FieldByName(QStringLiteral("Comen1")).AsString(), QStringLiteral("NEW2"));
    QCOMPARE(f->dm->tblD->FieldByName(QStringLiteral("Comen1Desc")).AsString(), QStringLiteral("Xin2"));
    f->grdDetailExit();
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT Comen1 FROM StuComeD WHERE Class='4B' AND SmesNo=2 AND StuID=?"),
                               {student}).toString(),
             QStringLiteral("NEW2"));
  }

  // On a new school the comment table is empty: the lookup still opens, so that its "+ New" adds
  // the first code, which is then chosen (it said "No Record Found !" and offered no way to add).
  void firstCodeOfANewSchool() {
    exec(QStringLiteral("DELETE FROM Comen"));
    main().tblComen->Refresh();
    auto f = openForm();
    QVERIFY(f);
    f->AddCode = &FakeAddCode;
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    f->grdDetailEnter();
    f->dm->tblD->First();
    f->grdDetail->SetSelectedField(QStringLiteral("Comen1"));
    f->grdDetail->edit(f->grdDetail->currentIndex());
    auto* cell = f->grdDetail->findChild<TLookupCombo*>(QStringLiteral("cboGridComen1"));
    QVERIFY(cell);
    QString searched;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<TfrmLookupDlg*>(w); dlg && dlg->isVisible()) {
          dlg->btnUser1->click();
          searched = dlg->edtSearchChr->text();
          dlg->btnOk->click();
        }
    });
    const bool chosen = cell->DropDown();
    QCOMPARE(searched, QStringLiteral("NEW1"));
    QVERIFY(chosen);
    QCOMPARE(cell->Edit()->text(), QStringLiteral("NEW1"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
    exec(QStringLiteral("DELETE FROM Comen WHERE Code = 'NEW1'"));
    exec(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G1', 'Hao', 'Baik')"));
    main().tblComen->Refresh();
  }

  void printOpensTheListing() {
    auto f = openForm();
    QVERIFY(f);
    f->sBtnPrint->click();
    auto* rep = f->findChild<TrepSComLs*>();
    QVERIFY(rep);
    QCOMPARE(rep->objectName(), QStringLiteral("repSComLs"));
  }
};

QV_REGISTER_TEST(tst_kdCom)
#include "tst_kdCom.moc"
