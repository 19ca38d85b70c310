// A new school's first term, through its windows as its office uses them: the first start of the
// program (New School, the first login and its new password), the code tables, the classes, the
// teachers, the pupils with Malay and Chinese names and typed dates; then the program is started
// again and everything typed is still there. Offscreen, on a 1366 x 768 screen; every step types
// and clicks on the real windows opened through the main menu.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/RbFuncReg.h"
#include "framework/SysMems.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "tests/support/Clerk.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestSupport.h"

using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;
namespace clerk = qvtest::clerk;

namespace {

const QString kSchool = QStringLiteral("SK Taman Desa");
const QString kPassword = QStringLiteral("Desa-2026");

// The dialogs a step expects, answered in order as each comes up (by its object name); a dialog
// nobody expected is cancelled and remembered.
class ModalScript : public QObject {
 public:
  using Act = std::function<void(QWidget*)>;
  void Expect(const QString& name, Act act) { steps_.append({name, std::move(act)}); }
  QStringList Unexpected;
  bool Done() const { return steps_.isEmpty(); }
  void Start() {
    running_ = true;
    poll();
  }
  void Stop() { running_ = false; }

 private:
  void poll() {
    QTimer::singleShot(20, this, [this] {
      if (!running_) return;
      poll();
      QWidget* m = QApplication::activeModalWidget();
      if (!m || m == current_) return;
      if (!steps_.isEmpty() && m->objectName() == steps_.first().first) {
        current_ = m;
        const Act act = steps_.takeFirst().second;
        act(m);
        current_ = nullptr;
      } else if (m != current_) {
        Unexpected << m->objectName() + u':' + m->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      }
    });
  }
  QList<QPair<QString, Act>> steps_;
  QPointer<QWidget> current_;
  bool running_ = false;
};

template <class W = QWidget>
W* Find(const QWidget* parent, const char* name) {
  W* w = parent ? parent->findChild<W*>(QLatin1String(name)) : nullptr;
  if (!w) qWarning("no control %s", name);
  return w;
}

// Types into the named control and leaves it with Tab.
void TypeInto(QWidget* window, const char* name, const QString& text) {
  QWidget* w = Find(window, name);
  clerk::Retype(w, text);
  clerk::Tab(w);
}

// Chooses the item of a list box whose text starts with `text`, with the keyboard.
bool Choose(QComboBox* box, const QString& text) {
  if (!box) return false;
  clerk::Focus(box);
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).startsWith(text, Qt::CaseInsensitive) || box->itemText(i).endsWith(u'\t' + text)) {
      // Home, then Down to the row: as a clerk steps through a list.
      QTest::keyClick(box, Qt::Key_Home);
      for (int k = 0; k < i; ++k) QTest::keyClick(box, Qt::Key_Down);
      return box->currentIndex() == i;
    }
  return false;
}

// The button a clerk reads: by its caption ("Save" for "&Save").
QPushButton* Button(const QWidget* parent, const QString& caption) {
  for (QPushButton* b : parent->findChildren<QPushButton*>())
    if (b->text().remove(u'&') == caption && b->isVisible()) return b;
  qWarning("no button %s", qPrintable(caption));
  return nullptr;
}

DBNavigator* Navigator(QWidget* w) { return w ? w->findChild<DBNavigator*>(QStringLiteral("DBNavigator1")) : nullptr; }

bool Press(QWidget* window, NavBtn b) {
  DBNavigator* nav = Navigator(window);
  return nav && clerk::Click(nav->Button(b));
}

}  // namespace

class tst_firstterm : public QObject {
  Q_OBJECT
  QTemporaryDir drive_;  // the drive chosen at the first start
  std::unique_ptr<TSysMem> sysMem_;
  std::unique_ptr<TfrmMain> main_;
  std::unique_ptr<qvtest::MessageRecorder> msgs_;

  DbConnection& db() { return main_->db(); }
  QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params); }

  QWidget* open(const QString& item) {
    main_->RunMenuItem(item);
    QWidget* w = FindFormByName(MenuFormName(item, false));
    if (w) (void)QTest::qWaitForWindowExposed(w);
    return w;
  }
  // Everything the office was told since the last look, and no error among it.
  QString errors() {
    const QString all = msgs_->errors.join(u'|');
    msgs_->errors.clear();
    return all;
  }

  // The login window: MANAGER with the given password.
  static void login(ModalScript& s, const QString& password, bool hintShown) {
    s.Expect(QStringLiteral("frmLogin"), [password, hintShown](QWidget* dlg) {
      auto* hint = Find<QLabel>(dlg, "lblFirstLogin");
      if (hintShown) QVERIFY(hint && hint->isVisibleTo(dlg) && hint->text().contains(QStringLiteral("QUILTED")));
      else QVERIFY(hint && !hint->isVisibleTo(dlg));
      TypeInto(dlg, "edtName", QStringLiteral("manager"));
      TypeInto(dlg, "edtPasswd", password);
      clerk::Click(Find<QPushButton>(dlg, "btnOk"));
    });
  }

 private Q_SLOTS:
  void initTestCase() {
    InitReportEngine();
    RegisterModuleForms();
    // The drive the office chose in the first start's drive dialog.
    sysMem_ = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return drive_.path(); });
    SysMem = sysMem_.get();
    msgs_ = std::make_unique<qvtest::MessageRecorder>(QMessageBox::Yes);
  }
  void cleanupTestCase() {
    if (main_) {
      CloseAllForms(false);
      main_->close();
      main_.reset();
    }
    msgs_.reset();
    SysMem = nullptr;
    sysMem_.reset();
  }

  // The first start: New School on the chosen drive, the first login as the login window tells
  // it, and a password of the school's own.
  void firstStart() {
    main_ = std::make_unique<TfrmMain>();
    ModalScript script;
    script.Expect(QStringLiteral("frmComNew"), [this](QWidget* dlg) {
      auto* path = Find<QLineEdit>(dlg, "edtDataPath");
      QCOMPARE(path->text(), drive_.path());
      TypeInto(dlg, "edtCompany", kSchool);
      QVERIFY(!Find<QLineEdit>(dlg, "edtDatabase")->text().isEmpty());
      clerk::Click(Find<QPushButton>(dlg, "btnSave"));
    });
    login(script, QStringLiteral("QUILTED"), true);
    script.Expect(QStringLiteral("frmChgPass"), [](QWidget* dlg) {
      TypeInto(dlg, "edtNewPassword", kPassword);
      TypeInto(dlg, "edtConfirmPassword", kPassword);
      clerk::Click(Button(dlg, QStringLiteral("Save")));
    });
    script.Start();
    const bool started = main_->Startup();
    script.Stop();
    QVERIFY2(script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join(u'|')));
    QVERIFY(started);
    QVERIFY(script.Done());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QCOMPARE(main_->windowTitle(), QStringLiteral("Quorvel - ") + kSchool);
    QCOMPARE(SysMem->UserCode, QStringLiteral("MANAGER"));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
  }

  // The code tables the pupils' particulars need, typed into their grids: a code, Tab, its
  // description, then Post.
  void codeTables() {
    const struct {
      const char* item;
      QStringList rows;  // "code|description"
    } tables[] = {{"frmTblNat", {"MALAYSIA", "INDONESIA"}},
                  {"frmTblRace", {"M|Melayu", "C|Cina", "I|India"}},
                  {"frmTblReli", {"I|Islam", "B|Buddha", "H|Hindu"}}};
    for (const auto& t : tables) {
      QWidget* w = open(QLatin1String(t.item));
      QVERIFY2(w, t.item);
      for (const QString& row : t.rows) {
        QVERIFY2(Press(w, NavBtn::nbInsert), t.item);
        const QStringList cells = row.split(u'|');
        for (int c = 0; c < cells.size(); ++c) {
          QWidget* cell = QApplication::focusWidget();
          QVERIFY2(cell && cell->window() == w, t.item);
          clerk::Type(cell, cells[c]);
          if (c + 1 < cells.size()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(row));
        QVERIFY2(errors().isEmpty(), qPrintable(row + u':' + msgs_->Texts.join(u'|')));
      }
      w->close();
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Nation")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT Description FROM Race WHERE Code = 'C'")).toString(), QStringLiteral("Cina"));
  }

  // The classes: six, typed in Class Maintenance with "Closed" left as it is.
  void classes() {
    QWidget* w = open(QStringLiteral("frmClass"));
    QVERIFY(w);
    const QList<QPair<QString, QString>> classes{{"1A", "Satu Amanah"}, {"1B", "Satu Bestari"}, {"2A", "Dua Amanah"},
                                                 {"4A", "Empat 'Cemerlang'"}, {"4B", "Empat Bestari"},
                                                 {"6A", "Enam Amanah"}};
    for (const auto& [code, desc] : classes) {
      QVERIFY(Press(w, NavBtn::nbInsert));
      TypeInto(w, "edtCode", code);
      TypeInto(w, "edtDesc", desc);
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(code));
      QVERIFY2(errors().isEmpty(), qPrintable(code + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE COALESCE(CDesc, '') <> ''")).toInt(), 6);
    QCOMPARE(scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = '4A'")).toString(),
             QStringLiteral("Empat 'Cemerlang'"));
    // Stored open: the windows that list the open classes offer them.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Closed = 0")).toInt(), 6);
  }

  // The student window offers the classes just made.
  void studentWindowOffersTheClasses() {
    QWidget* w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    auto* kelas = Find<QComboBox>(w, "cboKelas");
    QVERIFY(kelas);
    QCOMPARE(kelas->count(), 6);
    // It opens below the main menu, which stays in sight.
    QVERIFY(w->frameGeometry().top() >= main_->menuBar()->mapToGlobal(QPoint(0, main_->menuBar()->height())).y());
    QVERIFY(w->frameGeometry().bottom() < clerk::ScreenHeight);
    w->close();
  }

  // Ten pupils in Student Maintenance: the class chosen in the class box, Malay and Chinese names,
  // the birth date typed, the particulars chosen from their lists.
  void pupils() {
    QWidget* w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    const struct {
      const char* code;
      const char* cls;
      QString name, cname;
      const char* sex;
      const char* race;
      const char* religion;
      const char* born;
    } pupils[] = {{"S001", "1A", QStringLiteral("Ahmad bin Ismail"), QString(), "L", "M", "I", "05/03/2019"},
                  {"S002", "1A", QStringLiteral("Tan Mei Ling"), QStringLiteral("陈美玲"), "P", "C", "B", "17/11/2019"},
                  {"S003", "1A", QStringLiteral("Siti Nur'Aisyah"), QString(), "P", "M", "I", "01/01/2019"},
                  {"S004", "1A", QStringLiteral("Muthu a/l Raju"), QString(), "L", "I", "H", "29/02/2020"},
                  {"S005", "1A", QStringLiteral("Lim Wei Jie"), QStringLiteral("林伟杰"), "L", "C", "B", "12/06/2019"},
                  {"S006", "4A", QStringLiteral("Nurul Huda"), QString(), "P", "M", "I", "08/08/2016"},
                  {"S007", "4A", QStringLiteral("Wong Ah Kow"), QStringLiteral("黄亚九"), "L", "C", "B", "30/04/2016"},
                  {"S008", "4A", QStringLiteral("Priya a/p Kumar"), QString(), "P", "I", "H", "14/02/2016"},
                  {"S009", "4A", QStringLiteral("Mohd Faiz \"Along\""), QString(), "L", "M", "I", "21/09/2016"},
                  {"S010", "4A", QStringLiteral("Chong Kar Yan"), QStringLiteral("张嘉欣"), "P", "C", "B", "03/12/2016"}};
    auto* kelas = Find<QComboBox>(w, "cboKelas");
    for (const auto& p : pupils) {
      QVERIFY(Choose(kelas, QLatin1String(p.cls)));
      QVERIFY2(Press(w, NavBtn::nbInsert), p.code);
      TypeInto(w, "edtCODE", QLatin1String(p.code));
      TypeInto(w, "edtNAME", p.name);
      if (!p.cname.isEmpty()) TypeInto(w, "edtCNAME", p.cname);
      QVERIFY2(Choose(Find<QComboBox>(w, "cboSex"), QLatin1String(p.sex)), p.code);
      TypeInto(w, "edtBCERT", QStringLiteral("BC") + QLatin1String(p.code));
      TypeInto(w, "edtBDATE", QLatin1String(p.born));
      QVERIFY2(Choose(Find<QComboBox>(w, "cboRace"), QLatin1String(p.race)), p.code);
      QVERIFY2(Choose(Find<QComboBox>(w, "cboReligion"), QLatin1String(p.religion)), p.code);
      QVERIFY2(Choose(Find<QComboBox>(w, "cboNatnalty"), QStringLiteral("MALAYSIA")), p.code);
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(QLatin1String(p.code) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(p.code) + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Class IN ('1A', '4A')")).toInt(), 10);
    QCOMPARE(scalar(QStringLiteral("SELECT CName FROM Student WHERE Code = 'S002'")).toString(), QStringLiteral("陈美玲"));
    QCOMPARE(scalar(QStringLiteral("SELECT BDate FROM Student WHERE Code = 'S004'")).toDate(), QDate(2020, 2, 29));
  }

  // The program is started again: the school opens without asking, the new password logs in and
  // everything typed is there.
  void restart() {
    CloseAllForms(false);
    QVERIFY(main_->close());
    main_.reset();
    msgs_->Texts.clear();
    main_ = std::make_unique<TfrmMain>();
    ModalScript script;
    login(script, kPassword, false);
    script.Start();
    const bool started = main_->Startup();
    script.Stop();
    QVERIFY2(script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join(u'|')));
    QVERIFY(started);
    main_->show();
    QCOMPARE(main_->windowTitle(), QStringLiteral("Quorvel - ") + kSchool);
    QCOMPARE(scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = '4A'")).toString(),
             QStringLiteral("Empat 'Cemerlang'"));
    QWidget* w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    QCOMPARE(Find<QComboBox>(w, "cboKelas")->count(), 6);
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Student WHERE Code = 'S009'")).toString(),
             QStringLiteral("Mohd Faiz \"Along\""));
    QCOMPARE(scalar(QStringLiteral("SELECT CName FROM Student WHERE Code = 'S010'")).toString(), QStringLiteral("张嘉欣"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 10);
  }
};

int main(int argc, char** argv) {
  clerk::UseOfficeScreen();
  QApplication app(argc, argv);
  qvtest::IsolateConfig();
  tst_firstterm t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_firstterm.moc"
