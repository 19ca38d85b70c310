// The Table Listing window on a real school database: opened through the form registry with its
// defaults (the first table, its lowest and highest code, the report key and the one factory
// layout), a change of table, nothing printed for a refused range or an empty result, the
// factory layout rendered to PDF, and ShowTableListing preset to a table.
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/LookDlg.h"
#include "framework/RbRepIO.h"
#include "framework/RbStore.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/RenderedReport.h"
#include "shell/FormRegistry.h"
#include "shell/kdHDay.h"
#include "shell/kdTblLs.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Exercises the table listing window on one school database that initTestCase creates and the
// cases share, so database changes carry over while init empties the recorded messages before a
// case. Windows come from open(), which needs the registered forms, or in the last case from
// ShowTableListing. The cases work the combo boxes and buttons by object name, then compare the
// report key, template name, messages, data and rendered text with the few seeded rows. Those
// rows, Race C, I, M and TchSess P, T, fix the expected ranges, so changing the seed means
// changing the checks.
class tst_kdTblLs : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  // Returns null when the name is not registered or the form made is of another class, so callers
  // verify the result before using it.
  std::unique_ptr<TrepTblLs> open() {
    const FormFactory make = FindFormClass(QStringLiteral("repTblLs"), *school_.main);
    if (!make) return nullptr;
    std::unique_ptr<TrepTblLs> r(qobject_cast<TrepTblLs*>(make(nullptr)));
    // The unique_ptr owns the window. Deleting it on close as well would free it twice.
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  // The name must be that of an existing combo box of the window, because the found child is used
  // directly.
  QString code(const char* name, TrepTblLs& r) { return r.findChild<QComboBox*>(QLatin1String(name))->currentText(); }

 private Q_SLOTS:
  void initTestCase() {
    // A failed check in initTestCase makes Qt Test skip the cases, so none of them runs without
    // its database.
    QVERIFY2(school_.Create(QStringLiteral("tblls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(db(), QString());  // the factory layouts, as a new school gets them
    RegisterHolidayForms();
    // Both tables are emptied so that the rows below are their whole content. A leftover code
    // below C or above M would change the default range.
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM Race"));
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM TchSess"));
    // Inserted out of code order, so the expected default range C to M cannot come from taking the
    // first and last row inserted.
    for (const auto& [c, d] : {std::pair{"M", "MELAYU"}, {"C", "CINA"}, {"I", "INDIA"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Race (Code, Description) VALUES (?, ?)"),
                           {QString::fromLatin1(c), QString::fromLatin1(d)});
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('P', 'PAGI')"));
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO TchSess (Code, Description) VALUES ('T', 'PETANG')"));
  }
  void cleanupTestCase() { UnregisterHolidayForms(); }
  void init() {
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
  }

  void defaultsAndTypeChange() {
    auto r = open();
    QVERIFY(r);
    QCOMPARE(r->objectName(), QStringLiteral("repTblLs"));
    QCOMPARE(r->windowTitle(), QStringLiteral("Table Listing"));
    auto* type = r->findChild<QComboBox*>(QStringLiteral("cboRepType"));
    // The number of tables the window offers. It has to follow when a table is added to the list
    // or taken out.
    QCOMPARE(type->count(), 39);
    QCOMPARE(type->currentText(), QStringLiteral("Race"));
    QCOMPARE(code("cboFromCode", *r), QStringLiteral("C"));
    QCOMPARE(code("cboToCode", *r), QStringLiteral("M"));
    QCOMPARE(code("cboOrder", *r), QStringLiteral("Code"));
    QCOMPARE(r->ReportKey, QStringLiteral("Race Listing"));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Table Listing"));
    // Selecting another index emits the combo box's change signal, as a user's pick would, and the
    // table, both codes and the report key have to follow from that alone.
    type->setCurrentIndex(type->findText(QStringLiteral("Teacher Session")));
    QCOMPARE(r->Criteria().Table, QStringLiteral("TchSess"));
    QCOMPARE(code("cboFromCode", *r), QStringLiteral("P"));
    QCOMPARE(code("cboToCode", *r), QStringLiteral("T"));
    QCOMPARE(r->ReportKey, QStringLiteral("Teacher Session Listing"));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Table Listing"));
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'|')));
  }

  // Each box of the range picks from the table's codes, shown as Code and Description.
  void pickFromTheLookup() {
    auto r = open();
    r->show();
    QStringList seen;
    qvtest::OnNextModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
      if (!dlg) return;
      seen << dlg->windowTitle();
      dlg->DataSet()->Locate(QStringLiteral("Code"), QStringLiteral("I"));
      dlg->Ok();
    });
    r->findChild<QPushButton*>(QStringLiteral("btnPickTo"))->click();
    QCOMPARE(seen, QStringList{QStringLiteral("Lookup")});
    // The pick for the upper box leaves the lower one alone: the range goes from C to M to C to I.
    QCOMPARE(code("cboFromCode", *r), QStringLiteral("C"));
    QCOMPARE(code("cboToCode", *r), QStringLiteral("I"));
    qvtest::OnNextModal([&](QWidget* w) {
      auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
      if (!dlg) return;
      dlg->DataSet()->Locate(QStringLiteral("Code"), QStringLiteral("I"));
      dlg->Ok();
    });
    r->findChild<QPushButton*>(QStringLiteral("btnPickFrom"))->click();
    QCOMPARE(code("cboFromCode", *r), QStringLiteral("I"));
    QVERIFY(r->PrepareData());
    QCOMPARE(r->Data().Master()->RecordCount(), 1);
  }

  void nothingPrintedOnFailure() {
    auto r = open();
    bool previewed = false;
    // The hook stands in for the preview and notes whether a rendered report got that far. It
    // covers both clicks below.
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    // M to C is a reversed range, which is refused with an error before any search for records
    // matters.
    r->findChild<QComboBox*>(QStringLiteral("cboFromCode"))->setEditText(QStringLiteral("M"));
    r->findChild<QComboBox*>(QStringLiteral("cboToCode"))->setEditText(QStringLiteral("C"));
    r->btnPreview->click();
    QCOMPARE(msgs().errors, QStringList{QStringLiteral("Invalid Range For Code")});
    r->findChild<QComboBox*>(QStringLiteral("cboFromCode"))->setEditText(QStringLiteral("N"));
    r->findChild<QComboBox*>(QStringLiteral("cboToCode"))->setEditText(QStringLiteral("Z"));
    r->btnPreview->click();
    QCOMPARE(msgs().others, QStringList{QStringLiteral("No record to print !")});
    QVERIFY(!previewed);
  }

  void factoryLayoutRendersToPdf() {
    auto r = open();
    // Index 1 is the order by description, as the Rep_Order check below confirms. The range is
    // still given in codes.
    r->findChild<QComboBox*>(QStringLiteral("cboOrder"))->setCurrentIndex(1);
    QVERIFY(r->PrepareData());
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Order")).toString(), QStringLiteral("Description"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Code: From C To M"));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("Race Listing")) && text.indexOf(QStringLiteral("CINA")) >= 0 &&
                 text.indexOf(QStringLiteral("INDIA")) < text.indexOf(QStringLiteral("MELAYU")),
             qPrintable(text));
    const QString pdf = school_.folder.filePath(QStringLiteral("race.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A PDF file starts with these four bytes, so this tells a real export from an empty or
    // foreign file.
    QVERIFY(f.read(4) == "%PDF");
    // Another table's key finds the same factory layout.
    QVERIFY(r->SelectTable(QStringLiteral("TchSess")));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Table Listing"));
    QVERIFY(r->PrepareData());
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    // The loop below appends. Without clearing, MELAYU from the Race pages would still be in the
    // text and the last condition would fail.
    text.clear();
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("Teacher Session Listing")) && text.contains(QStringLiteral("PETANG")) &&
                 !text.contains(QStringLiteral("MELAYU")),
             qPrintable(text));
  }

  // A layout the user chose for one table's key serves that table; the others keep the factory one.
  void ownLayoutPerKey() {
    const int folder = RbFindFolder(db(), QStringLiteral("Table Listing"));
    const QByteArray factory = RbItemTemplate(db(), RbFindItem(db(), folder, QStringLiteral("*Table Listing")));
    QVERIFY(!factory.isEmpty());
    // The stored layout is a copy of the factory one under another name, so the template name is
    // what tells them apart. A negative result counts as failure.
    QVERIFY(RbStoreLayout(db(), folder, QStringLiteral("Sessions Own"), factory, 0) >= 0);
    // The choice is tied to form, report key and user together. The key must equal the window's
    // ReportKey for TchSess, and the user must be the one signed in.
    db().ExecuteNonQuery(
        QStringLiteral("INSERT INTO RB_User (Form_Name, Report_ID, User_ID, Report_Name) VALUES (?, ?, ?, ?)"),
        {QStringLiteral("repTblLs"), QStringLiteral("Teacher Session Listing"), school_.sysMem->UserCode,
         QStringLiteral("Sessions Own")});
    auto r = open();
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Table Listing"));
    QVERIFY(r->SelectTable(QStringLiteral("TchSess")));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("Sessions Own"));
    // Going back to Race shows that the own layout does not stick to the window once another table
    // is selected.
    QVERIFY(r->SelectTable(QStringLiteral("Race")));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Table Listing"));
    // The database is shared, so the choice is removed before the next case opens a window.
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM RB_User"));
  }

  void showTableListing() {
    // Modal: the listing is up, preset to the table, until it is closed; then it is freed.
    QPointer<TrepTblLs> seen;
    // Copied out inside the handler, because the window is gone by the time the checks run.
    QString table, from, to;
    qvtest::OnNextModal([&](QWidget* w) {
      seen = qobject_cast<TrepTblLs*>(w);
      if (!seen) return;
      table = seen->Criteria().Table;
      from = code("cboFromCode", *seen);
      to = code("cboToCode", *seen);
      seen->close();
    });
    // The name is given in capitals and the criteria hold TchSess, so the table is found
    // regardless of case and its listed spelling is used.
    ShowTableListing(*school_.main, QStringLiteral("TCHSESS"));
    QCOMPARE(table, QStringLiteral("TchSess"));
    QCOMPARE(from, QStringLiteral("P"));
    QCOMPARE(to, QStringLiteral("T"));
    // Deletion on close is deferred to the event loop, which does not run here. Delivering those
    // events by hand frees the window, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen);
    QVERIFY(!FindFormByName(QStringLiteral("repTblLs")));
    // Users is not one of the tables that can be listed, so the call throws instead of opening a
    // window.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, ShowTableListing(*school_.main, QStringLiteral("Users")));
  }
};

QV_REGISTER_TEST(tst_kdTblLs)
#include "tst_kdTblLs.moc"
