// The Class Listing: the builder's classes of a range and session in standard and position order
// with their teachers' and monitors' names, each class's subjects (a subject without a SUBJECT
// row left out), a quote in a class code bound; the window's defaults and its refusals; the
// factory layout printing classes and subjects to PDF.
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/ReportOutputs.h"
#include "records/ClassLsData.h"
#include "records/RecordsForms.h"
#include "records/kdClasLs.h"
#include "shell/FormRegistry.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList Column(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  return out;
}
}  // namespace

class tst_kdClasLs : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }
  std::unique_ptr<TrepClassLs> openReport() {
    FormFactory make = FindFormClass(QStringLiteral("repClassLs"), main());
    if (!make) return {};
    std::unique_ptr<TrepClassLs> r(qobject_cast<TrepClassLs*>(make(nullptr)));
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("clsls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
    for (const char* t : {"ClassD", "Class", "Student", "Teacher", "Subject"})
      exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Tan Mei Ling', ?)"), {QStringLiteral("陈美玲")});
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T2', 'Siti binti O''Neil')"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S1', 'Ahmad', '4A', 1, 0)"));
    // 4B comes before 4A in its standard; 5A is an afternoon class; 4' has a quote in its code.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, Monitor, Session, ClassStd, ClassPos) "
                        "VALUES ('4A', 'Four A', 'T1', 'S1', 'M', '4', 2)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, Session, ClassStd, ClassPos) "
                        "VALUES ('4B', 'Four B', 'T2', 'M', '4', 1)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, Session, ClassStd, ClassPos) VALUES ('5A', 'Five A', 'A', '5', 1)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, Session, ClassStd, ClassPos) VALUES ('4''', 'Quote', 'M', '4', 3)"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description, CDesc) VALUES ('BC', 'Bahasa Cina', ?)"), {QStringLiteral("华文")});
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch, Percent) VALUES ('4A', 'BM', 'T2', 100)"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'BC', 'T1')"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject) VALUES ('4A', 'XX')"));
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // The classes of a range and a session, in standard and position order; a quote in the range
  // is a bound value like any other.
  void classesOfRangeAndSession_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("every session") << "4'" << "5A" << "" << QStringList{"4B", "4A", "4'", "5A"};
    QTest::newRow("morning") << "4'" << "5A" << "M" << QStringList{"4B", "4A", "4'"};
    QTest::newRow("afternoon") << "4'" << "5A" << "A" << QStringList{"5A"};
    QTest::newRow("the quoted code alone") << "4'" << "4'" << "" << QStringList{"4'"};
  }
  void classesOfRangeAndSession() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, session);
    QFETCH(QStringList, codes);
    TClassLsData data(main().db);
    data.Build({from, to, session});
    QCOMPARE(Column(*data.Master(), "CODE"), codes);
  }

  // Names of the form teacher and the monitor; the subjects of a class in subject order with
  // their names and teachers, a subject without a SUBJECT row left out.
  void namesAndSubjects() {
    TClassLsData data(main().db);
    data.Build({QStringLiteral("4A"), QStringLiteral("4A"), QString()});
    SqlQuery& m = *data.Master();
    QCOMPARE(m.FieldValue(QStringLiteral("TCHCNAME")).toString(), QStringLiteral("陈美玲"));
    QCOMPARE(m.FieldValue(QStringLiteral("MNAME1")).toString(), QStringLiteral("Ahmad"));
    SqlQuery& d = *data.Detail();
    QCOMPARE(Column(d, "SUBJECT"), QStringList({"BC", "BM"}));
    d.First();
    QCOMPARE(d.FieldValue(QStringLiteral("SUBJCNAME")).toString(), QStringLiteral("华文"));
    QCOMPARE(d.FieldValue(QStringLiteral("TCHCNAME")).toString(), QStringLiteral("陈美玲"));
    data.OpenSubjects(QStringLiteral("4B"));
    QVERIFY(d.IsEmpty());
    // An inverted range is refused.
    try {
      data.Build({QStringLiteral("5A"), QStringLiteral("4A"), QString()});
      QFAIL("an inverted range was built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Class"));
    }
  }

  // The window: the whole range and the morning session to start with; nothing to print is said.
  void windowDefaults() {
    auto r = openReport();
    QVERIFY2(r, "repClassLs is not registered");
    QCOMPARE(r->windowTitle(), QStringLiteral("Class Listing"));
    TClassLsCriteria c = r->Criteria();
    QCOMPARE(c.FromClass, QStringLiteral("4'"));
    QCOMPARE(c.ToClass, QStringLiteral("5A"));
    QCOMPARE(c.Session, QStringLiteral("M"));
    auto* session = r->findChild<QComboBox*>(QStringLiteral("cboSession"));
    QCOMPARE(session->itemText(2), QStringLiteral("ALL"));
    r->findChild<QComboBox*>(QStringLiteral("cboFromClass"))->setEditText(QStringLiteral("5A"));
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No record to print !")});
    session->setCurrentIndex(2);
    QVERIFY(r->Criteria().Session.isEmpty());
    QVERIFY(r->PrepareData());
    // The report's title and range.
    r->findChild<QComboBox*>(QStringLiteral("cboFromClass"))->setEditText(QStringLiteral("4A"));
    r->ppReport.PreviewHook = [](const qv::report::RenderedReport&) {};
    r->btnPrintClick(r->btnPreview);
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Class Listing"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Class: From 4A To 5A"));
    msgs_->Texts.clear();
  }

  // The factory layout prints every class with its subjects, and goes to PDF.
  void factoryLayoutToPdf() {
    QByteArray layout;
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == QLatin1String("Class Listing") && e.Name == QLatin1String("*Class Listing")) layout = e.Template;
    QVERIFY(!layout.isEmpty());
    auto r = openReport();
    QString error;
    QVERIFY2(r->ppReport.LoadTemplate(layout, QStringLiteral("*Class Listing"), &error), qPrintable(error));
    r->findChild<QComboBox*>(QStringLiteral("cboSession"))->setCurrentIndex(2);
    QVERIFY(r->PrepareData());
    qv::report::RenderedReport out;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
    for (const QString& s : {QStringLiteral("Four A"), QStringLiteral("Five A"), QStringLiteral("Bahasa Melayu"),
                             QStringLiteral("华文"), QStringLiteral("Siti binti O'Neil"), QStringLiteral("陈美玲")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // The subjects of 4A print under 4A, not under the class after it.
    QVERIFY(text.indexOf(QStringLiteral("Bahasa Melayu")) > text.indexOf(QStringLiteral("Four A")));
    QVERIFY(text.indexOf(QStringLiteral("Bahasa Melayu")) < text.indexOf(QStringLiteral("Quote")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("classes.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
  }
};

QV_REGISTER_TEST(tst_kdClasLs)
#include "tst_kdClasLs.moc"
