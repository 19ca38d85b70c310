// The portal's record files on a real school database: one sample line per kind and per
// deletion, byte for byte; the edge cases of subscribers, teachers and attendance; texts that
// need escaping; and the upload through stand-in scripts (the arguments and file they see, a
// failing script, one killed at the time limit), also behind the modules' hooks.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "exchange/ExchangeForms.h"
#include "exchange/kdPortalDm.h"
#include "framework/FormFuc.h"
#include "framework/PortalExport.h"
#include "framework/kvJson.h"
#include "platform/core/Errors.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Collects each file as the tree writer writes it: "Kind|line".
struct Sink {
  QTemporaryDir dir;
  QStringList files;
  TPortalSink Fn() {
    return [this](const TPortalFile& f) {
      const QString path = dir.filePath(f.Kind);
      ExportJsonTree(*f.Master, f.Detail1, f.Detail2, f.Detail1Name, f.Detail2Name, path, nullptr, f.DelLevel,
                     f.NestedField, f.EmptyList);
      QFile in(path + QStringLiteral(".txt"));
      if (!in.open(QIODevice::ReadOnly)) throw EQuorvelError(QStringLiteral("no file"));
      const QByteArray all = in.readAll();
      if (!all.endsWith("\r\n") || all.count('\n') != 1) throw EQuorvelError(QStringLiteral("not one CR LF line"));
      files << f.Kind + u'|' + QString::fromUtf8(all.chopped(2));
    };
  }
};

// A name a JSON writer has to escape: a double quote and a backslash.
constexpr const char* kOddName = "O\"NEIL \\ JR";

// DefTest with every test counted in every period.
constexpr int kAllTests = 0x3FFFF;

QString ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

class tst_kdPortalDm : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection* db_ = nullptr;

  void Exec(const QString& sql, const QVariantList& params = {}) { db_->ExecuteNonQuery(sql, params); }
  void AddStudent(const QString& code, const QString& name, const QString& cls, int seat, const QString& f = {},
                  const QString& m = {}, const QString& g = {}) {
    Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, FIcNo, MIcNo, GIcNo) "
                        "VALUES (?, ?, ?, ?, 0, 'M', ?, ?, ?)"),
         {code, name, cls, seat, f, m, g});
  }
  void Sheet(const QString& cls, const QString& subject, int test) {
    Exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, 2024, ?)"), {cls, subject, test});
  }
  void Mark(const QString& cls, const QString& stu, const QString& subject, int test, double mark, const QString& grade) {
    const int item = db_->Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt() + 1;
    Exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES (?, ?, 2024, ?, ?, ?, ?, ?)"),
         {cls, subject, test, item, stu, mark, grade});
  }
  // The result settings of standard 1 (year counting tests 4 and 5 of the second half, test 6
  // not counted in semester 2), its subjects and bands; all gone again at the end of the test.
  struct ResultFixture {
    tst_kdPortalDm& t;
    explicit ResultFixture(tst_kdPortalDm& test) : t(test) {
      // Semester 1: tests 1-3 (bits 0-2); semester 2: tests 4 and 5 (bits 9, 10); the year:
      // tests 4 and 5 (bits 15, 16).
      t.Exec(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest) VALUES ('1', ?)"),
             {0x7 | (1 << 9) | (1 << 10) | (1 << 15) | (1 << 16)});
      t.Exec(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES ('1', 1, 'UJIAN 1')"));
      const QString band = QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('1', ?, ?, ?)");
      t.Exec(band, {"A", 80, 100});
      t.Exec(band, {"B", 60, 79});
      t.Exec(band, {"C", 40, 59});
      const QString subj = QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType) VALUES ('1', ?, ?)");
      t.Exec(subj, {"BM", "M"});
      t.Exec(subj, {"SN", "M"});
      t.Exec(subj, {"PM", "G"});
      t.Exec(subj, {"HADIR", "M"});
      t.Exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('PM', 'PENDIDIKAN MORAL')"));
      t.Exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('SN', 'SAINS')"));
      t.Exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('ZZ', 'UNLISTED')"));
    }
    ~ResultFixture() {
      for (const char* table : {"ResultDef", "TestFile", "GradeTbl", "StdSubj", "MarkSh", "MarkShD"})
        t.Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
      t.Exec(QStringLiteral("DELETE FROM Subject WHERE Code IN ('PM', 'SN', 'ZZ')"));
    }
  };

  TPortalCriteria Range(const QString& from, const QString& to) {
    TPortalCriteria c;
    c.FromClass = from;
    c.ToClass = to;
    return c;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    db_ = school_.main->db;
    for (const char* t : {"Company", "Class", "ClassD", "Student", "Subject", "Parent", "Teacher", "AbsentD"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    Exec(QStringLiteral("INSERT INTO Company (Roc_No, Name) VALUES (' ABC1234 ', 'SAMPLE PRIMARY SCHOOL ')"));
    const QString cls = QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES (?, ?, ?, ?)");
    Exec(cls, {"1A", "Satu A", "1", 0});
    Exec(cls, {"1B", "Satu B", "1", 0});
    Exec(cls, {"2B", "Dua B", "2", 0});
    Exec(cls, {"6B", "Enam B", "6", 1});
    Exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'BAHASA MELAYU')"));
    Exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('MT', 'MATEMATIK')"));
    const QString cd = QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, ?)");
    Exec(cd, {"1B", "BM", ""});
    Exec(cd, {"1A", "BM", "T001"});
    Exec(cd, {"1A", "MT", ""});
    Exec(cd, {"6B", "MT", "T001"});  // a closed class: never sent
    AddStudent("S0001", "STUDENT ONE", "1A", 1, "P1", "P2");
    const QString parent = QStringLiteral("INSERT INTO Parent (IcNo, Name, HPhone) VALUES (?, ?, ?)");
    Exec(parent, {"P1", "PARENT ONE", "0100000001"});
    Exec(parent, {"P2", "PARENT TWO", "0100000002"});
    Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Tel, TchType) VALUES ('T001', 'TEACHER ONE', '0100000003', 'T')"));
  }

  // One sample line per kind, byte for byte.
  void sampleLines() {
    TdmPortal dm(*db_);
    Sink sink;
    QVERIFY(dm.Export(TPortalKind::School, {}, sink.Fn()));
    QVERIFY(dm.Export(TPortalKind::Class, Range("1A", "1B"), sink.Fn()));
    QVERIFY(dm.Export(TPortalKind::Subject, Range("1A", "1A"), sink.Fn()));  // every open class
    TPortalCriteria quit = Range("1A", "1A");
    quit.Code = "S0001";
    quit.Silent = true;
    quit.Delete = true;
    QVERIFY(dm.Export(TPortalKind::Student, quit, sink.Fn()));
    QVERIFY(dm.Export(TPortalKind::Subscriber, Range("1A", "1A"), sink.Fn()));
    Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('2B', 'MT', 'T001')"));
    auto undo = qScopeGuard([this] { Exec(QStringLiteral("DELETE FROM ClassD WHERE Code = '2B'")); });
    QVERIFY(dm.Export(TPortalKind::Teacher, {}, sink.Fn()));
    undo.dismiss();
    Exec(QStringLiteral("DELETE FROM ClassD WHERE Code = '2B'"));
    const QString abs = QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)");
    Exec(abs, {"1A", QDate(2024, 3, 5), 1, "S0007", "S"});
    Exec(abs, {"1A", QDate(2024, 3, 5), 2, "S0001", "0"});
    Exec(abs, {"1A", QDate(2024, 3, 5), 3, "S0003", "L"});  // late: not an absence for the portal
    TPortalCriteria day = Range("1A", "1B");
    day.Date = QDate(2024, 3, 5);
    QVERIFY(dm.Export(TPortalKind::Attendance, day, sink.Fn()));
    const QStringList expected{
        R"(School|[{"id":"ABC1234","title":"SAMPLE PRIMARY SCHOOL"}])",
        R"(Class|[{"school_id":"ABC1234","classes":[{"id":"1A","title":"1A"},{"id":"1B","title":"1B"}]}])",
        R"(Subject|[{"school_id":"ABC1234","subjects":[{"id":"BM","title":"BAHASA MELAYU","classes":[{"id":"1A"},{"id":"1B"}]},{"id":"MT","title":"MATEMATIK","classes":[{"id":"1A"}]}]}])",
        R"(Student|[{"class_id":"1A","school_id":"ABC1234","students":[{"id":"S0001","ref":"S0001","display_name":"STUDENT ONE","seat_number":"1","del":true}]}])",
        R"(Subscribers|[{"student_id":"S0001","school_id":"ABC1234","subscribers":[{"id":"PARENT ONE","mobile":"0100000001","email":""},{"id":"PARENT TWO","mobile":"0100000002","email":""}]}])",
        R"(Teacher|[{"id":"T001","school_id":"ABC1234","name":"TEACHER ONE","mobileNumber":"0100000003","role":"teacher","classes":[{"id":"1A"},{"id":"2B"}]}])",
        R"(Attendance|[{"schedule_id":"202403051A","school_id":"ABC1234","class_id":"1A","schedule_date":"20240305","absentees":[{"id":"S0001"},{"id":"S0007"}]}])",
    };
    QCOMPARE(sink.files, expected);
    Exec(QStringLiteral("DELETE FROM AbsentD"));
  }

  // The deletions sent by hand, byte for byte, and what they leave out.
  void deletionLines() {
    TdmPortal dm(*db_);
    Sink sink;
    Exec(QStringLiteral("UPDATE Student SET QDate = ? WHERE Code = 'S0001'"), {QDate(2024, 3, 31)});
    Exec(QStringLiteral("UPDATE Teacher SET QDate = ? WHERE Code = 'T001'"), {QDate(2024, 3, 1)});
    AddStudent("S0090", "QUIT FROM CLOSED", "6B", 1);
    Exec(QStringLiteral("UPDATE Student SET QDate = ? WHERE Code = 'S0090'"), {QDate(2024, 3, 2)});
    auto undo = qScopeGuard([this] {
      Exec(QStringLiteral("UPDATE Student SET QDate = NULL"));
      Exec(QStringLiteral("UPDATE Teacher SET QDate = NULL"));
      Exec(QStringLiteral("DELETE FROM Student WHERE Code = 'S0090'"));
    });
    // The To day is included; a student of a closed class is not sent.
    QVERIFY(dm.QuitStudents("1A", "6B", QDate(2024, 3, 1), QDate(2024, 3, 31), sink.Fn()));
    QVERIFY(dm.QuitTeachers(QDate(2024, 3, 1), QDate(2024, 3, 1), sink.Fn()));
    QVERIFY(dm.ClosedClasses("1A", "6B", sink.Fn()));
    dm.SubscriberDeletion(" S0001 ", " PARENT ONE ", sink.Fn());
    const QStringList expected{
        R"(Student|[{"class_id":"1A","school_id":"ABC1234","students":[{"id":"S0001","ref":"S0001","display_name":"STUDENT ONE","seat_number":"1","del":true}]}])",
        R"(Teacher|[{"id":"T001","school_id":"ABC1234","name":"TEACHER ONE","mobileNumber":"0100000003","role":"teacher","del":true,"classes":[{}]}])",
        R"(Class|[{"school_id":"ABC1234","classes":[{"id":"6B","title":"6B","del":true}]}])",
        R"(Subscribers|[{"student_id":"S0001","school_id":"ABC1234","subscribers":[{"id":"PARENT ONE","mobile":"","email":"","del":true}]}])",
    };
    QCOMPARE(sink.files, expected);
    // Nothing found: the caller tells the user.
    QVERIFY(!dm.QuitStudents({}, {}, QDate(2024, 3, 1), QDate(2024, 3, 31), sink.Fn()));
    QVERIFY(!dm.QuitStudents("1A", "1B", QDate(2024, 4, 1), QDate(2024, 3, 1), sink.Fn()));  // From after To
    QVERIFY(!dm.QuitTeachers(QDate(2024, 3, 2), QDate(2024, 3, 31), sink.Fn()));
    QVERIFY(!dm.ClosedClasses("1A", "2B", sink.Fn()));
    QCOMPARE(sink.files.size(), expected.size());
  }

  // Subscribers: none at all gives an empty list; a mother with the father's IC number and a
  // guardian with the mother's are sent once; an unknown IC number gives empty values.
  void subscribers() {
    AddStudent("S0002", "NO PARENTS", "1B", 1);
    AddStudent("S0003", "SAME IC", "1B", 2, "P1", "P1", "P2");
    AddStudent("S0004", "UNKNOWN IC", "2B", 1, {}, "P9");
    auto undo = qScopeGuard([this] { Exec(QStringLiteral("DELETE FROM Student WHERE Code IN ('S0002','S0003','S0004')")); });
    TdmPortal dm(*db_);
    Sink sink;
    QVERIFY(dm.Export(TPortalKind::Subscriber, Range("1B", "2B"), sink.Fn()));
    const QStringList expected{  // one file per class
        R"(Subscribers|[{"student_id":"S0002","school_id":"ABC1234","subscribers":[]},{"student_id":"S0003","school_id":"ABC1234","subscribers":[{"id":"PARENT ONE","mobile":"0100000001","email":""},{"id":"PARENT TWO","mobile":"0100000002","email":""}]}])",
        R"(Subscribers|[{"student_id":"S0004","school_id":"ABC1234","subscribers":[{"id":"","mobile":"","email":""}]}])",
    };
    QCOMPARE(sink.files, expected);
    QVERIFY(!dm.Export(TPortalKind::Subscriber, Range("3A", "3Z"), sink.Fn()));  // nothing: told by hand
    TPortalCriteria silent = Range("3A", "3Z");
    silent.Silent = true;
    QVERIFY(dm.Export(TPortalKind::Subscriber, silent, sink.Fn()));  // silent: ends quietly
    QCOMPARE(sink.files.size(), 2);
  }

  void teacherRoles_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("role");
    QTest::newRow("B") << "B" << "guru besar";
    QTest::newRow("T") << "T" << "teacher";
    QTest::newRow("S") << "S" << "staff";
    QTest::newRow("J") << "J" << "technician";
    QTest::newRow("other") << "X" << "";
  }
  // The role words; a teacher who teaches in no open class gets one empty object; a name with a
  // quote and a backslash gives a line a JSON reader accepts.
  void teacherRoles() {
    QFETCH(QString, type);
    QFETCH(QString, role);
    Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Tel, TchType) VALUES ('T009', ?, '', ?)"), {kOddName, type});
    auto undo = qScopeGuard([this] { Exec(QStringLiteral("DELETE FROM Teacher WHERE Code = 'T009'")); });
    TdmPortal dm(*db_);
    Sink sink;
    TPortalCriteria one;
    one.Code = "T009";
    one.Silent = true;
    dm.Export(TPortalKind::Teacher, one, sink.Fn());
    QCOMPARE(sink.files.size(), 1);
    const QString line = sink.files[0].mid(8);
    QCOMPARE(line, QStringLiteral("[{\"id\":\"T009\",\"school_id\":\"ABC1234\",\"name\":\"O\\\"NEIL \\\\ JR\",\"mobileNumber\":\"\",\"role\":\"%1\",\"classes\":[{}]}]").arg(role));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    QCOMPARE(doc.array()[0].toObject()["name"].toString(), QLatin1String(kOddName));
  }

  // A silent run on a closed class, or on a register day holding only late students, sends
  // nothing and says nothing; the class kind says "No record" even when silent.
  void nothingToSend() {
    TdmPortal dm(*db_);
    Sink sink;
    TPortalCriteria closed = Range("6B", "6B");
    closed.Silent = true;
    closed.Code = "S0001";
    QVERIFY(dm.Export(TPortalKind::Student, closed, sink.Fn()));
    QVERIFY(!dm.Export(TPortalKind::Class, closed, sink.Fn()));
    Exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('1A', ?, 1, 'S0001', 'L')"),
         {QDate(2024, 3, 6)});
    auto undo = qScopeGuard([this] { Exec(QStringLiteral("DELETE FROM AbsentD")); });
    TPortalCriteria day = Range("1A", "1A");
    day.Date = QDate(2024, 3, 6);
    QVERIFY(!dm.Export(TPortalKind::Attendance, day, sink.Fn()));
    day.Silent = true;
    QVERIFY(dm.Export(TPortalKind::Attendance, day, sink.Fn()));
    QVERIFY(sink.files.isEmpty());
    // The non-silent student kind on an empty range is told.
    QVERIFY(!dm.Export(TPortalKind::Student, Range({}, {}), sink.Fn()));
    // Results: a range without current students is told, even in a silent run.
    TPortalCriteria results = Range("3A", "3Z");
    results.Year = 2024;
    QVERIFY(!dm.Export(TPortalKind::Result, results, sink.Fn()));
    results.Silent = true;
    QVERIFY(!dm.Export(TPortalKind::Result, results, sink.Fn()));
    QVERIFY(sink.files.isEmpty());
    // Current students without a mark of the year send nothing, and that is told too.
    TPortalCriteria unmarked = Range("1A", "6Z");
    unmarked.Year = 2031;
    QVERIFY(!dm.Export(TPortalKind::Result, unmarked, sink.Fn()));
    QVERIFY(sink.files.isEmpty());
  }

  // The sample result line, byte for byte: each test of the period with a mark sheet gives an
  // exam object, the period's summary follows; a mark subject is graded again from the bands, a
  // grade subject sends its stored grade, HADIR is never sent.
  void resultLine() {
    ResultFixture fixture(*this);
    Sheet("1A", "BM", 1);
    Sheet("1A", "PM", 1);
    Sheet("1A", "HADIR", 1);
    Mark("1A", "S0001", "BM", 1, 78.5, "A");
    Mark("1A", "S0001", "PM", 1, -1, "A");
    Mark("1A", "S0001", "HADIR", 1, 90, "");
    TdmPortal dm(*db_);
    Sink sink;
    TPortalCriteria c = Range("1A", "1B");
    c.Year = 2024;
    c.Period = 1;
    c.Title = "SEMESTER 1";
    QVERIFY(dm.Export(TPortalKind::Result, c, sink.Fn()));
    const QStringList expected{
        R"(Result|[{"id":"S0001T1","school_id":"ABC1234","class_id":"1A","student_id":"S0001","exam":{"code":"T1","title":"UJIAN 1"},"details":[{"subject_name":"BAHASA MELAYU","mark":"78.5","grade":"B"},{"subject_name":"PENDIDIKAN MORAL","mark":"","grade":"A"}]},)"
        R"({"id":"S0001S1","school_id":"ABC1234","class_id":"1A","student_id":"S0001","exam":{"code":"S1","title":"SEMESTER 1"},"details":[{"subject_name":"BAHASA MELAYU","mark":"78.5","grade":"B"},{"subject_name":"PENDIDIKAN MORAL","mark":"","grade":"A"}]}])",
    };
    QCOMPARE(sink.files, expected);
    QVERIFY(dm.SkippedStandards.isEmpty());
  }

  // "Yearly" sends T4, T5, T6 and S3; marks are rounded to two decimals and written without
  // trailing zeros; a test the standard does not count for the period gives no result line; a
  // mark in no band keeps its mark with an empty grade; a subject the standard does not list
  // sends its stored grade.
  void resultYearly() {
    ResultFixture fixture(*this);
    for (int t : {1, 4, 5, 6}) Sheet("1A", "BM", t);
    Sheet("1A", "SN", 4);
    Sheet("1A", "ZZ", 5);
    Mark("1A", "S0001", "ZZ", 5, 75, "D");
    Mark("1A", "S0001", "BM", 1, 99, "");
    Mark("1A", "S0001", "BM", 4, 66.666, "");
    Mark("1A", "S0001", "BM", 5, 80, "");
    Mark("1A", "S0001", "BM", 6, 70, "");  // test 6 does not count in semester 2
    Mark("1A", "S0001", "SN", 4, 30, "");  // below every band
    TdmPortal dm(*db_);
    Sink sink;
    TPortalCriteria c = Range("1A", "1A");
    c.Year = 2024;
    c.Period = 3;
    c.Title = "AKHIR TAHUN";
    QVERIFY(dm.Export(TPortalKind::Result, c, sink.Fn()));
    QCOMPARE(sink.files.size(), 1);
    QJsonParseError err;
    const QJsonArray exams = QJsonDocument::fromJson(sink.files[0].mid(7).toUtf8(), &err).array();
    QCOMPARE(err.error, QJsonParseError::NoError);
    QStringList codes, details;
    for (const QJsonValue& e : exams) {
      const QJsonObject o = e.toObject();
      codes << o["exam"].toObject()["code"].toString();
      QStringList lines;
      for (const QJsonValue& d : o["details"].toArray()) {
        const QJsonObject r = d.toObject();
        lines << (r.isEmpty() ? QStringLiteral("{}") : r["subject_name"].toString() + '=' + r["mark"].toString() + '/' + r["grade"].toString());
      }
      details << lines.join(';');
    }
    QCOMPARE(codes, QStringList({"T4", "T5", "T6", "S3"}));
    QCOMPARE(exams[3].toObject()["exam"].toObject()["title"].toString(), QStringLiteral("AKHIR TAHUN"));
    // The year counts tests 4 and 5 only (bits 15 and 16): (66.666 + 80) / 2 = 73.333.
    QCOMPARE(details, QStringList({"BAHASA MELAYU=66.67/B;SAINS=30/", "BAHASA MELAYU=80/A;UNLISTED=/D", "{}",
                                   "BAHASA MELAYU=73.33/B;SAINS=30/;UNLISTED=/D"}));
  }

  // A standard without result settings does not stop the run: its classes are left out and
  // named, the classes after them are sent.
  void resultWithoutSettings() {
    ResultFixture fixture(*this);
    Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('3A', 'Tiga A', '3', 0)"));
    Exec(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest) VALUES ('3', ?)"), {kAllTests});
    AddStudent("S0005", "STUDENT FIVE", "2B", 1);
    AddStudent("S0006", "STUDENT SIX", "3A", 1);
    auto undo = qScopeGuard([this] {
      Exec(QStringLiteral("DELETE FROM Student WHERE Code IN ('S0005', 'S0006')"));
      Exec(QStringLiteral("DELETE FROM Class WHERE Code = '3A'"));
      Exec(QStringLiteral("DELETE FROM ResultDef WHERE Standard = '3'"));
    });
    for (const char* cls : {"1A", "2B", "3A"}) Sheet(cls, "BM", 1);
    Mark("2B", "S0005", "BM", 1, 50, "");
    Mark("3A", "S0006", "BM", 1, 60, "");
    TdmPortal dm(*db_);
    Sink sink;
    TPortalCriteria c = Range("1A", "3A");
    c.Year = 2024;
    QVERIFY(dm.Export(TPortalKind::Result, c, sink.Fn()));
    QCOMPARE(sink.files.size(), 2);
    QVERIFY(sink.files[0].contains(R"("class_id":"1A")"));
    QVERIFY(sink.files[1].contains(R"("class_id":"3A")"));
    QCOMPARE(dm.SkippedStandards, QStringList({"2"}));
  }

  void upload_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("error");  // empty: sent
    QTest::newRow("sent") << "fs.writeFileSync('log.txt', JSON.stringify(process.argv.slice(2)) + '\\n' + "
                             "fs.readFileSync('uploadFolder/' + process.argv[3] + '.txt', 'utf8'));"
                          << 60 << "";
    QTest::newRow("exit 1") << "process.exit(1);" << 60 << "exit status 1";
    QTest::newRow("sleeps") << "setTimeout(() => {}, 60000);" << 1 << "did not finish in time";
  }
  // The file goes to the upload folder as one CR LF line and the script, run in the folder,
  // sees "-- <kind>"; a failing script and one killed at the time limit raise an error that
  // names the kind and the reason.
  void upload() {
    QFETCH(QString, script);
    QFETCH(int, timeout);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QFile js(folder.filePath("upload_api.js"));
    QVERIFY(js.open(QIODevice::WriteOnly));
    js.write(("const fs = require('fs');\n" + script + "\n").toUtf8());
    js.close();
    qv::settings::IniFile().WriteString("Portal", "Folder", folder.path());
    qv::settings::IniFile().WriteInteger("Portal", "UploadTimeout", timeout);
    auto reset = qScopeGuard([] { qv::settings::IniFile().EraseSection("Portal"); });
    const TPortalSettings settings = TPortalSettings::Read();
    QCOMPARE(settings.TimeoutMs, timeout * 1000);
    TdmPortal dm(*db_);
    TPortalCriteria one = Range("1A", "1A");
    one.Code = "S0001";
    one.Silent = true;
    QString thrown;
    try {
      dm.Export(TPortalKind::Student, one, [&](const TPortalFile& f) { UploadPortalFile(f, settings); });
    } catch (const EQuorvelError& e) {
      thrown = QString::fromUtf8(e.what());
    }
    const QString line = R"([{"class_id":"1A","school_id":"ABC1234","students":[{"id":"S0001","ref":"S0001","display_name":"STUDENT ONE","seat_number":"1"}]}])";
    QCOMPARE(ReadAll(folder.filePath("uploadFolder/Student.txt")), line + "\r\n");
    if (error.isEmpty()) {
      QCOMPARE(thrown, QString());
      QCOMPARE(ReadAll(folder.filePath("log.txt")), R"(["--","Student"])" + QStringLiteral("\n") + line + "\r\n");
    } else {
      QVERIFY2(thrown.contains("Student") && thrown.contains(error), qPrintable(thrown));
    }
  }

  // The wait for the script runs the program's events: a timer due while it runs fires, and the
  // script, which ends only once the timer has left its file, ends well before its time limit.
  void uploadKeepsEventsRunning() {
    QTemporaryDir folder;
    QFile js(folder.filePath("upload_api.js"));
    QVERIFY(js.open(QIODevice::WriteOnly));
    js.write("const fs = require('fs');\n"
             "const t = setInterval(() => { if (fs.existsSync('go.txt')) { clearInterval(t); } }, 20);\n");
    js.close();
    TPortalSettings settings;
    settings.Folder = folder.path();
    settings.TimeoutMs = 30000;
    bool fired = false;
    QTimer::singleShot(0, [&] {
      fired = true;
      QFile go(folder.filePath("go.txt"));
      QVERIFY(go.open(QIODevice::WriteOnly));
    });
    TdmPortal dm(*db_);
    QVERIFY(dm.Export(TPortalKind::School, {}, [&](const TPortalFile& f) { UploadPortalFile(f, settings); }));
    QVERIFY(fired);
  }

  // A kind outside the fixed list never reaches a file or the script.
  void uploadOfUnknownKind() {
    QTemporaryDir folder;
    TPortalSettings settings;
    settings.Folder = folder.path();
    TdmPortal dm(*db_);
    TPortalFile f{"../School", &dm.School, nullptr, nullptr, {}, {}, {}, {}};
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, UploadPortalFile(f, settings));
    QVERIFY(QDir(folder.path()).isEmpty());
  }

  // A failure other than an upload's is raised again naming the kind; an upload's failure, which
  // names it already, and a silent abort pass as they are.
  void failureNamesKind() {
    auto message = [](const std::function<void()>& f) -> QString {
      try {
        RunNamingKind("Result", f);
      } catch (const EAbort&) {
        return "<abort>";
      } catch (const EQuorvelError& e) {
        return e.Message();
      }
      return {};
    };
    QCOMPARE(message([] { throw EQuorvelError("Table unknown MARKSH"); }),
             QStringLiteral("The Result export to Tessarine failed: Table unknown MARKSH"));
    QCOMPARE(message([] { throw std::runtime_error("disk full"); }), QStringLiteral("The Result export to Tessarine failed: disk full"));
    QCOMPARE(message([] { throw EPortalUpload("The upload of Result to the portal failed: x"); }),
             QStringLiteral("The upload of Result to the portal failed: x"));
    QCOMPARE(message([] { Abort(); }), QStringLiteral("<abort>"));
    QCOMPARE(message([] {}), QString());
  }

  void kindNames() {
    TPortalKind k;
    QVERIFY(PortalKindFromName("Subscribers", k));
    QCOMPARE(k, TPortalKind::Subscriber);
    QCOMPARE(PortalKindName(TPortalKind::Attendance), QStringLiteral("Attendance"));
    for (const char* bad : {"Subscriber", "student", "../School", "School; rm -rf /", ""})
      QVERIFY2(!PortalKindFromName(QLatin1String(bad), k), bad);
  }
};
QV_REGISTER_TEST(tst_kdPortalDm)
#include "tst_kdPortalDm.moc"
