// The student card on a school database: cards by class and seat for a range, in pick order for
// students picked one by one (codes "12" and "112" and a code holding a quote included), the
// descriptions cut to their widths, sex letters, class teacher, guardian block and photo, the
// report variables, the factory layout rendered to PDF with the photo and the Chinese name in a
// CJK font, and the window opened from its menu item.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "listings/ListingsForms.h"
#include "listings/kdStuCard.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// Joins one column in the dataset's present row order, which lets a test compare order and content
// in one string. It moves the cursor and puts it back on the first row; a null value gives an
// empty entry, an empty dataset an empty string.
QString CardColumn(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  ds.First();
  return out.join(u',');
}
}  // namespace

// The tests share one database, filled once in initTestCase, and one card window, lastCard_, which
// a test sets before it calls Value(). Qt Test runs the slots in the order they are declared, so
// the rows previewAndPdf adds and changes are there only for the test after it.
class tst_StuCard : public QObject {
  Q_OBJECT
  qvtest::School school_;
  // Made anew for each test, so that the recorded messages are those of the running test alone.
  std::optional<qvtest::MessageRecorder> msgs_;
  // Serves as the school's data path; the photos lie in its Image folder, and it is removed with
  // the test object.
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  // The unique_ptr owns the window. With WA_DeleteOnClose left on, a close would delete it and the
  // pointer would delete it again.
  std::unique_ptr<TrepStuCard> open() {
    auto r = std::make_unique<TrepStuCard>(*school_.main);
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }
  // Switches to picking students one by one and hands the codes straight to the handler for the
  // closing pick dialog, so no dialog has to be shown. The order of the codes is the pick order.
  // The click toggles the box, so it has to start unticked, as in a fresh window.
  std::unique_ptr<TrepStuCard> picked(const QStringList& codes) {
    auto r = open();
    r->chkMultiSel->click();
    r->cboFromCodeCloseDialog(codes);
    return r;
  }
  // Looks the card up by student code, so the checks do not depend on row order. It needs
  // lastCard_ to be set and PrepareData() to have run.
  QVariant Value(const QString& code, const char* field) {
    return lastCard_->Data().Master()->Lookup(QStringLiteral("CODE"), code, QString::fromLatin1(field));
  }
  std::unique_ptr<TrepStuCard> lastCard_;

 private Q_SLOTS:
  void initTestCase() {
    // If this fails, Qt Test runs none of the tests, which would otherwise use a database that is
    // not there.
    QVERIFY2(school_.Create(QStringLiteral("card.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session.DataPath = data_.path();
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    // T9 has a quit date and is the form teacher of 2B, which is why B's card is expected without
    // a class teacher.
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName, QDate) VALUES ('T9', 'CIKGU BERHENTI', '', '2020-01-01')"));
    // The standard is the first character of the class code: "1A" is stored with standard "1". 3C
    // has no form teacher.
    for (const QVariantList& c : QList<QVariantList>{{"1A", "一年A", "T1"}, {"2B", "二年B", "T9"}, {"3C", "三年C", QVariant()}})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES (?, ?, ?, ?)"), c + QVariantList{c[0].toString().left(1)});
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('C', 'Cina')"));
    // Longer than the card's column on purpose: fields() expects only the first 15 characters,
    // "Buddha Mahayana".
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('B', 'Buddha Mahayana Agama')"));
    exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('01', 'Johor')"));
    exec(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES ('M', 'Merah')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description) VALUES ('PKR', 'Pengakap')"));
    exec(QStringLiteral("INSERT INTO Relation (Code, Description) VALUES ('F', 'Bapa')"));
    exec(QStringLiteral("INSERT INTO Occup (Code, Description) VALUES ('ENG', 'Jurutera')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, CName, Relation, Nation, Occup, HTel, OTel, HPhone, Addr1) "
                        "VALUES ('P1', 'TAN AH KOW', '陈阿狗', 'F', 'MALAYSIA', 'ENG', '07-1111', '07-2222', '012-333', 'JALAN 1')"));
    // The occupation XXX has no row in Occup, so the guardian is found but his occupation is not.
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name, Occup) VALUES ('P2', 'LIM AH LAN', 'XXX')"));
    // The values follow the column list of the insert below, from Code to QDate. In 1A the seats
    // run against the codes (A at 3, C at 1), "12" is part of "112", C points to a race and a
    // guardian that do not exist, and Q has a quit date.
    const QList<QVariantList> students{
        {"A", "AHMAD", "陈小明", "1A", 3, "M", "C", "B", "01", "M", "PKR", "P1", QDate(2015, 3, 20), QVariant()},
        {"B", "BETTY", "", "2B", 1, "F", "", "", "", "", "", "P2", QVariant(), QVariant()},
        {"C", "CHONG", "", "1A", 1, "", "Z", "", "", "", "", "NOPE", QVariant(), QVariant()},
        {"O'NEIL", "ONEIL", "", "3C", 2, "X", "", "", "", "", "", "", QVariant(), QVariant()},
        {"12", "DUA BELAS", "", "3C", 3, "M", "", "", "", "", "", "", QVariant(), QVariant()},
        {"112", "SERATUS", "", "3C", 4, "M", "", "", "", "", "", "", QVariant(), QVariant()},
        {"Q", "QUIT", "", "1A", 9, "M", "", "", "", "", "", "", QVariant(), QDate(2024, 2, 2)}};
    // The values are bound, so O'NEIL needs no doubled quote. Fourteen come from the row; GYear is
    // the fixed 0.
    for (const QVariantList& s : students)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, Race, Religion, State, SGroup, ExC1, GIcNo, "
                          "BDate, QDate, GYear) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
           s);
    // QImage::save does not create folders, so Image has to exist first.
    QDir(data_.path()).mkpath(QStringLiteral("Image"));
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(data_.filePath(QStringLiteral("Image/A.jpg")), "JPG"));
    // The upper-case extension is a different file name where the file system tells case apart;
    // the card of 12 has to show this photo too.
    QVERIFY(photo.save(data_.filePath(QStringLiteral("Image/12.JPG")), "JPG"));
  }
  void init() { msgs_.emplace(); }
  // The window goes first, while the recorder still stands.
  void cleanup() {
    lastCard_.reset();
    msgs_.reset();
  }

  // A range: current students by class, then seat; SeqNo is the seat.
  void rangeByClassAndSeat() {
    // The window's own defaults are used, with no pick and no change of status. Q, who quit, is
    // left out.
    lastCard_ = open();
    QVERIFY(lastCard_->PrepareData());
    MemDataset& m = *lastCard_->Data().Master();
    // 1A gives C (seat 1) and A (seat 3), 2B gives B, and 3C gives O'NEIL, 12 and 112 at seats 2,
    // 3 and 4. Sorted by code as text, 112 would come before 12.
    QCOMPARE(CardColumn(m, "CODE"), QStringLiteral("C,A,B,O'NEIL,12,112"));
    QCOMPARE(CardColumn(m, "SeqNo"), QStringLiteral("1,3,1,2,3,4"));
  }

  // Picked students come out in pick order, whatever their codes.
  void pickOrder_data() {
    QTest::addColumn<QStringList>("picks");
    QTest::newRow("C, A, B") << QStringList{"C", "A", "B"};
    // "12" is contained in "112", so a position found by plain text search in the list of codes
    // could be the wrong one. The two orders together also rule out a fixed sort, which would fail
    // one of them.
    QTest::newRow("12 before 112") << QStringList{"12", "112"};
    QTest::newRow("112 before 12") << QStringList{"112", "12"};
    // By class and seat, as well as by code, this would be A, B, O'NEIL, so only the pick order
    // gives the expected result.
    QTest::newRow("a code holding a quote") << QStringList{"B", "O'NEIL", "A"};
    QTest::newRow("one") << QStringList{"O'NEIL"};
  }
  void pickOrder() {
    QFETCH(QStringList, picks);
    lastCard_ = picked(picks);
    QVERIFY2(lastCard_->PrepareData(), qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(CardColumn(*lastCard_->Data().Master(), "CODE"), picks.join(u','));
    // The statement itself holds no ordering, so the pick order has to come from outside the SQL.
    QVERIFY(!lastCard_->sqlMaster()->SQL().contains(QStringLiteral("Order"), Qt::CaseInsensitive));
    // No quote in the text means that no code is written into it as a literal, which is what lets
    // O'NEIL through.
    QVERIFY(!lastCard_->sqlMaster()->SQL().contains(u'\''));
  }

  void fields() {
    lastCard_ = open();
    // The default status leaves out students who quit; the last check below needs Q among the
    // cards.
    lastCard_->cboStatus->setCurrentIndex(2);  // ALL
    QVERIFY(lastCard_->PrepareData());
    // A: every description, cut to its width; the class teacher; the guardian; the photo.
    QCOMPARE(Value("A", "SEX").toString(), QStringLiteral("L"));
    QCOMPARE(Value("A", "RACE").toString(), QStringLiteral("Cina"));
    QCOMPARE(Value("A", "RELIGION").toString(), QStringLiteral("Buddha Mahayana"));
    QCOMPARE(Value("A", "STATE").toString(), QStringLiteral("Johor"));
    QCOMPARE(Value("A", "SGROUP").toString(), QStringLiteral("Merah"));
    QCOMPARE(Value("A", "EXC1").toString(), QStringLiteral("Pengakap"));
    QCOMPARE(Value("A", "CDesc").toString(), QStringLiteral("一年A"));
    QCOMPARE(Value("A", "ClassTeacher").toString(), QStringLiteral("CIKGU SATU"));
    QCOMPARE(Value("A", "ClassTeacherC").toString(), QStringLiteral("李老师"));
    QCOMPARE(Value("A", "PGName").toString(), QStringLiteral("TAN AH KOW"));
    QCOMPARE(Value("A", "PGCName").toString(), QStringLiteral("陈阿狗"));
    QCOMPARE(Value("A", "PGRelation").toString(), QStringLiteral("Bapa"));
    QCOMPARE(Value("A", "PGOccup").toString(), QStringLiteral("Jurutera"));
    QCOMPARE(Value("A", "PGTEL").toString(), QStringLiteral("07-1111"));
    // PGFAX is filled from the guardian's OTel, 07-2222, while PGTEL comes from HTel and PGHP from
    // HPhone.
    QCOMPARE(Value("A", "PGFAX").toString(), QStringLiteral("07-2222"));
    QCOMPARE(Value("A", "PGHP").toString(), QStringLiteral("012-333"));
    // FF D8 are the bytes a JPEG file begins with, so the field holds image data and not a file
    // name.
    QVERIFY(Value("A", "Photo").toByteArray().startsWith("\xFF\xD8"));
    // B: "P"; the form teacher quit; an unknown occupation leaves only PGOccup empty.
    QCOMPARE(Value("B", "SEX").toString(), QStringLiteral("P"));
    QCOMPARE(Value("B", "CDesc").toString(), QStringLiteral("二年B"));
    // The class is found and described, but its form teacher T9 has quit, so only the teacher's
    // name stays empty.
    QVERIFY(Value("B", "ClassTeacher").toString().isEmpty());
    QCOMPARE(Value("B", "PGName").toString(), QStringLiteral("LIM AH LAN"));
    QVERIFY(Value("B", "PGOccup").toString().isEmpty());
    QVERIFY(Value("B", "Photo").isNull());
    // C: no sex letter, an unknown race, a guardian not on file.
    QVERIFY(Value("C", "SEX").toString().isEmpty());
    QVERIFY(Value("C", "RACE").toString().isEmpty());
    // The I/C number comes from the student's own record and stays on the card even though no
    // Parent row matches it; the name, which would come from that row, is empty.
    QCOMPARE(Value("C", "PGICNO").toString(), QStringLiteral("NOPE"));
    QVERIFY(Value("C", "PGName").toString().isEmpty());
    // Another sex value; a class without a form teacher; a photo saved as .JPG.
    QVERIFY(Value("O'NEIL", "SEX").toString().isEmpty());
    QCOMPARE(Value("O'NEIL", "CDesc").toString(), QStringLiteral("三年C"));
    QVERIFY(Value("O'NEIL", "ClassTeacher").toString().isEmpty());
    QVERIFY(!Value("12", "Photo").isNull());
    // Status ALL takes the student who quit.
    QCOMPARE(Value("Q", "CODE").toString(), QStringLiteral("Q"));
  }

  // Preview: the report variables, then the factory layout rendered to PDF with the photo and
  // the Chinese names in the CJK font.
  void previewAndPdf() {
    // Added only here, because the lines for the guardian type and the parents' I/C numbers are
    // checked on the printed page.
    exec(QStringLiteral("INSERT INTO GuardSta (Code, Description) VALUES ('B', 'Bapa Kandung')"));
    exec(QStringLiteral("UPDATE Student SET FIcNo = '800101-01-1111', MIcNo = '820202-02-2222', GuardType = 'B' WHERE Code = 'A'"));
    lastCard_ = picked({QStringLiteral("A"), QStringLiteral("B")});
    TrepStuCard& r = *lastCard_;
    QCOMPARE(r.ReportKey, QStringLiteral("repStuCard-Student Card"));
    QCOMPARE(r.ppReport.TemplateName, QStringLiteral("*Student Card"));
    bool previewed = false;
    // The hook sets a local by reference and is called within click(), so the flag can be checked
    // right after it.
    r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r.btnPreview->click();
    QVERIFY2(previewed, qPrintable(msgs_->Texts.join(u';')));
    QVERIFY(!r.PrintDialog());
    QCOMPARE(r.ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Student Card"));
    QCOMPARE(r.ReportVariable(QStringLiteral("Rep_Order")).toString(), QString());
    // With picked students the codes stand joined on the "From" side and nothing follows "To".
    QCOMPARE(r.ReportVariable(QStringLiteral("Rep_Range")).toString(), QStringLiteral("Student: From A, B To "));
    QCOMPARE(r.ReportVariable(QStringLiteral("Print_Date")).toDate(), QDate::currentDate());

    // The hook keeps nothing of the previewed report, so the layout is rendered again into this
    // one, which serves both the PDF and the checks of the page contents.
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r.ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QCOMPARE(out.pageCount(), 2);  // a card a page, A first
    QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("AHMAD")));
    // The card names the father's and the mother's I/C, the guardian type and the seat (A sits at
    // 3, though he is the first picked).
    const QString card = out.pageLines(0).join(u'\n');
    // Each text is checked on its own, and a failure prints the missing one with the whole page.
    // "Seat No. : 3" tells the seat from the position in the pick, which would be 1.
    for (const char* shown : {"Father's I/C No. : 800101-01-1111", "Mother's I/C No. : 820202-02-2222",
                              "Guardian Type : Bapa Kandung", "Seat No. : 3"})
      QVERIFY2(card.contains(QLatin1String(shown)), qPrintable(QLatin1String(shown) + QStringLiteral(" not in:\n") + card));
    QVERIFY(out.pageLines(1).join(u'\n').contains(QStringLiteral("BETTY")));
    bool photo = false, cjkName = false;
    // Items refer to images and fonts by index into the report's lists, and a negative image index
    // is skipped before the lookup. The name has to be a text item of its own, equal to the whole
    // Chinese name; if it occurs more than once on the page, the last one decides the font result.
    for (const qv::report::Primitive& p : out.pages[0].items) {
      if (p.kind == qv::report::Primitive::Image && p.image >= 0 && !out.images[p.image].isNull()) photo = true;
      if (p.kind == qv::report::Primitive::Text && p.text == QStringLiteral("陈小明"))
        cjkName = out.fonts[p.font].family == QStringLiteral("WenQuanYi Micro Hei");
    }
    QVERIFY(photo);
    QVERIFY(cjkName);
  }

  // Report > Student > Student Card opens the card on the main window's school.
  void opensFromItsMenuItem() {
    RegisterListingsForms();
    // A second school with its own database file, so the main window does not work on the one the
    // other tests share.
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("cardmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available(QStringLiteral("repStuCard")));
    QWidget* w = menu.Open(QStringLiteral("repStuCard"));
    QVERIFY(w);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("TrepStuCard"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Student Card"));
    // Points the global SysMem back to the shared school's, since the local school is destroyed
    // when this test returns.
    SysMem = school_.sysMem.get();
  }
};

QV_REGISTER_TEST(tst_StuCard)
#include "tst_StuCard.moc"
