// The New Student Listing: the age on the first of January, the builder's rows class by class in
// seat order with their descriptions, form teacher and guardian, padded to the total line count,
// the range refusals; the window's defaults; the factory layout rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/ReportOutputs.h"
#include "records/NewStuLsData.h"
#include "records/RecordsForms.h"
#include "records/kdNewLs.h"
#include "shell/FormRegistry.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

// Checks the intake listing at three levels over one seeded school database: the age calculation
// alone, the row builder without a window, and the report window through to its PDF. The school is
// created and filled once, so the tests share the same 31 students in classes 1A and 1B, and the
// expected counts, codes and texts depend on those rows. The builder tests pass hand-made
// criteria, while the window tests let the form work out its own from the database and settings.
// Messages are recorded afresh for each test.
class tst_kdNewLs : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }
  // Creates the window through the form registry under its menu name, so a missing registration
  // gives an empty pointer for the caller to check. Delete-on-close is switched off because the
  // unique_ptr owns the window; closing it would otherwise free it a second time.
  std::unique_ptr<TrepNewStu> openReport() {
    FormFactory make = FindFormClass(QStringLiteral("repNewStu"), main());
    if (!make) return {};
    std::unique_ptr<TrepNewStu> r(qobject_cast<TrepNewStu*>(make(nullptr)));
    if (r) r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  // The ranges take in all the seeded students: codes 101 to 130 and 150 lie inside 100 to 199,
  // and both classes are included. Tests that need a bad range or another line count change only
  // that part.
  TNewStuLsCriteria criteria(int totalLine = 55) {
    TNewStuLsCriteria c;
    c.FromClass = QStringLiteral("1A");
    c.ToClass = QStringLiteral("1B");
    c.FromCode = QStringLiteral("100");
    c.ToCode = QStringLiteral("199");
    c.TotalLine = totalLine;
    c.WorkDate = QDate(2013, 6, 1);
    return c;
  }

 private Q_SLOTS:
  // The database must exist before anything else here, since the provider, the session and the
  // inserts all go through main().
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("newls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
    main().Session.WorkDate = QDate(2013, 6, 1);
    // RepLine 40 is the Total Line windowDefaults expects; it differs from the 55 of criteria(),
    // so the two sources can't be mistaken for each other.
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 40)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Tan Mei Ling', ?)"), {QStringLiteral("陈美玲")});
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, FormTch, Closed) VALUES ('1A', 'Satu A', '1', 1, 'T1', 0)"));
    // 1B has no form teacher, unlike 1A.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1B', 'Satu B', '1', 2, 0)"));
    exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('07', 'Pulau Pinang')"));
    exec(QStringLiteral("INSERT INTO Relation (Code, Description) VALUES ('M', 'Ibu')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, CName, HPhone, Relation, Income) VALUES ('P1', 'Lim Siew Lan', ?, '012-3456789', 'M', 800)"),
         {QStringLiteral("林秀兰")});
    // 1A: 30 new students; 1B: one, born in March 2006.
    for (int i = 1; i <= 30; ++i)
      exec(QStringLiteral("INSERT INTO StuNew (Code, Name, CName, Class, SeqNo, Sex, State, GIcNo, DistceKM) VALUES (?, ?, ?, '1A', ?, ?, "
                          "'07', 'P1', 1.5)"),
           {QString::number(100 + i), QStringLiteral("MURID %1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("学生%1").arg(i), i,
            i % 2 ? QStringLiteral("M") : QStringLiteral("F")});
    // This student has no state and no guardian; the distance has three decimals to exercise the
    // rounding.
    exec(QStringLiteral("INSERT INTO StuNew (Code, Name, Class, SeqNo, Sex, BDate, DistceKM) VALUES ('150', 'ANAK MAC', '1B', 1, 'F', ?, 2.345)"),
         {QDate(2006, 3, 20)});
  }
  void cleanupTestCase() {
    // The provider's lambda reads main().db, so it is taken away before the school is closed.
    SetMainConnectionProvider({});
    recordstest::CloseSchool(school_);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // The dated rows fit years = 2013 - 2006 - 1 = 6 and months = 12 minus the birth month: March
  // gives 9, December gives 0. A missing birth date gives an empty text.
  void age1stJan_data() {
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("age");
    QTest::newRow("born in March") << QDate(2006, 3, 15) << 2013 << "6-9";
    QTest::newRow("born in January") << QDate(2006, 1, 1) << 2013 << "6-11";
    QTest::newRow("born in December") << QDate(2006, 12, 31) << 2013 << "6-0";
    QTest::newRow("no birth date") << QDate() << 2013 << "";
  }
  void age1stJan() {
    QFETCH(QDate, birth);
    QFETCH(int, year);
    QFETCH(QString, age);
    // The reference date is 31 August, so the result must depend on its year and not on its month
    // or day.
    QCOMPARE(TNewStuLsData::Age1stJan(birth, QDate(year, 8, 31)), age);
  }

  // Class by class in seat order, each padded to the total line count; a fuller class gets none.
  void rowsPaddedByClass() {
    TNewStuLsData data(main());
    QV_GUARD(data.Build(criteria(55)));
    Dataset& w = *data.Master();
    // 1A is 30 students and 25 empty lines, 1B one student and 54 empty lines.
    QCOMPARE(w.RecordCount(), 55 + 55);
    int students1A = 0, empty1A = 0;
    for (w.First(); !w.Eof(); w.Next()) {
      if (w.FieldValue(QStringLiteral("CLASS")).toString() != QLatin1String("1A")) continue;
      // A padding line is told from a student by its empty CODE.
      const bool empty = w.FieldValue(QStringLiteral("CODE")).toString().isEmpty();
      (empty ? empty1A : students1A)++;
      // An empty line carries the class's heading: a page it begins names the class and its teacher.
      if (empty) {
        QCOMPARE(w.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Satu A"));
        QCOMPARE(w.FieldValue(QStringLiteral("ClassTeacher")).toString(), QStringLiteral("Tan Mei Ling"));
        QCOMPARE(w.FieldValue(QStringLiteral("ClassTeacherC")).toString(), QStringLiteral("陈美玲"));
      }
    }
    QCOMPARE(students1A, 30);
    QCOMPARE(empty1A, 25);
    QV_GUARD(data.Build(criteria(10)));
    QCOMPARE(w.RecordCount(), 30 + 10);

    // The first row: descriptions, sex letter, distance, teacher, guardian.
    w.First();
    // Reads whichever row the cursor is on, so the checks after Locate apply to student 150.
    auto v = [&](const char* f) { return w.FieldValue(QString::fromLatin1(f)).toString(); };
    QCOMPARE(v("CODE"), QStringLiteral("101"));
    QCOMPARE(v("SEX"), QStringLiteral("L"));
    QCOMPARE(v("STATE"), QStringLiteral("Pulau Pinang"));
    QCOMPARE(v("DISTANCE"), QStringLiteral("1.5 KM"));
    QCOMPARE(v("CDesc"), QStringLiteral("Satu A"));
    QCOMPARE(v("ClassTeacherC"), QStringLiteral("陈美玲"));
    QCOMPARE(v("PGCName"), QStringLiteral("林秀兰"));
    QCOMPARE(v("PGHP"), QStringLiteral("012-3456789"));
    QCOMPARE(v("PGRelation"), QStringLiteral("Ibu"));
    QVERIFY(w.Locate(QStringLiteral("CODE"), QStringLiteral("150")));
    QCOMPARE(v("Age1stJan"), QStringLiteral("6-9"));
    QCOMPARE(v("SEX"), QStringLiteral("P"));
    QCOMPARE(v("DISTANCE"), QStringLiteral("2.35 KM"));  // halves up on the stored value
  }

  void rangesRefused_data() {
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("fromCode");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule only, so the message can come from no other check.
    QTest::newRow("class range") << "1B" << "1A" << "100" << "Invalid Range For Class";
    QTest::newRow("no starting ID") << "1A" << "1B" << "" << "Starting Student ID Cannot Be Blank !";
  }
  void rangesRefused() {
    QFETCH(QString, fromClass);
    QFETCH(QString, toClass);
    QFETCH(QString, fromCode);
    QFETCH(QString, message);
    TNewStuLsCriteria c = criteria();
    c.FromClass = fromClass;
    c.ToClass = toClass;
    c.FromCode = fromCode;
    TNewStuLsData data(main());
    try {
      data.Build(c);
      // Reached only when Build accepts the criteria; without it a missing refusal would pass
      // unnoticed.
      QFAIL("built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
  }

  // The window: the whole class and ID range, Total Line from the settings, nothing to print said.
  void windowDefaults() {
    auto r = openReport();
    QVERIFY2(r, "repNewStu is not registered");
    QCOMPARE(r->windowTitle(), QStringLiteral("New Student Listing"));
    const TNewStuLsCriteria c = r->Criteria();
    QCOMPARE(c.FromClass, QStringLiteral("1A"));
    QCOMPARE(c.ToClass, QStringLiteral("1B"));
    // The defaults are the lowest and highest codes stored, not a fixed range.
    QCOMPARE(c.FromCode, QStringLiteral("101"));
    QCOMPARE(c.ToCode, QStringLiteral("150"));
    QCOMPARE(c.TotalLine, 40);
    // 100 to 100 is a valid range below the first code, 101, so the refusal comes from having no
    // rows and not from the range check.
    r->findChild<QComboBox*>(QStringLiteral("cboToCode"))->setEditText(QStringLiteral("100"));
    r->findChild<QComboBox*>(QStringLiteral("cboFromCode"))->setEditText(QStringLiteral("100"));
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No record to print !")});
    msgs_->Texts.clear();
  }

  // The factory layout renders the intake and goes to PDF; it prints without the dialog.
  void factoryLayoutToPdf() {
    QByteArray layout;
    // The layout stays empty when no entry matches both folder and name, which the next check
    // catches.
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == QLatin1String("New Student Listing") && e.Name == QLatin1String("*New Student Listing")) layout = e.Template;
    QVERIFY(!layout.isEmpty());
    auto r = openReport();
    QString error;
    QVERIFY2(r->ppReport.LoadTemplate(layout, QStringLiteral("*New Student Listing"), &error), qPrintable(error));
    // The rows must be built before Render, which prints from them.
    QVERIFY(r->PrepareData());
    r->SetReportVariable(QStringLiteral("Rep_Title"), r->windowTitle());
    qv::report::RenderedReport out;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
    // 学生30 proves the last seat of 1A was printed, ANAK MAC that the second class follows, and 6-9
    // that the age reaches the page.
    for (const QString& s : {QStringLiteral("New Student Listing"), QStringLiteral("MURID 01"), QStringLiteral("学生30"),
                             QStringLiteral("Satu A"), QStringLiteral("Tan Mei Ling"), QStringLiteral("ANAK MAC"), QStringLiteral("6-9")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("intake.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A PDF file starts with this signature, so an empty or foreign file fails.
    QVERIFY(f.read(5) == "%PDF-");
    r.reset();
    recordstest::CheckPrintsWithoutTheDialog<TrepNewStu>(main(), QStringLiteral("New Student Listing"),
                                                         QStringLiteral("*New Student Listing"), QStringLiteral("MURID 01"));
  }
};

QV_REGISTER_TEST(tst_kdNewLs)
#include "tst_kdNewLs.moc"
