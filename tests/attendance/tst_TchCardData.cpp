// The teacher cards on a real school database: the default choice (the head's type, serving
// staff), a pick of three printed in pick order whatever the other choices, the descriptions,
// the photo found as ".jpg" or ".JPG" and a card without one, and the messages.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "attendance/TchCardData.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

// Checks the card table that TTchCardData fills from a seeded school database. QTest runs
// initTestCase first, and the other slots only read what it stored, so they don't depend on each
// other's order. Each starts from Defaults() and changes the criteria under test; messages() goes
// through error(), which turns a thrown EQuorvelError into text to compare.
class tst_TchCardData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  QTemporaryDir data_;
  TdmMain& main() { return *school_.main; }

  // The range T01 to T05 spans every seeded teacher, so a card missing from a result was dropped
  // by type, status or session and not by the range.
  static TTchCardCriteria Defaults() {
    TTchCardCriteria c;
    c.FromCode = QStringLiteral("T01");
    c.ToCode = QStringLiteral("T05");
    c.Types = {QStringLiteral("G")};
    return c;
  }
  // An empty result means Build threw no EQuorvelError, so a comparison with an expected message
  // also fails when bad criteria are accepted.
  QString error(const TTchCardCriteria& c) {
    TTchCardData data(main());
    try {
      data.Build(c);
    } catch (const EQuorvelError& e) {
      return e.Message();
    }
    return {};
  }

 private Q_SLOTS:
  void initTestCase() {
    // A failure here returns from initTestCase, and QTest then runs none of the test slots.
    QVERIFY2(school_.Create(QStringLiteral("tchcard.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.DataPath = data_.path();
    const attrep::Fixture f{main()};
    f.clear({"Teacher", "TchPos", "State", "Race"});
    f.exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GB', 'Guru Besar', 1)"));
    f.exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('10', 'Selangor')"));
    f.exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('M', 'Melayu')"));
    f.teacher(QStringLiteral("T01"), QStringLiteral("G"), QStringLiteral("PAGI"), QDate(2020, 1, 2), {}, QStringLiteral("GB"));
    f.teacher(QStringLiteral("T02"), QStringLiteral("T"), QStringLiteral("PAGI"));
    f.teacher(QStringLiteral("T03"), QStringLiteral("D"), QStringLiteral("PTG"));
    f.teacher(QStringLiteral("T04"), QStringLiteral("G"), QStringLiteral("PAGI"), QDate(2020, 1, 2), QDate(2025, 12, 31));
    f.teacher(QStringLiteral("T05"), QStringLiteral("S"), QStringLiteral("PTG"));
    f.exec(QStringLiteral("UPDATE Teacher SET State = '10', Race = 'M', Sex = 'F' WHERE Code = 'T01'"));
    // QImage::save creates no directories, so the folder has to exist before the photo is written.
    QVERIFY(QDir(data_.path()).mkpath(QStringLiteral("Image")));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(data_.filePath(QStringLiteral("Image/T01.JPG")), "JPG"));
  }

  // Serving staff of the head's type only; the codes' descriptions; the photo from ".JPG".
  void defaultChoice() {
    TTchCardData data(main());
    data.Build(Defaults());
    // The reference is kept across the later Build calls, so the test relies on Build refilling
    // the same dataset.
    MemDataset& m = *data.Master();
    // T02, T03 and T05 fail the type "G"; T04 has that type but a quit date.
    QCOMPARE(attrep::Column(m, QStringLiteral("CODE")), QStringList{"T01"});
    m.First();
    QCOMPARE(m.FieldValue(QStringLiteral("STATE")).toString(), QStringLiteral("Selangor"));
    QCOMPARE(m.FieldValue(QStringLiteral("RACE")).toString(), QStringLiteral("Melayu"));
    // T01 is stored with Sex 'F', and the card is expected to show "P".
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("P"));
    QCOMPARE(m.FieldValue(QStringLiteral("Position")).toInt(), 1);
    QCOMPARE(m.FieldValue(QStringLiteral("POSTITLE")).toString(), QStringLiteral("GB"));
    QVERIFY(!m.FieldValue(QStringLiteral("Photo")).toByteArray().isEmpty());
    // Quit and all.
    TTchCardCriteria c = Defaults();
    c.State = TTchCardCriteria::Status::Quit;
    data.Build(c);
    QCOMPARE(attrep::Column(m, QStringLiteral("CODE")), QStringList{"T04"});
    c.State = TTchCardCriteria::Status::All;
    // With no types listed, type excludes nobody: the "PTG" session alone picks T03 and T05, while
    // T01, T02 and T04 are "PAGI".
    c.Types.clear();
    c.Session = QStringLiteral("PTG");
    data.Build(c);
    QCOMPARE(attrep::Column(m, QStringLiteral("CODE")), (QStringList{"T03", "T05"}));
  }

  // Exactly the three picked, in pick order, whatever type, session and status say; no photo.
  void pickedThree() {
    TTchCardData data(main());
    TTchCardCriteria c = Defaults();
    // Each picked teacher would fail a filter still set: T05 type and session, T02 type, T04
    // status. Getting all three back shows that a pick overrides them.
    c.Multi = true;
    c.Codes = {QStringLiteral("T05"), QStringLiteral("T02"), QStringLiteral("T04")};
    c.Session = QStringLiteral("PAGI");
    data.Build(c);
    MemDataset& m = *data.Master();
    QCOMPARE(attrep::Column(m, QStringLiteral("CODE")), (QStringList{"T05", "T02", "T04"}));
    QVERIFY(Seek(m, QStringLiteral("CODE"), QStringLiteral("T02")));
    QVERIFY(m.FieldValue(QStringLiteral("Photo")).isNull());
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("L"));
  }

  void messages() {
    TTchCardCriteria c = Defaults();
    // Codes stays empty, and the valid range T01 to T05 must not serve as a fallback.
    c.Multi = true;
    QCOMPARE(error(c), QStringLiteral("No Record to print !!!"));
    c = Defaults();
    c.ToCode.clear();
    QCOMPARE(error(c), QStringLiteral("Ending Teacher ID Cannot Be Blank !"));
    c = Defaults();
    // T09 sorts after the ToCode T05, which makes the range reversed.
    c.FromCode = QStringLiteral("T09");
    QCOMPARE(error(c), QStringLiteral("Invalid Range For Teacher ID"));
  }
};

QV_REGISTER_TEST(tst_TchCardData)
#include "tst_TchCardData.moc"
