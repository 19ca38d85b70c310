// Every window of the main menu, every other registered window and the main window's own windows
// (school profile, users, configuration ...), opened offscreen on a school,
// on a screen of 1366 x 768, as a careless clerk would use it: each editable control and each
// cell of a grid's row gets typed into (a good value, a value of the wrong type, text longer than
// any field, quotes, Chinese text, nothing), the record is posted, an edit is started and
// cancelled, a report window is previewed on what was typed, and the window is closed. Keys go
// where the focus is, as a clerk's do: a control that refused its text keeps the focus until Esc
// takes the text back. The sweep
// fails on a crash (the program dies), an error that escaped to the event loop, an
// unexpected-error box, a raw database error shown for typed text, or a window that does not fit
// the screen.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/RbFuncReg.h"
#include "framework/kvRBRep.h"
#include "framework/SysMems.h"
#include "platform/core/Errors.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "tests/support/Clerk.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestSupport.h"

using qv::widgets::DBGrid;
using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;
namespace clerk = qvtest::clerk;

namespace {

// The errors that escaped to the event loop (the program's own application object shows them as
// an error box; here they are counted).
QStringList& Escaped() {
  static QStringList list;
  return list;
}

class SweepApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const auto where = [&] {
      return QStringLiteral("%1 %2 (event %3)")
          .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())
          .arg(int(event->type()));
    };
    try {
      return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
      return false;  // the silent abort: the message was shown already
    } catch (const EQuorvelError& e) {
      Escaped() << where() + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
      Escaped() << where() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
      Escaped() << where() + QStringLiteral(": unknown exception");
    }
    return false;
  }
};

// What a clerk types: a good value, the wrong type, too long, quotes, Chinese, nothing.
const QStringList& Values() {
  static const QStringList v{QStringLiteral("1"), QStringLiteral("abc"), QString(260, u'W'),
                             QStringLiteral("O'Neil \"Q\""), QStringLiteral("陈美玲 Tan"), QString()};
  return v;
}

// Texts that mean the database, not the program, answered the clerk.
bool RawDatabaseError(const QString& text) {
  static const char* const marks[] = {"Dynamic SQL Error", "SQL error code", "string right truncation",
                                      "arithmetic exception", "conversion error from string", "unexpected error",
                                      "violation of PRIMARY", "violation of FOREIGN", "Unable to execute query",
                                      "unsuccessful metadata update", "Token unknown", "Column unknown"};
  for (const char* m : marks)
    if (text.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
  return false;
}

bool Editable(QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // The edit of a spin box or date box is typed through the box itself.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return false;
    return !e->isReadOnly();
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return !p->isReadOnly();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return !s->isReadOnly();
  if (auto* c = qobject_cast<QComboBox*>(w)) return !c->isEditable();  // an editable one is its line edit
  if (qobject_cast<QCheckBox*>(w)) return true;
  return false;
}

}  // namespace

class tst_sweep : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  std::unique_ptr<qvtest::MenuWindow> menu_;
  std::unique_ptr<qvtest::MessageRecorder> msgs_;
  QStringList problems_;
  QStringList dialogs_;  // dialogs that came up on their own while a window was being worked
  bool sweeping_ = false;
  QList<QPointer<QWidget>> worked_;  // the windows being worked on

  void problem(const QString& text) { problems_ << text; }

  // The window fits the office's screen.
  void checkSize(QWidget* w) {
    const QRect frame = w->frameGeometry();
    if (frame.width() > clerk::ScreenWidth || frame.height() > clerk::ScreenHeight)
      problem(QStringLiteral("%1 is %2 x %3, larger than the screen")
                  .arg(w->objectName())
                  .arg(frame.width())
                  .arg(frame.height()));
  }

  // Puts the focus on a control as a clerk does; false when another control keeps it.
  static bool reach(QPointer<QWidget> c) {
    const auto there = [&c] {
      clerk::Focus(c);
      const QWidget* f = QApplication::focusWidget();
      return c && f && (f == c || c->isAncestorOf(f));
    };
    if (there()) return true;
    QWidget* holder = QApplication::focusWidget();
    if (!c || !holder || holder->window() != c->window() || qobject_cast<QDialog*>(holder->window())) return false;
    QTest::keyClick(holder, Qt::Key_Escape);
    return there();
  }

  // Types into every editable control of the window; `pass` turns which value each one gets.
  void typeAll(QPointer<QWidget> w, int pass) {
    if (!w) return;
    const QList<QWidget*> controls = w->findChildren<QWidget*>();
    int n = pass;
    // The grids first: a row added to a detail grid is typed before its master is posted.
    for (const QPointer<DBGrid> g : w->findChildren<DBGrid*>()) {
      if (!w || !w->isVisible()) return;
      if (g && g->isVisible() && g->isEnabled() && g->window() == w) typeGrid(g, pass);
    }
    for (const QPointer<QWidget> c : controls) {
      if (!w || !w->isVisible()) return;
      if (!c || !Editable(c)) continue;
      if (c->window() != w) continue;  // a popup or another window
      // A clerk types only where the focus is: a control holding a text it refused keeps it, until
      // the clerk takes the text back with Esc.
      if (!reach(c)) continue;
      const QString value = Values().at(n++ % Values().size());
      if (qobject_cast<QCheckBox*>(c.data())) QTest::keyClick(c, Qt::Key_Space);
      else if (qobject_cast<QComboBox*>(c.data())) QTest::keyClick(c, n % 2 ? Qt::Key_Down : Qt::Key_Up);
      else clerk::Retype(c, value);
      if (c) clerk::Tab(c);
    }
  }

  // Types into every cell of a grid's row that can be typed into, a value each, as a clerk does:
  // the first key typed on the cell opens its editor, Enter commits it, a refused text is dropped
  // with Esc. On the first pass a row is added with Insert (where the grid lets rows be added).
  void typeGrid(QPointer<DBGrid> g, int pass) {
    Dataset* ds = g->DataSet();
    if (!g->Editing() || !ds || !ds->Active() || !g->model()) return;
    // A clerk types only where the focus is: a window that refuses its grid (no key typed yet)
    // sends the focus elsewhere.
    const auto reached = [&g] {
      clerk::Focus(g);
      const QWidget* f = QApplication::focusWidget();
      return g && f && (f == g || g->isAncestorOf(f));
    };
    if (!reached()) return;
    if (pass == 0 && g->AllowInsert && !ds->IsEditing()) QTest::keyClick(g, Qt::Key_Insert);
    if (!g || !g->model() || g->model()->rowCount() == 0) return;
    int n = pass;
    for (int col = g->FixedCols(); g && col < g->model()->columnCount(); ++col) {
      if (!g->isVisible()) return;
      const int row = std::max(0, g->currentIndex().row());
      const QModelIndex cell = g->model()->index(row, col);
      const Qt::ItemFlags flags = g->model()->flags(cell);
      if (!(flags & Qt::ItemIsEditable) && !(flags & Qt::ItemIsUserCheckable)) continue;
      if (g->isColumnHidden(col)) continue;
      if (!reached()) return;
      g->setCurrentIndex(cell);
      if (flags & Qt::ItemIsUserCheckable) {
        QTest::keyClick(g, Qt::Key_Space);
        continue;
      }
      const QString value = Values().at(n++ % Values().size());
      QTest::keyClick(g, Qt::Key_X);  // opens the cell's editor
      QWidget* editor = g ? clerk::FocusedCellEditor(g) : nullptr;
      if (!editor) continue;
      QPointer<QWidget> e = editor;
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      if (value.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
      else clerk::Type(e, value);
      if (e) QTest::keyClick(e, Qt::Key_Return);
      QCoreApplication::processEvents();
      // A text the cell refused stays in its editor to be mended: the clerk drops it.
      if (g && (editor = clerk::FocusedCellEditor(g))) QTest::keyClick(editor, Qt::Key_Escape);
    }
  }

  static DBNavigator* navigatorOf(QWidget* w) {
    for (DBNavigator* n : w->findChildren<DBNavigator*>())
      if (n->isVisible() && n->window() == w) return n;
    return nullptr;
  }
  static bool editing(DBNavigator* nav) { return nav && nav->DataSet() && nav->DataSet()->IsEditing(); }

  // The whole work on one window, then closed.
  void work(QPointer<QWidget> w) {
    worked_ << w;
    const bool outer = sweeping_;
    sweeping_ = true;
    checkSize(w);
    if (DBNavigator* nav = navigatorOf(w)) {
      QPointer<DBNavigator> n = nav;
      if (clerk::Click(n->Button(NavBtn::nbInsert))) {
        typeAll(w, 0);
        if (n) clerk::Click(n->Button(NavBtn::nbPost));
        if (n && editing(n)) clerk::Click(n->Button(NavBtn::nbCancel));
      }
      if (n && n->DataSet() && !n->DataSet()->IsEmpty() && clerk::Click(n->Button(NavBtn::nbEdit))) {
        typeAll(w, 1);
        if (n && editing(n)) clerk::Click(n->Button(NavBtn::nbCancel));
      }
    } else {
      typeAll(w, 0);
    }
    // A report window is run on what was typed: its preview (a dialog) is dismissed.
    if (auto* rep = qobject_cast<TrepRbRep*>(w.data()); rep && rep->isVisible()) clerk::Click(rep->btnPreview);
    if (w) checkSize(w);
    sweeping_ = outer;
    if (w) w->close();
    if (w && w->isVisible()) {
      if (DBNavigator* nav = navigatorOf(w); editing(nav)) clerk::Click(nav->Button(NavBtn::nbCancel));
      if (w) w->close();
    }
    if (w && w->isVisible()) problem(w->objectName() + QStringLiteral(" could not be closed"));
    worked_.removeAll(w);
    worked_.removeAll(nullptr);
  }

  // Modal windows: the one the menu opened is worked on; any other that comes up while a window is
  // worked on (a file or print dialog) is dismissed.
  void watchModals() {
    QTimer::singleShot(20, this, [this] {
      if (watching_) watchModals();  // first: the work below may run event loops of its own
      QWidget* m = QApplication::activeModalWidget();
      if (!m || worked_.contains(m)) return;
      if (sweeping_) {
        dialogs_ << m->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        else m->close();
        return;
      }
      work(m);
    });
  }
  bool watching_ = false;

  void startWindow() {
    problems_.clear();
    dialogs_.clear();
    Escaped().clear();
    msgs_->Texts.clear();
  }
  // Closes what is left and fails on what the window let through.
  void endWindow(const QString& item) {
    CloseAllForms(false);
    QApplication::processEvents();
    for (const QString& t : msgs_->Texts)
      if (RawDatabaseError(t)) problem(QStringLiteral("message: ") + t.left(300));
    for (const QString& e : Escaped()) problem(QStringLiteral("escaped: ") + e);
    if (!dialogs_.isEmpty()) qInfo("%s: dialogs dismissed: %s", qPrintable(item), qPrintable(dialogs_.join(u'|')));
    QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(QStringLiteral("\n"))));
  }

 private Q_SLOTS:
  void initTestCase() {
    InitReportEngine();
    RegisterModuleForms();
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("sweep.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    // Questions are answered No: nothing is deleted, regenerated or saved on closing.
    msgs_ = std::make_unique<qvtest::MessageRecorder>(QMessageBox::No);
    menu_ = std::make_unique<qvtest::MenuWindow>(*school_);
    menu_->Main().show();
    const QScreen* s = QGuiApplication::primaryScreen();
    QVERIFY2(s->size() == QSize(clerk::ScreenWidth, clerk::ScreenHeight) || qgetenv("QT_QPA_PLATFORM") != "offscreen",
             "the offscreen screen is not 1366 x 768");
    watching_ = true;
    watchModals();
  }
  void cleanupTestCase() {
    watching_ = false;
    menu_.reset();
    msgs_.reset();
    school_.reset();
  }

  void window_data() {
    QTest::addColumn<QString>("item");
    for (const TMenuDef& d : MainMenuDefs()) {
      if (d.Cmd != TMenuCmd::Form && d.Cmd != TMenuCmd::Modal) continue;
      QTest::newRow(d.Name) << QString::fromLatin1(d.Name);
    }
  }
  // The registered windows no menu item opens (those opened from another window), by their name.
  void registered_data() {
    QTest::addColumn<QString>("form");
    QStringList fromMenu;
    for (const TMenuDef& d : MainMenuDefs())
      if (d.Cmd == TMenuCmd::Form || d.Cmd == TMenuCmd::Modal)
        fromMenu << MenuFormName(QString::fromLatin1(d.Name), false).toLower();
    for (const QString& form : RegisteredFormClasses())
      if (!fromMenu.contains(form.toLower())) QTest::newRow(qPrintable(form)) << form;
  }
  void registered() {
    QFETCH(QString, form);
    startWindow();
    QPointer<QWidget> w = ShowForm(&menu_->Main(), FindFormClass(form, *menu_->Main().MainModule()), form);
    if (w) work(w);
    endWindow(form);
  }

  // The main window's own commands that open a window (the school's profile, the users, the
  // configuration, ...); those that open or close a school, log in or out, or rebuild the database
  // are left out.
  void command_data() {
    QTest::addColumn<QString>("item");
    for (const char* item : {"mniComPro", "mniUser", "frmCnf", "mniChgPass", "frmRbRepIO", "mniAuditLog", "frmPurge",
                             "mniEditDictionary", "mniWindowList", "mniAbout"})
      QTest::newRow(item) << QString::fromLatin1(item);
  }
  void command() {
    QFETCH(QString, item);
    startWindow();
    if (!menu_->Available(item)) QSKIP("not available to the supervisor");
    menu_->Main().RunMenuItem(item);  // a modal window is worked on and closed by the modal watch
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != &menu_->Main() && !worked_.contains(w)) work(w);
    endWindow(item);
  }

  void window() {
    QFETCH(QString, item);
    startWindow();
    if (!menu_->Available(item)) QSKIP("not available to the supervisor");
    const TMenuDef* def = FindMenuDef(item);
    QVERIFY(def);
    const QString form = MenuFormName(item, false);
    if (def->Cmd == TMenuCmd::Modal) {
      menu_->Main().RunMenuItem(item);  // worked on and closed by the modal watch
    } else {
      QPointer<QWidget> w = menu_->Open(item, form);
      if (w) work(w);
    }
    endWindow(item);
  }

};

int main(int argc, char** argv) {
  clerk::UseOfficeScreen();
  SweepApplication app(argc, argv);
  qvtest::IsolateConfig();
  tst_sweep t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_sweep.moc"
