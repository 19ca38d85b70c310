// The report criteria's code range without a report window: the code box keeps its text upper case
// with the cursor where it was and within the code's width; the range fills and resets from the
// codes on file; the range check's three faults and the boundaries that pass; a code not on file is
// refused when its box is left, by the list or by the window's own lookup.
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "framework/CodeRange.h"
#include "platform/core/Errors.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

class tst_CodeRange : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> msgs_;

 private Q_SLOTS:
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  void upperCaseKeepsCursor() {
    TCodeCombo box(nullptr, QStringLiteral("cboFromCode"), 5);
    QCOMPARE(box.objectName(), QStringLiteral("cboFromCode"));
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("ab"));
    box.lineEdit()->setCursorPosition(1);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.currentText(), QStringLiteral("AXB"));
    QCOMPARE(box.lineEdit()->cursorPosition(), 2);  // after the typed letter, not at the end
    QTest::keyClicks(&box, QStringLiteral("cdefg"));
    QCOMPARE(box.currentText().size(), 5);  // the code's width
    box.SetCode(QStringLiteral(" t01 "));
    QCOMPARE(box.Code(), QStringLiteral("T01"));
    box.SetUpperCase(false);
    box.SetCode(QStringLiteral("ic"));
    QCOMPARE(box.Code(), QStringLiteral("ic"));
  }

  void codesAndReset() {
    TCodeRange range(QStringLiteral("Student ID"));
    QCOMPARE(range.FromCombo()->objectName(), QStringLiteral("cboFromCode"));
    QCOMPARE(range.ToCombo()->objectName(), QStringLiteral("cboToCode"));
    range.SetCodes({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B6")});
    QCOMPARE(range.From(), QStringLiteral("A1"));
    QCOMPARE(range.To(), QStringLiteral("B6"));
    QCOMPARE(range.ToCombo()->count(), 3);
    range.Clear();
    QVERIFY(range.From().isEmpty() && range.To().isEmpty());
    range.Reset();
    QCOMPARE(range.To(), QStringLiteral("B6"));
    range.SetCodes({});
    QVERIFY(range.From().isEmpty() && range.To().isEmpty());
  }

  void rangeCheck_data() {
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QString>("error");
    QTest::newRow("valid") << QVariant("A1") << QVariant("B6") << "";
    QTest::newRow("one code") << QVariant("A1") << QVariant("A1") << "";
    QTest::newRow("blank from") << QVariant("") << QVariant("B6") << "Starting Class Cannot Be Blank !";
    QTest::newRow("blank both") << QVariant() << QVariant() << "Starting Class Cannot Be Blank !";
    QTest::newRow("blank to") << QVariant("A1") << QVariant("") << "Ending Class Cannot Be Blank !";
    QTest::newRow("inverted") << QVariant("B6") << QVariant("A1") << "Invalid Range For Class";
    QTest::newRow("text order, not length") << QVariant("A10") << QVariant("A9") << "";
    QTest::newRow("numbers by value") << QVariant(10) << QVariant(9) << "Invalid Range For Class";
  }
  void rangeCheck() {
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QString, error);
    QCOMPARE(TCodeRange::RangeError(from, to, QStringLiteral("Class")), error);
    TCodeRange range(QStringLiteral("Class"));
    range.SetRange(from.toString(), to.toString());
    if (from.typeId() == QMetaType::Int) return;  // the boxes hold text
    QCOMPARE(range.RangeError(), error);
    try {
      range.Validate();
      QVERIFY(error.isEmpty());
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), error);
    }
    QVERIFY(msgs_->Texts.isEmpty());  // the check itself shows nothing
  }

  void existsCheck() {
    TCodeRange range(QStringLiteral("Class"), nullptr, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
    range.SetCodes({QStringLiteral("3A"), QStringLiteral("3B")});
    range.SetExistsCheck(QStringLiteral("Code"));
    range.FromCombo()->SetCode(QStringLiteral("3b"));
    QVERIFY(range.CheckExists(range.FromCombo()));  // in the list, whatever the case typed
    range.ToCombo()->SetCode(QStringLiteral("9Z"));
    QVERIFY(!range.CheckExists(range.ToCombo()));
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Code 9Z Not Found !")});
    // Left by the user: the same check.
    range.show();
    range.ToCombo()->setFocus();
    emit range.ToCombo()->lineEdit()->editingFinished();
    QCOMPARE(msgs_->errors.size(), 2);
    // A disabled or empty box passes.
    range.ToCombo()->setEnabled(false);
    QVERIFY(range.CheckExists(range.ToCombo()));
    range.ToCombo()->setEnabled(true);
    range.ToCombo()->SetCode(QString());
    QVERIFY(range.CheckExists(range.ToCombo()));
    // The window's own lookup instead of the list.
    QStringList asked;
    range.SetExistsCheck(QStringLiteral("I/C No."), [&](const QString& code) {
      asked << code;
      return code == QLatin1String("P1");
    });
    range.FromCombo()->SetCode(QStringLiteral("P1"));
    QVERIFY(range.CheckExists(range.FromCombo()));
    range.FromCombo()->SetCode(QStringLiteral("P9"));
    QVERIFY(!range.CheckExists(range.FromCombo()));
    QCOMPARE(asked, QStringList({QStringLiteral("P1"), QStringLiteral("P9")}));
    QCOMPARE(msgs_->errors.last(), QStringLiteral("I/C No. P9 Not Found !"));
  }
};

#include "tst_CodeRange.moc"
QV_REGISTER_TEST(tst_CodeRange)
