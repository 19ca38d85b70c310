// The class analysis: the column rule (sex, race, income bands compared as amounts, several
// co-curricular columns), then on a school database the open classes of a range and session by
// standard and position, null counts where nothing was counted, quitters left out, the titles,
// the fixed report key and the factory layout rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "listings/ClassAData.h"
#include "listings/kdClassA.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Checks the class analysis at three levels: the rule that sorts a pupil into columns, run on
// plain values; the data builder, run on a small school; and the report window with its preview
// and PDF. The school is filled once before the first test and the tests only read it, so the
// expected strings in build_data() are tied to the exact rows inserted in initTestCase(). The
// helper turns one field of a dataset into a comma-separated string, which lets a whole column,
// row order included, be compared at once.
QString Column(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const QVariant v = ds.FieldValue(QString::fromLatin1(field));
    // A null becomes a dash so that it can't pass for a zero or an empty string: counts of 1, 2
    // and null read "1,2,-".
    out << (v.isNull() ? QStringLiteral("-") : v.toString());
  }
  // The loop stops past the last row; go back so that the next reader starts on the first.
  ds.First();
  return out.join(u',');
}
}  // namespace

class tst_ClassA : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Optional so that init() and cleanup() can build and drop it around each test: window()
  // compares the full list of texts, and a message left by an earlier test would break that.
  std::optional<qvtest::MessageRecorder> msgs_;
  // Needs a successful Create() first, since it goes through the main module's connection.
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }

 private Q_SLOTS:
  void initTestCase() {
    // When this fails QtTest runs none of the test functions, so they never meet a school that was
    // not created.
    QVERIFY2(school_.Create(QStringLiteral("classa.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    // Code, standard, position, session, closed, form teacher.
    const QList<QVariantList> classes{{"1A", "1", 2, "M", 0, "T1"}, {"1B", "1", 1, "M", 0, "NOBODY"}, {"2A", "2", 1, "M", 0, ""},
                                      {"2B", "2", 2, "A", 0, ""},   {"3A", "3", 1, "M", 1, ""}};
    // Six values fill seven placeholders because the code is used again inside the description. 1B
    // has position 1 and 1A position 2, so a sort by code alone would not give the expected 1B,1A.
    for (const QVariantList& c : classes)
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Session, Closed, FormTch) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {c[0], QStringLiteral("Kelas ") + c[0].toString(), c[1], c[2], c[3], c[4], c[5]});
    // Code, class, sex, race, income, ExC1, ExC2, ExC3, quit date.
    const QList<QVariantList> students{{"A1", "1A", "M", "C", 1000.0, "PKR", "CLB", "", QVariant()},
                                       {"A2", "1A", "F", "M", 1000.01, "", "", "", QVariant()},
                                       {"A3", "1A", "", "I", 3000.0, "", "", "SPT", QVariant()},
                                       {"A4", "1A", "M", "", 3000.01, "", "", "", QVariant()},
                                       {"A5", "1A", "F", "X", QVariant(), "", "", "", QVariant()},
                                       {"AQ", "1A", "M", "C", 9999.0, "PKR", "", "", QDate(2024, 1, 1)},
                                       {"B1", "1B", "M", "C", 500.0, "", "", "", QVariant()},
                                       {"C1", "3A", "M", "C", 500.0, "", "", "", QVariant()},
                                       {"D1", "2B", "F", "C", 500.0, "", "", "", QVariant()}};
    // The nine values are bound by position and must keep the order of the column list; Name and
    // GYear are fixed in the statement. If AQ were counted despite the quit date, the income of
    // 9999 would raise Col4 of 1A from 1 to 2 and Total from 5 to 6.
    for (const QVariantList& s : students)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, Race, Income, ExC1, ExC2, ExC3, QDate, GYear) "
                          "VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
           s);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void columns_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QVariant>("income");
    QTest::addColumn<QStringList>("exc");
    QTest::addColumn<QList<int>>("cols");
    // The type travels through the data table as an int and is cast back in columns().
    const int g = int(TClassAType::Gender), r = int(TClassAType::Race), i = int(TClassAType::Income), c = int(TClassAType::CoCurriculum);
    QTest::newRow("male") << g << "M" << "" << QVariant() << QStringList{"", "", ""} << QList<int>{1};
    QTest::newRow("empty sex is female") << g << "" << "" << QVariant() << QStringList{"", "", ""} << QList<int>{2};
    QTest::newRow("race C") << r << "" << "C" << QVariant() << QStringList{"", "", ""} << QList<int>{1};
    QTest::newRow("race I") << r << "" << "I" << QVariant() << QStringList{"", "", ""} << QList<int>{3};
    QTest::newRow("empty race") << r << "" << "" << QVariant() << QStringList{"", "", ""} << QList<int>{4};
    // A limit belongs to the band it closes: 1000 is still Col1, and 0.01 more is Col2.
    QTest::newRow("1000") << i << "" << "" << QVariant(1000.0) << QStringList{"", "", ""} << QList<int>{1};
    QTest::newRow("1000.01") << i << "" << "" << QVariant(1000.01) << QStringList{"", "", ""} << QList<int>{2};
    QTest::newRow("2000") << i << "" << "" << QVariant(2000.0) << QStringList{"", "", ""} << QList<int>{2};
    QTest::newRow("3000") << i << "" << "" << QVariant(3000.0) << QStringList{"", "", ""} << QList<int>{3};
    QTest::newRow("3000.01") << i << "" << "" << QVariant(3000.01) << QStringList{"", "", ""} << QList<int>{4};
    // A missing income is placed in the first band, so the pupil still has a column.
    QTest::newRow("no income") << i << "" << "" << QVariant() << QStringList{"", "", ""} << QList<int>{1};
    // The result is a list because a pupil with two activities is counted in two columns.
    QTest::newRow("uniform and club") << c << "" << "" << QVariant() << QStringList{"P", "K", ""} << QList<int>{1, 2};
    QTest::newRow("sport") << c << "" << "" << QVariant() << QStringList{"", "", "S"} << QList<int>{3};
    // The single space counts as blank; with all three fields blank the pupil goes to Col4.
    QTest::newRow("none") << c << "" << "" << QVariant() << QStringList{"", " ", ""} << QList<int>{4};
  }
  void columns() {
    QFETCH(int, type);
    QFETCH(QString, sex);
    QFETCH(QString, race);
    QFETCH(QVariant, income);
    QFETCH(QStringList, exc);
    QFETCH(QList<int>, cols);
    // The third and fourth limits are equal, which leaves no gap: 3000 is not above the third and
    // gives Col3, 3000.01 is above the fourth and gives Col4.
    const std::array<Currency, 4> limits{Currency::FromInt(1000), Currency::FromInt(2000), Currency::FromInt(3000), Currency::FromInt(3000)};
    QCOMPARE(ClassAColumns(TClassAType(type), {sex, race, income, {exc[0], exc[1], exc[2]}}, limits), cols);
  }

  // Limits not ascending: an income above L3 and not above L4 is placed by no test: Col1.
  void unplacedIncome() {
    // With 3000 and 5000 a gap opens between the third band and the fourth, and 4000 falls into
    // it.
    const std::array<Currency, 4> limits{Currency::FromInt(1000), Currency::FromInt(2000), Currency::FromInt(3000), Currency::FromInt(5000)};
    QCOMPARE(ClassAColumns(TClassAType::Income, {"", "", 4000.0, {}}, limits), QList<int>{1});
  }

  void build_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("cols");  // Col1..Col4, Total
    // For 1A, A1 and A4 are the two in Col1; A2, A5 and A3, whose sex is empty, make three in
    // Col2. 2A has no pupils, so its cells and total are null.
    QTest::newRow("gender, morning") << int(TClassAType::Gender) << "M" << "1B,1A,2A"
                                     << QStringList{"1,2,-", "-,3,-", "-,-,-", "-,-,-", "1,5,-"};
    // In 1A, A1 with 1000 and A5 with no income share Col1, then A2, A3 and A4 take one column
    // each.
    QTest::newRow("income") << int(TClassAType::Income) << "M" << "1B,1A,2A" << QStringList{"1,2,-", "-,1,-", "-,1,-", "-,1,-", "1,5,-"};
    // The columns of 1A add up to 6 against a Total of 5, because A1 has both PKR and CLB: Total
    // counts pupils, not column entries.
    QTest::newRow("co-curriculum") << int(TClassAType::CoCurriculum) << "M" << "1B,1A,2A"
                                   << QStringList{"-,1,-", "-,1,-", "-,1,-", "1,3,-", "1,5,-"};
    // An empty session lets 2B in. A4 with no race and A5 with X both go to Col4.
    QTest::newRow("race, all sessions") << int(TClassAType::Race) << "" << "1B,1A,2A,2B"
                                        << QStringList{"1,1,-,1", "-,1,-,-", "-,1,-,-", "-,2,-,-", "1,5,-,1"};
  }
  void build() {
    QFETCH(int, type);
    QFETCH(QString, session);
    QFETCH(QString, codes);
    QFETCH(QStringList, cols);
    TClassAData d(*school_.main);
    TClassACriteria c;
    c.FromClass = QStringLiteral("1A");
    c.ToClass = QStringLiteral("3A");
    c.Session = session;
    // Limits are left at their defaults, so the income row of build_data() also depends on those.
    c.Type = TClassAType(type);
    d.Build(c);
    MemDataset& m = *d.Master();
    QCOMPARE(Column(m, "Code"), codes);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    for (int i = 0; i < 4; ++i) QCOMPARE(Column(m, QStringLiteral("Col%1").arg(i + 1).toLatin1().constData()), cols[i]);
    QCOMPARE(Column(m, "Total"), cols[4]);
    QCOMPARE(m.Lookup(QStringLiteral("Code"), QStringLiteral("1A"), QStringLiteral("TchName")).toString(), QStringLiteral("CIKGU SATU"));
    // 1B names NOBODY as form teacher, a code with no Teacher row: the class stays in the list
    // with an empty name.
    QVERIFY(m.Lookup(QStringLiteral("Code"), QStringLiteral("1B"), QStringLiteral("TchName")).toString().isEmpty());
  }

  void badInput() {
    TClassAData d(*school_.main);
    TClassACriteria c;
    c.FromClass = QStringLiteral("6B");
    c.ToClass = QStringLiteral("1A");
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, d.Build(c));
    // This makes the range valid again, 1A to 1A, so the second exception can come only from the
    // limit that is not a number.
    c.FromClass = QStringLiteral("1A");
    c.Type = TClassAType::Income;
    c.Limits[1] = QStringLiteral("abc");
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, d.Build(c));
  }

  // The window: the whole class range, the key fixed on "Gender", the titles of the type chosen,
  // the range messages, "No record to print !", and the layout in PDF.
  void window() {
    TrepClassA r(*school_.main);
    // The window is a local variable; deleting itself on close would free an object that is not on
    // the heap.
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.cboFromCode->Code(), QStringLiteral("1A"));
    QCOMPARE(r.cboToCode->Code(), QStringLiteral("3A"));
    QCOMPARE(r.ReportKey, QStringLiteral("repClassA-Gender"));
    QCOMPARE(r.ppReport.TemplateName, QStringLiteral("*Gender"));
    // Index 2 is the income analysis, as the title checked below shows, yet the key must stay on
    // "Gender".
    r.cboRepType->setCurrentIndex(2);
    QCOMPARE(r.ReportKey, QStringLiteral("repClassA-Gender"));
    // Changes only the last limit, so TitleCol4 must follow the edit while TitleCol1 keeps the
    // default 1000.
    r.edt[3]->setText(QStringLiteral("4000"));
    bool previewed = false;
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    // On failure the recorded messages are shown, as they may tell why no preview came.
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(r.ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Class Analysis By Parent Income"));
    QCOMPARE(r.ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Class: From 1A To 3A"));
    QCOMPARE(r.ReportVariable(QStringLiteral("TitleCol1")).toString(), QStringLiteral("<=RM1000"));
    QCOMPARE(r.ReportVariable(QStringLiteral("TitleCol4")).toString(), QStringLiteral(">RM4000"));
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r.ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY2(qv::report::ExportPdf(out, dir.filePath(QStringLiteral("a.pdf")), &error), qPrintable(error));
    QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("<=RM1000")));
    QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("CIKGU SATU")));

    // The failing cases run in the order of the message list at the end: a reversed range first.
    r.cboFromCode->setEditText(QStringLiteral("3A"));
    r.cboToCode->setEditText(QStringLiteral("1A"));
    QVERIFY(!r.PrepareData());
    r.cboFromCode->setEditText(QStringLiteral("3A"));
    // 3A exists and has pupil C1 but is closed, so the range is valid and still yields no rows.
    r.cboToCode->setEditText(QStringLiteral("3A"));
    QVERIFY(!r.PrepareData());
    r.cboFromCode->setEditText(QStringLiteral("9Z"));
    QVERIFY(!r.rngClass->CheckExists(r.cboFromCode));
    // Comparing the whole list also proves that the preview and rendering above raised no message.
    QCOMPARE(msgs_->Texts, (QStringList{"Invalid Range For Class", "No record to print !", "Code 9Z Not Found !"}));
  }
};

QV_REGISTER_TEST(tst_ClassA)
#include "tst_ClassA.moc"
