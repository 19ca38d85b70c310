// The comment-code window on a real school, offscreen: the maintenance window keeps its add-code
// panel collapsed and prints the Comment Listing; AddCommentCode shows the panel modally (the bar
// hidden) and answers a new code (stored with its texts and in the grid and the shared code table
// at once), an existing code (reported, handed back, the stored texts kept), a blank code
// (reported, nothing) and a cancel (nothing); typing a code moves the grid to that row.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"
#include "shell/FormRegistry.h"
#include "shell/kdTblComm.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// The add-code window AddCommentCode has up.
TfrmTblComm* AddWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TfrmTblComm*>(w); f && f->isVisible() && f->AddPanelShown()) return f;
  return nullptr;
}

// Runs AddCommentCode, acting on its window once it is up (what the user does there).
QString AddThroughPanel(TdmMain& main, const std::function<void(TfrmTblComm&)>& act, bool* seen = nullptr) {
  QTimer::singleShot(0, [act, seen] {
    TfrmTblComm* f = AddWindow();
    if (seen) *seen = f != nullptr;
    if (f) act(*f);
    if (TfrmTblComm* still = AddWindow()) still->close();  // never leave the call hanging
  });
  return AddCommentCode(main);
}

void Type(TfrmTblComm& f, const char* edit, const QString& text) {
  auto* e = f.findChild<QLineEdit*>(QLatin1String(edit));
  QVERIFY(e);
  QTest::keyClicks(e, text);
}

void Click(TfrmTblComm& f, const char* button) {
  auto* b = f.findChild<QPushButton*>(QLatin1String(button));
  QVERIFY(b);
  b->click();
}
}  // namespace

class tst_kdTblComm : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;

  TdmMain& Main() { return *school_->main; }
  DbConnection& Db() { return *school_->main->db; }
  qvtest::MessageRecorder& Msgs() { return *school_->msgs; }
  QStringList Stored() {
    QStringList out;
    QSqlQuery q = Db().Execute(QStringLiteral("SELECT Code, CDesc, MDesc FROM Comen ORDER BY Code"));
    while (q.next()) out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    return out;
  }

 private Q_SLOTS:
  void init() {
    school_.emplace(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return school_ && school_->main ? school_->main->db : nullptr; });
    SysMem->Supervisor = true;
    Main().Session.Supervisor = true;
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G1', 'Hao', 'Baik')"));
    Main().OpenOrRefresh({Main().tblComen});
  }
  void cleanup() {
    SetMainConnectionProvider({});
    school_.reset();
  }

  void maintenanceWindow() {
    TfrmTblComm f(Main());
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Comment Maintenance"));
    QCOMPARE(f.objectName(), QStringLiteral("frmTblComm"));
    QVERIFY(!f.AddPanelShown());
    QVERIFY(f.Panel1->isVisible());
    QVERIFY(f.sBtnPrint->isVisible());
    auto* grid = f.Grid();
    QCOMPARE(grid->Columns().size(), 3);
    QCOMPARE(grid->ColumnTitle(1), QStringLiteral("Comment (B.Cina)"));
    QCOMPARE(grid->ColumnTitle(2), QStringLiteral("Comment (B.Mal)"));
    QCOMPARE(grid->DataSet()->RecordCount(), 1);
    // Print opens the Comment Listing (a stand-in registered under its name).
    bool opened = false;
    RegisterFormClass(QStringLiteral("repComenLs"), [&opened](TdmMain&, QWidget* owner) -> QWidget* {
      opened = true;
      auto* w = new QWidget(owner);
      w->setAttribute(Qt::WA_DeleteOnClose);
      return w;
    });
    f.sBtnPrint->click();
    UnregisterFormClass(QStringLiteral("repComenLs"));
    QVERIFY(opened);
  }

  void addCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("new code") << "ab-1" << true << "AB-1" << ""
                              << QStringList{"AB-1|Xin|Baru", "G1|Hao|Baik"};
    QTest::newRow("existing code") << "g1" << true << "G1" << "Comment code already exists!"
                                   << QStringList{"G1|Hao|Baik"};
    QTest::newRow("blank code") << "   " << true << "" << "Comment code cannot be blank!"
                                << QStringList{"G1|Hao|Baik"};
    QTest::newRow("cancel") << "NEW" << false << "" << "" << QStringList{"G1|Hao|Baik"};
  }
  void addCode() {
    QFETCH(QString, code);
    QFETCH(bool, save);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    bool seen = false, barHidden = false, inGrid = false;
    const QString got = AddThroughPanel(Main(), [&](TfrmTblComm& f) {
      barHidden = !f.Panel1->isVisible();
      Type(f, "edtCode", code);
      Type(f, "edtCDesc", QStringLiteral("Xin"));
      Type(f, "edtMDesc", QStringLiteral("Baru"));
      Click(f, save ? "btnSave" : "btnCancel");
      // A new code is in the window's grid at once.
      inGrid = f.Grid()->DataSet()->Locate(QStringLiteral("Code"), answer);
    }, &seen);
    QVERIFY(seen);
    QVERIFY(barHidden);
    QCOMPARE(got, answer);
    QCOMPARE(Msgs().errors, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(Stored(), stored);
    QVERIFY(!AddWindow());
    if (!answer.isEmpty()) {
      QVERIFY(inGrid);
      // The shared code table the comment lookups read has it too.
      QVERIFY(Main().tblComen->Locate(QStringLiteral("Code"), answer));
    }
  }

  // Typing a code moves the grid to the stored row with exactly that code.
  void typedCodeFindsItsRow() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G2', 'Hao2', 'Baik2')"));
    QString at, afterPartial;
    AddThroughPanel(Main(), [&](TfrmTblComm& f) {
      Dataset* ds = f.Grid()->DataSet();
      ds->Last();
      Type(f, "edtCode", QStringLiteral("g1"));
      at = ds->FieldByName(QStringLiteral("Code")).AsString();
      Type(f, "edtCode", QStringLiteral("x"));  // G1X: no such row, the grid stays
      afterPartial = ds->FieldByName(QStringLiteral("Code")).AsString();
      Click(f, "btnCancel");
    });
    QCOMPARE(at, QStringLiteral("G1"));
    QCOMPARE(afterPartial, QStringLiteral("G1"));
  }
};

QV_REGISTER_TEST(tst_kdTblComm)
#include "tst_kdTblComm.moc"
