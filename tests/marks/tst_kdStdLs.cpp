// The Standard Subject Listing on a real school database: the subjects of a range of standards in
// standard and subject order with their descriptions (a subject the subject table lacks is left
// out); the window's defaults, a refused range and an empty range printing nothing; the factory
// layout rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/StdSubLsData.h"
#include "marks/kdStdLs.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Leaves the dataset at its end. The rows keep the order they were read in, as in "3/BC", so
// comparing the list checks the sorting as well as the content.
QStringList Rows(Dataset& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next())
    out << ds.FieldValue(QStringLiteral("STANDARD")).toString() + u'/' + ds.FieldValue(QStringLiteral("SUBJECT")).toString();
  return out;
}
}  // namespace

// The tests share one database filled once in initTestCase, and none of them changes StdSubj or
// Subject afterwards, so they can run alone or in any order. The accessors dereference pointers
// held by school_, so they must not be used before Create has succeeded.
class tst_kdStdLs : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  // Makes the window through the registry by its class name, so an unregistered form comes back as
  // null. Delete-on-close is switched off because the unique_ptr owns the window; closing it would
  // otherwise destroy it a second time.
  std::unique_ptr<TrepStdSubLs> open() {
    const FormFactory make = FindFormClass(QStringLiteral("repStdSubLs"), *school_.main);
    if (!make) return nullptr;
    std::unique_ptr<TrepStdSubLs> r(qobject_cast<TrepStdSubLs*>(make(nullptr)));
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  QComboBox* combo(TrepStdSubLs& r, const char* name) { return r.findChild<QComboBox*>(QLatin1String(name)); }

 private Q_SLOTS:
  void initTestCase() {
    // A failure here ends initTestCase, and Qt Test then runs none of the test functions, so they
    // need no check of their own for a missing database.
    QVERIFY2(school_.Create(QStringLiteral("stdls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(db(), QString());
    // Must come before the first open(), which finds the form only in the registry.
    RegisterMarksForms();
    // Both tables are emptied so that the expected lists need to hold only the rows inserted
    // below.
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM StdSubj"));
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM Subject"));
    for (const auto& [code, desc, cdesc] : {std::tuple{"BM", "Bahasa Melayu", "国语"}, {"BC", "Bahasa Cina", "华文"},
                                            {"MT", "Matematik", "数学"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Subject (Code, Description, CDesc) VALUES (?, ?, ?)"),
                           {QLatin1String(code), QLatin1String(desc), QString::fromUtf8(cdesc)});
    // Inserted out of order on purpose, so that a listing without sorting fails. 3/XX has no row
    // in Subject, and 2/MT is the one row of type T.
    for (const auto& [std, subj, type] : {std::tuple{"3", "MT", "M"}, {"3", "BM", "M"}, {"3", "BC", "G"},
                                          {"4", "BM", "M"}, {"2", "MT", "T"}, {"3", "XX", "M"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES (?, ?, ?, 1)"),
                           {QLatin1String(std), QLatin1String(subj), QLatin1String(type)});
  }
  // Runs before each test function and each data row. The tests compare whole message lists, so a
  // message left from an earlier one would fail them.
  void init() {
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
  }

  // The rows of a range in standard and subject order; a subject missing from the subject table
  // is not listed; an inverted range is refused.
  void rowsOfRange_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("3 to 3") << "3" << "3" << QStringList{"3/BC", "3/BM", "3/MT"};
    // The range covers all six seeded rows; 3/XX drops out for want of a subject, which leaves
    // five.
    QTest::newRow("1 to 6") << "1" << "6" << QStringList{"2/MT", "3/BC", "3/BM", "3/MT", "4/BM"};
    // Nothing was seeded for standards 5 and 6: a valid range without rows gives an empty dataset,
    // not an exception.
    QTest::newRow("none") << "5" << "6" << QStringList{};
  }
  void rowsOfRange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, rows);
    TStdSubLsData data(&db());
    data.Build({from, to});
    QCOMPARE(Rows(*data.Master()), rows);
  }
  void descriptionsAndRefusedRange() {
    TStdSubLsData data(&db());
    data.Build({QStringLiteral("2"), QStringLiteral("2")});
    // Read without calling First(): Build must leave the dataset on its first row, here the single
    // row 2/MT.
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("SUBJDESC")).toString(), QStringLiteral("Matematik"));
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("SUBJCDESC")).toString(), QStringLiteral("数学"));
    QCOMPARE(data.Master()->FieldValue(QStringLiteral("SUBTYPE")).toString(), QStringLiteral("T"));
    try {
      data.Build({QStringLiteral("5"), QStringLiteral("2")});
      // Reached only if Build lets 5 to 2 through; the expected way out is the exception caught
      // below.
      QFAIL("an inverted range was built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Standard"));
    }
  }

  // The window: from 1 to 6; a refused range and an empty range print nothing.
  void windowDefaultsAndRefusals() {
    auto r = open();
    QVERIFY2(r, "repStdSubLs is not registered");
    QCOMPARE(r->windowTitle(), QStringLiteral("Standard Subject Listing"));
    QCOMPARE(r->ppReport.TemplateName, QStringLiteral("*Standard Subject Listing"));
    QCOMPARE(combo(*r, "cboStaID")->currentText(), QStringLiteral("1"));
    QCOMPARE(combo(*r, "cboEndID")->currentText(), QStringLiteral("6"));
    QCOMPARE(combo(*r, "cboEndID")->count(), 6);
    bool previewed = false;
    // Set before both clicks and checked once at the end, so it covers the refused range and the
    // empty one.
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    combo(*r, "cboStaID")->setCurrentText(QStringLiteral("5"));
    combo(*r, "cboEndID")->setCurrentText(QStringLiteral("2"));
    r->btnPreview->click();
    QCOMPARE(msgs().errors, QStringList{QStringLiteral("Invalid Range For Standard")});
    // Only the end changes, so the range is now 5 to 6: in the right order, but without rows. This
    // message lands in others, while the refusal before it went to errors.
    combo(*r, "cboEndID")->setCurrentText(QStringLiteral("6"));
    r->btnPreview->click();
    QCOMPARE(msgs().others, QStringList{QStringLiteral("No record to print !")});
    QVERIFY(!previewed);
  }

  // The factory layout prints the rows of the range, and goes to PDF.
  void factoryLayoutRendersToPdf() {
    auto r = open();
    combo(*r, "cboStaID")->setCurrentText(QStringLiteral("3"));
    combo(*r, "cboEndID")->setCurrentText(QStringLiteral("3"));
    // No button is clicked here, so the data is prepared directly; the report variables and the
    // rendering below depend on the chosen range.
    QVERIFY(r->PrepareData());
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Standard Subject Listing"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Standard: From 3 To 3"));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    // The pages are joined into one text so that the search does not depend on where a page
    // breaks.
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
    // Subject codes sort as BC, BM, MT, so the descriptions must appear in that order. indexOf
    // gives -1 for a missing text; with bc at least 0 and each position greater than the last, the
    // check also proves that all three were printed.
    const qsizetype bc = text.indexOf(QStringLiteral("Bahasa Cina")), bm = text.indexOf(QStringLiteral("Bahasa Melayu")),
                    mt = text.indexOf(QStringLiteral("Matematik"));
    QVERIFY2(bc >= 0 && bc < bm && bm < mt && text.contains(QStringLiteral("华文")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Standard: From 3 To 3")), qPrintable(text));
    const QString pdf = school_.folder.filePath(QStringLiteral("stdsubj.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Looks only at the signature that opens a PDF file; the content was checked on the rendered
    // pages above.
    QVERIFY(f.read(4) == "%PDF");
  }
};

QV_REGISTER_TEST(tst_kdStdLs)
#include "tst_kdStdLs.moc"
