// The fee collection document on a real school database: the receipt series (one table of
// cases), generation for the active students of a class in seat order, the series continued
// from the largest stored receipt when students join a stored collection, a collection stored
// twice, the key that must be complete, and the class-level rights of the session.
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "platform/core/Errors.h"
#include "records/kdFeeDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
TSessionInfo Login(const QString& user, bool supervisor) {
  TSessionInfo s;
  s.UserCode = user;
  s.Supervisor = supervisor;
  s.WorkDate = QDate(2026, 3, 2);
  return s;
}

template <class F>
QString Refusal(F&& action) {
  try {
    action();
  } catch (const EAbort&) {
    return QStringLiteral("(silent abort)");
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
  return {};
}

// "StuID:RecNo:Amount" of the document's rows, in their order.
QStringList Rows(Dataset& d) {
  QStringList out;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3")
               .arg(d.FieldByName(QStringLiteral("StuID")).AsString(), d.FieldByName(QStringLiteral("RecNo")).AsString())
               .arg(d.FieldByName(QStringLiteral("Amount")).AsFloat());
  return out;
}
}  // namespace

class tst_FeeDm : public QObject {
  Q_OBJECT
  std::optional<recordstest::School> school_;

  DbConnection& db() { return *school_->main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  QStringList stored() {
    QStringList out;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, RecNo, Amount FROM StuFeeD WHERE Class='4B' AND "
                                              "Fees='BOOK' AND TestYear=2026 ORDER BY ItemNo"));
    while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble());
    return out;
  }
  void addStudent(const QString& code, int seat, const QVariant& quit = QVariant(QMetaType(QMetaType::QDate)),
                  int gyear = 0) {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) "
                        "VALUES (?, ?, '', '4B', 'M', ?, ?, ?)"),
         {code, QStringLiteral("Student ") + code, seat, gyear, quit});
  }
  std::unique_ptr<TdmFees> module(const TSessionInfo& session = Login(QStringLiteral("SUP"), true)) {
    auto dm = std::make_unique<TdmFees>(school_->main->db);
    dm->Session = session;
    return dm;
  }
  // A new collection 4B / BOOK / 2026 with its first receipt and amount, generated.
  void newCollection(TdmFees& dm, const QString& first, double amount) {
    dm.tblM->Append();
    dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    dm.tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    dm.tblM->FieldByName(QStringLiteral("RecNo")).SetValue(first);
    dm.tblM->FieldByName(QStringLiteral("Amount")).SetValue(amount);
    dm.GenerateDetail();
  }

 private Q_SLOTS:
  void init() {
    school_.emplace(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("fee.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4B', 'Four B', 'T01', '4', 2, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4A', 'Four A', 'T09', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('3Z', 'Closed', 'T01', '3', 1, 1)"));
    exec(QStringLiteral("INSERT INTO Fees (Code, Description, CDesc) VALUES ('BOOK', 'Book fee', 'Shu')"));
    // Seats out of insertion order; one who left and one graduated get no receipt.
    addStudent(QStringLiteral("S03"), 3);
    addStudent(QStringLiteral("S01"), 1);
    addStudent(QStringLiteral("S02"), 2);
    addStudent(QStringLiteral("S04"), 4, QDate(2026, 1, 5));
    addStudent(QStringLiteral("S05"), 5, QVariant(QMetaType(QMetaType::QDate)), 2025);
  }
  void cleanup() { school_.reset(); }

  void receiptSeries_data() {
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("next");  // "!" + message: refused
    QTest::newRow("padded") << "R0001" << "R0002";
    QTest::newRow("padded carry") << "R0009" << "R0010";
    QTest::newRow("unpadded widens") << "R9" << "R10";
    QTest::newRow("unpadded carry") << "R99" << "R100";
    QTest::newRow("padded full widens") << "R9999" << "R10000";
    QTest::newRow("digits only") << "0099" << "0100";
    QTest::newRow("prefix with digits") << "2026/09" << "2026/10";
    QTest::newRow("no digits") << "CASH" << "!Rec No. CASH does not end with a number !";
    QTest::newRow("too long") << "R0000000001" << "!Rec No. R0000000001 is longer than 10 characters !";
    QTest::newRow("grows too long") << "R999999999" << "!Rec No. R1000000000 is longer than 10 characters !";
    QTest::newRow("ten characters") << "R000000009" << "R000000010";
  }
  void receiptSeries() {
    QFETCH(QString, receipt);
    QFETCH(QString, next);
    if (next.startsWith(u'!')) {
      QCOMPARE(Refusal([&] { NextReceipt(receipt); }), next.mid(1));
    } else {
      QCOMPARE(NextReceipt(receipt), next);
    }
  }

  void highestReceipt_data() {
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("highest");
    QTest::newRow("number, not text order") << QStringList{"R9", "R10", "R8"} << "R10";
    QTest::newRow("padded") << QStringList{"R0002", "R0010", "R0009"} << "R0010";
    QTest::newRow("unnumbered passed over") << QStringList{"CASH", "R3"} << "R3";
    QTest::newRow("none numbered") << QStringList{"CASH"} << "";
  }
  void highestReceipt() {
    QFETCH(QStringList, receipts);
    QFETCH(QString, highest);
    QCOMPARE(HighestReceipt(receipts), highest);
  }

  void generation() {
    auto dm = module();
    newCollection(*dm, QStringLiteral("R0001"), 25);
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("TestYear")).AsInteger(), 2026);  // the work date's year
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("ClassDesc")).AsString(), QStringLiteral("Four B"));
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("FeeName")).AsString(), QStringLiteral("Book fee"));
    const QStringList expected{"S01:R0001:25", "S02:R0002:25", "S03:R0003:25"};
    QCOMPARE(Rows(*dm->tblD), expected);
    dm->tblM->Post();
    QCOMPARE(stored(), expected);

    // A student joins: the stored collection continues after its largest receipt, whatever the
    // header's first receipt says.
    addStudent(QStringLiteral("S06"), 6);
    dm->tblM->Edit();
    dm->GenerateDetail();
    QCOMPARE(Rows(*dm->tblD).last(), QStringLiteral("S06:R0004:25"));
    dm->tblM->Post();
    QCOMPARE(stored().size(), 4);
  }

  void generationContinuesUnpaddedSeries() {
    auto dm = module();
    newCollection(*dm, QStringLiteral("R8"), 10);
    QCOMPARE(Rows(*dm->tblD), (QStringList{"S01:R8:10", "S02:R9:10", "S03:R10:10"}));
    dm->tblM->Post();
    // R10 is larger than R9 (text order would pick R9 and issue R10 twice).
    addStudent(QStringLiteral("S06"), 6);
    dm->tblM->Edit();
    dm->GenerateDetail();
    QCOMPARE(Rows(*dm->tblD).last(), QStringLiteral("S06:R11:10"));
  }

  // A series that cannot be continued is refused naming the receipt, before any row is added.
  void generationRefusesReceipt_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");
    QTest::newRow("no digits") << "CASH" << "Rec No. CASH does not end with a number !";
    QTest::newRow("third receipt too long") << "R999999998" << "Rec No. R1000000000 is longer than 10 characters !";
  }
  void generationRefusesReceipt() {
    QFETCH(QString, first);
    QFETCH(QString, message);
    auto dm = module();
    QCOMPARE(Refusal([&] { newCollection(*dm, first, 10); }), message);
    QCOMPARE(dm->tblD->RecordCount(), 0);
    dm->tblM->Cancel();
    QVERIFY(stored().isEmpty());
  }

  // Students who left the class keep their rows; the class list numbers them all 0, and the
  // number is part of a stored row's key: the collection is still saved, every row kept.
  void studentsWhoLeftKeepTheirRows() {
    auto dm = module();
    newCollection(*dm, QStringLiteral("R0001"), 25);
    dm->tblM->Post();
    exec(QStringLiteral("UPDATE Student SET QDate='2026-02-01' WHERE Code IN ('S01', 'S02')"));
    addStudent(QStringLiteral("S06"), 6);
    dm->tblM->Edit();
    dm->GenerateDetail();
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }), QString());
    QStringList rows = stored();
    rows.sort();
    QCOMPARE(rows, (QStringList{"S01:R0001:25", "S02:R0002:25", "S03:R0003:25", "S06:R0004:25"}));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(DISTINCT ItemNo) FROM StuFeeD")).toInt(), 4);
    // The collection opens again with the same rows.
    dm->ApplySessionList();
    QCOMPARE(dm->tblD->RecordCount(), 4);
  }

  void duplicateCollection() {
    {
      auto dm = module();
      newCollection(*dm, QStringLiteral("R0001"), 25);
      dm->tblM->Post();
    }
    // The same class, fee and year typed again: found when the key is complete, refused at the post.
    auto dm = module();
    dm->tblM->Append();
    dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    dm->tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    QVERIFY(dm->KeyFound());
    QCOMPARE(Refusal([&] { dm->SetKeyExists(dm->KeyFound()); }), QStringLiteral("Record already exists ! "));
    dm->tblM->FieldByName(QStringLiteral("RecNo")).SetValue(QStringLiteral("X0001"));
    dm->tblD->Append();
    dm->tblD->FieldByName(QStringLiteral("ItemNo")).SetValue(1);
    dm->tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S01"));
    dm->tblD->FieldByName(QStringLiteral("RecNo")).SetValue(QStringLiteral("X0001"));
    dm->tblD->Post();
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }), QStringLiteral("Record already exists ! "));
    dm->tblM->Cancel();
    QCOMPARE(stored(), (QStringList{"S01:R0001:25", "S02:R0002:25", "S03:R0003:25"}));
  }

  void keyIncomplete() {
    auto dm = module();
    dm->tblM->Append();
    dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    dm->tblM->FieldByName(QStringLiteral("Fees")).SetValue(QStringLiteral("BOOK"));
    QVERIFY(dm->KeyIncomplete());  // no receipt yet
    QCOMPARE(Refusal([&] { dm->RequireKey(); }), QStringLiteral("Class, Year, Fees, Rec No. must have value ! "));
    dm->tblM->FieldByName(QStringLiteral("RecNo")).SetValue(QStringLiteral("R1"));
    QVERIFY(!dm->KeyIncomplete());
  }

  void rightsAndList_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("mayEdit");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("form teacher") << "T01" << false << true << QStringList{"4B"};
    QTest::newRow("subject teacher") << "T02" << false << false << QStringList{"4B"};
    QTest::newRow("supervisor") << "SUP" << true << true << QStringList{"4A", "4B"};
  }
  void rightsAndList() {
    QFETCH(QString, user);
    QFETCH(bool, supervisor);
    QFETCH(bool, mayEdit);
    QFETCH(QStringList, classes);
    {
      auto dm = module();
      newCollection(*dm, QStringLiteral("R0001"), 25);
      dm->tblM->Post();
    }
    // A collection whose fee code is gone is not listed.
    exec(QStringLiteral("INSERT INTO StuFee (Class, Fees, TestYear, RecNo, Amount) VALUES ('4B', 'GONE', 2026, 'G1', 1)"));
    exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4B', 'BM', 'T02')"));
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
    auto dm = module(Login(user, supervisor));
    dm->ApplySessionList();
    QCOMPARE(dm->sqlLookup->RecordCount(), mayEdit ? 1 : 0);
    QCOMPARE(dm->ClassChoices(), classes);

    // The collection itself, as the subject teacher could open it, stays his form teacher's.
    dm->SetListSQL(QStringLiteral("SELECT CLASS, FEES, TESTYEAR FROM StuFee WHERE Fees='BOOK'"));
    dm->RetrieveDocument();
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("Class")).AsString(), QStringLiteral("4B"));
    const QString refusal = Refusal([&] { dm->tblM->Edit(); });
    QCOMPARE(refusal, mayEdit ? QString() : QStringLiteral("You have no right to add/edit/delete."));
    if (mayEdit) dm->tblM->Cancel();
    QCOMPARE(Refusal([&] { dm->tblM->Delete(); }),
             mayEdit ? QString() : QStringLiteral("You have no right to add/edit/delete."));
    QCOMPARE(stored().size(), mayEdit ? 0 : 3);
  }
};

QV_REGISTER_TEST(tst_FeeDm)
#include "tst_FeeDm.moc"
