// The listing by co-curriculum on a school database: the slot expander (type "ALL" walks the
// five slots, the others take one; blank or control-character slots write nothing; titles only
// for slots 1 to 3), one row per student and unit ordered by the unit's description, the type's
// bound range, and the window: the co-curriculum pair checked even while disabled, the type
// switching the pair on and off.
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "listings/StuLsByCCData.h"
#include "listings/kdStuLsByCC.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList ByCCColumn(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  ds.First();
  return out;
}
}  // namespace

class tst_StuLsByCC : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  std::unique_ptr<TStuLsByCCData> build(QChar type, TStuLsByCCData::Order order, const QString& from = {}, const QString& to = {}) {
    TStuStatementCriteria c;
    c.FromCode = QString();
    c.ToCode = QStringLiteral("ZZZZ");
    c.ClassRange = false;
    c.OrderClause = QStringLiteral(" Order by Class,SeqNo");
    TStuLsByCCData::AddTypeRange(c, type, from, to);
    auto d = std::make_unique<TStuLsByCCData>(*school_.main);
    d->OpenSharedTables();
    SqlQuery q;
    q.SetConnection(school_.main->db);
    StudentStatementBuilder::Build(c).ApplyTo(q);
    q.Open();
    d->Build(q, type, order, QDate(2024, 6, 1), data_.path());
    return d;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("cc.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', '一A', '1')"));
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('2A', '二A', '2')"));
    for (const QVariantList& e : QList<QVariantList>{{"PKR", "Pengakap", "童军"}, {"BOL", "Bola Sepak", "足球"},
                                                      {"CAT", "Catur", "象棋"}, {"MUS", "Muzik", "音乐"}})
      exec(QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc) VALUES (?, ?, ?)"), e);
    exec(QStringLiteral("INSERT INTO ExClassP (Code, Description) VALUES ('K', 'Ketua')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('G1', 'PENJAGA')"));
    // A: a troop (with a title), no club, a sport and an "Others 2" unit; B: blank and
    // control-character slots, a club; C: the same unit twice; D: an unknown unit.
    const QList<QVariantList> students{
        {"A", "ALI", "1A", 1, "PKR", "K", "", QVariant(), "BOL", QVariant(), "", "MUS", "G1"},
        {"B", "BALA", "2A", 1, "   ", QVariant(), "CAT", "K", QString(QChar(9)), QVariant(), QVariant(), QVariant(), ""},
        {"C", "CHIN", "1A", 2, QVariant(), QVariant(), "MUS", QVariant(), QVariant(), QVariant(), "MUS", QVariant(), ""},
        {"D", "DEVI", "2A", 2, "XXX", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), ""}};
    for (const QVariantList& s : students)
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, ExC1, ExC1P, ExC2, ExC2P, ExC3, ExC3P, ExC4, ExC5, GIcNo, "
                          "GYear) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
           s);
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void slotsOfType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("ALL") << "A" << QStringList{"EXC1/EXC1P", "EXC2/EXC2P", "EXC3/EXC3P", "EXC4/", "EXC5/"};
    QTest::newRow("Uniform") << "U" << QStringList{"EXC1/EXC1P"};
    QTest::newRow("Club") << "C" << QStringList{"EXC2/EXC2P"};
    QTest::newRow("Sport") << "S" << QStringList{"EXC3/EXC3P"};
    QTest::newRow("Others 1") << "1" << QStringList{"EXC4/"};
    QTest::newRow("Others 2") << "2" << QStringList{"EXC5/"};
  }
  void slotsOfType() {
    QFETCH(QString, type);
    QFETCH(QStringList, columns);
    QStringList got;
    for (const TCcSlot& s : TStuLsByCCData::SlotsOfType(type.at(0))) got << s.Column + u'/' + s.TitleColumn;
    QCOMPARE(got, columns);
    QVERIFY(TStuLsByCCData::EmptySlot(QStringLiteral(" \t\r\n")));
    QVERIFY(TStuLsByCCData::EmptySlot(QString()));
    QVERIFY(!TStuLsByCCData::EmptySlot(QStringLiteral(" X ")));
  }

  // "ALL": A gets three rows (three filled slots), B one (its blank slots write nothing), C the
  // same unit twice, D an unknown unit with an empty description sorting first.
  void allTypes() {
    auto d = build(u'A', TStuLsByCCData::Order::Name);
    MemDataset& m = *d->Master();
    QCOMPARE(ByCCColumn(m, "CODE"), (QStringList{"D", "A", "B", "A", "C", "C", "A"}));
    QCOMPARE(ByCCColumn(m, "EXC1"), (QStringList{"", "Bola Sepak", "Catur", "Muzik", "Muzik", "Muzik", "Pengakap"}));
    QCOMPARE(ByCCColumn(m, "EXC1C"), (QStringList{"", "足球", "象棋", "音乐", "音乐", "音乐", "童军"}));
    // Titles: slot 1 "Ketua" for A's troop, B's club title; none for slot 5.
    QCOMPARE(ByCCColumn(m, "EXC1T"), (QStringList{"", "", "Ketua", "", "", "", "Ketua"}));
    QCOMPARE(ByCCColumn(m, "ClassD"), (QStringList{"二A", "一A", "二A", "一A", "一A", "一A", "一A"}));
    QCOMPARE(ByCCColumn(m, "PGName").count(QStringLiteral("PENJAGA")), 3);
    QVERIFY(!m.FindField(QStringLiteral("ClassTeacher")));
    QVERIFY(!m.FindField(QStringLiteral("EXC2")));
    auto byClass = build(u'A', TStuLsByCCData::Order::ClassSeq);
    QCOMPARE(ByCCColumn(*byClass->Master(), "CODE"), (QStringList{"D", "A", "B", "A", "C", "C", "A"}));
  }

  // One type reads only the students whose slot lies in the range, one row each.
  void oneType() {
    auto d = build(u'C', TStuLsByCCData::Order::Name, QStringLiteral("A"), QStringLiteral("M"));
    QCOMPARE(ByCCColumn(*d->Master(), "CODE"), QStringList{"B"});
    QCOMPARE(ByCCColumn(*d->Master(), "EXC1T"), QStringList{"Ketua"});
    auto none = build(u'U', TStuLsByCCData::Order::Name, QStringLiteral(" "), QStringLiteral(" "));
    QVERIFY(none->Master()->IsEmpty());  // only blank slots: no row, no message
  }

  // The window: the pair follows the type; it is checked even while disabled; its range is
  // bound to the slot of the type.
  void window() {
    TrepStuByCC r(*school_.main);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(r.cboType->currentText(), QStringLiteral("ALL"));
    QVERIFY(!r.RangeEdits[0].first->isEnabled());
    QCOMPARE(r.RangeEdits[0].first->Text(), QStringLiteral("BOL"));
    QCOMPARE(r.RangeEdits[0].second->Text(), QStringLiteral("PKR"));
    QVERIFY(!r.Statement().SQL.contains(QStringLiteral("ExC")));
    r.cboType->setCurrentIndex(3);  // Sport
    QVERIFY(r.RangeEdits[0].first->isEnabled());
    QVERIFY(r.Statement().SQL.contains(QStringLiteral(" AND ExC3 >=:StaCC AND ExC3 <=:EndCC AND QDate is null Order by Class,SeqNo")));
    QCOMPARE(r.Statement().Param(QStringLiteral("StaCC")).toString(), QStringLiteral("BOL"));
    r.cboType->setCurrentIndex(0);
    QVERIFY(!r.RangeEdits[0].first->isEnabled());
    QCOMPARE(r.RangeEdits[0].first->Text(), QStringLiteral("BOL"));
    r.RangeEdits[0].first->SetText(QString());
    QVERIFY(!r.PrepareData());
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Starting Co-Curriculum Cannot Be Blank !")});
  }
};

QV_REGISTER_TEST(tst_StuLsByCC)
#include "tst_StuLsByCC.moc"
