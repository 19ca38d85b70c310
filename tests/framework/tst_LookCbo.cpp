// The lookup code edits on a real table: a code set by program reads its row, typed codes are
// checked (type, existence, required), letters are refused in an integer code, a code chosen
// from the dialog fills the edit and reaches the bound field, and the drop-down form re-reads
// its query first. Opened on an empty list, it says so, and where the list's rows are made when
// it knows.
#include <QApplication>
#include <QTest>
#include <memory>

#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "platform/data/SqlDataset.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

class tst_LookCbo : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void codeEdits();
  void emptyListSaysWhereRowsAreMade();
};

void tst_LookCbo::codeEdits() {
  auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("lookcbo.fdb"));
  QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
  auto db = tdb->Connect();
  db->ExecuteNonQuery(QStringLiteral("CREATE TABLE LkCls (Code VARCHAR(2) NOT NULL PRIMARY KEY, CDesc VARCHAR(20), "
                                     "Std SMALLINT)"));
  db->ExecuteNonQuery(QStringLiteral("CREATE TABLE LkNum (Code INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))"));
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO LkCls VALUES ('4A', 'Four A', 4)"));
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO LkCls VALUES ('5B', 'Five B', 5)"));
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO LkNum VALUES (12, 'Twelve')"));
  QStringList msgs;
  qvtest::MessageHookGuard hook([&](TMsgKind, const QString& t, QMessageBox::StandardButtons) {
    msgs << t;
    return QMessageBox::Ok;
  });

  // A query with a parameter of its own: the code is looked up within it.
  SqlQuery cls;
  cls.SetConnection(db.get());
  cls.SetSQL(QStringLiteral("SELECT Code, CDesc FROM LkCls WHERE Std >= :MinStd ORDER BY Code"));
  cls.SetParam(QStringLiteral("MinStd"), 4);
  cls.Open();
  QWidget w;
  auto* edt = new TLookupComboDlg(&w);
  edt->SetLookupTable(&cls);
  edt->LookupField = QStringLiteral("Code");
  edt->UnboundDisplayLabel = QStringLiteral("Class");
  edt->AssignText(QStringLiteral("4A"));
  QCOMPARE(edt->LookupFieldValue(QStringLiteral("cdesc")).toString(), QStringLiteral("Four A"));
  QVERIFY(edt->ValidateText());
  edt->Edit()->setText(QStringLiteral("9Z"));
  QVERIFY(!edt->ValidateText());
  QCOMPARE(msgs.takeLast(), QStringLiteral("Class 9Z Not Found !"));
  edt->Edit()->setText(QString());
  QVERIFY(edt->ValidateText());  // empty passes unless required
  edt->UnboundRequired = true;
  QVERIFY(!edt->ValidateText());
  QCOMPARE(msgs.takeLast(), QStringLiteral("Class Must Have Value !"));
  cls.SetParam(QStringLiteral("MinStd"), 5);
  cls.Refresh();
  edt->AssignText(QStringLiteral("4A"));  // outside the query's own condition
  QVERIFY(!edt->HasRecord());

  // An integer code: letters are refused as typed; a text set by program is checked.
  SqlTable num;
  num.SetConnection(db.get());
  num.SetTableName(QStringLiteral("LkNum"));
  num.Open();
  auto* edtNum = new TLookupComboDlg(&w);
  edtNum->SetLookupTable(&num);
  edtNum->LookupField = QStringLiteral("Code");
  edtNum->UnboundFieldType = FieldType::Integer;
  edtNum->UnboundDisplayLabel = QStringLiteral("No.");
  w.show();
  edtNum->Edit()->setFocus();
  QTest::keyClicks(edtNum->Edit(), QStringLiteral("1a2"));
  QCOMPARE(edtNum->Text(), QStringLiteral("12"));
  QVERIFY(edtNum->ValidateText());
  QCOMPARE(edtNum->LookupFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Twelve"));
  edtNum->Edit()->setText(QStringLiteral("12x"));
  QVERIFY(!edtNum->ValidateText());
  QCOMPARE(msgs.takeLast(), QStringLiteral("12x Is Not a Valid Integer Value !"));
  edtNum->AssignText(QStringLiteral("12"));  // mended before the focus leaves it

  // Bound to a field: a code chosen in the dialog fills the edit and reaches the field.
  MemDataset doc;
  doc.AddField(QStringLiteral("Class"), FieldType::String, 2);
  doc.CreateDataSet();
  doc.AppendRecord({QString()});
  DataSource src(&doc);
  cls.SetParam(QStringLiteral("MinStd"), 4);
  cls.Refresh();
  auto* bound = new TLookupCombo(&w);
  bound->SetDataSource(&src);
  bound->SetDataField(QStringLiteral("Class"));
  bound->SetLookupTable(&cls);
  bound->LookupField = QStringLiteral("Code");
  int reopened = 0;
  bound->OnBeforeDropDown = [&] { ++reopened; };
  qvtest::OnNextModal([](QWidget* m) {
    if (auto* dlg = qobject_cast<TfrmLookupDlg*>(m)) {
      dlg->DataSet()->Locate(QStringLiteral("Code"), QStringLiteral("5B"));
      dlg->Ok();
    }
  });
  QVERIFY(bound->DropDown());
  QCOMPARE(reopened, 1);
  QCOMPARE(bound->Text(), QStringLiteral("5B"));
  QCOMPARE(bound->LookupFieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Five B"));
  QCOMPARE(doc.State(), DataSetState::Edit);
  doc.Post();
  QCOMPARE(doc.FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("5B"));

  // Without a lookup table: a message, nothing else.
  TLookupComboDlg none;
  QVERIFY(!none.ValidateText());
  QCOMPARE(msgs.takeLast(), QStringLiteral("No lookup table/lookup field specified !"));
  QVERIFY2(msgs.isEmpty(), qPrintable(msgs.join(u'|')));
}

QV_REGISTER_TEST(tst_LookCbo)
#include "tst_LookCbo.moc"

void tst_LookCbo::emptyListSaysWhereRowsAreMade() {
  auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("lookempty.fdb"));
  QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
  auto db = tdb->Connect();
  db->ExecuteNonQuery(QStringLiteral("CREATE TABLE LkPos (Code VARCHAR(8) NOT NULL PRIMARY KEY, Description VARCHAR(35))"));
  QStringList msgs;
  qvtest::MessageHookGuard hook([&](TMsgKind, const QString& t, QMessageBox::StandardButtons) {
    msgs << t;
    return QMessageBox::Ok;
  });
  SqlTable pos;
  pos.SetConnection(db.get());
  pos.SetTableName(QStringLiteral("LkPos"));
  pos.Open();
  MemDataset doc;
  doc.AddField(QStringLiteral("PosTitle"), FieldType::String, 8);
  doc.CreateDataSet();
  doc.AppendRecord({QString()});
  DataSource src(&doc);
  QWidget w;
  auto* edt = new TLookupCombo(&w);
  edt->SetDataSource(&src);
  edt->SetDataField(QStringLiteral("PosTitle"));
  edt->SetLookupTable(&pos);
  edt->LookupField = QStringLiteral("Code");
  w.show();

  // Without a hint: the bare message.
  QVERIFY(!edt->DropDown());
  QCOMPARE(msgs, QStringList{QStringLiteral("No Record Found !")});
  msgs.clear();
  // With one: where the rows are made, as the interface shows it (translated, the English kept).
  edt->SetEmptyHint(QStringLiteral("No positions yet: add them in Setup"));
  QCOMPARE(edt->TranslatableCount(), 1);
  QCOMPARE(edt->TranslatableKey(0), QStringLiteral("No positions yet: add them in Setup"));
  QVERIFY(!edt->DropDown());
  QCOMPARE(msgs, QStringList{QStringLiteral("No Record Found !\n\nNo positions yet: add them in Setup")});
  msgs.clear();
  edt->SetTranslatedText(0, QStringLiteral("Belum ada jawatan"));
  QVERIFY(!edt->DropDown());
  QCOMPARE(msgs, QStringList{QStringLiteral("No Record Found !\n\nBelum ada jawatan")});
  QCOMPARE(edt->TranslatableKey(0), QStringLiteral("No positions yet: add them in Setup"));
  msgs.clear();

  // Once a row is made, the list opens (re-read as it drops down) and says nothing.
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO LkPos VALUES ('GB', 'Guru Besar')"));
  qvtest::OnNextModal([](QWidget* m) {
    if (auto* dlg = qobject_cast<TfrmLookupDlg*>(m)) dlg->Ok();
  });
  QVERIFY(edt->DropDown());
  QCOMPARE(edt->Text(), QStringLiteral("GB"));
  QVERIFY2(msgs.isEmpty(), qPrintable(msgs.join(u'|')));
}
