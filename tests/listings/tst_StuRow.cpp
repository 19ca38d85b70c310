// The student listing row on a school database: the fields each listing's options give, the
// copied columns, descriptions cut to their widths or empty for unknown codes, the printed sex,
// library flag, distance and age, the guardian and class-teacher blocks, and the photo.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "framework/kvMainDm.h"
#include "listings/StuRow.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Lets TStuRowOptions travel through a QTest data column and QFETCH. The macro has to stand at
// global scope, after the type is fully defined.
Q_DECLARE_METATYPE(TStuRowOptions)

class tst_StuRow : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Stands in for the school's data folder; initTestCase puts A's photo in its Image subfolder,
  // and rows() passes the path to FillStuRow.
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }

  // The rows of every student (by code) with these options, on a work date in 2024.
  std::unique_ptr<MemDataset> rows(const TStuRowOptions& o) {
    // The order matters: the options decide the fields, which must exist before CreateDataSet, and
    // the lookup tables are opened before the first FillStuRow call.
    auto work = std::make_unique<MemDataset>();
    AddStuRowFields(*work, o);
    work->CreateDataSet();
    TdmMain& m = *school_.main;
    // StuRowTables names the tables that these options need, so an option that reads another table
    // has to be reflected there too.
    m.OpenOrRefresh(StuRowTables(m, o));
    SqlQuery q;
    q.SetConnection(m.db);
    q.SetSQL(QStringLiteral("SELECT * FROM Student ORDER BY Code"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      work->Append();
      // Writes into the row being appended, hence its place between Append and Post. The same
      // options go to AddStuRowFields and FillStuRow, so fields and values match.
      FillStuRow(m, q, *work, o, QDate(2024, 6, 1), data_.path());
      work->Post();
    }
    return work;
  }
  // Finds the row by student code, so the checks do not depend on row order.
  static QVariant At(MemDataset& w, const QString& code, const char* field) {
    return w.Lookup(QStringLiteral("CODE"), code, QString::fromLatin1(field));
  }

 private Q_SLOTS:
  // Student A has nearly all columns filled with codes on file, B has codes that lead nowhere, and
  // C has hardly more than a name and a class. values() checks them in that order.
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("row.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    // T9 has a quit date and is form teacher of 2B, which is B's class; B's ClassTeacher must
    // therefore come out empty although the Teacher row exists.
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T9', 'CIKGU BERHENTI', '2020-01-01')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES ('1A', 'Satu A', 'T1', '1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES ('2B', 'Dua B', 'T9', '2')"));
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('I', 'Islam Ahli Sunnah Wal Jamaah')"));
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('M', 'Melayu')"));
    exec(QStringLiteral("INSERT INTO Transport (Code, Description) VALUES ('BAS', 'Bas Sekolah')"));
    exec(QStringLiteral("INSERT INTO Sickness (Code, Description) VALUES ('ASM', 'Asma')"));
    exec(QStringLiteral("INSERT INTO HosType (Code, Description) VALUES ('A', 'Asrama')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('PKR', 'Pengakap')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('BOL', 'Bola Sepak')"));
    exec(QStringLiteral("INSERT INTO Relation (Code, Description) VALUES ('M', 'Ibu')"));
    // Occupation 'NONE' has no Occup row. The income of 1200 differs from the 900 in A's own
    // record, so mixing up PGIncome and Income would show.
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, CName, Relation, Occup, Income, HTel, OTel, HPhone, Addr1) "
                        "VALUES ('P1', 'SITI', '西蒂', 'M', 'NONE', 1200, '03-1', '03-2', '019-3', 'JALAN 2')"));
    // NewClass '2A' has no Class row, yet the test expects "2A": the column is copied, not looked
    // up.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, NewClass, SeqNo, Sex, Race, Religion, Transport, HealthRem, "
                        "Hos_Type, ExC1, ExC2, Lib, DistceKM, BDate, GIcNo, Income, GYear) VALUES "
                        "('A', 'ALI', '1A', '2A', 4, 'M', 'M', 'I', 'BAS', 'ASM', 'A', 'PKR', 'BOL', 1, 2.345, '2015-03-20', 'P1', 900, 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, Race, Lib, GIcNo, GYear) VALUES "
                        "('B', 'BETTY', '2B', 1, 'F', 'Q', 2, 'NOPE', 0)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('C', 'CHONG', '9Z', 1, 0)"));
    // QImage::save does not create folders, so Image has to exist first. The file carries A's code
    // as its name; B and C have none.
    QDir(data_.path()).mkpath(QStringLiteral("Image"));
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(data_.filePath(QStringLiteral("Image/A.jpg")), "JPG"));
  }

  // Which fields each listing's row has.
  void fieldsPerListing_data() {
    QTest::addColumn<TStuRowOptions>("o");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Apart from ExcSlots these are the defaults, so this row also pins them: guardian and class
    // teacher blocks present, class description absent.
    TStuRowOptions religion;
    religion.ExcSlots = true;
    QTest::newRow("religion, sport group") << religion << QStringList{"EXC1", "EXC5", "PGICNO", "PGIncome", "ClassTeacher"}
                                           << QStringList{"ClassD", "EXC1C", "SPBT", "NOTE1"};
    // The cases below build on copies: prn starts from religion, and duty from cc. A change to
    // religion or cc therefore reaches the copy as well.
    TStuRowOptions cc;
    cc.ClassTeacher = false;
    cc.Exc1FromStudent = false;
    cc.ClassDesc = true;
    // With Exc1FromStudent off, EXC1 is still expected, now beside EXC1C and EXC1T, while EXC2
    // must be absent because ExcSlots stays off.
    cc.CoCurriculum = true;
    QTest::newRow("co-curriculum") << cc << QStringList{"EXC1", "ClassD", "EXC1C", "EXC1T", "PGName"}
                                   << QStringList{"EXC2", "ClassTeacher"};
    TStuRowOptions prn = religion;
    prn.PrintCheck = true;
    QTest::newRow("print check") << prn << QStringList{"SPBT", "EXC4", "ClassTeacherC"} << QStringList{"ClassD"};
    TStuRowOptions duty = cc;
    duty.Guardian = false;
    duty.Notes = true;
    QTest::newRow("duty") << duty << QStringList{"ClassD", "EXC1C", "NOTE1", "NOTE2", "DUTY1"}
                          << QStringList{"PGICNO", "ClassTeacher", "EXC2"};
  }
  void fieldsPerListing() {
    QFETCH(TStuRowOptions, o);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // rows() also fills the three students, so each option set is tried with FillStuRow and not
    // only with AddStuRowFields.
    auto w = rows(o);
    for (const QString& f : present) QVERIFY2(w->FindField(f), qPrintable(f));
    for (const QString& f : absent) QVERIFY2(!w->FindField(f), qPrintable(f));
    QCOMPARE(w->RecordCount(), 3);
  }

  void values() {
    // ExcSlots and ClassDesc are added to the defaults so that one dataset holds all the fields
    // read below.
    TStuRowOptions o;
    o.ExcSlots = true;
    o.ClassDesc = true;
    auto w = rows(o);
    MemDataset& r = *w;
    QCOMPARE(At(r, "A", "NAME").toString(), QStringLiteral("ALI"));
    QCOMPARE(At(r, "A", "NEWCLASS").toString(), QStringLiteral("2A"));
    QCOMPARE(At(r, "A", "SeqNo").toInt(), 4);
    QCOMPARE(At(r, "A", "Income").toDouble(), 900.0);
    QCOMPARE(At(r, "A", "RELIGION").toString(), QStringLiteral("Islam Ahli Sunn"));  // cut to 15
    QCOMPARE(At(r, "A", "RACE").toString(), QStringLiteral("Melayu"));
    QCOMPARE(At(r, "A", "TRANSPORT").toString(), QStringLiteral("Bas Sekolah"));
    QCOMPARE(At(r, "A", "HEALTHREM").toString(), QStringLiteral("Asma"));
    QCOMPARE(At(r, "A", "Hos_TYPE").toString(), QStringLiteral("Asrama"));
    QCOMPARE(At(r, "A", "EXC1").toString(), QStringLiteral("Pengakap"));
    QCOMPARE(At(r, "A", "EXC2").toString(), QStringLiteral("Bola Sepak"));
    QVERIFY(At(r, "A", "EXC3").toString().isEmpty());
    QCOMPARE(At(r, "A", "ClassD").toString(), QStringLiteral("Satu A"));
    QCOMPARE(At(r, "A", "SEX").toString(), QStringLiteral("L"));
    QCOMPARE(At(r, "A", "LIB").toString(), QStringLiteral("Ya"));
    // 2.345 goes up to 2.35 at two decimals.
    QCOMPARE(At(r, "A", "DISTANCE").toString(), QStringLiteral("2.35 KM"));
    // Born in March 2015: 2024 - 2015 - 1 = 8 years and 12 - 3 = 9 months.
    QCOMPARE(At(r, "A", "Age1stJan").toString(), QStringLiteral("8-9"));
    // Reached in two steps: class 1A gives form teacher T1, and T1 gives the name.
    QCOMPARE(At(r, "A", "ClassTeacher").toString(), QStringLiteral("CIKGU SATU"));
    QCOMPARE(At(r, "A", "ClassTeacherC").toString(), QStringLiteral("李老师"));
    QCOMPARE(At(r, "A", "PGName").toString(), QStringLiteral("SITI"));
    QCOMPARE(At(r, "A", "PGCName").toString(), QStringLiteral("西蒂"));
    QCOMPARE(At(r, "A", "PGRelation").toString(), QStringLiteral("Ibu"));
    QCOMPARE(At(r, "A", "PGIncome").toDouble(), 1200.0);
    QCOMPARE(At(r, "A", "PGAdd1").toString(), QStringLiteral("JALAN 2"));
    QVERIFY(At(r, "A", "PGOccup").toString().isEmpty());  // occupation not on file
    QVERIFY(!At(r, "A", "Photo").isNull());

    // B: "P", a race not on file, Lib 2, the form teacher quit, a guardian not on file.
    QCOMPARE(At(r, "B", "SEX").toString(), QStringLiteral("P"));
    QVERIFY(At(r, "B", "RACE").toString().isEmpty());
    // Of the stored values tried, only 1 prints "Ya"; 2 and null both print "-".
    QCOMPARE(At(r, "B", "LIB").toString(), QStringLiteral("-"));
    QCOMPARE(At(r, "B", "DISTANCE").toString(), QStringLiteral("0 KM"));
    QVERIFY(At(r, "B", "ClassTeacher").toString().isEmpty());
    QCOMPARE(At(r, "B", "PGICNO").toString(), QStringLiteral("NOPE"));
    QVERIFY(At(r, "B", "PGName").toString().isEmpty());
    // Without an image file the field must stay null, not hold an empty picture.
    QVERIFY(At(r, "B", "Photo").isNull());

    // C: no sex, no birth date (an empty age, not "124-0"), a class not on file, null Lib.
    QVERIFY(At(r, "C", "SEX").toString().isEmpty());
    QVERIFY(At(r, "C", "Age1stJan").toString().isEmpty());
    QVERIFY(At(r, "C", "ClassD").toString().isEmpty());
    // Here the chain breaks at its first step, since 9Z has no Class row; for B it broke at the
    // teacher.
    QVERIFY(At(r, "C", "ClassTeacher").toString().isEmpty());
    QCOMPARE(At(r, "C", "LIB").toString(), QStringLiteral("-"));
  }
};

// The moc output has to follow the class, because Q_OBJECT is used in a .cpp file.
QV_REGISTER_TEST(tst_StuRow)
#include "tst_StuRow.moc"
