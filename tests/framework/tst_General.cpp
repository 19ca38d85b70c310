/*
 * Checks the framework's small helpers for text, dates, numbers, currency, SQL literals and photo
 * file names against fixed inputs and expected results. Helpers with many edge cases are driven by
 * tables: a slot whose name ends in _data fills the rows, and Qt Test then runs the slot without
 * that ending once per row. QFETCH reads a column by name, so names and types must agree between
 * the two slots of a pair. The remaining slots make their comparisons directly. No slot relies on
 * another having run; the program arguments, which are shared by the whole process, are saved,
 * replaced and set back within a single slot.
 */
#include <QTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/SqlLiteral.h"
#include "framework/SysMems.h"
#include "tests/support/TestRegistry.h"

namespace {
// TToken answers an index outside the text with one of these one-character strings. An empty
// string could not serve, because it is a valid token: "a;;b" has one in the middle.
const QString PastEnd(QChar(0x02));
const QString BeforeStart(QChar(0x03));
}  // namespace

class TestGeneral : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A photo is "<data>/Image/<code>.jpg" ("/" in a code becomes "-"); a ".JPG" file is found too,
  // and a code without a photo names the ".jpg" file a new photo goes to.
  void photoFile() {
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("Image")));
    const QString img = data.path() + QStringLiteral("/Image/");
    // Empty files are enough here, since the lookup goes by name. C003 is made with both endings
    // to show that ".jpg" is preferred, and D004 is left out to serve as the missing photo.
    for (const char* f : {"A001.jpg", "B002.JPG", "C003.jpg", "C003.JPG", "12-3.jpg"}) {
      QFile file(img + QLatin1String(f));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Blanks around a code are dropped before the name is built.
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral(" A001 ")), img + QStringLiteral("A001.jpg"));
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral("B002")), img + QStringLiteral("B002.JPG"));
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral("C003")), img + QStringLiteral("C003.jpg"));
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral("12/3")), img + QStringLiteral("12-3.jpg"));
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral("D004")), img + QStringLiteral("D004.jpg"));
    // For a missing photo the two functions differ: this one returns an empty string, where
    // PhotoFilePath returns the name to write to.
    QCOMPARE(ExistingPhotoFile(data.path(), QStringLiteral("D004")), QString());
    QCOMPARE(ExistingPhotoFile(data.path(), QStringLiteral("B002")), img + QStringLiteral("B002.JPG"));
    // A code of blanks has nothing left after trimming and gives an empty path, not a file called
    // ".jpg".
    QCOMPARE(PhotoFilePath(data.path(), QStringLiteral("  ")), QString());
  }
  void token_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delims");
    QTest::addColumn<QStringList>("tokens");
    // The number of tokens is the number of delimiters plus one: two semicolons give three tokens,
    // and empty text, with none, still gives one empty token.
    QTest::newRow("adjacent delimiters") << "a;;b" << ";" << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << ";" << QStringList{""};
    // The delimiters are a set of characters and not one separator string: ";," splits at a comma
    // as well as at a semicolon.
    QTest::newRow("two delimiters") << "a,b;c" << ";," << QStringList{"a", "b", "c"};
    QTest::newRow("trailing") << "a;" << ";" << QStringList{"a", ""};
  }
  void token() {
    QFETCH(QString, text);
    QFETCH(QString, delims);
    QFETCH(QStringList, tokens);
    TToken t(text, delims);
    QCOMPARE(t.TokenCount(), int(tokens.size()));
    for (int i = 0; i < tokens.size(); ++i) QCOMPARE(t.GetToken(i), tokens[i]);
    // Indexes run from 0 to the count less one, so the count itself is already past the end. The
    // two markers let a caller tell which side was overrun.
    QCOMPARE(t.GetToken(int(tokens.size())), PastEnd);
    QCOMPARE(t.GetToken(-1), BeforeStart);
    // First peeks at token 0 without advancing; Next then hands it out again.
    QStringList seq;
    QCOMPARE(t.First(), tokens[0]);
    while (!t.AtEnd()) seq << t.Next();
    QCOMPARE(seq, tokens);
    // Once the tokens are used up, Next returns the marker and does not start over.
    QCOMPARE(t.Next(), PastEnd);
  }

  // The helpers run while the table is being filled, and their results are stored in the "got"
  // column. The test slot itself therefore has nothing to do but compare. Positions given to
  // MidPart count from 1.
  void textPieces_data() {
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("RightPart past length") << RightPart("abc", 5) << "abc";
    QTest::newRow("RightPart 0") << RightPart("abc", 0) << "";
    QTest::newRow("RestFrom 0") << RestFrom("abc", 0) << "abc";
    QTest::newRow("RestFrom 2") << RestFrom("abc", 2) << "bc";
    QTest::newRow("MidPart past end") << MidPart("abc", 4, 1) << "";
    // A start below 1 is moved to 1 and the count stays whole. Counting from -3 would leave no
    // characters of the text at all.
    QTest::newRow("MidPart start below 1 keeps count") << MidPart("abcdef", -3, 2) << "ab";
    QTest::newRow("MidPart count past end") << MidPart("abc", 2, 10) << "bc";
    // PadLeft also limits the length: a text longer than the width loses its right end.
    QTest::newRow("PadLeft keeps the left part") << PadLeft("12345", 3, "0") << "123";
    QTest::newRow("PadLeft fills") << PadLeft("7", 3, "0") << "007";
    // Three characters are missing and the whole fill text is added three times, which makes 2 + 3
    // * 2 = 8 characters. A fill text of more than one character can thus exceed the width.
    QTest::newRow("PadRight whole fill text") << PadRight("ab", 5, "xy") << "abxyxyxy";
    QTest::newRow("PadRight cuts") << PadRight("Pencils", 5, " ") << "Penci";
    // The search goes on behind the inserted text: the first "aa" becomes "a", the last "a" stays,
    // and the result is "aa". Scanning the result again would shrink it to "a".
    QTest::newRow("ReplaceAll no rescan") << ReplaceAll("aaa", "aa", "a") << "aa";
    QTest::newRow("ReplaceAll empty old") << ReplaceAll("abc", "", "x") << "abc";
    QTest::newRow("RepeatText negative") << RepeatText("-", -2) << "";
    QTest::newRow("ReverseText") << ReverseText("abc") << "cba";
    // A hyphen starts a new word but an apostrophe does not, and capitals inside a word are
    // lowered.
    QTest::newRow("ProperCase") << ProperCase("THE o'CLOCK-TOWER") << "The O'clock-Tower";
    QTest::newRow("ProperCase breaks") << ProperCase("a(b[c<d/e") << "A(B[C<D/E";
    QTest::newRow("AddBackslash") << AddBackslash("C:\\data") << "C:\\data\\";
    // The blank at the end is ignored when looking for a backslash, yet it stays in the result.
    QTest::newRow("AddBackslash has one") << AddBackslash("C:\\data\\ ") << "C:\\data\\ ";
    QTest::newRow("AddBackslash empty") << AddBackslash("") << "\\";
  }
  void textPieces() {
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
  }

  void positionsAndCounts() {
    // Positions count from 1, which leaves 0 free to mean "not found". An empty search text also
    // gives 0.
    QCOMPARE(LastPosOf("ab", "abcab"), 4);
    QCOMPARE(LastPosOf("zz", "abcab"), 0);
    QCOMPARE(PosOf("", "abc"), 0);
    QCOMPARE(PosOf("c", "abc"), 3);
    QCOMPARE(CountOf("ab", "ababa"), 2);
    // Empty text passes as numeric, so a caller that needs a value must test for emptiness as
    // well. A sign, a thousands comma or an inner blank is refused.
    QVERIFY(IsNumericText(""));
    QVERIFY(IsNumericText("12.5"));
    QVERIFY(!IsNumericText("-1"));
    QVERIFY(!IsNumericText("1,000"));
    QVERIFY(!IsNumericText("1 2"));
  }

  // A day that the target month lacks is cut to that month's last day. With eom set, a start on
  // the last day of its month also ends on the last day: 30 April plus one month is 31 May, and
  // without the flag 30 May.
  void addMonths_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("eom");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("31 Jan +1") << QDate(2017, 1, 31) << 1 << false << QDate(2017, 2, 28);
    QTest::newRow("31 Jan +1 leap") << QDate(2016, 1, 31) << 1 << false << QDate(2016, 2, 29);
    QTest::newRow("30 Jan +1") << QDate(2017, 1, 30) << 1 << false << QDate(2017, 2, 28);
    QTest::newRow("30 Apr +1 accurate") << QDate(2017, 4, 30) << 1 << true << QDate(2017, 5, 31);
    QTest::newRow("30 Apr +1") << QDate(2017, 4, 30) << 1 << false << QDate(2017, 5, 30);
    QTest::newRow("29 Feb 2016 +12") << QDate(2016, 2, 29) << 12 << false << QDate(2017, 2, 28);
    QTest::newRow("28 Feb 2017 +1 accurate") << QDate(2017, 2, 28) << 1 << true << QDate(2017, 3, 31);
    QTest::newRow("28 Feb 2017 +1") << QDate(2017, 2, 28) << 1 << false << QDate(2017, 3, 28);
    QTest::newRow("15 Jan -1") << QDate(2017, 1, 15) << -1 << false << QDate(2016, 12, 15);
    QTest::newRow("31 Mar -1") << QDate(2017, 3, 31) << -1 << false << QDate(2017, 2, 28);
    // Century years are leap years only when 400 divides them. Starting on the 29th makes the
    // difference visible, as February 1900 has to cut it to 28 and February 2000 does not.
    QTest::newRow("1900 not leap") << QDate(1900, 1, 29) << 1 << false << QDate(1900, 2, 28);
    QTest::newRow("2000 leap") << QDate(2000, 1, 29) << 1 << false << QDate(2000, 2, 29);
  }
  void addMonths() {
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(bool, eom);
    QFETCH(QDate, expected);
    QCOMPARE(AddMonthsToDate(from, months, eom), expected);
    // The date-time form drops the time, except for a zero count.
    const QDateTime dt(from, QTime(10, 30));
    QCOMPARE(AddMonthsToDate(dt, months, eom), QDateTime(expected, QTime(0, 0)));
    QCOMPARE(AddMonthsToDate(dt, 0, eom), dt);
  }

  void dates() {
    QCOMPARE(LastDayOfMonth(QDate(2017, 12, 5)), QDate(2017, 12, 31));
    QCOMPARE(LastDayOfMonth(QDate(2016, 2, 1)), QDate(2016, 2, 29));
    // Day first: 05/03/2017 is the fifth of March.
    QCOMPARE(StrToDate("05/03/2017"), QDate(2017, 3, 5));
    // Day and month may have a single digit, and the two-digit year 17 is read as 2017.
    QCOMPARE(StrToDate("5/3/17"), QDate(2017, 3, 5));
    QCOMPARE(DateToStr(QDate(2017, 3, 5)), QString("05/03/2017"));
    QCOMPARE(StrToDateTime("05/03/2017 13:45"), QDateTime(QDate(2017, 3, 5), QTime(13, 45)));
    // A day that does not exist throws and is not carried over into March.
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDate("31/02/2017"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDate("2017-03-05"));
  }

  void numberToWords_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("words");
    // Zero gives no words at all. The other results end in a blank, so that a further word can
    // follow directly.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("7") << 7 << "Seven ";
    QTest::newRow("19") << 19 << "Nineteen ";
    QTest::newRow("20") << 20 << "Twenty ";
    QTest::newRow("42") << 42 << "Forty-Two ";
    QTest::newRow("100") << 100 << "One Hundred ";
    QTest::newRow("115") << 115 << "One Hundred Fifteen ";
    QTest::newRow("999") << 999 << "Nine Hundred Ninety-Nine ";
  }
  void numberToWords() {
    QFETCH(int, n);
    QFETCH(QString, words);
    QCOMPARE(NumberToWords(n), words);
  }

  void amountInWords_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("123.45") << "123.45" << "One Hundred Twenty-Three and Cents Forty-Five Only.";
    QTest::newRow("1,000,005") << "1000005" << "One Million Five Only.";
    // One cent reads "Cent One" after a whole amount, but "One Cent" when there is none; more than
    // one takes the plural.
    QTest::newRow("1.01") << "1.01" << "One and Cent One Only.";
    QTest::newRow("0.25") << "0.25" << "Twenty-Five Cents Only.";
    QTest::newRow("0.01") << "0.01" << "One Cent Only.";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("negative") << "-5" << "";
    // Groups of three digits that are zero add no words: the millions and thousands are skipped
    // here.
    QTest::newRow("billions") << "2000000001" << "Two Billion One Only.";
    QTest::newRow("thousands") << "12345.6" << "Twelve Thousand Three Hundred Forty-Five and Cents Sixty Only.";
    // A fraction of .995 or more carries into the whole amount.
    QTest::newRow(".995 carries") << "1.995" << "Two Only.";
    QTest::newRow("0.999 carries") << "0.999" << "One Only.";
    QTest::newRow("999.9999 carries") << "999.9999" << "One Thousand Only.";
    // Cents are rounded half to even: 100.5 cents become 100 and vanish from the text, while 101.5
    // become 102.
    QTest::newRow(".005 halves to even") << "1.005" << "One Only.";
    QTest::newRow(".015 halves to even") << "1.015" << "One and Cents Two Only.";
    // Billion is the largest unit, so the 1500 in front of it is itself put into words with a
    // thousand.
    QTest::newRow("very large") << "1500000000000" << "One Thousand Five Hundred Billion Only.";
  }
  void amountInWords() {
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInWords(Currency::FromString(amount)), words);
  }

  void roundCurrency_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("expected");
    // Without the flag a half goes away from zero, for either sign. Rounding half to even, as the
    // amount in words does, would give 2.34 here.
    QTest::newRow("2.345") << "2.345" << 2 << false << "2.35";
    QTest::newRow("-2.345") << "-2.345" << 2 << false << "-2.35";
    QTest::newRow("-2.345 flag truncates") << "-2.345" << 2 << true << "-2.34";
    QTest::newRow("39.995") << "39.995" << 2 << false << "40";
    QTest::newRow("2.344") << "2.344" << 2 << false << "2.34";
    QTest::newRow("0 decimals") << "2.5" << 0 << false << "3";
    // Currency holds four decimals, so rounding to four changes nothing.
    QTest::newRow("4 decimals unchanged") << "2.3456" << 4 << false << "2.3456";
  }
  void roundCurrency() {
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(bool, flag);
    QFETCH(QString, expected);
    QCOMPARE(RoundCurrency(Currency::FromString(value), decimals, flag).ToString(), expected);
  }

  // Marks are computed in doubles and rounded as currency: 39.995 must become 40.00, which a
  // plain double rounding gets wrong.
  void currencyFromDouble() {
    QCOMPARE(RoundCurrency(Currency::FromDouble(39.995)).ToString(2), QString("40.00"));
    QCOMPARE(RoundCurrency(Currency::FromDouble(0.1 + 0.2)).ToString(2), QString("0.30"));
    // Raw is the value times 10000 as a whole number. The fifth decimal is rounded on reading:
    // 123456.7 becomes 123457.
    QCOMPARE(Currency::FromString("12.34567").Raw(), 123457);
    QCOMPARE(Currency::FromString("-0.5").ToString(), QString("-0.5"));
    QCOMPARE((Currency::FromString("2.5") * Currency::FromString("4")).ToString(), QString("10"));
    QCOMPARE((Currency::FromString("10") / Currency::FromString("3")).ToString(), QString("3.3333"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::FromString("12a"));
  }

  void roundFloat() {
    QCOMPARE(RoundFloat(2.345, 2), 2.35);
    QCOMPARE(RoundFloat(-2.5, 0), -3.0);
    QCOMPARE(RoundFloat(0.0004, 0), 0.0);
    // Negative zero compares equal to zero, so QCOMPARE would not notice it; the sign has to be
    // tested by itself.
    QVERIFY(!std::signbit(RoundFloat(-0.0004, 2)));
    QCOMPARE(FloatMax(1, 2), 2.0L);
    QCOMPARE(FloatMin(1, 2), 1.0L);
  }

  void bits() {
    QVERIFY(TestBit(0b1010, 1));
    QVERIFY(!TestBit(0b1010, 2));
    QVERIFY(TestBit(0b1010, 33));  // modulo 32
    QCOMPARE(SetBit(0, 3), 8);
    QCOMPARE(ClearBit(15, 0), 14);
    // Bit 31 is the sign bit of an int, so the expected value is the smallest int, written as
    // unsigned and cast.
    QCOMPARE(ChangeBit(0, 31, true), int(0x80000000u));
    QCOMPARE(ChangeBit(8, 3, false), 0);
  }

  void conversions_data() {
    QTest::addColumn<QString>("text");
    // The field type travels as an int, which a test column can hold without registering the enum,
    // and is cast back in the test slot.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("literal");
    QTest::newRow("empty integer") << "" << int(FieldType::Integer) << "Null";
    QTest::newRow("empty string") << "" << int(FieldType::String) << "''";
    QTest::newRow("quote doubled") << "O'Neil" << int(FieldType::String) << "'O''Neil'";
    QTest::newRow("time unknown") << "10:30" << int(FieldType::Time) << "Unknow Type";
    QTest::newRow("integer") << " 42" << int(FieldType::Integer) << "42";
    QTest::newRow("float") << "12.50" << int(FieldType::Float) << "12.5";
    // The input is day first and the literal month first: the fifth of March is written 03/05.
    QTest::newRow("date") << "05/03/2017" << int(FieldType::Date) << "'03/05/2017'";
    QTest::newRow("datetime") << "05/03/2017 08:05:09" << int(FieldType::DateTime) << "'03/05/2017 08:05:09'";
    QTest::newRow("memo") << "a'b" << int(FieldType::Memo) << "'a''b'";
  }
  void conversions() {
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, literal);
    QCOMPARE(TextToSQLLiteral(text, FieldType(type)), literal);
  }

  void textToVariant() {
    QCOMPARE(TextToVariant(" ", FieldType::Integer).toInt(), 0);
    QCOMPARE(TextToVariant("", FieldType::Float).toDouble(), 0.0);
    QCOMPARE(TextToVariant("yes", FieldType::Boolean).toBool(), true);
    QCOMPARE(TextToVariant("No", FieldType::Boolean).toBool(), false);
    QCOMPARE(TextToVariant("05/03/2017", FieldType::Date).toDate(), QDate(2017, 3, 5));
    // A type with no conversion from text gives an invalid variant, while bad text for a known
    // type throws.
    QVERIFY(!TextToVariant("x", FieldType::Blob).isValid());
    QVERIFY_THROWS_EXCEPTION(EConvertError, TextToVariant("abc", FieldType::Integer));
    QCOMPARE(VarToIntOrZero(QVariant()), 0);
    QCOMPARE(VarToIntOrZero(QVariant(7)), 7);
    QCOMPARE(VarToFloatOrZero(QVariant()), 0.0);
    QVERIFY_THROWS_EXCEPTION(EConvertError, VarToIntOrZero(QVariant("abc")));
    // The fraction is cut toward zero; rounding down would give -3.
    QCOMPARE(TruncFloat(-2.9L), std::int64_t(-2));
    QCOMPARE(FloatToStrGeneral(1e20), QString("1E20"));
    QCOMPARE(FloatToStrGeneral(0.1), QString("0.1"));
  }

  void titleAndSwitches() {
    QCOMPARE(AppTitleWithoutVersion("Quorvel Version 2.2 (Build 2017/0110)"), QString("Quorvel"));
    QCOMPARE(AppTitleVersion("Quorvel Version 2.2 (Build 2017/0110)"), QString("Version 2.2 (Build 2017/0110)"));
    QCOMPARE(AppTitleWithoutVersion("Quorvel"), QString("Quorvel"));
    QCOMPARE(AppTitleVersion("Quorvel"), QString("Version Unknow..."));
    const QStringList saved = ProgramArguments();
    SetProgramArguments({"-c"});
    QVERIFY(HasSwitchC());
    QVERIFY(!HasSwitchA());
    // A switch in second place, here also in upper case, does not count.
    SetProgramArguments({"x", "-C"});
    QVERIFY(!HasSwitchC());
    SetProgramArguments({"-a"});
    QVERIFY(HasSwitchA());
    SetProgramArguments(saved);
  }
};

QV_REGISTER_TEST(TestGeneral)
#include "tst_General.moc"
