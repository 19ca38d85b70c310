// The query window: opened from its menu item (another window per click, each belonging to the
// main window), running typed or selected text, the refusal, the history kept across windows
// and the keys, saving the result, and a long statement stopped with Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/FormFuc.h"
#include "framework/QryAccess.h"
#include "framework/ServerWait.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"
#include "framework/kvOpenDb.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/FbWait.h"
#include "platform/db/StatementWait.h"
#include "platform/widgets/DBGrid.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "shell/kdQryDB.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
const QString kRefused = QStringLiteral("Your are not allow to execute INSERT and UPDATE command !");
}

class tst_kdQryDB : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  DbConnection& db() { return *school_->main->db; }
  qvtest::MessageRecorder& msgs() { return *school_->msgs; }

  std::unique_ptr<TfrmQryDB> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmQryDB"), *school_->main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmQryDB> w(qobject_cast<TfrmQryDB*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  void run(TfrmQryDB& w, const QString& text) {
    w.mmSQL->setPlainText(text);
    w.sBtnRunClick();
  }

  // The school as every case here wants it: the query role, two holidays, a supervisor.
  void prepare() {
    CreateReportExplorerTriggers(db());
    GrantQueryRole(db());
    for (int day : {4, 11})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', ?, 'AHAD')"),
                           {QDate(2026, 1, day)});
    school_->main->Session.UserCode = QStringLiteral("MANAGER");
    school_->main->Session.Supervisor = true;
    QFile::remove(TQryHistory::FileName(QStringLiteral("MANAGER")));
    QFile::remove(TQryHistory::FileName(QStringLiteral("VELMOR")));
  }

 private Q_SLOTS:
  void initTestCase() { RegisterShellForms(); }
  void init() {
    school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("qry.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    prepare();
  }
  void cleanup() {
    school_.reset();
    StatementWait::SetHandler({});
    FbWait::SetHandler({});
  }

  // Each click of Tools > Query Database opens another window, each belonging to the main window
  // and closed with the school's windows.
  void opensFromItsMenuItem() {
    TfrmMain main;
    school_->db->Configure(main.db());
    main.db().Connect();
    SysMem->CompanyName = QStringLiteral("SK Taman");
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    main.MainModule()->Session = SysMem->Session();
    main.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main.MenuItemAvailable(main.MenuItem(QStringLiteral("frmQryDB"))));
    main.RunMenuItem(QStringLiteral("frmQryDB"));
    main.RunMenuItem(QStringLiteral("frmQryDB"));
    QList<QPointer<TfrmQryDB>> windows;
    for (QWidget* w : ScreenForms())
      if (auto* q = qobject_cast<TfrmQryDB*>(w)) windows << q;
    QCOMPARE(windows.size(), 2);
    for (TfrmQryDB* w : windows) {
      QCOMPARE(w->objectName(), QStringLiteral("frmQryDB"));
      QCOMPARE(w->windowTitle(), QStringLiteral("Query Database"));
      QCOMPARE(w->parentWidget(), &main);
      QVERIFY(w->isVisible());
    }
    run(*windows.first(), QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(windows.first()->Dm()->Result()->RecordCount(), 2);
    CloseAllForms(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!windows[0] && !windows[1]);
    main.db().Disconnect();
  }

  // A supervisor's SELECT shows its rows read-only and enters the history once; anything else is
  // refused with the message and leaves the history alone; after a refusal or a failure the grid
  // shows no rows, not those of the statement before.
  void supervisorRuns() {
    auto w = open();
    QVERIFY(w);
    run(*w, QStringLiteral("select\n* from holiday"));
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'\n')));
    QCOMPARE(w->grdResult->DataSet()->RecordCount(), 2);
    QCOMPARE(w->grdResult->editTriggers(), QAbstractItemView::NoEditTriggers);
    run(*w, QStringLiteral("SELECT * FROM HOLIDAY"));
    QCOMPARE(w->History().Entries(), QStringList{QStringLiteral("select * from holiday")});
    // A tab after SELECT is a blank like any other: the query runs.
    run(*w, QStringLiteral("SELECT\tDateDesc FROM Holiday"));
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'\n')));
    QCOMPARE(w->grdResult->DataSet()->RecordCount(), 2);
    QCOMPARE(w->History().Entries().size(), 2);
    run(*w, QStringLiteral("DELETE FROM Holiday"));
    QCOMPARE(msgs().Texts, QStringList{kRefused});
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 2);
    QCOMPARE(w->History().Entries().size(), 2);
    // A database error: its message, nothing in the history.
    msgs().Texts.clear();
    run(*w, QStringLiteral("SELECT * FROM NoSuchTable"));
    QCOMPARE(msgs().errors.size(), 1);
    QCOMPARE(w->History().Entries().size(), 2);
    QVERIFY(!w->grdResult->DataSet());
    QCOMPARE(w->grdResult->model() ? w->grdResult->model()->rowCount() : 0, 0);
    // Two statements in one text: said in words, not in the server's.
    run(*w, QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(w->grdResult->DataSet()->RecordCount(), 2);
    msgs().Texts.clear();
    run(*w, QStringLiteral("SELECT 1 FROM RDB$DATABASE; DELETE FROM Holiday"));
    QCOMPARE(msgs().Texts.size(), 1);
    QVERIFY2(msgs().Texts[0].startsWith(QStringLiteral("The query tool runs one statement at a time")),
             qPrintable(msgs().Texts[0]));
    QVERIFY(!w->grdResult->DataSet());
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 2);
  }

  // Only the selected text runs when there is a selection.
  void selectionRuns() {
    auto w = open();
    w->mmSQL->setPlainText(QStringLiteral("DELETE FROM Holiday;\nSELECT * FROM Holiday WHERE HDate = DATE '2026-01-04'"));
    QTextCursor c = w->mmSQL->textCursor();
    c.movePosition(QTextCursor::Down);
    c.movePosition(QTextCursor::StartOfLine);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    w->mmSQL->setTextCursor(c);
    w->sBtnRunClick();
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'\n')));
    QCOMPARE(w->Dm()->Result()->RecordCount(), 1);
  }

  // The service user's other statements run and say how many rows they touched; his result of
  // one table can be edited.
  void serviceUserRuns() {
    school_->main->Session = {};
    school_->main->Session.UserCode = QStringLiteral("VELMOR");
    school_->main->Session.ServiceUser = true;
    auto w = open();
    run(*w, QStringLiteral("DELETE FROM Holiday WHERE HDate = DATE '2026-01-04'"));
    QCOMPARE(msgs().Texts, QStringList{QStringLiteral("1 records affected.")});
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 1);
    run(*w, QStringLiteral("SELECT * FROM Holiday"));
    QVERIFY(w->grdResult->editTriggers() != QAbstractItemView::NoEditTriggers);
    QCOMPARE(w->History().Entries().size(), 2);
  }

  // The history outlives the window: the next window of the same user starts at the newest
  // entry (Previous shows the second-newest; Next then Previous the newest); another user's
  // window has his own. Ctrl+E runs, Alt+P and Alt+N walk.
  void historyAcrossWindows() {
    {
      auto w = open();
      run(*w, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
      run(*w, QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
      w->mmSQL->setPlainText(QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
      QTest::keyClick(w->mmSQL, Qt::Key_E, Qt::ControlModifier);
      QCOMPARE(w->History().Entries().size(), 3);
      w->close();
    }
    auto w = open();
    QCOMPARE(w->History().Entries().size(), 3);
    w->sBtnPriorClick();
    QCOMPARE(w->mmSQL->toPlainText(), QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
    QTest::keyClick(w->mmSQL, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(w->mmSQL->toPlainText(), QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
    QTest::keyClick(w->mmSQL, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(w->mmSQL->toPlainText(), QString());
    QTest::keyClick(w->mmSQL, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(w->mmSQL->toPlainText(), QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
    w->close();

    school_->main->Session.UserCode = QStringLiteral("CLERK");
    auto other = open();
    QVERIFY(other->History().Entries().isEmpty());
    other->sBtnNextClick();
    QCOMPARE(other->mmSQL->toPlainText(), QString());
    QFile::remove(TQryHistory::FileName(QStringLiteral("CLERK")));
  }

  // A statement that runs long shows a wait window saying what it waits for; its Cancel stops the
  // statement in the engine: the clerk reads that it was stopped, the grid shows no rows, nothing
  // is written, and the same window's next statement runs on the same connection. On the embedded
  // engine and on a server; for a supervisor (the read-only query connection) and for the service
  // user (the school's own connection), whose UPDATE is undone.
  void cancelsALongStatement_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("cancelAfterMs");  // how long the clerk looks at the window before Cancel
    const QString cube = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS a, RDB$RELATION_FIELDS b, RDB$RELATION_FIELDS c");
    const QString noRows = QStringLiteral("The statement was stopped before it ended, so there are no rows to show.");
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, a supervisor's query", mode) << QString::fromLatin1(mode) << false << cube << noRows << 0;
      QTest::addRow("%s, the service user's query", mode) << QString::fromLatin1(mode) << true << cube << noRows << 0;
      // The first holiday is changed at once, the second waits for the count.
      QTest::addRow("%s, the service user's update", mode)
          << QString::fromLatin1(mode) << true
          << QStringLiteral("UPDATE Holiday SET DateDesc = IIF(HDate = DATE '2026-01-04', 'CHANGED', (SELECT "
                            "CAST(COUNT(*) AS VARCHAR(20)) FROM RDB$RELATION_FIELDS a, RDB$RELATION_FIELDS b, "
                            "RDB$RELATION_FIELDS c))")
          << QStringLiteral("The statement was stopped before it ended: nothing it changed was kept.") << 0;
    }
    // A server's statement waited on longer than the server watchdog waits: the clerk sees this
    // wait only, not "Database Server Not Answering" as well.
    QTest::addRow("server, cancelled after a while") << QStringLiteral("server") << false << cube << noRows
                                                     << (FbWait::kShowAfterSeconds + 2) * 1000;
  }
  void cancelsALongStatement() {
    QFETCH(QString, mode);
    QFETCH(bool, service);
    QFETCH(QString, sql);
    QFETCH(QString, said);
    QFETCH(int, cancelAfterMs);
    if (mode == u"server") {
      school_.reset();  // (its message recorder goes first)
      school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
      if (!school_->Create(mode, QStringLiteral("qry.fdb"))) {
        if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
        QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
      }
      prepare();
    }
    if (service) {
      school_->main->Session = {};
      school_->main->Session.UserCode = QStringLiteral("VELMOR");
      school_->main->Session.ServiceUser = true;
    }
    // Long enough to be stopped: a billion rows and more.
    QVERIFY(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS")).toInt() > 1000);
    // The window's Cancel is what its process answers: the handler here answers the same.
    QMutex m;
    QStringList shown;
    StatementWait::SetHandler([&](const QString& what, const std::function<bool()>& waiting) {
      bool first = false;
      {
        const QMutexLocker lock(&m);
        shown << what;
        first = shown.size() == 1;
      }
      if (first) {
        std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
        return true;
      }
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return false;
    });
    std::atomic<int> serverWaits{0};
    FbWait::SetHandler([&](const FbWait::TWait&, const std::function<bool()>& waiting) {
      ++serverWaits;
      while (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return false;
    });
    auto w = open();
    run(*w, QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(w->grdResult->DataSet()->RecordCount(), 2);
    run(*w, sql);
    QCOMPARE(serverWaits.load(), 0);
    {
      const QMutexLocker lock(&m);
      QVERIFY(!shown.isEmpty());
      QCOMPARE(shown.first(), QStringLiteral("Running the SQL statement"));
    }
    QCOMPARE(msgs().Texts, QStringList{said});
    QVERIFY(!w->grdResult->DataSet());
    QCOMPARE(w->grdResult->model() ? w->grdResult->model()->rowCount() : 0, 0);
    QVERIFY(!w->History().Entries().contains(sql));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE DateDesc = 'AHAD'")).toInt(), 2);
    // The connection answers the next statement.
    msgs().Texts.clear();
    run(*w, QStringLiteral("SELECT * FROM Holiday"));
    QVERIFY2(msgs().Texts.isEmpty(), qPrintable(msgs().Texts.join(u'\n')));
    QCOMPARE(w->grdResult->DataSet()->RecordCount(), 2);
  }

  // While a statement runs the grid shows no rows: it is drawn empty before the engine starts,
  // not left showing the rows of the statement before.
  void gridEmptyWhileAStatementRuns() {
    auto w = open();
    w->resize(800, 500);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QMutex m;
    QList<int> painted;  // the rows the grid showed each time it was drawn
    struct Painted : QObject {
      std::function<void()> seen;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) seen();
        return false;
      }
    } filter;
    filter.seen = [&] {
      const QMutexLocker lock(&m);
      painted << (w->grdResult->model() ? w->grdResult->model()->rowCount() : 0);
    };
    w->grdResult->viewport()->installEventFilter(&filter);
    run(*w, QStringLiteral("SELECT * FROM Holiday"));
    QTRY_VERIFY(!painted.isEmpty() && painted.last() == 2);
    QList<int> beforeTheWait;
    StatementWait::SetShowAfter(1);
    StatementWait::SetHandler([&](const QString&, const std::function<bool()>&) {
      const QMutexLocker lock(&m);
      beforeTheWait = painted;
      return true;  // Cancel
    });
    run(*w, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS a, RDB$RELATION_FIELDS b, RDB$RELATION_FIELDS c"));
    StatementWait::SetShowAfter(0);
    w->grdResult->viewport()->removeEventFilter(&filter);
    QVERIFY(!beforeTheWait.isEmpty());
    QCOMPARE(beforeTheWait.last(), 0);
  }

  // The window opens ready for the statement: what the clerk types goes into it, a blank
  // included, not to the tool button first in line.
  void typingStartsInTheStatement() {
    auto w = open();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->mmSQL));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(w->mmSQL->toPlainText(), QStringLiteral("SELECT * FROM Holiday"));
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
  }

  // The window its process shows: what it waits for, and Cancel.
  void statementWaitWindow() {
    const std::unique_ptr<TfrmWaitDlg> window = MakeStatementWaitWindow(TdmQryDB::RunningText());
    window->show();
    QCOMPARE(window->lblWhat->text(), QStringLiteral("Running the SQL statement"));
    QVERIFY(window->lblWhat->isVisible());
    QVERIFY(window->btnCancel->isVisible());
    QSignalSpy finished(window.get(), &QDialog::finished);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
  }

  // The rows saved under the chosen name with the type's extension, with the header when asked.
  void savesTheResult() {
    auto w = open();
    run(*w, QStringLiteral("SELECT Standard, DateDesc FROM Holiday ORDER BY HDate"));
    w->chkHeader->setChecked(true);
    const QString file = w->SaveResult(school_->folder.filePath(QStringLiteral("rows")), QStringLiteral("csv"));
    QCOMPARE(file, school_->folder.filePath(QStringLiteral("rows.csv")));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].contains(QStringLiteral("DATEDESC"), Qt::CaseInsensitive), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("AHAD")), qPrintable(lines[1]));
    // A statement file written and read back.
    const QString sql = school_->folder.filePath(QStringLiteral("q.sql"));
    w->mmSQL->setPlainText(QStringLiteral("SELECT *\nFROM Holiday"));
    w->SaveSqlFile(sql);
    w->mmSQL->clear();
    w->LoadSqlFile(sql);
    QCOMPARE(w->mmSQL->toPlainText().trimmed(), QStringLiteral("SELECT *\nFROM Holiday"));
  }
};

QV_REGISTER_TEST(tst_kdQryDB)
#include "tst_kdQryDB.moc"
