// The fee window, offscreen, on a real embedded school: reached under its menu name, a new
// collection entered through the navigator and generated on entering the grid, stored and listed,
// the header's display fields, and the report window it opens under its own name.
#include <QFile>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/RbFuncReg.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/kdFee.h"
#include "records/kdFeeDm.h"
#include "records/kdFeeLs.h"
#include "shell/FormRegistry.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_kdFee : public QObject {
  Q_OBJECT
  recordstest::School school_;
  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql) { main().db->ExecuteNonQuery(sql); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("feeform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->Supervisor = true;
    main().Session.UserCode = QStringLiteral("SUP");
    main().Session.Supervisor = true;
    main().Session.WorkDate = QDate(2026, 3, 2);
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4B', 'Four B', 'T01', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Fees (Code, Description, CDesc) VALUES ('BOOK', 'Book fee', 'Shu')"));
    for (int i = 1; i <= 3; ++i)
      main().db->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?, ?, '4B', 'F', ?, 0)"),
                                 {QStringLiteral("S0%1").arg(i), QStringLiteral("Pupil %1").arg(i), i});
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }

  void newCollection() {
    qvtest::MessageRecorder msgs;
    FormFactory make = FindFormClass(QStringLiteral("frmFees"), main());
    QVERIFY2(make, "frmFees is not registered");
    std::unique_ptr<TfrmFees> f(qobject_cast<TfrmFees*>(make(nullptr)));
    QVERIFY(f);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    QCOMPARE(f->windowTitle(), QStringLiteral("Fees Processing"));
    QVERIFY(f->dm);
    auto* nav = f->findChild<DBNavigator*>(QStringLiteral("DBNavigator1"));
    QVERIFY(nav);

    QVERIFY(nav->BtnClick(NavBtn::nbInsert));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("TestYear")).AsInteger(), 2026);
    // An incomplete key generates nothing and says why.
    f->grdDetailEnter();
    QVERIFY(msgs.Texts.contains(QStringLiteral("Class, Year, Fees, Rec No. must have value ! ")));
    QCOMPARE(f->dm->tblD->RecordCount(), 0);

    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    f->dm->tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    f->dm->tblM->FieldByName(QStringLiteral("RecNo")).SetValue(QStringLiteral("R0001"));
    f->dm->tblM->FieldByName(QStringLiteral("Amount")).SetValue(25.0);
    QCOMPARE(f->findChild<DBEdit*>(QStringLiteral("edtFeeName"))->text(), QStringLiteral("Book fee"));
    QCOMPARE(f->findChild<DBEdit*>(QStringLiteral("edtClassDesc"))->text(), QStringLiteral("Four B"));
    f->grdDetailEnter();
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    f->grdDetailExit();
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT LIST(RecNo, ',') FROM (SELECT RecNo FROM StuFeeD ORDER BY ItemNo)")).toString(),
             QStringLiteral("R0001,R0002,R0003"));
    QCOMPARE(f->dm->sqlLookup->RecordCount(), 1);

    // Print opens the fee listing, owned by the window.
    f->sBtnPrintClick();
    auto* rep = f->findChild<TrepFeeLs*>();
    QVERIFY(rep);
    QCOMPARE(rep->objectName(), QStringLiteral("repFeeLs"));
    QCOMPARE(rep->Criteria().Year, 2026);
    QCOMPARE(rep->Criteria().FromClass, QStringLiteral("4B"));

    // The factory layout renders the listing; the receipts come out of FeeStr through GetValue.
    rep->Data().Build(rep->Criteria());
    QFile file(QStringLiteral(":/reports/StudentFeesListing.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseLayoutFile(file.readAll(), &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->first().Folder, QStringLiteral("Student Fees Listing"));
    auto layout = qv::report::ReportLayout::fromJsonBytes(entries->first().Template, &error);
    QVERIFY2(layout, qPrintable(error));
    qv::report::FunctionRegistry functions;
    RegisterReportFunctions(&functions);
    qv::report::DatasetPipeline master(QStringLiteral("plMaster"), rep->Data().Master());
    qv::report::DatasetPipeline detail(QStringLiteral("plDetail"), rep->Data().Detail());
    qv::report::DatasetPipeline vars(QStringLiteral("plRepVar"), rep->tblRepVar);
    qv::report::ReportRenderer renderer(*layout);
    renderer.setFunctions(&functions);
    renderer.addPipeline(&master);
    renderer.addPipeline(&detail);
    renderer.addPipeline(&vars);
    qv::report::RenderedReport doc;
    QVERIFY2(renderer.render(doc), qPrintable(renderer.error()));
    QCOMPARE(doc.pageCount(), 1);
    const QString text = doc.pageLines(0).join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("R0003")) && text.contains(QStringLiteral("Pupil 2")), qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_kdFee)
#include "tst_kdFee.moc"
