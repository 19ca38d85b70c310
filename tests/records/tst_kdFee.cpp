// The fee window, offscreen, on a real embedded school: reached under its menu name, a new
// collection typed through the navigator and its edits and generated on entering the grid,
// stored and listed, the header's display fields, the report window it opens under its own name
// (previewed and written to PDF from its factory layout), and the collection opened again.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/RbStore.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/RenderedReport.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/kdFee.h"
#include "records/kdFeeDm.h"
#include "records/kdFeeLs.h"
#include "shell/FormRegistry.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/Clerk.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_kdFee : public QObject {
  Q_OBJECT
  recordstest::School school_;
  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql) { main().db->ExecuteNonQuery(sql); }

  // A new BOOK collection of 4B for the year, typed into a fee window shown and active; none when
  // the window could not start it.
  std::unique_ptr<TfrmFees> startCollection(int year) {
    std::unique_ptr<TfrmFees> f(qobject_cast<TfrmFees*>(FindFormClass(QStringLiteral("frmFees"), main())(nullptr)));
    if (!f || !f->dm) return nullptr;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    f->activateWindow();
    auto* nav = f->findChild<DBNavigator*>(QStringLiteral("DBNavigator1"));
    if (!QTest::qWaitForWindowActive(f.get()) || !nav || !nav->BtnClick(NavBtn::nbInsert)) return nullptr;
    f->dm->tblM->FieldByName(QStringLiteral("TestYear")).SetValue(year);
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    f->dm->tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    return f;
  }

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
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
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
    msgs.errors.clear();

    QVERIFY(!f->grdDetail->PopupMenu());  // the grid has no popup menu
    // A fee code FEES does not hold is refused when its box is left.
    auto* cboFees = f->findChild<TLookupComboDlg*>(QStringLiteral("cboFees"));
    QVERIFY(cboFees);
    QTest::keyClicks(cboFees->Edit(), QStringLiteral("xx"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(cboFees->Edit(), &leave);
    QCOMPARE(msgs.errors, QStringList{QStringLiteral("Code XX Not Found !")});
    msgs.errors.clear();
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    f->dm->tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    // The first receipt is typed in any case and kept upper case; the amount takes at most three
    // digits and two decimals.
    auto* edtRecNo = f->findChild<DBEdit*>(QStringLiteral("edtRecNo"));
    auto* edtAmount = f->findChild<DBEdit*>(QStringLiteral("edtAmount"));
    QVERIFY(edtRecNo && edtAmount);
    edtRecNo->setFocus();
    QTest::keyClicks(edtRecNo, QStringLiteral("r0001"));
    QCOMPARE(edtRecNo->text(), QStringLiteral("R0001"));
    edtAmount->setFocus();
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("RecNo")).AsString(), QStringLiteral("R0001"));
    edtAmount->selectAll();
    QTest::keyClicks(edtAmount, QStringLiteral("1234"));
    QCOMPARE(edtAmount->text(), QStringLiteral("123"));
    edtAmount->selectAll();
    QTest::keyClicks(edtAmount, QStringLiteral("25.50"));
    QCOMPARE(edtAmount->text(), QStringLiteral("25.50"));
    edtRecNo->setFocus();
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("Amount")).AsFloat(), 25.5);
    QCOMPARE(f->findChild<DBEdit*>(QStringLiteral("edtFeeName"))->text(), QStringLiteral("Book fee"));
    QCOMPARE(f->findChild<DBEdit*>(QStringLiteral("edtClassDesc"))->text(), QStringLiteral("Four B"));
    f->grdDetailEnter();
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    QVERIFY(f->dm->OnProgress);                 // generation was shown in the progress window,
    QVERIFY(!TProgressDlg::Current());          // closed when it ended
    auto* grid = f->grdDetail;
    QVERIFY(grid);
    QCOMPARE(grid->PictureMaskOf(QStringLiteral("RecNo")), QStringLiteral("*!"));
    QCOMPARE(grid->PictureMaskOf(QStringLiteral("Amount")), QStringLiteral("{{{#[#][#][.[#][#]]}}}"));
    f->grdDetailExit();
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT LIST(RecNo, ',') FROM (SELECT RecNo FROM StuFeeD ORDER BY ItemNo)")).toString(),
             QStringLiteral("R0001,R0002,R0003"));
    QCOMPARE(f->dm->sqlLookup->RecordCount(), 1);

    // The school's report store holds the listing's factory layout ("Load Default").
    const QString folder = QStringLiteral("Student Fees Listing");
    QCOMPARE(RbLoadDefaultLayouts(*main().db, RbFolderFor(*main().db, folder), folder).size(), 1);
    // Print opens the fee listing, owned by the window.
    f->sBtnPrintClick();
    auto* rep = f->findChild<TrepFeeLs*>();
    QVERIFY(rep);
    QCOMPARE(rep->objectName(), QStringLiteral("repFeeLs"));
    QCOMPARE(rep->Criteria().Year, 2026);
    QCOMPARE(rep->Criteria().FromClass, QStringLiteral("4B"));

    // The listing from its factory layout: previewed (the receipts come out of FeeStr through
    // GetValue) and written to a PDF file.
    QStringList lines;
    rep->ppReport.PreviewHook = [&](const qv::report::RenderedReport& doc) {
      for (int p = 0; p < doc.pageCount(); ++p) lines << doc.pageLines(p);
    };
    rep->btnPrintClick(rep->btnPreview);
    const QString text = lines.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("R0003")) && text.contains(QStringLiteral("Pupil 2")) &&
                 text.contains(QStringLiteral("25.5")) && text.contains(QStringLiteral("Class: From 4B To 4B")),
             qPrintable(text + u'|' + msgs.errors.join(u'|') + u'|' + msgs.others.join(u'|')));
    // A year without collections prints nothing and says so.
    auto* speYear = rep->findChild<QSpinBox*>(QStringLiteral("speYear"));
    QVERIFY(speYear);
    speYear->setValue(2025);
    lines.clear();
    rep->btnPrintClick(rep->btnPreview);
    QVERIFY(lines.isEmpty());
    QVERIFY(msgs.others.contains(QStringLiteral("No record to print !")));
    speYear->setValue(2026);
    QTemporaryDir out;
    rep->chkPrnToFile->setChecked(true);
    rep->SaveDialogHook = [&](QString& file, int& type) {
      file = out.filePath(QStringLiteral("fees.pdf"));
      type = 5;  // PDF
      return true;
    };
    rep->btnPrintClick(rep->btnPrint);
    QFile pdf(out.filePath(QStringLiteral("fees.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'|')));

    // Opened again, the window shows the stored collection.
    f.reset();
    std::unique_ptr<TfrmFees> again(qobject_cast<TfrmFees*>(make(nullptr)));
    QVERIFY(again && again->dm);
    again->setAttribute(Qt::WA_DeleteOnClose, false);
    again->show();
    QCOMPARE(again->dm->tblM->FieldByName(QStringLiteral("RecNo")).AsString(), QStringLiteral("R0001"));
    QCOMPARE(again->dm->tblM->FieldByName(QStringLiteral("FeeName")).AsString(), QStringLiteral("Book fee"));
    QCOMPARE(again->dm->tblD->RecordCount(), 3);
    again->dm->tblD->Last();
    QCOMPARE(again->dm->tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Pupil 3"));
    QCOMPARE(again->dm->tblD->FieldByName(QStringLiteral("Amount")).AsFloat(), 25.5);
  }

  // The amount takes up to 999.99. "1500.5" typed into it loses its fourth digit to the picture:
  // the clerk hears it and reads under the field what it takes, and "150.5" is not stored as if
  // typed, neither from the header's edit nor from a receipt's cell. Typed again, it is the
  // clerk's own figure and is stored.
  void amountKeyRefusedIsNotStored() {
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmFees> f = startCollection(2027);
    QVERIFY(f);
    auto* nav = f->findChild<DBNavigator*>(QStringLiteral("DBNavigator1"));
    auto* edtRecNo = f->findChild<DBEdit*>(QStringLiteral("edtRecNo"));
    auto* edtAmount = f->findChild<DBEdit*>(QStringLiteral("edtAmount"));
    QVERIFY(edtRecNo && edtAmount);
    qvtest::clerk::Focus(edtRecNo);
    QTest::keyClicks(edtRecNo, QStringLiteral("r0001"));
    qvtest::clerk::Focus(edtAmount);
    QTest::keyClicks(edtAmount, QStringLiteral("1500.5"));
    QCOMPARE(edtAmount->text(), QStringLiteral("150.5"));
    auto* hint = f->findChild<QLabel*>(QStringLiteral("qvPictureHint"));
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("'0' refused: this field takes numbers up to 999.99"));
    // The message names the field, what it takes and the text left.
    const auto refused = [&msgs] {
      return msgs.errors.size() == 1 && msgs.errors[0].startsWith(QStringLiteral("A key typed into ")) &&
             msgs.errors[0].contains(QStringLiteral(" was refused (it takes numbers up to 999.99), so '150.5' is not what was "
                                                    "typed. Check it and type it again."),
                                     Qt::CaseInsensitive) &&
             msgs.errors[0].contains(QStringLiteral("Amount"), Qt::CaseInsensitive);
    };
    QTest::keyClick(edtAmount, Qt::Key_Tab);
    QVERIFY2(refused(), qPrintable(msgs.errors.join(u'|')));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("Amount")).AsFloat(), 0.0);  // as the new row began
    QVERIFY(edtAmount->hasFocus());
    // Typed over, it is the clerk's figure.
    msgs.errors.clear();
    QTest::keyClicks(edtAmount, QStringLiteral("150.5"));
    QTest::keyClick(edtAmount, Qt::Key_Tab);
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'|')));
    QCOMPARE(f->dm->tblM->FieldByName(QStringLiteral("Amount")).AsFloat(), 150.5);

    // A receipt's amount cell: the refused text stays in its cell to be mended, the row keeps
    // its amount. (The receipts were made on entering the grid, in a progress window that took
    // the activation with it.)
    f->grdDetailEnter();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    auto* grid = f->grdDetail;
    const int amount = grid->Model()->ColumnOf(QStringLiteral("Amount"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, amount)).center());
    qvtest::clerk::TypeCell(grid, QStringLiteral("1500.5"));
    QVERIFY2(refused(), qPrintable(msgs.errors.join(u'|')));
    QCOMPARE(grid->model()->index(1, amount).data().toString(), QStringLiteral("150.50"));
    QCoreApplication::processEvents();
    auto* cell = qobject_cast<QLineEdit*>(qvtest::clerk::FocusedCellEditor(grid));
    QVERIFY(cell);
    QCOMPARE(cell->text(), QStringLiteral("150.5"));
    msgs.errors.clear();
    qvtest::clerk::TypeCell(grid, QStringLiteral("99.9"));
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'|')));
    QCOMPARE(grid->model()->index(1, amount).data().toString(), QStringLiteral("99.90"));
    f->grdDetailExit();
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT LIST(CAST(Amount AS NUMERIC(9, 2)), ',') FROM (SELECT Amount FROM StuFeeD WHERE "
                                              "TestYear = 2027 ORDER BY StuID)"))
                 .toString(),
             QStringLiteral("150.50,99.90,150.50"));
  }

  // A new collection with its first receipt number left empty, and a click into the grid: the
  // message comes once, on a real box that takes the focus; after OK the clerk is in the receipt
  // box, types the number, and the grid then fills. (The grid took the focus back after each OK
  // as a new entry and told it again without end.)
  void missingKeyToldOnceThenTyped() {
    qvtest::MessageRecorder msgs;
    msgs.TakeFocus = 4;
    std::unique_ptr<TfrmFees> f = startCollection(2029);
    QVERIFY(f);
    auto* nav = f->findChild<DBNavigator*>(QStringLiteral("DBNavigator1"));
    auto* grid = f->grdDetail;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QTest::qWait(100);  // the window's own events after it took the focus back
    QCOMPARE(msgs.Texts, QStringList{QStringLiteral("Class, Year, Fees, Rec No. must have value ! ")});
    auto* edtRecNo = f->findChild<DBEdit*>(QStringLiteral("edtRecNo"));
    QCOMPARE(QApplication::focusWidget(), edtRecNo);
    QTest::keyClicks(edtRecNo, QStringLiteral("u0001"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QCOMPARE(msgs.Texts.size(), 1);
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    QCOMPARE(f->dm->tblD->FieldByName(QStringLiteral("RecNo")).AsString(), QStringLiteral("U0001"));
    f->grdDetailExit();
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT COUNT(*) FROM StuFeeD WHERE TestYear = 2029")).toInt(), 3);
  }

  // A receipt's cell refused for a key its picture refused ("7x5" leaves "75"), then typed again
  // with the same digits: the figure is the clerk's and is stored (the grid took the same text
  // for the refused one and kept it silently from the save, which stored the old amount).
  void sameDigitsTypedAgainAreStored() {
    qvtest::MessageRecorder msgs;
    std::unique_ptr<TfrmFees> f = startCollection(2028);
    QVERIFY(f);
    auto* nav = f->findChild<DBNavigator*>(QStringLiteral("DBNavigator1"));
    f->dm->tblM->FieldByName(QStringLiteral("RecNo")).SetValue(QStringLiteral("T0001"));
    f->dm->tblM->FieldByName(QStringLiteral("Amount")).SetValue(10);
    f->grdDetailEnter();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto* grid = f->grdDetail;
    const int amount = grid->Model()->ColumnOf(QStringLiteral("Amount"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, amount)).center());
    qvtest::clerk::TypeCell(grid, QStringLiteral("7x5"));
    QCOMPARE(msgs.errors.size(), 1);
    msgs.errors.clear();
    qvtest::clerk::TypeCell(grid, QStringLiteral("75"));
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'|')));
    QCOMPARE(grid->model()->index(0, amount).data().toString(), QStringLiteral("75.00"));
    f->grdDetailExit();
    QVERIFY(nav->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT FIRST 1 Amount FROM StuFeeD WHERE TestYear = 2028 ORDER BY StuID")).toDouble(),
             75.0);
  }
};

QV_REGISTER_TEST(tst_kdFee)
#include "tst_kdFee.moc"
