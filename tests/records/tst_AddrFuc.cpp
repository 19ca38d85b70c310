// The address split and the number clean-up of the address corrections, from tables of cases:
// joining the lines, finding the postcode and district, cutting lines of at most 35 characters
// without losing text; blanks and hyphens out of card and telephone numbers.
#include <QTest>
#include <optional>

#include "records/AddrFuc.h"
#include "tests/support/TestRegistry.h"

// Runs SplitAddress and CleanIcTel over rows of literal input and expected output; Qt Test calls a
// test slot once per row that its _data slot adds. splitAddress compares the five output fields
// exactly, then checks rules that do not depend on the row: line width, order of the text, origin
// of the postcode. cleanIcTel compares an optional, which keeps "nothing to change" apart from
// "nothing left". The declaration here lets that optional be a column of the test table.
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_AddrFuc : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The two lists order their last fields differently: the input ends in District, PosCod, the
  // output in PosCod, District. A blank at the end of an expected line counts, since the lists are
  // compared exactly.
  void splitAddress_data() {
    QTest::addColumn<QStringList>("in");  // HAddr1, HAddr2, HAddr3, District, PosCod
    QTest::addColumn<QStringList>("out");  // Line1, Line2, Line3, PosCod, District
    // Neither run holds a blank or comma, so only the line width can decide where it is cut.
    const QString run40 = QStringLiteral("ABCDEFGHIJ").repeated(4);
    const QString run35 = run40.left(35);
    QTest::newRow("postcode on the third line")
        << QStringList{"NO 12 JALAN MAWAR", "TAMAN MELATI", "53100 KUALA LUMPUR", "", ""}
        << QStringList{"NO 12 JALAN MAWAR TAMAN MELATI ", "", "", "53100", "KUALA LUMPUR"};
    QTest::newRow("untrimmed lines")
        << QStringList{"  NO 7  ", " JALAN KENARI ", " 68000  AMPANG ", " ", ""}
        << QStringList{"NO 7 JALAN KENARI ", "", "", "68000", "AMPANG"};
    // Digits that meet at a line break are joined without a blank when the next line does not
    // start with a postcode: "NO 1" and "5 JALAN" give "NO 15 JALAN".
    QTest::newRow("number broken over two lines")
        << QStringList{"NO 1", "5 JALAN BUNGA", "", "GOMBAK", ""}
        << QStringList{"NO 15 JALAN BUNGA ", "", "", "", "GOMBAK"};
    QTest::newRow("postcode broken over two lines")
        << QStringList{"JALAN BUNGA 531", "00 KUALA LUMPUR", "", "", ""}
        << QStringList{"JALAN BUNGA ", "", "", "53100", "KUALA LUMPUR"};
    // A line that ends in a number is never glued to a postcode beginning the next line.
    QTest::newRow("number before the postcode line")
        << QStringList{"NO 12 JALAN 3", "TAMAN MELATI 2", "53100 KUALA LUMPUR", "", ""}
        << QStringList{"NO 12 JALAN 3 TAMAN MELATI 2 ", "", "", "53100", "KUALA LUMPUR"};
    // The 5 must not run into the postcode across the empty line either: 553100 would have six
    // digits.
    QTest::newRow("empty line between numbers")
        << QStringList{"JALAN 5", "", "53100 KUALA LUMPUR", "", ""}
        << QStringList{"JALAN 5 ", "", "", "53100", "KUALA LUMPUR"};
    QTest::newRow("postcode followed by a full stop")
        << QStringList{"TAMAN MELATI 53100. KUALA LUMPUR", "", "", "", ""}
        << QStringList{"TAMAN MELATI ", "", "", "53100", "KUALA LUMPUR"};
    QTest::newRow("four digits are no postcode")
        << QStringList{"NO 1234 JALAN BESAR", "", "", "SETAPAK", ""}
        << QStringList{"NO 1234 JALAN BESAR ", "", "", "", "SETAPAK"};
    QTest::newRow("a word with a letter is no postcode")
        << QStringList{"LOT 53100A JALAN BESAR", "", "", "", ""}
        << QStringList{"LOT 53100A JALAN BESAR ", "", "", "", ""};
    // Nothing after the postcode: the stored district stays.
    QTest::newRow("postcode last")
        << QStringList{"NO 3 JALAN KENARI", "53100", "", "GOMBAK", ""}
        << QStringList{"NO 3 JALAN KENARI ", "", "", "53100", "GOMBAK"};
    // The district is the text after the second 53100; the KL between the two is not kept.
    QTest::newRow("postcode repeated in the district")
        << QStringList{"NO 1 JALAN A 53100 KL", "53100 GOMBAK SELANGOR", "", "", ""}
        << QStringList{"NO 1 JALAN A ", "", "", "53100", "GOMBAK SELANGOR"};
    QTest::newRow("only the postcode and district")
        << QStringList{"", "53100 KUALA LUMPUR", "", "", ""}
        << QStringList{"", "", "", "53100", "KUALA LUMPUR"};
    // With a postcode given, the lines are not searched for one: 68100 BATU CAVES stays address
    // text and the district stays KL.
    QTest::newRow("postcode already stored")
        << QStringList{"NO 1 JALAN A", "68100 BATU CAVES", "", "KL", "53100"}
        << QStringList{"NO 1 JALAN A 68100 BATU CAVES ", "", "", "53100", "KL"};
    QTest::newRow("everything empty") << QStringList{"", "", "", " KL ", ""} << QStringList{"", "", "", "", "KL"};
    // "LOT 1234, JALAN PERUSAHAAN 5, " is 30 characters; KAWASAN would make it 37, so the cut
    // falls before that word and the blank stays on the first line.
    QTest::newRow("cut at the last blank")
        << QStringList{"LOT 1234, JALAN PERUSAHAAN 5, KAWASAN", "PERINDUSTRIAN BATU CAVES",
                       "68100 BATU CAVES, SELANGOR", "", ""}
        << QStringList{"LOT 1234, JALAN PERUSAHAAN 5, ", "KAWASAN PERINDUSTRIAN BATU CAVES ", "", "68100",
                       "BATU CAVES, SELANGOR"};
    // The later break wins: the comma is character 17, the only blank within the width character
    // 6. The comma stays on the first line.
    QTest::newRow("cut at the last comma")
        << QStringList{"JALAN PERUSAHAAN,KAWASANPERINDUSTRIAN", "", "", "", ""}
        << QStringList{"JALAN PERUSAHAAN,", "KAWASANPERINDUSTRIAN ", "", "", ""};
    // The blank added after the text is character 35 and still fits.
    QTest::newRow("34 characters, a blank after them")
        << QStringList{run40.left(34), "", "", "", ""} << QStringList{run40.left(34) + " ", "", "", "", ""};
    // Here that blank would be character 36; it is dropped and does not open a second line.
    QTest::newRow("35 characters without a blank") << QStringList{run35, "", "", "", ""}
                                                   << QStringList{run35, "", "", "", ""};
    // With no break in the first 35 characters the run itself is cut, and its last five letters
    // start the second line.
    QTest::newRow("a run longer than a line")
        << QStringList{run40 + " LOT 5", "", "", "", ""} << QStringList{run35, "FGHIJ LOT 5 ", "", "", ""};
    // Seven words of four letters with their blanks fill exactly 35 characters, twice. The third
    // line then holds 44, which is why the width check below leaves it out.
    QTest::newRow("the third line takes the rest")
        << QStringList{"AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH IIII JJJJ KKKK LLLL", "MMMM NNNN OOOO PPPP QQQQ RRRR SSSS",
                       "TTTT UUUU VVVV WWWW", "", ""}
        << QStringList{"AAAA BBBB CCCC DDDD EEEE FFFF GGGG ", "HHHH IIII JJJJ KKKK LLLL MMMM NNNN ",
                       "OOOO PPPP QQQQ RRRR SSSS TTTT UUUU VVVV WWWW", "", ""};
  }
  void splitAddress() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    const TSplitAddress r = SplitAddress(in[0], in[1], in[2], in[3], in[4]);
    // The extra parentheses keep the commas of the braced list from being read as macro arguments.
    QCOMPARE((QStringList{r.Line1, r.Line2, r.Line3, r.PosCod, r.District}), out);
    // The first two lines always fit their column, and no word of the address is lost.
    QVERIFY(r.Line1.size() <= kAddrLineWidth && r.Line2.size() <= kAddrLineWidth);
    // Blanks are left out of the comparison because joining and cutting add and drop them. What is
    // kept must be a prefix, as postcode and district are taken from the end:
    // NO12JALANMAWARTAMANMELATI before 53100KUALALUMPUR.
    const QString words = QString(in[0] + u' ' + in[1] + u' ' + in[2]).simplified().remove(u' ');
    const QString kept = QString(r.Line1 + r.Line2 + r.Line3).remove(u' ');
    QVERIFY2(words.startsWith(kept), qPrintable(kept));
    // A postcode that was passed in need not occur in the lines: the row "postcode already stored"
    // has 53100 against 68100 in the text.
    if (in[4].isEmpty()) QVERIFY2(words.contains(r.PosCod), qPrintable(r.PosCod));
  }

  // An optional without a value means the input needs no change; one with a value holds the
  // cleaned text.
  void cleanIcTel_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::optional<QString>>("clean");
    const QChar wide(0xFF0D);
    QTest::newRow("hyphens") << "700101-01-5555" << std::optional<QString>("700101015555");
    QTest::newRow("blanks") << "700101 01 5555" << std::optional<QString>("700101015555");
    QTest::newRow("blank and hyphen") << "700101 - 01-5555" << std::optional<QString>("700101015555");
    QTest::newRow("telephone") << "03-4041 2345" << std::optional<QString>("0340412345");
    QTest::newRow("already clean") << "700101015555" << std::optional<QString>();
    QTest::newRow("empty") << "" << std::optional<QString>();
    // Cleaning that removes every character still returns a value, an empty one, unlike the empty
    // input above.
    QTest::newRow("all blank") << "   " << std::optional<QString>("");
    QTest::newRow("only a hyphen") << "-" << std::optional<QString>("");
    // Wide hyphens go only when the value also holds a blank; the next two rows show them kept
    // beside a plain hyphen and when alone.
    QTest::newRow("wide hyphens with a blank")
        << QString("700101 " + QString(wide) + "01" + wide + "5555") << std::optional<QString>("700101015555");
    QTest::newRow("wide hyphens and a hyphen")
        << QString("700101-01" + QString(wide) + "5555") << std::optional<QString>("70010101" + QString(wide) + "5555");
    QTest::newRow("wide hyphens alone") << QString("700101" + QString(wide) + "015555") << std::optional<QString>();
  }
  void cleanIcTel() {
    QFETCH(QString, value);
    QFETCH(std::optional<QString>, clean);
    QCOMPARE(CleanIcTel(value), clean);
  }
};

QV_REGISTER_TEST(tst_AddrFuc)
#include "tst_AddrFuc.moc"
