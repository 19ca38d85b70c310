// The clock protocol's known answers: the checksum of published packets (odd lengths among
// them), the comm-key answer, the clock's time encoding both ways (an approximate decoding gets
// years and days wrong), and the worked punch in each record layout.
#include <QTest>

#include "platform/clock/ZkProtocol.h"
#include "tests/support/SimClock.h"
#include "tests/support/TestRegistry.h"

using namespace qv::clock::zk;

namespace {
QByteArray Hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
}  // namespace

// The expected bytes are written out as literals, not computed, so a mistake shared by the
// protocol code and the simulated clock still shows.
class TestZkProtocol : public QObject {
  Q_OBJECT
 private slots:
  // Fields are 16-bit, low byte first: command, checksum, session, reply number, then the data
  // from byte 8. The connect packet has only its command to sum, 0x03E8, and the inverted sum is
  // 0xFC17, stored as 17 FC.
  void checksum_data() {
    QTest::addColumn<QByteArray>("packet");  // with its checksum in place
    QTest::newRow("version request") << Hex("0b005a17f38d03005a4b4661636556657273696f6e00");
    QTest::newRow("odd length ack") << Hex("d007296af38d0a0009");
    QTest::newRow("connect") << Hex("E8 03 17 FC 00 00 00 00");
    QTest::newRow("connect reply") << Hex("D0 07 B5 CB 7A 2C 00 00");
    QTest::newRow("auth") << Hex("4E 04 DD 7A 7A 2C 01 00 26 7F 32 D5");
    QTest::newRow("read with buffer") << Hex("DF 05 A1 C0 7A 2C 04 00 01 0D 00 00 00 00 00 00 00 00 00");
    QTest::newRow("platform reply")
        << Hex("D0 07 71 4C F3 8D 0C 00 7E 50 6C 61 74 66 6F 72 6D 3D 5A 45 4D 37 36 30 5F 54 46 54 00");
    // The odd last byte counts as a low byte: 0x01F4 + 0x0100 + 0x0064 = 0x0358, inverted 0xFCA7.
    QTest::newRow("event, odd") << Hex("F4 01 A7 FC 00 01 00 00 64");
    QTest::newRow("captured announcement") << Hex("dc05b56ff08102008c040000f0030000");
  }
  void checksum() {
    QFETCH(QByteArray, packet);
    // The packet already holds its checksum, so the function must leave bytes 2 and 3 out of the
    // sum.
    QCOMPARE(Checksum(packet.constData(), packet.size()), U16(packet.constData() + 2));
    QCOMPARE(qvtest::SimClock::Checksum(packet), U16(packet.constData() + 2));
    QVERIFY(ParsePacket(packet).has_value());
    // One flipped bit changes the sum, so the packet must be refused. Without data, the last byte
    // is the high byte of the reply number.
    QByteArray spoilt = packet;
    spoilt[spoilt.size() - 1] = char(spoilt.at(spoilt.size() - 1) ^ 1);
    QVERIFY(!ParsePacket(spoilt).has_value());
    // Built again from its fields, the packet is the same bytes.
    QCOMPARE(Packet(U16(packet.constData()), U16(packet.constData() + 4), U16(packet.constData() + 6), packet.mid(8)),
             packet);
  }

  void tcpFrame() {
    const QByteArray p = Packet(CMD_CONNECT, 0, 0);
    // The length in the prefix, 08 00 00 00, counts the packet alone and not the prefix's own
    // eight bytes.
    QCOMPARE(TcpPrefix(p.size()) + p, Hex("50 50 82 7D 08 00 00 00 E8 03 17 FC 00 00 00 00"));
    QCOMPARE(Packet(CMD_DISABLEDEVICE, 0x2C7A, 2, Hex("3C 00 00 00")), Hex("EB 03 5C CF 7A 2C 02 00 3C 00 00 00"));
  }

  void commKey() {
    // The same four bytes are the data of the "auth" packet above. The answer depends on the
    // session as well as the key.
    QCOMPARE(CommKeyAnswer(123456, 0x2C7A), Hex("26 7F 32 D5"));
    QVERIFY(CommKeyAnswer(123457, 0x2C7A) != Hex("26 7F 32 D5"));
  }

  // The encoding gives every month 31 days and counts seconds from 2000. For 2024-03-18 that is 24
  // * 372 + 2 * 31 + 17 = 9007 days; times 86400, plus 27065 seconds for 07:31:05, it makes
  // 778231865, or 0x2E62E039.
  void time_data() {
    QTest::addColumn<uint>("encoded");
    QTest::addColumn<QDateTime>("moment");
    QTest::newRow("record example") << 0x2368B36Bu << QDateTime(QDate(2018, 6, 25), QTime(17, 50, 35));
    QTest::newRow("client unit test") << 0x23040D58u << QDateTime(QDate(2018, 4, 11), QTime(9, 35, 20));
    QTest::newRow("captured 16-byte record") << 0x234F15ECu << QDateTime(QDate(2018, 6, 6), QTime(7, 31, 56));
    QTest::newRow("captured 8-byte record") << 0x1EA7EBA8u << QDateTime(QDate(2016, 1, 1), QTime(19, 2, 0));
    QTest::newRow("worked punch") << 0x2E62E039u << QDateTime(QDate(2024, 3, 18), QTime(7, 31, 5));
    // 37200 days of 86400 seconds, less one, is 3214079999: too large for a signed 32-bit number,
    // so the value must stay unsigned.
    QTest::newRow("last second") << 0xBF92F7FFu << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
    QTest::newRow("first second") << 0u << QDateTime(QDate(2000, 1, 1), QTime(0, 0));
  }
  void time() {
    QFETCH(uint, encoded);
    QFETCH(QDateTime, moment);
    const ClockTime t = DecodeTime(encoded);
    QCOMPARE(QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second)), moment);
    QCOMPARE(EncodeTime(moment.date(), moment.time().hour(), moment.time().minute(), moment.time().second()), encoded);
    QCOMPARE(qvtest::SimClock::EncodeTime(moment), encoded);
  }
  void impossibleDates() {
    QDate feb(2024, 2, 28);
    // February has 31 places too, so three days after the 28th is still February, not 2 March.
    // Decoding keeps such a date and leaves it to Valid() to refuse it.
    const uint32_t t = EncodeTime(feb, 0, 0, 0) + 3 * 86400;  // "31 February"
    QVERIFY(!DecodeTime(t).Valid());
    QVERIFY(DecodeTime(t - 86400).Valid() == false);  // "30 February"
    QVERIFY(DecodeTime(t - 2 * 86400).Valid());       // 29 February 2024
  }

  void records() {
    // User number 7 comes first, then the enrolment number as text; the time starts at byte 27,
    // low byte first.
    const QByteArray r40 = Hex("07 00 31 30 32 34 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 39 E0 "
                               "62 2E 00 00 00 00 00 FF 00 00 00");
    // Here the enrolment number is binary: 00 04 00 00 is 0x400, or 1024. The time follows at byte
    // 4.
    const QByteArray r16 = Hex("00 04 00 00 39 E0 62 2E 00 01 00 00 00 00 00 00");
    const QByteArray r8 = Hex("07 00 08 00 39 E0 62 2E");
    const RawRecord a = DecodeRecord(Layout::Text40, r40.constData());
    QCOMPARE(a.EnrollNo, QStringLiteral("1024"));
    QCOMPARE(a.UserNo, uint16_t(7));
    QCOMPARE(a.State, uint8_t(0));
    QCOMPARE(a.Time, 0x2E62E039u);
    const RawRecord b = DecodeRecord(Layout::Extended16, r16.constData());
    QCOMPARE(b.EnrollNo, QStringLiteral("1024"));
    QCOMPARE(b.State, uint8_t(0));
    QCOMPARE(b.Time, 0x2E62E039u);
    // The 8-byte record carries only the user number, so no enrolment number is checked here.
    const RawRecord c = DecodeRecord(Layout::Short8, r8.constData());
    QCOMPARE(c.UserNo, uint16_t(7));
    QCOMPARE(c.State, uint8_t(0));
    QCOMPARE(c.Time, 0x2E62E039u);
    // The state is the low three bits of the third byte; the verify bits and the flag bit are not.
    const RawRecord out = DecodeRecord(Layout::Short8, Hex("07 00 29 00 39 E0 62 2E").constData());
    // 0x29 is 00101001 in binary; its low three bits, 001, give state 1.
    QCOMPARE(out.State, uint8_t(1));
    // The simulated clock writes the same bytes.
    qvtest::SimClock sim;
    const qvtest::SimClock::Punch punch{QStringLiteral("1024"), 0, QDateTime(QDate(2024, 3, 18), QTime(7, 31, 5)), 7, 1};
    // RecordSize has not been set yet, so this also fixes 40 bytes as the simulated clock's
    // default layout. Record works without Start.
    QCOMPARE(sim.Record(punch), r40);
    sim.RecordSize = 16;
    QCOMPARE(sim.Record(punch), r16);
    sim.RecordSize = 8;
    QCOMPARE(sim.Record(punch), r8);
  }
};

QV_REGISTER_TEST(TestZkProtocol)
#include "tst_ZkProtocol.moc"
