// The data of the Student Fees Listing on a real school database: one class row per class with
// collections in the year (its form teacher named only while he is a current teacher), one row
// per student with his fees as sorted name=value lines and their total, fee codes missing from
// FEES left out, and a range fault that leaves the work tables empty; the printed listing has a
// receipt and an amount column for each fee code it holds, whatever the school's codes are.
#include <QPushButton>
#include <QTest>
#include <optional>

#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/RbStore.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/report/RenderedReport.h"
#include "records/FeeLsData.h"
#include "records/kdFeeLs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

class tst_FeeLsData : public QObject {
  Q_OBJECT
  std::optional<recordstest::School> school_;
  void exec(const QString& sql, const QVariantList& params = {}) { school_->main->db->ExecuteNonQuery(sql, params); }

  // The listing's factory layout, stored in the school.
  void loadLayout() {
    DbConnection& db = *school_->main->db;
    const QString folder = QStringLiteral("Student Fees Listing");
    QCOMPARE(RbLoadDefaultLayouts(db, RbFolderFor(db, folder), folder).size(), 1);
  }
  // The lines of the listing of the classes from .. to as its layout previews them; no message
  // may come.
  void printed(const QString& from, const QString& to, QStringList& lines) {
    lines.clear();
    qvtest::MessageRecorder msgs;
    TrepFeeLs rep(*school_->main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* classes = rep.findChild<TCodeRange*>();
    QVERIFY(classes);
    rep.ppReport.PreviewHook = [&](const qv::report::RenderedReport& doc) {
      for (int p = 0; p < doc.pageCount(); ++p) lines << doc.pageLines(p);
    };
    classes->SetRange(from, to);
    rep.btnPrintClick(rep.btnPreview);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
  }
  void fee(const char* cls, const char* fee, int year, const char* stu, int item, const char* rec, double amount) {
    exec(QStringLiteral("INSERT INTO StuFeeD (Class, Fees, TestYear, ItemNo, StuID, RecNo, Amount) VALUES (?,?,?,?,?,?,?)"),
         {QString::fromLatin1(cls), QString::fromLatin1(fee), year, item, QString::fromLatin1(stu), QString::fromLatin1(rec), amount});
  }

 private Q_SLOTS:
  void init() {
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("feels.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName, Sex) VALUES ('T01', 'Ahmad', 'Ah', 'M')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, QDate) VALUES ('T02', 'Gone', 'F', '2025-01-01')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch) VALUES ('4B', 'Four B', 'T01')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch) VALUES ('5C', 'Five C', 'T02')"));
    exec(QStringLiteral("INSERT INTO Fees (Code, Description) VALUES ('BOOK', 'Book')"));
    exec(QStringLiteral("INSERT INTO Fees (Code, Description) VALUES ('SPORT', 'Sport')"));
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?,0)");
    exec(stu, {"S01", "Aminah", "A", "4B", "F", 2});
    exec(stu, {"S02", "Bala", "", "4B", "M", 1});
    exec(stu, {"S10", "Chong", "", "5C", "M", 1});
    for (const char* c : {"4B", "5C"})
      for (const char* f : {"BOOK", "SPORT", "GONE"})
        exec(QStringLiteral("INSERT INTO StuFee (Class, Fees, TestYear, RecNo, Amount) VALUES (?,?,2026,'X1',1)"),
             {QString::fromLatin1(c), QString::fromLatin1(f)});
    fee("4B", "SPORT", 2026, "S01", 2, "S7", 10.5);
    fee("4B", "BOOK", 2026, "S01", 2, "R1", 25);
    fee("4B", "GONE", 2026, "S01", 2, "G1", 99);  // fee code no longer in FEES
    fee("4B", "BOOK", 2026, "S02", 1, "R2", 7.25);
    fee("5C", "BOOK", 2026, "S10", 1, "R3", 25);
    fee("4B", "BOOK", 2025, "S02", 1, "R0", 20);  // another year
  }
  void cleanup() { school_.reset(); }

  void listing() {
    TFeeLsData data(*school_->main);
    data.Build({QStringLiteral("4B"), QStringLiteral("5C"), 2026});
    MemDataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 2);
    m.First();
    QCOMPARE(m.FieldByName(QStringLiteral("Standard")).AsString(), QStringLiteral("4"));
    QCOMPARE(m.FieldByName(QStringLiteral("CDesc")).AsString(), QStringLiteral("Four B"));
    QCOMPARE(m.FieldByName(QStringLiteral("TchName")).AsString(), QStringLiteral("Ahmad"));
    m.Next();
    QCOMPARE(m.FieldByName(QStringLiteral("FormTch")).AsString(), QStringLiteral("T02"));
    QCOMPARE(m.FieldByName(QStringLiteral("TchName")).AsString(), QString());  // no longer a teacher

    MemDataset& d = *data.Detail();
    QStringList rows;
    for (d.First(); !d.Eof(); d.Next())
      rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                  .arg(d.FieldByName(QStringLiteral("Class")).AsString(), d.FieldByName(QStringLiteral("StuID")).AsString(),
                       d.FieldByName(QStringLiteral("Sex")).AsString())
                  .arg(d.FieldByName(QStringLiteral("SeqNo")).AsInteger())
                  .arg(d.FieldByName(QStringLiteral("FeeStr")).AsString().replace(u'\n', u';'))
                  .arg(d.FieldByName(QStringLiteral("FeeTot")).AsFloat());
    QCOMPARE(rows, (QStringList{"4B|S02|L|1|BOOK_A=7.25;BOOK_R=R2|7.25",
                                "4B|S01|P|2|BOOK_A=25;BOOK_R=R1;SPORT_A=10.5;SPORT_R=S7|35.5",
                                "5C|S10|L|1|BOOK_A=25;BOOK_R=R3|25"}));
    QCOMPARE(data.FeeCodes(), (QStringList{"BOOK", "SPORT"}));  // GONE is no longer a fee
    data.Build({QStringLiteral("5C"), QStringLiteral("5C"), 2026});
    QCOMPARE(data.FeeCodes(), QStringList{"BOOK"});
  }

  // The printed listing (the factory layout, previewed) of a class whose students paid a SPORT
  // fee besides the BOOK one: a receipt and an amount column for each, money with two decimals,
  // the total last; a class of one fee code prints that code's columns only.
  void printsAColumnPairPerFeeCode() {
    loadLayout();
    QStringList lines;
    printed(QStringLiteral("4B"), QStringLiteral("4B"), lines);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(lines.contains(QStringLiteral("No. Student ID Student Name Sex BOOK Rec# BOOK (RM) SPORT Rec# SPORT (RM) Total (RM)")),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("1 S02 Bala L R2 7.25 7.25")), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("2 S01 Aminah P R1 25.00 S7 10.50 35.50")), qPrintable(lines.join(u'\n')));
    printed(QStringLiteral("5C"), QStringLiteral("5C"), lines);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(lines.contains(QStringLiteral("No. Student ID Student Name Sex BOOK Rec# BOOK (RM) Total (RM)")), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("1 S10 Chong L R3 25.00 25.00")), qPrintable(lines.join(u'\n')));
  }

  // Each class ends with its total of every fee and of all fees, the listing with those of
  // every class printed (the fee a class did not collect left blank).
  void printsClassAndFeeTotals() {
    loadLayout();
    QStringList lines;
    printed(QStringLiteral("4B"), QStringLiteral("5C"), lines);
    if (QTest::currentTestFailed()) return;
    for (const QString& s : {QStringLiteral("Total 4B 32.25 10.50 42.75"), QStringLiteral("Total 5C 25.00 25.00"),
                             QStringLiteral("Total of all classes 57.25 10.50 67.75")})
      QVERIFY2(lines.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + lines.join(u'\n')));
    QVERIFY(lines.indexOf(QStringLiteral("Total 4B 32.25 10.50 42.75")) < lines.indexOf(QStringLiteral("1 S10 Chong L R3 25.00 25.00")));
  }

  void rangeFaultLeavesNothing() {
    TFeeLsData data(*school_->main);
    data.Build({QStringLiteral("4B"), QStringLiteral("5C"), 2026});
    try {
      data.Build({QStringLiteral("5C"), QStringLiteral("4B"), 2026});
      QFAIL("an inverted range was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Class"));
    }
    QCOMPARE(data.Master()->RecordCount(), 0);
    QCOMPARE(data.Detail()->RecordCount(), 0);
  }
};

QV_REGISTER_TEST(tst_FeeLsData)
#include "tst_FeeLsData.moc"
