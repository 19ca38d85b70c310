// The lookup dialog: parsing a SELECT's columns, the search condition with its bound and
// escaped LIKE pattern, searching a real query, several rows picked in pick order, and the
// dataset put back afterwards.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QTest>
#include <memory>

#include "framework/LookDlg.h"
#include "platform/data/SqlDataset.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
// Reads the CODE column in the dataset's current order. The walk leaves the dataset at its end, so
// a caller that cares about the current row must locate it again.
QStringList Codes(Dataset& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QStringLiteral("CODE")).AsString();
  return out;
}
// The names come in near pairs so that a wildcard left unescaped would show: "50%" would also find
// "50X OFF", and "ab_" would also find "abxc". By character code the names sort in the same order
// as their codes (digits, then O, then small letters), so the expected lists hold for either sort.
void CreateItems(DbConnection& db) {
  db.ExecuteNonQuery(QStringLiteral("CREATE TABLE LkItem (Code VARCHAR(6) NOT NULL PRIMARY KEY, Name VARCHAR(30), "
                                    "Joined DATE)"));
  const QString ins = QStringLiteral("INSERT INTO LkItem (Code, Name, Joined) VALUES (?, ?, ?)");
  db.ExecuteNonQuery(ins, {"A1", "50% OFF", QDate(2020, 1, 1)});
  db.ExecuteNonQuery(ins, {"A2", "50X OFF", QDate(2020, 1, 2)});
  db.ExecuteNonQuery(ins, {"B1", "O'Neil", QDate(2020, 1, 3)});
  db.ExecuteNonQuery(ins, {"C1", "ab_c", QDate(2020, 1, 4)});
  db.ExecuteNonQuery(ins, {"C2", "abxc", QDate(2020, 1, 5)});
  db.ExecuteNonQuery(ins, {"D1", "back\\slash", QDate(2020, 1, 6)});
}
}  // namespace

class tst_LookDlg : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parseSelectFields_data();
  void parseSelectFields();
  void searchCondition_data();
  void searchCondition();
  void searchQuery_data() { qvtest::AddDbModes(); }
  void searchQuery();
  void pickSeveralInOrder_data() { qvtest::AddDbModes(); }
  void pickSeveralInOrder();
};

void tst_LookDlg::parseSelectFields_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QStringList>("entries");
  // Each entry is the result column's name, an equals sign and the expression behind it, in upper
  // case. Without an alias the name is the part after the dot.
  QTest::newRow("alias") << "SELECT s.Code, s.Name AS StuName FROM Student s"
                         << QStringList{"CODE=S.CODE", "STUNAME=S.NAME"};
  // A star names no columns, so there is nothing to list.
  QTest::newRow("star") << "select * from Student" << QStringList{};
  QTest::newRow("distinct") << "SELECT DISTINCT m.Class, m.Subject\nFROM MarkSh m"
                            << QStringList{"CLASS=M.CLASS", "SUBJECT=M.SUBJECT"};
  // The comma inside the parentheses does not end the column, blanks within the call are dropped,
  // and the alias is recognised without AS.
  QTest::newRow("function") << "SELECT Coalesce( a.X , b.Y ) Val, Code FROM T"
                            << QStringList{"VAL=COALESCE(A.X,B.Y)", "CODE=CODE"};
  QTest::newRow("distinct()") << "SELECT DISTINCT(c.Code) FROM Class c" << QStringList{"CODE=C.CODE"};
}

void tst_LookDlg::parseSelectFields() {
  QFETCH(QString, sql);
  QFETCH(QStringList, entries);
  QCOMPARE(ParseSelectFields(sql), entries);
}

void tst_LookDlg::searchCondition_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("partial");
  QTest::addColumn<QString>("pattern");
  QTest::newRow("prefix") << "ab" << false << "AB%";
  QTest::newRow("partial") << "ab" << true << "%AB%";
  // The user's own % and _ are escaped, and the last % is the one wildcard left. Each backslash is
  // doubled once more by the C++ literal.
  QTest::newRow("wildcards") << "50%_" << false << "50\\%\\_%";
  QTest::newRow("escape char") << "a\\b" << false << "A\\\\B%";
  QTest::newRow("quote") << "o'n" << false << "O'N%";
}

void tst_LookDlg::searchCondition() {
  QFETCH(QString, text);
  QFETCH(bool, partial);
  QFETCH(QString, pattern);
  const TLookupSearch s = BuildLookupSearch(QStringLiteral("S.NAME"), text, partial);
  // Upper on the column goes with the upper-cased pattern, which makes the search ignore case. The
  // ESCAPE character must be the one used to build the pattern.
  QCOMPARE(s.Condition, QStringLiteral(" Upper(S.NAME)  LIKE CAST(:LookupSearch AS VARCHAR(8191)) ESCAPE '\\'"));
  QCOMPARE(s.Pattern.toString(), pattern);
  // Empty text gives no condition at all, so the list is not narrowed.
  QVERIFY(BuildLookupSearch(QStringLiteral("S.NAME"), QString(), partial).Condition.isEmpty());
}

void tst_LookDlg::searchQuery() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  CreateItems(*db);
  SqlQuery q;
  q.SetConnection(db.get());
  // The alias differs from the column's name on purpose: the grid knows ITEMNAME, but a WHERE
  // clause needs the expression I.NAME.
  q.SetSQL(QStringLiteral("SELECT i.Code, i.Name AS ItemName, i.Joined FROM LkItem i ORDER BY i.Code"));
  q.Open();
  TfrmLookupDlg dlg(&q, {{QStringLiteral("CODE"), 6, QStringLiteral("Code")}, {QStringLiteral("ITEMNAME"), 20, QStringLiteral("Name")},
                         {QStringLiteral("JOINED"), 10, QStringLiteral("Joined")}});
  QCOMPARE(dlg.SearchFields(), (QStringList{"CODE", "ITEMNAME", "JOINED"}));
  dlg.SelectSearchField(1);
  struct Case {
    const char* text;
    bool partial;
    QStringList codes;
  };
  const Case cases[] = {
      {"50%", false, {"A1"}},          // the % is a character, not a wildcard
      {"50", false, {"A1", "A2"}},
      {"AB_", false, {"C1"}},          // the _ too
      {"O'N", false, {"B1"}},          // a quote is just text
      {"K\\S", true, {"D1"}},          // and so is the escape character
      {"OFF", false, {}},
      {"OFF", true, {"A1", "A2"}},
      {"", false, {"A1", "A2", "B1", "C1", "C2", "D1"}},
  };
  // The dialog works on q itself, so the narrowed rows can be read from it directly after the text
  // is set.
  for (const Case& c : cases) {
    dlg.chkPartial->setChecked(c.partial);
    dlg.SetSearchText(QString::fromUtf8(c.text));
    QCOMPARE(Codes(q), c.codes);
  }
  // The condition names the column's expression, and the list is ordered by it.
  dlg.SetSearchText(QStringLiteral("A"));
  QVERIFY(dlg.SearchCondition().contains(QStringLiteral("Upper(I.NAME)")));
  // The comma shows that more sort keys follow the searched column.
  QVERIFY(q.SQL().contains(QStringLiteral("ORDER BY I.NAME,")));
  // A date column cannot be searched: the list stays whole, ordered by the date.
  dlg.SelectSearchField(2);
  QVERIFY(dlg.edtSearchChr->isReadOnly());
  QCOMPARE(dlg.edtSearchChr->text(), QStringLiteral("Sorry, Date cannot be search."));
  // The earlier search for "A" is gone, and the notice shown in the edit is not taken as search
  // text.
  QCOMPARE(Codes(q).size(), 6);
}

// Execute blocks until the dialog closes, so the user's actions are handed over beforehand and run
// while it is open. TogglePick acts on the current row, which is why a Locate comes before each
// call.
void tst_LookDlg::pickSeveralInOrder() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  CreateItems(*db);
  SqlQuery q;
  q.SetConnection(db.get());
  const QString base = QStringLiteral("SELECT Code, Name FROM LkItem ORDER BY Code");
  q.SetSQL(base);
  q.Open();
  q.Locate(QStringLiteral("Code"), QStringLiteral("B1"));

  TLookupDialog lookup;
  lookup.SetLookupTable(&q);
  lookup.MultiSelect = true;
  qvtest::OnNextModal([](QWidget* w) {
    auto* dlg = qobject_cast<TfrmLookupDlg*>(w);
    if (!dlg) return;
    dlg->SelectSearchField(1);                // by name
    dlg->SetSearchText(QStringLiteral("5"));  // a search between picks keeps the picks
    // A2 is picked before A1, against the list order, so that pick order and list order cannot be
    // confused.
    for (const char* code : {"A2", "A1"}) {
      dlg->DataSet()->Locate(QStringLiteral("Code"), QString::fromLatin1(code));
      dlg->TogglePick();
    }
    // The search for "5" leaves only A1 and A2, so it must be cleared before the other rows can be
    // located.
    dlg->SetSearchText(QString());
    // The picks grow to A2, A1, D1, C1; the second D1 takes it out again, and C2 goes to the end,
    // leaving A2, A1, C1, C2.
    for (const char* code : {"D1", "C1", "D1", "C2"}) {  // D1 picked, then unpicked
      dlg->DataSet()->Locate(QStringLiteral("Code"), QString::fromLatin1(code));
      dlg->TogglePick();
    }
    // The user sees what is picked, in pick order.
    QLabel* picked = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (l->text().startsWith(QStringLiteral("Picked:"))) picked = l;
    QVERIFY(picked);
    QCOMPARE(picked->text(), QStringLiteral("Picked: 4 (A2, A1, C1, C2)"));
    dlg->Ok();
  });
  QVERIFY(lookup.Execute());
  QCOMPARE(lookup.PickedValues(QStringLiteral("Code")), (QVariantList{"A2", "A1", "C1", "C2"}));
  // With several rows picked, Value reads the first pick, and the field name is matched without
  // regard to case.
  QCOMPARE(lookup.Value(QStringLiteral("CODE")).toString(), QStringLiteral("A2"));
  // The query is back on its own text, on the first picked row.
  QCOMPARE(q.SQL(), base);
  QCOMPARE(q.RecordCount(), 6);
  QCOMPARE(q.FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("A2"));

  // Cancelling leaves the dataset where it was.
  q.Locate(QStringLiteral("Code"), QStringLiteral("C2"));
  // A search comes before the cancel, so that there is a change to undo.
  qvtest::OnNextModal([](QWidget* w) {
    if (auto* dlg = qobject_cast<TfrmLookupDlg*>(w)) {
      dlg->SetSearchText(QStringLiteral("O"));
      dlg->reject();
    }
  });
  QVERIFY(!lookup.Execute());
  QCOMPARE(q.FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("C2"));
  QCOMPARE(q.SQL(), base);

  // Without a table: a message, no dialog.
  QStringList msgs;
  // The hook answers the message in place of a user and records its text for the check.
  qvtest::MessageHookGuard hook([&](TMsgKind, const QString& t, QMessageBox::StandardButtons) {
    msgs << t;
    return QMessageBox::Ok;
  });
  TLookupDialog none;
  QVERIFY(!none.Execute());
  QCOMPARE(msgs, QStringList{QStringLiteral("No lookup table specified !")});
}

QV_REGISTER_TEST(tst_LookDlg)
#include "tst_LookDlg.moc"
