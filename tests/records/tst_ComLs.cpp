// The two comment listings on a real school database. Their data builders without a window:
// the comment codes of a range in code order, and the comments of the documents of a class
// range, year and semester, class by class in seat order with the students' names, sex as L/P
// and the comment texts; the range checks. The windows: their defaults, "No record to print !"
// with nothing previewed, and the factory layouts rendering the rows.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/report/ReportRenderer.h"
#include "records/ComLsData.h"
#include "records/SComLsData.h"
#include "records/kdComLs.h"
#include "records/kdSComLs.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
// Joins one field's values over all rows, in row order, so a single string compare checks both
// content and order. An empty value keeps its place: "Zhong" followed by an empty name gives
// "Zhong,". No rows give an empty string.
QString Column(Dataset& ds, const char* field) {
  QStringList out;
  const int col = ds.FieldByName(QString::fromLatin1(field)).Index();
  for (int i = 0; i < ds.RecordCount(); ++i) out << ds.RowValue(i, col).toString();
  return out.join(u',');
}

QByteArray FactoryLayout(const char* folder) {
  // The first entry whose folder matches exactly wins; with no match the empty array goes on to
  // LoadTemplate as it is.
  for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
    if (e.Folder == QLatin1String(folder)) return e.Template;
  return {};
}

// The text of every page of the report rendered through the named factory layout.
QString Rendered(TRbReport& report, const char* folder, const QString& name) {
  QString error;
  // QVERIFY expands to a bare return and cannot be used in a function returning QString, so a
  // failure comes back as text, which the callers print when an expected string is missing.
  if (!report.LoadTemplate(FactoryLayout(folder), name, &error)) return QStringLiteral("load failed: ") + error;
  qv::report::RenderedReport out;
  if (!report.Render(out, &error)) return QStringLiteral("render failed: ") + error;
  QString text;
  // The newline after each page keeps the last line of one page from running into the first line
  // of the next.
  for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n') + u'\n';
  return text;
}
}  // namespace

// One database is filled in initTestCase and shared by the slots below; none of them stores rows
// afterwards, so the expected values do not depend on which slot ran before.
class tst_ComLs : public QObject {
  Q_OBJECT
  recordstest::School school_{recordstest::School::RecordMessages};

  void exec(const QString& sql, const QVariantList& params = {}) { school_.main->db->ExecuteNonQuery(sql, params); }

 private Q_SLOTS:
  void initTestCase() {
    // A failure here stops the whole class, since Qt Test runs no test function after a failed
    // initTestCase.
    QVERIFY2(school_.Create(QStringLiteral("comls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session.WorkDate = QDate(2024, 3, 1);
    SysMem->UserCode = QStringLiteral("SUP");  // the windows' rights
    SysMem->Supervisor = true;
    exec(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('A1', 'Hao', 'Baik')"));
    exec(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('B2', 'Qin', 'Rajin')"));
    exec(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('C3', 'Jing', 'Senyap')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4A', 'Empat Amanah', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4B', 'Empat Bestari', '4', 2, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('5A', 'Lima Amanah', '5', 1, 0)"));
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?,0)");
    exec(stu, {"S01", "Aminah", "", "4A", "F", 1});
    // Seats run against code order in 4B: S03 sits first and S02 second, so a listing sorted by
    // student code would give S02,S03 and fail.
    exec(stu, {"S02", "Bala", "", "4B", "M", 2});
    exec(stu, {"S03", "Chong", "Zhong", "4B", "M", 1});
    const QString doc = QStringLiteral("INSERT INTO StuCome (Class, SmesYear, SmesNo) VALUES (?, ?, ?)");
    // Class, year and semester repeat the key of the StuCome row. Comen1 to Comen3 take codes of
    // Comen, while Comen4 takes free text.
    const QString row = QStringLiteral(
        "INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1, Comen2, Comen3, Comen4) VALUES (?,?,?,?,?,?,?,?,?)");
    // 4B is stored before 4A and its item 2 before item 1, so insertion order cannot pass for
    // class and seat order.
    exec(doc, {"4B", 2024, 1});
    exec(row, {"4B", 2024, 1, 2, "S02", "A1", "B2", "", "Suka membaca"});
    exec(row, {"4B", 2024, 1, 1, "S03", "B2", "", "ZZ", ""});  // ZZ: a code no longer on file
    exec(doc, {"4A", 2024, 1});
    exec(row, {"4A", 2024, 1, 1, "S01", "C3", "", "", ""});
    exec(doc, {"4A", 2024, 2});
    exec(row, {"4A", 2024, 2, 1, "S01", "A1", "", "", "Semester two"});
  }

  void commentCodes() {
    TComLsData data(school_.main->db);
    // Both ends belong to the range; C3 lies outside and must not appear.
    data.Build({QStringLiteral("A1"), QStringLiteral("B2")});
    QCOMPARE(Column(*data.Master(), "CODE"), QStringLiteral("A1,B2"));
    QCOMPARE(Column(*data.Master(), "MDESC"), QStringLiteral("Baik,Rajin"));
    QCOMPARE(Column(*data.Master(), "CDESC"), QStringLiteral("Hao,Qin"));
    try {
      data.Build({QStringLiteral("C3"), QStringLiteral("A1")});
      // QFAIL returns from the slot and throws nothing, so the handler below cannot swallow it.
      QFAIL("an inverted range was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Code"));
    }
    // The first Build left two rows here, so an empty set shows that a refused range also clears
    // the earlier result.
    QVERIFY(data.Master()->IsEmpty());
    // An empty start sorts before A1 and is not an inverted range, yet it is refused too.
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, data.Build({QString(), QStringLiteral("A1")}));
  }

  void studentComments_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("semester");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("students");
    // One entry is expected for each student row. 5A has no document and adds nothing: 4A gives
    // S01, then 4B gives S03 and S02.
    QTest::newRow("both classes") << "4A" << "5A" << 1 << "4A,4B,4B" << "S01,S03,S02";
    QTest::newRow("one class") << "4B" << "4B" << 1 << "4B,4B" << "S03,S02";
    QTest::newRow("second semester") << "4A" << "4B" << 2 << "4A" << "S01";
    // No document has semester 4; that is an empty result, not an exception.
    QTest::newRow("certificate: none") << "4A" << "4B" << 4 << "" << "";
  }
  void studentComments() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, semester);
    QFETCH(QString, classes);
    QFETCH(QString, students);
    TSComLsData data(school_.main->db);
    data.Build({from, to, 2024, semester});
    QCOMPARE(Column(*data.Master(), "CLASS"), classes);
    QCOMPARE(Column(*data.Master(), "STUID"), students);
  }

  void studentCommentColumns() {
    TSComLsData data(school_.main->db);
    data.Build({QStringLiteral("4B"), QStringLiteral("4B"), 2024, 1});
    MemDataset& m = *data.Master();
    // Documents are counted, not rows: the single 4B document holds two students.
    QCOMPARE(data.DocumentCount(), 1);
    QCOMPARE(Column(m, "CDESC"), QStringLiteral("Empat Bestari,Empat Bestari"));
    QCOMPARE(Column(m, "ITEMNO"), QStringLiteral("1,2"));
    QCOMPARE(Column(m, "NAME"), QStringLiteral("Chong,Bala"));
    QCOMPARE(Column(m, "CNAME"), QStringLiteral("Zhong,"));
    // Both students are stored as M and come out as L; the F of 4A comes out as P further down.
    QCOMPARE(Column(m, "SEX"), QStringLiteral("L,L"));
    // Chong comes first with B2, hence Rajin, then Bala with A1, hence Baik.
    QCOMPARE(Column(m, "C1DESCM"), QStringLiteral("Rajin,Baik"));
    QCOMPARE(Column(m, "C1DESCC"), QStringLiteral("Qin,Hao"));
    QCOMPARE(Column(m, "C2DESCM"), QStringLiteral(",Rajin"));
    QCOMPARE(Column(m, "C3DESCM"), QStringLiteral(","));  // an unknown code has no text
    // The stored code itself stays in the row even though no text was found for it.
    QCOMPARE(Column(m, "COMEN3"), QStringLiteral("ZZ,"));
    QCOMPARE(Column(m, "COMEN4"), QStringLiteral(",Suka membaca"));
    // Building again on the same object replaces the rows: a single P, not L,L,P.
    data.Build({QStringLiteral("4A"), QStringLiteral("4A"), 2024, 1});
    QCOMPARE(Column(*data.Master(), "SEX"), QStringLiteral("P"));
    try {
      data.Build({QStringLiteral("4B"), QStringLiteral("4A"), 2024, 1});
      QFAIL("an inverted range was taken");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Class"));
    }
    QVERIFY(data.Master()->IsEmpty());
  }

  // The windows: defaults, nothing to print, and the factory layouts rendering the rows.
  void commentListingWindow() {
    TrepComenLs r(*school_.main);
    // The window lives on the stack, so Qt must not delete it when it closes.
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.objectName(), QStringLiteral("repComenLs"));
    QCOMPARE(r.windowTitle(), QStringLiteral("Comment Listing"));
    const TComLsCriteria c = r.Criteria();
    // The default range runs from the first to the last code on file.
    QCOMPARE(c.FromCode, QStringLiteral("A1"));
    QCOMPARE(c.ToCode, QStringLiteral("C3"));
    // Rendered goes straight to the report without the preview button, so the rows have to be
    // built first.
    r.Data().Build(c);
    const QString text = Rendered(r.ppReport, "Comment Listing", QStringLiteral("*Comment Listing"));
    for (const char* s : {"A1", "Baik", "Hao", "C3", "Senyap", "Jing"})
      QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
  }

  void studentCommentListingWindow() {
    TrepSComLs r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.objectName(), QStringLiteral("repSComLs"));
    TSComLsCriteria c = r.Criteria();
    QCOMPARE(c.FromClass, QStringLiteral("4A"));
    // The default range comes from the classes on file, not from the documents: 5A has none.
    QCOMPARE(c.ToClass, QStringLiteral("5A"));
    QCOMPARE(c.Year, 2024);  // the work date's
    QCOMPARE(c.Semester, 1);
    QCOMPARE(r.findChild<QComboBox*>(QStringLiteral("cboSmes"))->currentText(), QStringLiteral("Penggal 1"));

    // Nothing stored for the year: said, and nothing previewed.
    r.findChild<QSpinBox*>(QStringLiteral("speYear"))->setValue(2023);
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    // Emptied so that the message found below can only come from this click.
    school_.msgs->others.clear();
    // click() runs the connected slots before it returns, so the flag and the messages can be
    // checked at once.
    r.btnPreview->click();
    QVERIFY(!previewed);
    QVERIFY2(school_.msgs->others.contains(QStringLiteral("No record to print !")),
             qPrintable(school_.msgs->others.join(u'|')));

    r.findChild<QSpinBox*>(QStringLiteral("speYear"))->setValue(2024);
    // The criteria are read afresh because c still holds the values from before the year was
    // changed.
    r.Data().Build(r.Criteria());
    const QString text = Rendered(r.ppReport, "Student Comment Listing", QStringLiteral("*Student Comment Listing"));
    // Each comment in both the school's languages.
    for (const char* s : {"Empat Amanah", "Empat Bestari", "Aminah", "Chong", "Senyap", "Jing", "Rajin", "Qin", "Suka membaca"})
      QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
  }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QV_REGISTER_TEST(tst_ComLs)
#include "tst_ComLs.moc"
