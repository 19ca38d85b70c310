// The student listing by class on a real school database: the work table class by class padded
// to the total line count, one padded group by starting date, the computed columns (start date,
// age, sex, head count, form teacher, relative, height), the status filter, the message for no
// rows, the factory layout rendered, and the menu registration.
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/DBStructure.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/report/RenderedReport.h"
#include "records/RecordsForms.h"
#include "records/kdStuLs.h"
#include "shell/FormRegistry.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

// Each test creates the report form without showing it, sets its controls as a user would, and
// calls PrepareData, which fills the work table tblMaster that the checks read. The last test goes
// on to render that table through the report's layout. The nine students are stored once and no
// test changes them, so the tests can share them; init renews only the message recorder and the
// session values in the global SysMem.
class tst_StuLs : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  void exec(const QString& sql, const QVariantList& params = {}) { school_.main->db->ExecuteNonQuery(sql, params); }
  // GYear is 0 for every student, even one with a quit date, so the status filter has to tell them
  // apart by that date. All of them joined on 4 January 2016, before the school's start date in
  // 2017.
  void addStudent(const QString& code, const QString& cls, int seq, const QString& sex, const QVariant& qDate = {}) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, QDate, RegDate) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
         {code, QStringLiteral("NAME ") + code, cls, seq, sex, qDate, QDate(2016, 1, 4)});
  }
  std::unique_ptr<TrepStuByClass> openReport() {
    auto r = std::make_unique<TrepStuByClass>();
    // The unique_ptr owns the form. If the form also deleted itself on closing, it would be
    // destroyed twice.
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  // The work table's column for every row, joined.
  static QString Column(Dataset& ds, const char* field) {
    QStringList out;
    // An empty field adds an empty entry, so padding lines show up as neighbouring commas in the
    // joined text.
    for (int i = 0; i < ds.RecordCount(); ++i) out << ds.RowValue(i, ds.FieldByName(QString::fromLatin1(field)).Index()).toString();
    return out.join(u',');
  }
  // Finds the row by student code, so the padding lines, which have no code, cannot be read this
  // way.
  QVariant Value(Dataset& ds, const QString& code, const char* field) {
    return ds.Lookup(QStringLiteral("CODE"), code, QString::fromLatin1(field));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stuls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // The 5 becomes the form's default line count, and 3 January 2017 the earliest starting date
    // shown for students who joined before it.
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine, StDate1) VALUES (0, 5, '2017-01-03')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3A', 'Tiga A', '3', 'T1')"));
    // T9 has no row in Teacher, which gives the case of a class without a teacher's name.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3B', 'Tiga B', '3', 'T9')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SITI', 'SC')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, HPhone, Relation) VALUES ('G1', 'PAK MAT', '012', 'F')"));
    addStudent(QStringLiteral("A1"), QStringLiteral("3A"), 1, QStringLiteral("M"));
    addStudent(QStringLiteral("A2"), QStringLiteral("3A"), 2, QStringLiteral("F"));
    // A3 is the only student who has quit, so she or he alone separates the three settings of the
    // status filter.
    addStudent(QStringLiteral("A3"), QStringLiteral("3A"), 3, QStringLiteral("M"), QDate(2017, 3, 1));
    for (int i = 1; i <= 6; ++i) addStudent(QStringLiteral("B%1").arg(i), QStringLiteral("3B"), i, i % 2 ? QStringLiteral("F") : QStringLiteral("M"));
    // Born on 15 March 2010, A1 is 6 years and 9 months old on 1 January 2017, hence the expected
    // 6-9. The transfer date lies after the school's start date, so it is the one shown as the
    // start.
    exec(QStringLiteral("UPDATE Student SET BDate='2010-03-15', TDate='2017-02-01', GIcNo='G1', UserPswd='secret' WHERE Code='A1'"));
    // A1 and B2 now share guardian G1, and that makes each the relative of the other.
    exec(QStringLiteral("UPDATE Student SET GIcNo='G1' WHERE Code='B2'"));
    // Two measurements in the same year, 120 and then 124, show which semester the report picks.
    exec(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('3A', 2017, 1, 1, 'A1', 120, 25)"));
    exec(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('3A', 2017, 2, 1, 'A1', 124, 27)"));
  }
  void cleanupTestCase() {
    school_.main.reset();
    school_.db.reset();
    // The global pointer is cleared before the session object goes, so it is not left pointing at
    // something destroyed.
    SysMem = nullptr;
    school_.sysMem.reset();
  }
  void init() {
    msgs_.emplace();
    SysMem->WorkDate = QDate(2017, 6, 1);
    SysMem->Supervisor = true;
    SysMem->UserCode = QStringLiteral("SUP");
  }
  void cleanup() { msgs_.reset(); }

  void registered() {
    RegisterRecordsForms();
    QVERIFY(FormClassRegistered(QStringLiteral("repStuByClass")));
  }

  // Class by class in seat order, each padded to the total line count (5); a class with more
  // students gets no empty line. The defaults come from the school's data.
  void paddedByClass() {
    auto r = openReport();
    // Comes from RepLine in SysConfig, while the class and code boxes start at the first class and
    // the last student code.
    QCOMPARE(r->spnTotalLine->value(), 5);
    QCOMPARE(r->cboFromClass->currentText(), QStringLiteral("3A"));
    QCOMPARE(r->cboToCode->currentText(), QStringLiteral("B6"));
    r->cboStatus->setCurrentIndex(2);  // ALL
    QVERIFY(r->PrepareData());
    Dataset& w = *r->tblMaster;
    // Class 3A has three students and gets two padding lines that carry its name, making 5. Class
    // 3B has six, more than 5, and gets none, so the table has 11 rows.
    QCOMPARE(Column(w, "CLASS"), QStringLiteral("3A,3A,3A,3A,3A,3B,3B,3B,3B,3B,3B"));
    QCOMPARE(Column(w, "CODE"), QStringLiteral("A1,A2,A3,,,B1,B2,B3,B4,B5,B6"));
    // Stored as M and F, printed as L and P.
    QCOMPARE(Column(w, "SEX"), QStringLiteral("L,P,L,,,P,L,P,L,P,L"));
    // A1 and A3 are the two boys of 3A, so the count includes A3, who has quit but is listed under
    // ALL.
    QCOMPARE(Value(w, "A2", "MaleCnt").toInt(), 2);
    QCOMPARE(Value(w, "A2", "FemaleCnt").toInt(), 1);
    QCOMPARE(Value(w, "A2", "ClassTeacher").toString(), QStringLiteral("CIKGU SITI"));
    QCOMPARE(Value(w, "B1", "ClassTeacher").toString(), QString());  // no such teacher
    // Computed columns.
    QCOMPARE(Value(w, "A1", "Age1stJan").toString(), QStringLiteral("6-9"));
    QCOMPARE(Value(w, "A1", "StartDate").toDate(), QDate(2017, 2, 1));  // transferred after the start
    QCOMPARE(Value(w, "A2", "StartDate").toDate(), QDate(2017, 1, 3));  // joined before it
    QCOMPARE(Value(w, "A1", "Height").toDouble(), 124.0);               // the second semester's
    // Without a measurement the height stays NULL and does not turn into 0.
    QVERIFY(Value(w, "A2", "Height").isNull());
    // The relative is shown with name and class, and the student's own row is left out.
    QCOMPARE(Value(w, "A1", "Relative").toString(), QStringLiteral("NAME B2 (3B)"));
    QCOMPARE(Value(w, "B2", "Relative").toString(), QStringLiteral("NAME A1 (3A)"));
    QCOMPARE(Value(w, "A1", "PGName").toString(), QStringLiteral("PAK MAT"));
    QCOMPARE(Value(w, "A1", "ClassD").toString(), QStringLiteral("Tiga A"));
    QVERIFY(!w.FindField(QStringLiteral("USERPSWD")));  // a password is never printed
  }

  // Ordering by date drops the grouping by class: all students form one group, which is padded as
  // a whole. Values that belong to a single class, the head counts and the teacher, are then left
  // empty.
  void orderByStartingDate() {
    auto r = openReport();
    r->chkDate->setChecked(true);
    // The proposed range begins on the first of a month. The test then sets the year 2016, in
    // which every student joined.
    QCOMPARE(r->dtpFromDate->date().day(), 1);
    QVERIFY(r->chkOrderByDate->isEnabled());
    r->dtpFromDate->setDate(QDate(2016, 1, 1));
    r->dtpToDate->setDate(QDate(2016, 12, 31));
    r->chkOrderByDate->setChecked(true);
    r->spnTotalLine->setValue(12);
    QVERIFY(r->PrepareData());
    Dataset& w = *r->tblMaster;
    // The status is left at its default, which leaves out A3, so 8 of the 9 students remain and 4
    // lines fill up to 12.
    QCOMPARE(w.RecordCount(), 12);  // 8 current students + 4 empty lines, one group
    // Exactly four entries read ALL, so the padding lines carry it and the students keep their own
    // class.
    QCOMPARE(Column(w, "CLASS").count(QStringLiteral("ALL")), 4);
    QVERIFY(Value(w, "A1", "MaleCnt").isNull());
    QCOMPARE(Value(w, "A1", "ClassTeacher").toString(), QString());
    // Ordering by date needs the date filter, so switching the filter off must both clear and
    // disable it.
    r->chkDate->setChecked(false);
    QVERIFY(!r->chkOrderByDate->isChecked() && !r->chkOrderByDate->isEnabled());
  }

  void statusAndNothingToPrint() {
    auto r = openReport();
    r->cboStatus->setCurrentIndex(1);  // Quit
    // With a total of 1 the single quit student fills the group and no padding line follows.
    r->spnTotalLine->setValue(1);
    QVERIFY(r->PrepareData());
    QCOMPARE(Column(*r->tblMaster, "CODE"), QStringLiteral("A3"));
    // Nobody in 3B has quit, so no row is left. PrepareData then returns false and gives its
    // message itself.
    r->cboFromClass->setEditText(QStringLiteral("3B"));
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No record to print !")});
    msgs_->errors.clear();  // the store of this test school holds no layout yet
    r->cboToCode->setEditText(QStringLiteral("A0"));
    // The handler checks the box passed to it, so it serves the second code box too. A0 matches no
    // student.
    QVERIFY(!r->cboFromCodeExit(r->cboToCode));
    QCOMPARE(msgs_->errors.value(0), QStringLiteral("Code A0 Not Found !"));
    QVERIFY2(msgs_->errors.size() == 1, qPrintable(msgs_->errors.join(u'|')));
  }

  void factoryLayoutRenders() {
    QByteArray layout;
    // If no entry has this folder, layout stays empty and the next check stops the test before
    // anything is loaded.
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == QLatin1String("Student Listing By Class")) layout = e.Template;
    QVERIFY(!layout.isEmpty());
    auto r = openReport();
    QString error;
    QVERIFY2(r->ppReport.LoadTemplate(layout, QStringLiteral("*Student Listing By Class"), &error), qPrintable(error));
    r->cboStatus->setCurrentIndex(2);
    // The table has to be filled before Render, which prints the rows found there.
    QVERIFY(r->PrepareData());
    qv::report::RenderedReport out;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QString text;
    for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join(u'\n');
    // The names checked are the first and the last student, so both classes must have been
    // printed, and the teacher's name shows that a looked-up column reaches the page.
    QVERIFY2(text.contains(QStringLiteral("NAME A1")) && text.contains(QStringLiteral("NAME B6")) &&
                 text.contains(QStringLiteral("CIKGU SITI")),
             qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_StuLs)
#include "tst_StuLs.moc"
