// The student listing by class on a real school database. Its data builder without a window: the
// work table class by class padded to the total line count, one padded group by starting date,
// the computed columns (start date, age, sex, head count, form teacher, relative, height), the
// status filter, the range check, a failed build and the aid rows of the students listed. The
// window: its defaults, the message for no rows, nothing printed when the build fails, the factory
// layout rendered with each student's aid rows under him, Print without the print dialog, the
// menu registration.
#include <QPushButton>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/DBStructureEngine.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportLayout.h"
#include "records/RecordsForms.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "records/StuByClassData.h"
#include "records/kdStuLs.h"
#include "shell/FormRegistry.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

class tst_kdStuLs : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  void exec(const QString& sql, const QVariantList& params = {}) { school_.main->db->ExecuteNonQuery(sql, params); }
  void addStudent(const QString& code, const QString& cls, int seq, const QString& sex, const QVariant& qDate = {}) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, QDate, RegDate) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
         {code, QStringLiteral("NAME ") + code, cls, seq, sex, qDate, QDate(2016, 1, 4)});
  }
  std::unique_ptr<TrepStuByClass> openReport() {
    auto r = std::make_unique<TrepStuByClass>(*school_.main);
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  // The window with the factory layout of the listing loaded; null when it would not load.
  std::unique_ptr<TrepStuByClass> openWithFactoryLayout() {
    QByteArray layout;
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == QLatin1String("Student Listing By Class")) layout = e.Template;
    auto r = openReport();
    QString error;
    if (layout.isEmpty() || !r->ppReport.LoadTemplate(layout, QStringLiteral("*Student Listing By Class"), &error)) {
      qWarning("%s", qPrintable(error));
      return nullptr;
    }
    return r;
  }
  // The lines the window's report prints, page after page (empty with the reason when it fails).
  static QStringList PrintedLines(TrepStuByClass& r, QString& error) {
    qv::report::RenderedReport out;
    if (!r.ppReport.Render(out, &error)) return {};
    QStringList lines;
    for (int p = 0; p < out.pageCount(); ++p) lines += out.pageLines(p);
    return lines;
  }
  // Criteria of every student and class of the fixture, on the fixture's work date.
  TStuByClassCriteria criteria() const {
    TStuByClassCriteria c;
    c.FromCode = QStringLiteral("A1");
    c.ToCode = QStringLiteral("B6");
    c.FromClass = QStringLiteral("3A");
    c.ToClass = QStringLiteral("3B");
    c.TotalLine = 5;
    c.WorkDate = QDate(2017, 6, 1);
    return c;
  }
  // The work table's column for every row, joined.
  static QString Column(Dataset& ds, const char* field) {
    QStringList out;
    for (int i = 0; i < ds.RecordCount(); ++i) out << ds.RowValue(i, ds.FieldByName(QString::fromLatin1(field)).Index()).toString();
    return out.join(u',');
  }
  QVariant Value(Dataset& ds, const QString& code, const char* field) {
    return ds.Lookup(QStringLiteral("CODE"), code, QString::fromLatin1(field));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stuls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine, StDate1) VALUES (0, 5, '2017-01-03')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3A', 'Tiga A', '3', 'T1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES ('3B', 'Tiga B', '3', 'T9')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SITI', 'SC')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, HPhone, Relation) VALUES ('G1', 'PAK MAT', '012', 'F')"));
    addStudent(QStringLiteral("A1"), QStringLiteral("3A"), 1, QStringLiteral("M"));
    addStudent(QStringLiteral("A2"), QStringLiteral("3A"), 2, QStringLiteral("F"));
    addStudent(QStringLiteral("A3"), QStringLiteral("3A"), 3, QStringLiteral("M"), QDate(2017, 3, 1));
    for (int i = 1; i <= 6; ++i) addStudent(QStringLiteral("B%1").arg(i), QStringLiteral("3B"), i, i % 2 ? QStringLiteral("F") : QStringLiteral("M"));
    exec(QStringLiteral("UPDATE Student SET BDate='2010-03-15', TDate='2017-02-01', GIcNo='G1', UserPswd='secret' WHERE Code='A1'"));
    exec(QStringLiteral("UPDATE Student SET GIcNo='G1' WHERE Code='B2'"));
    exec(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('3A', 2017, 1, 1, 'A1', 120, 25)"));
    exec(QStringLiteral("INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('3A', 2017, 2, 1, 'A1', 124, 27)"));
    // Aid rows: two for A1, one for B2, one for A3 who has quit.
    exec(QStringLiteral("INSERT INTO SuppTbl (Code, Description) VALUES ('BPR', 'Bantuan Pakaian')"));
    exec(QStringLiteral("INSERT INTO SuppTbl (Code, Description) VALUES ('RMT', 'Rancangan Makanan')"));
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2) VALUES ('A1', 'RMT', 0, 0, 1)"));
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2) VALUES ('A1', 'BPR', 1, 1, 0)"));
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2) VALUES ('B2', 'RMT', 0, 1, 1)"));
    exec(QStringLiteral("INSERT INTO SuppTrx (StuID, SuppID, SRP, SR1, SR2) VALUES ('A3', 'BPR', 0, 1, 0)"));
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }
  void init() {
    msgs_.emplace();
    SysMem->WorkDate = QDate(2017, 6, 1);
    SysMem->Supervisor = true;
    SysMem->UserCode = QStringLiteral("SUP");
    school_.main->Session = SysMem->Session();
  }
  void cleanup() { msgs_.reset(); }

  void registered() {
    RegisterRecordsForms();
    QVERIFY(FormClassRegistered(QStringLiteral("repStuByClass")));
  }

  // The window's defaults come from the school's data.
  void windowDefaults() {
    auto r = openReport();
    QCOMPARE(r->findChild<QSpinBox*>("spnTotalLine")->value(), 5);
    QCOMPARE(r->findChild<QComboBox*>("cboFromClass")->currentText(), QStringLiteral("3A"));
    QCOMPARE(r->findChild<QComboBox*>("cboToClass")->currentText(), QStringLiteral("3B"));
    QCOMPARE(r->findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("A1"));
    QCOMPARE(r->findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("B6"));
    const TStuByClassCriteria c = r->Criteria();
    QCOMPARE(c.State, TStuByClassCriteria::Status::Current);
    QCOMPARE(c.TotalLine, 5);
    QCOMPARE(c.WorkDate, QDate(2017, 6, 1));
  }

  // Class by class in seat order, each padded to the total line count (5); a class with more
  // students gets no empty line.
  void paddedByClass() {
    TStuByClassData data(*school_.main);
    TStuByClassCriteria c = criteria();
    c.State = TStuByClassCriteria::Status::All;
    QV_GUARD(data.Build(c));
    Dataset& w = *data.Master();
    QCOMPARE(Column(w, "CLASS"), QStringLiteral("3A,3A,3A,3A,3A,3B,3B,3B,3B,3B,3B"));
    QCOMPARE(Column(w, "CODE"), QStringLiteral("A1,A2,A3,,,B1,B2,B3,B4,B5,B6"));
    QCOMPARE(Column(w, "SEX"), QStringLiteral("L,P,L,,,P,L,P,L,P,L"));
    QCOMPARE(Value(w, "A2", "MaleCnt").toInt(), 2);
    QCOMPARE(Value(w, "A2", "FemaleCnt").toInt(), 1);
    QCOMPARE(Value(w, "A2", "ClassTeacher").toString(), QStringLiteral("CIKGU SITI"));
    QCOMPARE(Value(w, "B1", "ClassTeacher").toString(), QString());  // no such teacher
    // Computed columns.
    QCOMPARE(Value(w, "A1", "Age1stJan").toString(), QStringLiteral("6-9"));
    QCOMPARE(Value(w, "A1", "StartDate").toDate(), QDate(2017, 2, 1));  // transferred after the start
    QCOMPARE(Value(w, "A2", "StartDate").toDate(), QDate(2017, 1, 3));  // joined before it
    QCOMPARE(Value(w, "A1", "Height").toDouble(), 124.0);               // the second semester's
    QVERIFY(Value(w, "A2", "Height").isNull());
    QCOMPARE(Value(w, "A1", "Relative").toString(), QStringLiteral("NAME B2 (3B)"));
    QCOMPARE(Value(w, "B2", "Relative").toString(), QStringLiteral("NAME A1 (3A)"));
    QCOMPARE(Value(w, "A1", "PGName").toString(), QStringLiteral("PAK MAT"));
    QCOMPARE(Value(w, "A1", "ClassD").toString(), QStringLiteral("Tiga A"));
    QVERIFY(!w.FindField(QStringLiteral("USERPSWD")));  // a password is never printed
  }

  // The guardian's occupation: his own description, else the description of his occupation's
  // code; a description of blanks is none, so the code's is printed.
  void guardianOccupation_data() {
    QTest::addColumn<QVariant>("own");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("printed");
    QTest::newRow("own description") << QVariant("GURU BESAR") << QVariant("GURU") << "GURU BESAR";
    QTest::newRow("own, no code") << QVariant(" NELAYAN ") << QVariant() << "NELAYAN";
    QTest::newRow("code only") << QVariant() << QVariant("GURU") << "Guru";
    QTest::newRow("empty own") << QVariant("") << QVariant("GURU") << "Guru";
    QTest::newRow("blank own") << QVariant("   ") << QVariant("GURU") << "Guru";
    QTest::newRow("unknown code") << QVariant() << QVariant("XX") << "";
    QTest::newRow("neither") << QVariant() << QVariant() << "";
  }
  void guardianOccupation() {
    QFETCH(QVariant, own);
    QFETCH(QVariant, code);
    QFETCH(QString, printed);
    exec(QStringLiteral("UPDATE OR INSERT INTO Occup (Code, Description) VALUES ('GURU', 'Guru') MATCHING (Code)"));
    exec(QStringLiteral("UPDATE Parent SET OccupLD = ?, Occup = ? WHERE IcNo = 'G1'"), {own, code});
    auto restore = qScopeGuard([&] { exec(QStringLiteral("UPDATE Parent SET OccupLD = NULL, Occup = NULL WHERE IcNo = 'G1'")); });
    TStuByClassData data(*school_.main);
    QV_GUARD(data.Build(criteria()));
    QCOMPARE(Value(*data.Master(), "A1", "PGOccup").toString(), printed);
  }

  void orderByStartingDate() {
    TStuByClassData data(*school_.main);
    TStuByClassCriteria c = criteria();
    c.CheckDate = true;
    c.FromDate = QDate(2016, 1, 1);
    c.ToDate = QDate(2016, 12, 31);
    c.OrderByDate = true;
    c.TotalLine = 12;
    QV_GUARD(data.Build(c));
    Dataset& w = *data.Master();
    QCOMPARE(w.RecordCount(), 12);  // 8 current students + 4 empty lines, one group
    QCOMPARE(Column(w, "CLASS").count(QStringLiteral("ALL")), 4);
    QVERIFY(Value(w, "A1", "MaleCnt").isNull());
    QCOMPARE(Value(w, "A1", "ClassTeacher").toString(), QString());
    // The window: the date window opens on the current month; the order needs the date check.
    auto r = openReport();
    r->findChild<QCheckBox*>("chkDate")->setChecked(true);
    QCOMPARE(r->findChild<QDateEdit*>("dtpFromDate")->date().day(), 1);
    QVERIFY(r->findChild<QCheckBox*>("chkOrderByDate")->isEnabled());
    r->findChild<QCheckBox*>("chkOrderByDate")->setChecked(true);
    QVERIFY(r->Criteria().OrderByDate);
    r->findChild<QCheckBox*>("chkDate")->setChecked(false);
    QVERIFY(!r->findChild<QCheckBox*>("chkOrderByDate")->isChecked() && !r->findChild<QCheckBox*>("chkOrderByDate")->isEnabled());
  }

  // The status filter; a range the builder refuses, with the window's message.
  void statusAndRange() {
    TStuByClassData data(*school_.main);
    TStuByClassCriteria c = criteria();
    c.State = TStuByClassCriteria::Status::Quit;
    c.TotalLine = 1;
    QV_GUARD(data.Build(c));
    QCOMPARE(Column(*data.Master(), "CODE"), QStringLiteral("A3"));
    c.FromClass = QStringLiteral("3B");
    QV_GUARD(data.Build(c));
    QVERIFY(data.Master()->IsEmpty());
    c.FromCode = QStringLiteral("B1");
    c.ToCode = QStringLiteral("A1");
    try {
      data.Build(c);
      QFAIL("an inverted range was built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Student ID"));
    }
  }

  // The window: nothing to print is said; a code not on file is refused when its box is left.
  void nothingToPrintAndUnknownCode() {
    auto r = openReport();
    r->findChild<QComboBox*>("cboStatus")->setCurrentIndex(1);  // Quit
    r->findChild<QComboBox*>("cboFromClass")->setEditText(QStringLiteral("3B"));
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No record to print !")});
    msgs_->errors.clear();  // the store of this test school holds no layout yet
    r->findChild<QComboBox*>("cboToCode")->setEditText(QStringLiteral("a0"));
    QCOMPARE(r->findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("A0"));  // upper case as typed
    auto* toCode = r->findChild<TCodeCombo*>(QStringLiteral("cboToCode"));
    QVERIFY(!qobject_cast<TCodeRange*>(toCode->parentWidget())->CheckExists(toCode));
    QCOMPARE(msgs_->errors.value(0), QStringLiteral("Code A0 Not Found !"));
    QVERIFY2(msgs_->errors.size() == 1, qPrintable(msgs_->errors.join(u'|')));
    QVERIFY(!previewed);
  }

  // A build that fails part way says why and prints nothing: neither the window's preview nor
  // its print gets the half-built table.
  void failedBuildPrintsNothing() {
    exec(QStringLiteral("ALTER TABLE StuGrowD ALTER COLUMN Weight TO WeightX"));
    auto restore = qScopeGuard([this] { exec(QStringLiteral("ALTER TABLE StuGrowD ALTER COLUMN WeightX TO Weight")); });
    TStuByClassData data(*school_.main);
    try {
      data.Build(criteria());
      QFAIL("the build did not fail");
    } catch (const EQuorvelError& e) {
      QVERIFY2(e.Message().startsWith(QStringLiteral("Generate table Terminated, Error Message :\n")), qPrintable(e.Message()));
    }
    QVERIFY(data.Master()->IsEmpty());

    auto r = openReport();
    msgs_->errors.clear();
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    QVERIFY(!r->PrepareData());
    r->btnPreview->click();
    r->btnPrint->click();
    QVERIFY(!previewed);
    QCOMPARE(msgs_->errors.size(), 3);
    for (const QString& m : msgs_->errors)
      QVERIFY2(m.startsWith(QStringLiteral("Generate table Terminated")), qPrintable(m));
    QVERIFY(r->Data().Master()->IsEmpty());
  }

  // A class description as long as the class table holds (50 characters) is kept whole in the
  // work table and printed whole in the class heading of the listing.
  void longClassDescriptionPrintsWhole() {
    const QString desc = QStringLiteral("Tiga Bestari Pemulihan Khas Program Inklusif Pagi");
    QCOMPARE(desc.size(), 49);
    const QString longest = desc + u'Z';
    exec(QStringLiteral("UPDATE Class SET CDesc=? WHERE Code='3A'"), {longest});
    auto restore = qScopeGuard([this] { exec(QStringLiteral("UPDATE Class SET CDesc='Tiga A' WHERE Code='3A'")); });
    school_.main->RefreshDataSets();
    auto r = openWithFactoryLayout();
    QVERIFY(r);
    msgs_->errors.clear();
    QVERIFY(r->PrepareData());
    QVERIFY2(msgs_->errors.isEmpty(), qPrintable(msgs_->errors.join(u'|')));
    QCOMPARE(Value(*r->Data().Master(), QStringLiteral("A1"), "ClassD").toString(), longest);
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    const QString first = out.pageLines(0).join(u'\n');
    QVERIFY2(first.contains(QStringLiteral("Class: 3A ") + longest), qPrintable(first));
    const QStringList faults = qvtest::PrintingFaults(out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // The empty lines that pad a class to the total line count fill the page the class ends on and
  // never start a page of their own: with 55 lines and classes of three and six pupils every page
  // printed lists pupils, each class on one page under its heading.
  void emptyLinesStartNoPage() {
    auto r = openWithFactoryLayout();
    QVERIFY(r);
    r->findChild<QSpinBox*>("spnTotalLine")->setValue(55);
    QVERIFY(r->PrepareData());
    QCOMPARE(r->Data().Master()->RecordCount(), 110);
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QCOMPARE(out.pageCount(), 2);
    for (int p = 0; p < out.pageCount(); ++p) {
      const QString page = out.pageLines(p).join(u'\n');
      QVERIFY2(page.contains(QStringLiteral("NAME ")), qPrintable(QStringLiteral("page %1 lists no pupil:\n%2").arg(p + 1).arg(page)));
    }
    QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("NAME A2")));
    QVERIFY(out.pageLines(1).join(u'\n').contains(QStringLiteral("Class: 3B")));
    QVERIFY(out.pageLines(1).join(u'\n').contains(QStringLiteral("NAME B6")));
  }

  // A class longer than a page is headed on every page with its description, head count and
  // form teacher.
  void classHeadingOnEveryPage() {
    for (int i = 10; i < 45; ++i) addStudent(QStringLiteral("A%1").arg(i), QStringLiteral("3A"), i, QStringLiteral("F"));
    auto restore = qScopeGuard([this] { exec(QStringLiteral("DELETE FROM Student WHERE Class='3A' AND SeqNo >= 10")); });
    school_.main->RefreshDataSets();
    auto r = openWithFactoryLayout();
    QVERIFY(r);
    r->findChild<QComboBox*>("cboToCode")->setEditText(QStringLiteral("B6"));
    r->findChild<QSpinBox*>("spnTotalLine")->setValue(55);
    QVERIFY(r->PrepareData());
    QString error;
    const QStringList lines = PrintedLines(*r, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList headings;
    for (const QString& line : lines)
      if (line.contains(QStringLiteral("Class: 3A"))) headings << line.simplified();
    QVERIFY2(headings.size() >= 2, qPrintable(headings.join(u'\n')));
    for (const QString& h : headings)
      QVERIFY2(h.contains(QStringLiteral("Tiga A")) && h.contains(QStringLiteral("CIKGU SITI")) && h.contains(QStringLiteral("L: 1")) &&
                   h.contains(QStringLiteral("P: 36")),
               qPrintable(headings.join(u'\n')));
  }

  // The aid rows of the students listed, with the aid's description; a student outside the
  // listing (A3 has quit) brings none.
  void aidRowsOfTheListedStudents() {
    TStuByClassData data(*school_.main);
    QV_GUARD(data.Build(criteria()));
    Dataset& d = *data.Detail();
    QStringList rows;
    for (int i = 0; i < d.RecordCount(); ++i)
      rows << d.RowValue(i, d.FieldByName("STUID").Index()).toString() + u' ' + d.RowValue(i, d.FieldByName("SUPPID").Index()).toString() +
                  u' ' + d.RowValue(i, d.FieldByName("DESCRIPTION").Index()).toString();
    QCOMPARE(rows, (QStringList{"A1 BPR Bantuan Pakaian", "A1 RMT Rancangan Makanan", "B2 RMT Rancangan Makanan"}));
  }

  // The factory layout prints each student's aid rows under the student's own line, with the
  // years received.
  void aidRowsPrintedUnderTheirStudent() {
    auto r = openWithFactoryLayout();
    QVERIFY(r);
    QVERIFY(r->PrepareData());
    QString error;
    const QStringList lines = PrintedLines(*r, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto at = [&](const QString& text, int from = 0) {
      for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
      return -1;
    };
    const int a1 = at("NAME A1"), a2 = at("NAME A2"), b2 = at("NAME B2"), b3 = at("NAME B3");
    QVERIFY2(a1 >= 0 && a2 > a1 && b2 > a2 && b3 > b2, qPrintable(lines.join(u'\n')));
    QCOMPARE(at("Aid:"), a1 + 1);
    QVERIFY2(lines[a1 + 1].contains("Aid: BPR Bantuan Pakaian") && lines[a1 + 1].contains("Pra: Ya  1: Ya  2: -"),
             qPrintable(lines[a1 + 1]));
    QVERIFY2(lines[a1 + 2].contains("Aid: RMT Rancangan Makanan") && lines[a1 + 2].contains("Pra: -  1: -  2: Ya"),
             qPrintable(lines[a1 + 2]));
    QCOMPARE(a2, a1 + 3);
    QCOMPARE(at("Aid:", a2), b2 + 1);
    QVERIFY(lines[b2 + 1].contains("Aid: RMT Rancangan Makanan"));
    QCOMPARE(at("Aid:", b2 + 2), -1);
  }

  // Print goes to the printer chosen on the window without the print dialog, whatever the
  // layout asks.
  void printsWithoutTheDialog() {
    auto r = openReport();
    msgs_->Texts.clear();  // this school's layout store is empty: the window said so
    QTemporaryDir out;
    const auto job = recordstest::PrintWithAskingLayout(*r, QStringLiteral("Student Listing By Class"),
                                                        QStringLiteral("*Student Listing By Class"), out.filePath("students.pdf"));
    QVERIFY(job.loaded);
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join("; ")));
    QCOMPARE(job.dialogs, 0);
    QVERIFY(job.printed);
  }

  void factoryLayoutRenders() {
    auto r = openWithFactoryLayout();
    QVERIFY(r);
    r->findChild<QComboBox*>("cboStatus")->setCurrentIndex(2);
    QVERIFY(r->PrepareData());
    QString error;
    const QString text = PrintedLines(*r, error).join(u'\n');
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(text.contains(QStringLiteral("NAME A1")) && text.contains(QStringLiteral("NAME B6")) &&
                 text.contains(QStringLiteral("CIKGU SITI")),
             qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_kdStuLs)
#include "tst_kdStuLs.moc"
