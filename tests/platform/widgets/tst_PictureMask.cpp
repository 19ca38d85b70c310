/*
 * Tests how a picture mask judges and normalizes text, how it describes itself in words, and how
 * the validator built on it behaves inside a live line edit. Most tests are table-driven: Qt Test
 * runs the slot ending in _data first, then the slot of the same name once for each row, which
 * QFETCH reads by column name. The mask is first tested alone, then through validate(), and last
 * with simulated keys, where a refusal also has to show in the validator's flag and in a hint
 * label.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/widgets/PictureMask.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::PictureMask;
using qv::widgets::PictureValidator;
using R = PictureMask::Result;

class tst_PictureMask : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void check_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    // The result travels as an int, so the enum needs no metatype registration to be a column
    // type.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("normalized");
    // One digit is required and three more are optional; the nested braces hold a single
    // alternative each and change nothing in what is taken.
    const QString digits14 = QStringLiteral("{{{#[#][#][#]}}}");
    QTest::newRow("1-4 digits: one") << digits14 << "7" << int(R::Complete) << "7";
    QTest::newRow("1-4 digits: four") << digits14 << "2017" << int(R::Complete) << "2017";
    QTest::newRow("1-4 digits: five") << digits14 << "20171" << int(R::Invalid) << "";
    QTest::newRow("1-4 digits: letter") << digits14 << "2a" << int(R::Invalid) << "";
    QTest::newRow("upper letters") << "&&&" << "abc" << int(R::Complete) << "ABC";
    QTest::newRow("upper letters partial") << "&&&" << "ab" << int(R::Partial) << "AB";
    QTest::newRow("letter refuses digit") << "?#" << "12" << int(R::Invalid) << "";
    QTest::newRow("any upper") << "!!" << "a1" << int(R::Complete) << "A1";
    QTest::newRow("literal") << "##/##" << "12/34" << int(R::Complete) << "12/34";
    QTest::newRow("literal partial") << "##/##" << "12/" << int(R::Partial) << "12/";
    // The semicolon makes the next mask character a literal, so this reads digit, '#', digit.
    QTest::newRow("escaped mask char") << "#;##" << "1#2" << int(R::Complete) << "1#2";
    QTest::newRow("repeat count") << "*3#" << "123" << int(R::Complete) << "123";
    QTest::newRow("repeat count short") << "*3#" << "12" << int(R::Partial) << "12";
    QTest::newRow("repeat any") << "*#" << "123456" << int(R::Complete) << "123456";
    // A repeat without a count may match zero times, so the letter alone is already complete.
    QTest::newRow("repeat any empty") << "&*#" << "A" << int(R::Complete) << "A";
    // Literals match in either case and come back as the mask spells them: "no" becomes "No".
    QTest::newRow("alternatives") << "{Yes,No}" << "no" << int(R::Complete) << "No";
    QTest::newRow("alternatives partial") << "{Yes,No}" << "Y" << int(R::Partial) << "Y";
    QTest::newRow("alternatives bad") << "{Yes,No}" << "x" << int(R::Invalid) << "";
    QTest::newRow("optional part") << "#[.##]" << "5.25" << int(R::Complete) << "5.25";
    QTest::newRow("optional left out") << "#[.##]" << "5" << int(R::Complete) << "5";
    QTest::newRow("group repeat") << "*{#,&}" << "a1b" << int(R::Complete) << "A1B";
    QTest::newRow("empty mask") << "" << "anything" << int(R::Complete) << "anything";
    // A code table's text column of 60 characters: 60 optional characters. A text longer than the
    // column is refused at once (every way of leaving characters out was tried before, 2^60).
    const QString text60 = QStringLiteral("[@]").repeated(60);
    QTest::newRow("60 optional: 60") << text60 << QString(60, u'w') << int(R::Complete) << QString(60, u'w');
    QTest::newRow("60 optional: 61") << text60 << QString(61, u'w') << int(R::Invalid) << "";
    QTest::newRow("60 optional: 260") << text60 << QString(260, u'W') << int(R::Invalid) << "";
    QTest::newRow("60 optional in a group: 61") << "{" + text60 + "}" << QString(61, u'w') << int(R::Invalid) << "";
    QTest::newRow("60 optional repeated twice: 121") << "*2{" + text60 + "}" << QString(121, u'w') << int(R::Invalid)
                                                      << "";
    // Two rounds of 60 optional characters take exactly 120, the longest text that fits; the row
    // above is one character over.
    QTest::newRow("60 optional repeated twice: 120") << "*2{" + text60 + "}" << QString(120, u'w')
                                                      << int(R::Complete) << QString(120, u'w');
    // Each of the 40 optional places takes one letter, digit or listed sign; the C++ escape leaves
    // a single backslash in the mask.
    const QString code = QStringLiteral("[&,#,/,-,_,\\,.]").repeated(40);
    QTest::newRow("40 code characters: 41") << code << QString(41, u'a') << int(R::Invalid) << "";
    // The quote is in no alternative, so the text is refused although 38 places are still unused.
    QTest::newRow("40 code characters: quote") << code << QStringLiteral("ab'") << int(R::Invalid) << "";
    QTest::newRow("40 code characters: 3") << code << QStringLiteral("a1/") << int(R::Complete) << "A1/";
  }
  void check() {
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QString, normalized);
    PictureMask m(mask);
    QVERIFY(m.IsValid());
    QString norm;
    QCOMPARE(int(m.Check(text, &norm)), result);
    // The normalized text is compared only for accepted or partial input, so the empty strings in
    // the Invalid rows are placeholders that are not checked.
    if (result != int(R::Invalid)) QCOMPARE(norm, normalized);
  }

  void malformedMaskAcceptsAll() {
    // The brace is never closed, so the mask does not parse and Check lets text through instead of
    // blocking the field.
    PictureMask m(QStringLiteral("{##"));
    QVERIFY(!m.IsValid());
    QCOMPARE(m.Check(QStringLiteral("abc")), R::Complete);
  }

  void validator() {
    PictureValidator v(QStringLiteral("{{{#[#][#][#]}}}"));
    int pos = 0;
    QString s;
    // Empty text lacks the required digit but can still grow into a match, hence Intermediate and
    // not Invalid.
    QCOMPARE(v.validate(s, pos), QValidator::Intermediate);
    s = QStringLiteral("12");
    QCOMPARE(v.validate(s, pos), QValidator::Acceptable);
    s = QStringLiteral("12345");
    QCOMPARE(v.validate(s, pos), QValidator::Invalid);
    PictureValidator up(QStringLiteral("&&"));
    s = QStringLiteral("a");
    QCOMPARE(up.validate(s, pos), QValidator::Intermediate);
    // validate() writes the normalized text back through its reference argument, even while the
    // input is only partial.
    QCOMPARE(s, QStringLiteral("A"));
  }

  void describe_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("takes");
    // Three digits at most, then an optional point with up to two more, gives 999.99 as the
    // largest number.
    QTest::newRow("money") << "{{{#[#][#][.[#][#]]}}}" << "numbers up to 999.99";
    QTest::newRow("one to four digits") << "{{{#[#][#][#]}}}" << "numbers up to 9999";
    QTest::newRow("year") << "####" << "4 digits";
    QTest::newRow("any digits") << "*#" << "digits only";
    // An empty description means the mask has no short wording; the refusal hint then falls back
    // to a general sentence, as the "letters: digit" row further down shows.
    QTest::newRow("date-like") << "##/##" << "";
    QTest::newRow("letters") << "&&&" << "";
    QTest::newRow("any text") << "*!" << "";
    QTest::newRow("class code") << "#!" << "a digit first";
    QTest::newRow("digits then letters") << "##&" << "";
    // Here ";#" and ";&" are the literal signs, while the bare "&" and "#" stand for a letter and
    // a digit.
    QTest::newRow("I/C number") << "*[&,#,;#,;&]" << "letters, digits and # & only";
    QTest::newRow("letters and digits") << "*{&,#}" << "letters and digits only";
  }
  void describe() {
    QFETCH(QString, mask);
    QFETCH(QString, takes);
    QCOMPARE(PictureMask(mask).Describe(), takes);
  }

  // A key the mask refuses is still not taken, but the edit beeps, says under the field what it
  // takes and marks its text as not what was typed, until the clerk mends it.
  void refusedKeyIsShown_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hint");
    // After "150" the second zero would be a fourth digit and is dropped, but ".5" still fits,
    // giving "150.5". The hint keeps naming the zero, so later accepted keys do not clear a
    // refusal.
    QTest::newRow("money: fourth digit") << "{{{#[#][#][.[#][#]]}}}" << 32767 << "1500.5" << "150.5"
                                         << "'0' refused: this field takes numbers up to 999.99";
    QTest::newRow("year: letter") << "####" << 32767 << "20x" << "20" << "'x' refused: this field takes 4 digits";
    QTest::newRow("letters: digit") << "&&&" << 32767 << "a1" << "A" << "'1' refused: this field does not take it here";
    // Here the length limit stops the fifth key, not the mask, so the hint speaks of length and
    // names no character.
    QTest::newRow("any text: too long") << "*!" << 4 << "abcde" << "ABCD" << "this field takes at most 4 characters";
  }
  void refusedKeyIsShown() {
    QFETCH(QString, mask);
    QFETCH(int, maxLength);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, hint);
    QLineEdit edit;
    edit.setMaxLength(maxLength);
    // The edit is the validator's parent and deletes it; setValidator does not take ownership.
    auto* v = new PictureValidator(mask, &edit);
    edit.setValidator(v);
    // The edit must be shown, because a child label's isVisible() is false while its parent is
    // hidden.
    edit.show();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QVERIFY(v->Refused());
    auto* label = edit.findChild<QLabel*>(QStringLiteral("qvPictureHint"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), hint);
    // Mended by taking a character out: no longer marked, the hint gone.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(!v->Refused());
    QVERIFY(!label->isVisible());
    // Typed over whole after a refusal: mended too.
    QTest::keyClicks(&edit, typed);
    // The keys are added to what Backspace left: in the money row "150." grows to "150.15", and
    // the next zero is refused.
    QVERIFY(v->Refused());
    edit.selectAll();
    // The first shown character fits every mask here, and it replaces the whole selection, so
    // nothing of the refused typing remains.
    QTest::keyClicks(&edit, shown.left(1));
    QVERIFY(!v->Refused());
  }

  // Valid typing and a pasted text that does not fit mark nothing.
  void validTypingMarksNothing() {
    QLineEdit edit;
    auto* v = new PictureValidator(QStringLiteral("{{{#[#][#][.[#][#]]}}}"), &edit);
    edit.setValidator(v);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("999.99"));
    QCOMPARE(edit.text(), QStringLiteral("999.99"));
    QVERIFY(!v->Refused());
    // Without a refusal the label does not exist at all, rather than being present but hidden.
    QVERIFY(!edit.findChild<QLabel*>(QStringLiteral("qvPictureHint")));
    edit.clear();
    edit.insert(QStringLiteral("1500"));  // a paste: taken back whole
    // Typed key by key, "1500" would mark the edit at its last zero; insert() offers all four
    // characters to the validator at once, and that leaves no mark.
    QVERIFY(!v->Refused());
  }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a .cpp file must have
// its generated code compiled in that same file.
QV_REGISTER_TEST(tst_PictureMask)
#include "tst_PictureMask.moc"
