// A new school's first term, through its windows as its office uses them: the first start of the
// program (New School, the first login on the work date and its new password), the school's code
// and the semester dates, the code tables and subjects, three teachers, six classes with their
// subjects and teachers typed row by row, ten pupils with Malay and Chinese names and typed
// dates, their parents and the families' incomes, a fee collection of 4A with its receipts, the
// weekend holidays, standard 4's subjects, test and grade bands, two days of the
// register, three mark sheets typed, saved and read again, the ranking and the result
// calculation, the printed attendance sheet, report card and result sheet; then the program is
// started again and everything typed is still there. Offscreen, on a 1366 x 768 screen; every
// step types and clicks on the real windows opened through the main menu.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/RbFuncReg.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "shell/kdUserDm.h"
#include "tests/support/Clerk.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestSupport.h"

using qv::widgets::DBGrid;
using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;
namespace clerk = qvtest::clerk;

namespace {

const QString kSchool = QStringLiteral("SK Taman Desa");
const QString kPassword = QStringLiteral("Desa-2026");
const QDate kWorkDate(2026, 12, 16);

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

// Shows the page of a page control by clicking its tab.
bool ShowTab(QTabWidget* tabs, const QString& caption) {
  if (!tabs) return false;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      return tabs->currentIndex() == i;
    }
  qWarning("no page %s", qPrintable(caption));
  return false;
}

DBNavigator* Navigator(QWidget* w) { return w ? w->findChild<DBNavigator*>(QStringLiteral("DBNavigator1")) : nullptr; }

bool Press(QWidget* window, NavBtn b) {
  DBNavigator* nav = Navigator(window);
  return nav && clerk::Click(nav->Button(b));
}

}  // namespace

class tst_firstterm : public QObject {
  Q_OBJECT
  QTemporaryDir temp_;
  // The drive chosen at the first start: a folder of this run's own, so that the users' lock
  // folder beside the school's data folder is this run's too.
  QString drive() const { return temp_.filePath(QStringLiteral("drive")); }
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
  // The stored PIBG fees of 4A for 2026 in class order, "<pupil>:<receipt>:<amount>" each.
  QString storedFees() {
    return scalar(QStringLiteral("SELECT LIST(TRIM(StuID) || ':' || TRIM(RecNo) || ':' || CAST(Amount AS NUMERIC(9, 2)), ' ') FROM "
                                 "(SELECT StuID, RecNo, Amount FROM StuFeeD WHERE Class = '4A' AND Fees = 'PIBG' AND TestYear = 2026 "
                                 "ORDER BY ItemNo)"))
        .toString();
  }
  // Whether a window lies on the office's screen, below the main menu, which stays in sight.
  bool fits(const QWidget* w) const {
    const int menuBottom = main_->menuBar()->mapToGlobal(QPoint(0, main_->menuBar()->height())).y();
    const QRect frame = w->frameGeometry();
    if (frame.top() >= menuBottom && QRect(0, 0, clerk::ScreenWidth, clerk::ScreenHeight).contains(frame)) return true;
    qWarning("window %d,%d %dx%d, menu bottom %d", frame.x(), frame.y(), frame.width(), frame.height(), menuBottom);
    return false;
  }
  // With QV_SHOT_DIR set (a run on a real display), the screen as the clerk sees it, kept as
  // <name>.png there.
  static void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
    if (dir.isEmpty() || !QGuiApplication::primaryScreen()) return;
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
  // The lines of an attendance register as its grid shows them: "<pupil>:<No.>" each.
  static QString registerNumbers(DBGrid* grid) {
    QStringList out;
    const int no = grid->Model()->ColumnOf(QStringLiteral("ItemNo"));
    const int id = grid->Model()->ColumnOf(QStringLiteral("StuID"));
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      out << grid->model()->index(r, id).data().toString() + u':' + grid->model()->index(r, no).data().toString();
    return out.join(u' ');
  }
  // Everything the office was told since the last look, and no error among it.
  QString errors() {
    const QString all = msgs_->errors.join(u'|');
    msgs_->errors.clear();
    return all;
  }

  // The login window: MANAGER (or another user) with the given password, on the work date.
  static void login(ModalScript& s, const QString& password, bool hintShown, const QString& user = QStringLiteral("manager"),
                    const QDate& workDate = kWorkDate) {
    s.Expect(QStringLiteral("frmLogin"), [password, hintShown, user, workDate](QWidget* dlg) {
      auto* hint = Find<QLabel>(dlg, "lblFirstLogin");
      if (hintShown) QVERIFY(hint && hint->isVisibleTo(dlg) && hint->text().contains(QStringLiteral("QUILTED")));
      else QVERIFY(hint && !hint->isVisibleTo(dlg));
      TypeInto(dlg, "edtName", user);
      TypeInto(dlg, "edtPasswd", password);
      // The office's day: the work date every figure counts up to.
      // The date box goes section by section: reached with Tab its day is selected, typed over,
      // and Tab selects the next section.
      auto* date = Find<QAbstractSpinBox>(dlg, "dtpDate");
      clerk::Focus(date);
      if (workDate != kWorkDate) {
        // Another day: typed whole after Ctrl+A.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, workDate.toString(QStringLiteral("ddMMyyyy")));
        clerk::Click(Find<QPushButton>(dlg, "btnOk"));
        return;
      }
      QTest::keyClicks(date, workDate.toString(QStringLiteral("dd")));
      QTest::keyClick(date, Qt::Key_Tab);
      QTest::keyClicks(date, workDate.toString(QStringLiteral("MM")));
      QTest::keyClick(date, Qt::Key_Tab);
      QTest::keyClicks(date, workDate.toString(QStringLiteral("yyyy")));
      clerk::Click(Find<QPushButton>(dlg, "btnOk"));
    });
  }

 private Q_SLOTS:
  void initTestCase() {
    InitReportEngine();
    RegisterModuleForms();
    // The drive the office chose in the first start's drive dialog.
    QVERIFY(QDir().mkpath(drive()));
    sysMem_ = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return drive(); });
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
      QCOMPARE(path->text(), drive());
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
    QVERIFY2(started, qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY(script.Done());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QCOMPARE(main_->windowTitle(), QStringLiteral("Quorvel - ") + kSchool);
    QCOMPARE(SysMem->UserCode, QStringLiteral("MANAGER"));
    QCOMPARE(SysMem->WorkDate, kWorkDate);
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
  }

  // Opens a modal window through its menu item while the script works it: whether the script
  // ran to its end with no window it did not expect.
  bool runModal(ModalScript& script, const QString& item) {
    script.Start();
    main_->RunMenuItem(item);
    script.Stop();
    return script.Done() && script.Unexpected.isEmpty();
  }

  // The school's code in School Profile, and the semester dates in System Configuration: both
  // dialogs of the Setup menu.
  void profileAndSemesters() {
    ModalScript script;
    script.Expect(QStringLiteral("frmSchPro"), [](QWidget* dlg) {
      TypeInto(dlg, "edtROC_NO", QStringLiteral("abc1234"));
      clerk::Click(Find<QPushButton>(dlg, "btnSave"));
    });
    QVERIFY2(runModal(script, QStringLiteral("mniComPro")), qPrintable(script.Unexpected.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("SELECT ROC_No FROM Company")).toString().trimmed(), QStringLiteral("ABC1234"));
    script.Expect(QStringLiteral("frmCnf"), [](QWidget* dlg) {
      // Digits only: the date boxes put in their own strokes.
      TypeInto(dlg, "ctlSTDATE1", QStringLiteral("05012026"));
      TypeInto(dlg, "ctlENDATE1", QStringLiteral("29052026"));
      TypeInto(dlg, "ctlSTDATE2", QStringLiteral("15062026"));
      TypeInto(dlg, "ctlENDATE2", QStringLiteral("31122026"));
      clerk::Click(Find<QPushButton>(dlg, "btnSave"));
    });
    QVERIFY2(runModal(script, QStringLiteral("frmCnf")), qPrintable(script.Unexpected.join(u'|')));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("SELECT StDate2 FROM SysConfig")).toDate(), QDate(2026, 6, 15));
    QCOMPARE(scalar(QStringLiteral("SELECT EnDate1 FROM SysConfig")).toDate(), QDate(2026, 5, 29));
  }

  // The code tables the pupils' and parents' particulars and the fees need, typed into their
  // grids: a code, Tab, its description (Tab, its Chinese description), then Post. A new school
  // has its guardian types and its parents' relations already, the codes the windows and reports
  // give a meaning.
  void codeTables() {
    QCOMPARE(scalar(QStringLiteral("SELECT LIST(Code || ':' || Description, ' ') FROM (SELECT Code, Description FROM Relation "
                                   "ORDER BY Code)"))
                 .toString(),
             QStringLiteral("A:Keluarga Angkat D:Datuk/Nenek F:Bapa M:Ibu O:Lain-lain Y:Asrama Anak Yatim"));
    const struct {
      const char* item;
      QStringList rows;  // "code|description"
    } tables[] = {{"frmTblNat", {"MALAYSIA", "INDONESIA"}},
                  {"frmTblRace", {"M|Melayu", "C|Cina", "I|India"}},
                  {"frmTblReli", {"I|Islam", "B|Buddha", "H|Hindu"}},
                  {"frmTblSubj", {"BM|Bahasa Melayu", "BI|Bahasa Inggeris", "MT|Matematik"}},
                  {"frmTblFee", {"PIBG|Yuran PIBG|家教协会费"}}};
    for (const auto& t : tables) {
      QWidget* w = open(QLatin1String(t.item));
      QVERIFY2(w, t.item);
      for (const QString& row : t.rows) {
        QVERIFY2(Press(w, NavBtn::nbInsert), t.item);
        const QStringList cells = row.split(u'|');
        for (int c = 0; c < cells.size(); ++c) {
          QWidget* cell = QApplication::focusWidget();
          QVERIFY2(cell && cell->window() == w, t.item);
          // Key by key to the control that has the focus, as a keyboard sends them (the first key
          // opens the cell's editor, the others go into it).
          for (const QChar ch : cells[c]) clerk::Type(QApplication::focusWidget(), QString(ch));
          if (c + 1 < cells.size()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(row));
        QVERIFY2(errors().isEmpty(), qPrintable(row + u':' + msgs_->Texts.join(u'|')));
      }
      w->close();
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Nation")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT Description FROM Race WHERE Code = 'C'")).toString(), QStringLiteral("Cina"));
    QCOMPARE(scalar(QStringLiteral("SELECT CDesc FROM Fees WHERE Code = 'PIBG'")).toString(), QStringLiteral("家教协会费"));
  }

  // Three teachers in Teacher Maintenance. The school has no teacher sessions yet: the Session
  // list says where they are made.
  void teachers() {
    QWidget* w = open(QStringLiteral("frmTch"));
    QVERIFY(w);
    auto* session = Find<QComboBox>(w, "cboSession");
    QCOMPARE(session->count(), 0);
    QCOMPARE(session->placeholderText(), QStringLiteral("No sessions yet: add them in Setup > Table Maintenance > Teacher"));
    const struct {
      const char* code;
      QString name, cname;
      const char* sex;
      const char* ic;
    } teachers[] = {{"T01", QStringLiteral("Siti Aminah binti Yusof"), QString(), "Perempuan", "800101105566"},
                    {"T02", QStringLiteral("Tan Ah Lek"), QStringLiteral("陈亚力"), "Lelaki", "780202085123"},
                    {"T03", QStringLiteral("Rajesh a/l Kumar"), QString(), "Lelaki", "850303145777"}};
    for (const auto& t : teachers) {
      QVERIFY2(Press(w, NavBtn::nbInsert), t.code);
      TypeInto(w, "edtCode", QLatin1String(t.code));
      TypeInto(w, "edtName", t.name);
      if (!t.cname.isEmpty()) TypeInto(w, "edtCName", t.cname);
      TypeInto(w, "edtIcNo", QLatin1String(t.ic));
      QVERIFY2(Choose(Find<QComboBox>(w, "cboSex"), QLatin1String(t.sex)), t.code);
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(QLatin1String(t.code) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(t.code) + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Teacher")).toInt(), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT CName FROM Teacher WHERE Code = 'T02'")).toString(), QStringLiteral("陈亚力"));
  }

  // The classes: six, typed in Class Maintenance with "Closed" left as it is: the code, Tab on
  // into the description, then the subjects and their teachers, each on a row added with "Add
  // Row". The keys go as fast as a clerk types them.
  void classes() {
    QWidget* w = open(QStringLiteral("frmClass"));
    QVERIFY(w);
    auto* grid = Find<DBGrid>(w, "grdDetail");
    auto* add = Button(w, QStringLiteral("Add Row"));
    QVERIFY(grid && add);
    const QList<QPair<QString, QString>> classes{{"1A", "Satu Amanah"}, {"1B", "Satu Bestari"}, {"2A", "Dua Amanah"},
                                                 {"4A", "Empat 'Cemerlang'"}, {"4B", "Empat Bestari"},
                                                 {"6A", "Enam Amanah"}};
    const QList<QPair<QString, QString>> subjects{{"MT", "T03"}, {"BM", "T01"}, {"BI", "T02"}};
    for (const auto& [code, desc] : classes) {
      QVERIFY(Press(w, NavBtn::nbInsert));
      TypeInto(w, "edtCode", code);
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(w, "edtDesc"));
      clerk::Type(QApplication::focusWidget(), desc);
      for (const auto& [subject, teacher] : subjects) {
        QVERIFY(clerk::Click(add));
        QWidget* f = QApplication::focusWidget();
        QVERIFY2(f == grid || grid->isAncestorOf(f), qPrintable(code + u':' + (f ? f->objectName() + u'/' + f->metaObject()->className() : QString())));
        clerk::TypeCell(grid, subject);  // Enter: on to the teacher
        clerk::TypeCell(grid, teacher);
      }
      if (code == classes.first().first) {
        // Letters typed as a subject's percent are refused, the message naming the column.
        const int percent = grid->Model()->ColumnOf(QStringLiteral("PERCENT"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, percent)).center());
        clerk::TypeCell(grid, QStringLiteral("abc"));
        shot(QStringLiteral("class-percent-refused"));
        QCOMPARE(errors(), QStringLiteral("'abc' is not a valid integer value for Percent"));
        QWidget* refused = clerk::FocusedCellEditor(grid);
        QVERIFY(refused);
        QTest::keyClick(refused, Qt::Key_Escape);  // dropped: the percent stays as it was
      }
      // Typed in this order, shown in this order.
      for (int r = 0; r < subjects.size(); ++r)
        QCOMPARE(grid->model()->index(r, 0).data().toString(), subjects[r].first);
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(code + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(code + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE COALESCE(CDesc, '') <> ''")).toInt(), 6);
    QCOMPARE(scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code = '4A'")).toString(),
             QStringLiteral("Empat 'Cemerlang'"));
    // Stored open: the windows that list the open classes offer them.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Closed = 0")).toInt(), 6);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClassD")).toInt(), 18);
    for (const auto& [subject, teacher] : subjects)
      QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClassD WHERE Subject = ? AND SubjTch = ?"), {subject, teacher}).toInt(), 6);
  }

  // The student window offers the classes just made.
  void studentWindowOffersTheClasses() {
    QWidget* w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    auto* kelas = Find<QComboBox>(w, "cboKelas");
    QVERIFY(kelas);
    QCOMPARE(kelas->count(), 6);
    // It opens below the main menu, which stays in sight.
    QVERIFY2(w->frameGeometry().top() >= main_->menuBar()->mapToGlobal(QPoint(0, main_->menuBar()->height())).y(),
             qPrintable(QStringLiteral("window top %1, menu bottom %2")
                            .arg(w->frameGeometry().top())
                            .arg(main_->menuBar()->mapToGlobal(QPoint(0, main_->menuBar()->height())).y())));
    QVERIFY(w->frameGeometry().bottom() < clerk::ScreenHeight);
    w->close();
  }

  // Ten pupils in Student Maintenance: the class chosen in the class box, Malay and Chinese names,
  // the birth date typed, the particulars chosen from their lists. The school's first pupil is
  // entered in December: his Starting Date, shown beside his particulars, is the day of entry,
  // and the first pupil's Starting Date is typed as the first semester's first day, which every
  // later pupil is proposed. A new pupil's Guardian Type shows "B", both
  // parents, which a new school's Guardian Status table holds.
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
    QCOMPARE(scalar(QStringLiteral("SELECT LIST(Code || ':' || Description, ' ') FROM (SELECT Code, Description FROM GuardSta "
                                   "ORDER BY Code)"))
                 .toString(),
             QStringLiteral("A:Keluarga Angkat B:Ibu Bapa D:Datuk/Nenek F:Bapa M:Ibu O:Lain-lain Y:Asrama Anak Yatim"));
    msgs_->Texts.clear();
    auto* kelas = Find<QComboBox>(w, "cboKelas");
    for (const auto& p : pupils) {
      QVERIFY(Choose(kelas, QLatin1String(p.cls)));
      QVERIFY2(Press(w, NavBtn::nbInsert), p.code);
      TypeInto(w, "edtCODE", QLatin1String(p.code));
      // The first pupil is proposed the work date and given the first day of the school year;
      // every later pupil is proposed the Starting Date of the pupil saved before him.
      if (qstrcmp(p.code, "S001") == 0) {
        QCOMPARE(Find<QLineEdit>(w, "edtStartDate")->text(), kWorkDate.toString(QStringLiteral("dd/MM/yyyy")));
        TypeInto(w, "edtStartDate", QStringLiteral("05/01/2026"));
      }
      QCOMPARE(Find<QLineEdit>(w, "edtStartDate")->text(), QStringLiteral("05/01/2026"));
      if (qstrcmp(p.code, "S001") == 0) shot(QStringLiteral("new-pupil"));
      QVERIFY2(Find<QComboBox>(w, "cboGuardType")->currentText().startsWith(QStringLiteral("Ibu Bapa")),
               qPrintable(Find<QComboBox>(w, "cboGuardType")->currentText()));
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
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE RegDate = ?"), {QDate(2026, 1, 5)}).toInt(), 10);
  }

  // The pupils' parents, as the office types them from the registration forms: two fathers
  // first in Parent Maintenance; then each pupil edited in Student Maintenance, chosen in the list
  // at the side: on "Family Info." a parent already registered is typed by his I/C, a new one in
  // the parent panel "Details" opens (its I/C goes to the pupil when the panel closes and its
  // changes are saved); each parent's income, and the household's as the save adds it up.
  void parents() {
    struct Parent {
      const char* ic;
      QString name, cname;
      const char* relation;
      const char* income;
    };
    const Parent registered[] = {
        {"780515105123", QStringLiteral("Ismail bin Ja'afar"), QString(), "Bapa", "3500.50"},
        {"820303085566", QStringLiteral("Lim Ah Huat"), QStringLiteral("林亚发"), "Bapa", "4200"}};
    QWidget* w = open(QStringLiteral("frmPrt"));
    QVERIFY(w);
    QVERIFY2(fits(w), qPrintable(w->objectName()));
    for (const Parent& p : registered) {
      QVERIFY2(Press(w, NavBtn::nbInsert), p.ic);
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(w, "edtIcNo"));
      TypeInto(w, "edtIcNo", QLatin1String(p.ic));
      TypeInto(w, "edtName", p.name);
      if (!p.cname.isEmpty()) TypeInto(w, "edtCName", p.cname);
      QVERIFY2(Choose(Find<QComboBox>(w, "cboRelation"), QLatin1String(p.relation)), p.ic);
      QVERIFY2(Choose(Find<QComboBox>(w, "cboNation"), QStringLiteral("MALAYSIA")), p.ic);
      TypeInto(w, "edtIncome", QLatin1String(p.income));
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(QLatin1String(p.ic) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(p.ic) + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();

    // Each pupil's father and mother: a registered parent's I/C alone, or a new parent typed in
    // the panel. The pupil's household income is the parents' incomes added up when he is saved,
    // whatever was typed into "Parent Income".
    const struct {
      const char* code;
      const char* cls;
      int row;  // in the class's list
      Parent father, mother;
      const char* income;           // the household income the pupil's save works out
      const char* phone = nullptr;  // the father's mobile number, corrected
      const char* typedIncome = nullptr;  // typed into "Parent Income" all the same
    } families[] = {
        {"S001", "1A", 0, {"780515105123", {}, {}, nullptr, nullptr}, {}, "3500.50"},
        {"S002", "1A", 1, {"800202145567", QStringLiteral("Tan Boon Hock"), QStringLiteral("陈文福"), "Bapa", "5200"},
         {"830404145568", QStringLiteral("Lee Siew Lan"), QStringLiteral("李秀兰"), "Ibu", "2100.75"}, "7300.75"},
        {"S003", "1A", 2, {"780515105123", {}, {}, nullptr, nullptr}, {}, "3500.50", "012-3456789"},
        {"S004", "1A", 3, {"750606086789", QStringLiteral("Raju a/l Muthusamy"), {}, "Bapa", "1800"}, {}, "1800", nullptr, "2500"},
        {"S005", "1A", 4, {"820303085566", {}, {}, nullptr, nullptr}, {}, "4200"},
        {"S006", "4A", 0, {}, {"850707105432", QStringLiteral("Rohani binti Abdullah"), {}, "Ibu", "2750"}, "2750"},
        {"S007", "4A", 1, {"790808015678", QStringLiteral("Wong Kok Leong"), QStringLiteral("黄国良"), "Bapa", "3900"}, {}, "3900"},
        {"S008", "4A", 2, {}, {"860909086543", QStringLiteral("Kamala a/p Subramaniam"), {}, "Ibu", "1500"}, "1500"},
        {"S009", "4A", 3, {"770110105999", QStringLiteral("Mohd Nor bin Hassan"), {}, "Bapa", "2600"},
         {"800312105888", QStringLiteral("Zainab \"Kak Nab\" binti Ahmad"), {}, "Ibu", "900"}, "3500"},
        {"S010", "4A", 4, {"810211145777", QStringLiteral("Chong Wai Keat"), QStringLiteral("张伟杰"), "Bapa", "6100"}, {}, "6100"}};
    w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    auto* kelas = Find<QComboBox>(w, "cboKelas");
    auto* list = Find<DBGrid>(w, "grdStuList");
    auto* family = Find<QWidget>(w, "tsFamilyInfo");
    auto* panel = Find<QWidget>(w, "gbParent");
    QVERIFY(kelas && list && family && panel);
    const auto giveParent = [&](const char* which, const Parent& p) {
      const QString who = QLatin1String(which) + u' ' + QLatin1String(p.ic);
      auto* ic = Find<TLookupComboDlg>(family, (QByteArray("cbo") + which).constData());
      auto* nameBeside = Find<QLineEdit>(family, (QByteArray("edt") + which[0] + "Name").constData());
      if (!p.relation) {  // registered: its I/C typed, its name shown beside at once
        clerk::Retype(ic->Edit(), QLatin1String(p.ic));
        clerk::Tab(ic->Edit());
        const auto known = std::find_if(std::begin(registered), std::end(registered),
                                        [&p](const Parent& r) { return qstrcmp(r.ic, p.ic) == 0; });
        QVERIFY2(known != std::end(registered) && nameBeside->text() == known->name, qPrintable(who + u':' + nameBeside->text()));
        return;
      }
      QVERIFY2(clerk::Click(Find<QPushButton>(family, (QByteArray("bBtn") + which).constData())), qPrintable(who));
      QVERIFY2(panel->isVisible(), qPrintable(who));
      // The panel lies within the window, its Close button in sight.
      auto* close = Find<QPushButton>(panel, "bBtnClose");
      QVERIFY2(w->rect().contains(QRect(close->mapTo(w, QPoint(0, 0)), close->size())), qPrintable(who));
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(panel, "edtIcNo"));
      TypeInto(panel, "edtIcNo", QLatin1String(p.ic));
      TypeInto(panel, "edtName", p.name);
      if (!p.cname.isEmpty()) TypeInto(panel, "edtCName", p.cname);
      QVERIFY2(Choose(Find<QComboBox>(panel, "cboRelation"), QLatin1String(p.relation)), qPrintable(who));
      QVERIFY2(Choose(Find<QComboBox>(panel, "cboNation"), QStringLiteral("MALAYSIA")), qPrintable(who));
      TypeInto(panel, "edtIncome", QLatin1String(p.income));
      msgs_->Texts.clear();
      QVERIFY2(clerk::Click(close), qPrintable(who));
      QVERIFY2(msgs_->Texts == QStringList{QStringLiteral("Save Changes ?")}, qPrintable(who + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(!panel->isVisible(), qPrintable(who));
      QVERIFY2(errors().isEmpty(), qPrintable(who + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(nameBeside->text() == p.name, qPrintable(who + u':' + nameBeside->text()));
    };
    for (const auto& f : families) {
      QVERIFY(Choose(kelas, QLatin1String(f.cls)));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(f.row, 0)).center());
      QCOMPARE(Find<QLineEdit>(w, "edtCODE")->text(), QLatin1String(f.code));
      QVERIFY2(Press(w, NavBtn::nbEdit), f.code);
      QVERIFY(ShowTab(Find<QTabWidget>(w, "PageControl2"), QStringLiteral("Family Info.")));
      if (f.father.ic) giveParent("Father", f.father);
      if (f.mother.ic) giveParent("Mother", f.mother);
      if (f.phone) {
        // The registered father's mobile number, corrected in the panel over the pupil.
        QVERIFY(clerk::Click(Find<QPushButton>(family, "bBtnFather")));
        QVERIFY(panel->isVisible());
        QCOMPARE(Find<QLineEdit>(panel, "edtName")->text(), QStringLiteral("Ismail bin Ja'afar"));
        QCOMPARE(Find<QLineEdit>(panel, "edtIncome")->text(), QStringLiteral("3,500.50"));  // money, as everywhere
        QVERIFY(ShowTab(Find<QTabWidget>(panel, "pcParent"), QStringLiteral("Contact Info.")));
        TypeInto(panel, "edtHPhone", QLatin1String(f.phone));
        QVERIFY(clerk::Click(Find<QPushButton>(panel, "bBtnClose")));
        QVERIFY(!panel->isVisible());
      }
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(f.code) + u':' + msgs_->Texts.join(u'|')));
      for (const auto& [which, p] : {std::pair{"Father", f.father}, std::pair{"Mother", f.mother}})
        if (p.ic) QCOMPARE(Find<TLookupComboDlg>(family, (QByteArray("cbo") + which).constData())->Text(), QLatin1String(p.ic));
      if (f.typedIncome) TypeInto(family, "edtIncome", QLatin1String(f.typedIncome));
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(QLatin1String(f.code) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(f.code) + u':' + msgs_->Texts.join(u'|')));
      // The household income the save worked out, shown as money ("7,300.75").
      if (qstrcmp(f.code, "S002") == 0) shot(QStringLiteral("household-income"));
      auto* income = Find<QLineEdit>(family, "edtIncome");
      if (!income->hasFocus())
        QCOMPARE(income->text(), QLocale(QLocale::English).toString(QString::fromLatin1(f.income).toDouble(), 'f', 2));
    }
    w->close();
    for (const auto& f : families) {
      QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(FIcNo, '') || '/' || COALESCE(MIcNo, '') FROM Student WHERE Code = ?"),
                      {QLatin1String(f.code)})
                   .toString(),
               QLatin1String(f.father.ic ? f.father.ic : "") + u'/' + QLatin1String(f.mother.ic ? f.mother.ic : ""));
      QCOMPARE(scalar(QStringLiteral("SELECT Income FROM Student WHERE Code = ?"), {QLatin1String(f.code)}).toDouble(),
               QString::fromLatin1(f.income).toDouble());
      for (const Parent& p : {f.father, f.mother})
        if (p.relation)
          QCOMPARE(scalar(QStringLiteral("SELECT Name || '|' || COALESCE(CName, '') || '|' || Relation || '|' || Nation || '|' || "
                                         "CAST(Income AS NUMERIC(12, 2)) FROM Parent WHERE IcNo = ?"),
                          {QLatin1String(p.ic)})
                       .toString(),
                   p.name + u'|' + p.cname + u'|' + (qstrcmp(p.relation, "Bapa") == 0 ? u'F' : u'M') +
                       QStringLiteral("|MALAYSIA|") + QString::number(QString::fromLatin1(p.income).toDouble(), 'f', 2));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Parent WHERE IcNo = '780515105123'")).toString(), QStringLiteral("Ismail bin Ja'afar"));
    QCOMPARE(scalar(QStringLiteral("SELECT Income FROM Parent WHERE IcNo = '780515105123'")).toDouble(), 3500.50);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Parent")).toInt(), 11);
    QCOMPARE(scalar(QStringLiteral("SELECT HPhone FROM Parent WHERE IcNo = '780515105123'")).toString(), QStringLiteral("012-3456789"));
    // Parent Maintenance lists a father's children on "Student Info.": chosen on the List page.
    w = open(QStringLiteral("frmPrt"));
    QVERIFY(w);
    QVERIFY(ShowTab(Find<QTabWidget>(w, "PageControl1"), QStringLiteral("List")));
    auto* parentList = Find<DBGrid>(w, "grdList");
    const int icColumn = parentList->Model()->ColumnOf(QStringLiteral("ICNO"));
    int parentRow = -1;
    for (int r = 0; r < parentList->model()->rowCount(); ++r)
      if (parentList->model()->index(r, icColumn).data().toString().trimmed() == u"780515105123") parentRow = r;
    QVERIFY(parentRow >= 0);
    const QRect parentCell = parentList->visualRect(parentList->model()->index(parentRow, icColumn));
    QTest::mouseDClick(parentList->viewport(), Qt::LeftButton, {}, parentCell.center());
    QCOMPARE(Find<QLineEdit>(w, "edtName")->text(), QStringLiteral("Ismail bin Ja'afar"));
    QCOMPARE(Find<QLineEdit>(w, "edtIncome")->text(), QStringLiteral("3,500.50"));
    QVERIFY(ShowTab(Find<QTabWidget>(w, "pcDetail"), QStringLiteral("Student Info.")));
    auto* children = Find<DBGrid>(w, "grdStudent");
    QStringList codes;
    for (int r = 0; r < children->model()->rowCount(); ++r) codes << children->model()->index(r, 0).data().toString().trimmed();
    QCOMPARE(codes, (QStringList{"S001", "S003"}));
    w->close();
  }

  // The PIBG fee of 4A in Student Fees: the class chosen, the year the work date's, the fee code
  // typed (its descriptions shown), the first receipt and the amount; entering the grid gives
  // each pupil of 4A, in class order, the next receipt and the amount; one receipt and one amount
  // corrected in the grid; saved, then opened again as it was saved.
  void feeReceipts() {
    QWidget* w = open(QStringLiteral("frmFees"));
    QVERIFY(w);
    QVERIFY2(fits(w), qPrintable(w->objectName()));
    QVERIFY(Press(w, NavBtn::nbInsert));
    QVERIFY(Choose(Find<QComboBox>(w, "cboClass"), QStringLiteral("4A")));
    QCOMPARE(Find<QLineEdit>(w, "edtYear")->text(), QStringLiteral("2026"));
    auto* fee = Find<TLookupComboDlg>(w, "cboFees");
    clerk::Retype(fee->Edit(), QStringLiteral("pibg"));
    clerk::Tab(fee->Edit());
    QCOMPARE(Find<QLineEdit>(w, "edtFeeName")->text(), QStringLiteral("Yuran PIBG"));
    QCOMPARE(Find<QLineEdit>(w, "edtFeeCName")->text(), QStringLiteral("家教协会费"));
    {
      // The first receipt number forgotten, the clerk clicks into the grid: told once, on a box
      // that takes the focus as a real one does, and then in the receipt box to type it.
      msgs_->TakeFocus = 3;
      const auto plain = qScopeGuard([this] { msgs_->TakeFocus = 0; });
      msgs_->Texts.clear();
      auto* detail = Find<DBGrid>(w, "grdDetail");
      QTest::mouseClick(detail->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      QVERIFY(QTest::qWaitForWindowActive(w));
      QTest::qWait(100);
      QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Class, Year, Fees, Rec No. must have value ! ")});
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(w, "edtRecNo"));
      shot(QStringLiteral("fee-receipt-number-asked"));
      msgs_->errors.clear();
    }
    TypeInto(w, "edtRecNo", QStringLiteral("r0001"));
    TypeInto(w, "edtAmount", QStringLiteral("35.50"));
    auto* grid = Find<DBGrid>(w, "grdDetail");
    if (!grid->hasFocus() && !grid->isAncestorOf(QApplication::focusWidget()))
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(grid->model()->rowCount(), 5);
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    const int stu = grid->Model()->ColumnOf(QStringLiteral("StuID"));
    const int rec = grid->Model()->ColumnOf(QStringLiteral("RecNo"));
    const int amount = grid->Model()->ColumnOf(QStringLiteral("Amount"));
    const auto shown = [&] {
      QStringList rows;
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        rows << QStringList{grid->model()->index(r, stu).data().toString().trimmed(), grid->model()->index(r, rec).data().toString().trimmed(),
                            grid->model()->index(r, amount).data().toString().trimmed()}
                    .join(u':');
      return rows.join(u' ');
    };
    QCOMPARE(shown(), QStringLiteral("S006:R0001:35.50 S007:R0002:35.50 S008:R0003:35.50 S009:R0004:35.50 S010:R0005:35.50"));
    shot(QStringLiteral("fee-receipts"));
    // S008 pays half; S010's receipt came from the next book.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, amount)).center());
    clerk::TypeCell(grid, QStringLiteral("17.75"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(4, rec)).center());
    clerk::TypeCell(grid, QStringLiteral("r0101"));
    QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    w->close();
    const QString stored = QStringLiteral("S006:R0001:35.50 S007:R0002:35.50 S008:R0003:17.75 S009:R0004:35.50 S010:R0101:35.50");
    QCOMPARE(storedFees(), stored);
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(RecNo) || ':' || CAST(Amount AS NUMERIC(9, 2)) FROM StuFee WHERE Class = '4A' AND "
                                   "Fees = 'PIBG' AND TestYear = 2026"))
                 .toString(),
             QStringLiteral("R0001:35.50"));
    // Opened again: the collection as saved.
    w = open(QStringLiteral("frmFees"));
    QVERIFY(w);
    grid = Find<DBGrid>(w, "grdDetail");
    QCOMPARE(Find<QComboBox>(w, "cboClass")->currentText(), QStringLiteral("4A"));
    QCOMPARE(Find<TLookupComboDlg>(w, "cboFees")->Text(), QStringLiteral("PIBG"));
    QCOMPARE(Find<QLineEdit>(w, "edtFeeName")->text(), QStringLiteral("Yuran PIBG"));
    QCOMPARE(Find<QLineEdit>(w, "edtRecNo")->text(), QStringLiteral("R0001"));
    QCOMPARE(Find<QLineEdit>(w, "edtAmount")->text(), QStringLiteral("35.50"));
    QCOMPARE(shown(), stored);
    // Its Print button: the Student Fees Listing of 4A, every pupil with what he paid.
    QVERIFY(clerk::Click(Find<QAbstractButton>(w, "sBtnPrint")));
    const QString listing = print(qobject_cast<TrepRbRep*>(FindFormByName(QStringLiteral("repFeeLs"))), QStringLiteral("repFeeLs"),
                                  [](QWidget* r) {
                                    typeCode(r, "cboFromCode", QStringLiteral("4A"));
                                    typeCode(r, "cboToCode", QStringLiteral("4A"));
                                  });
    QVERIFY2(!listing.startsWith(u'<'), qPrintable(listing));
    for (const QString& want : {QStringLiteral("Student Fees Listing"), QStringLiteral("Class: From 4A To 4A"), QStringLiteral("Year: 2026"),
                                QStringLiteral("Class 4A Empat 'Cemerlang'"), QStringLiteral("Sex PIBG Rec# PIBG (RM) Total (RM)"),
                                QStringLiteral("3 S008 PRIYA A/P KUMAR P R0003 17.75 17.75"),
                                QStringLiteral("5 S010 CHONG KAR YAN P R0101 35.50 35.50")})
      QVERIFY2(listing.contains(want), qPrintable(want + QStringLiteral(" missing in:\n") + listing));
    w->close();
  }

  // The weekends of December before the work date, holidays of standard 4, typed in Holiday
  // Maintenance: the date, Tab, its name, Enter.
  void holidays() {
    QWidget* w = open(QStringLiteral("frmHDay"));
    QVERIFY(w);
    QVERIFY(Choose(Find<QComboBox>(w, "cboStd"), QStringLiteral("Standard 4")));
    auto* grid = Find<DBGrid>(w, "grdHDay");
    for (const auto& [date, name] : {std::pair{"05122026", "Sabtu"}, std::pair{"06122026", "Ahad"},
                                     std::pair{"12122026", "Sabtu"}, std::pair{"13122026", "Ahad"}}) {
      QVERIFY(Press(w, NavBtn::nbInsert));
      // The date cell: its first key opens the editor, the cursor goes to the start of the date.
      QTest::keyClick(grid, date[0]);
      QWidget* editor = clerk::FocusedCellEditor(grid);
      QVERIFY(editor);
      QTest::keyClick(editor, Qt::Key_Home);
      QTest::keyClicks(editor, QLatin1String(date));
      QTest::keyClick(editor, Qt::Key_Tab);
      clerk::TypeCell(grid, QLatin1String(name));  // Enter: on to the next row, which posts this one
      auto* post = Navigator(w)->Button(NavBtn::nbPost);
      QVERIFY2(!post->isEnabled() || clerk::Click(post), qPrintable(QLatin1String(date) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(date) + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = '4'")).toInt(), 4);
    QCOMPARE(scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE Standard = '4' AND HDate = ?"), {QDate(2026, 12, 13)})
                 .toString()
                 .trimmed(),
             QStringLiteral("Ahad"));
  }

  // Standard 4 in Standard Maintenance (a modal window): its subjects typed on "Subject" (code,
  // type Mark, counted in the totals), tests 1 and 2 ticked for each on "Subject (Test)", test 1
  // named on "Test", the grade bands on "Result Grade", and on "Result Default" Pass Level Mark 40,
  // no Pass Grade, tests 1 and 2 in semester 1 with every ranking.
  void standard() {
    ModalScript script;
    QStringList steps;
    script.Expect(QStringLiteral("frmStdSub"), [this, &steps](QWidget* w) {
      const auto close = qScopeGuard([w] { w->close(); });
      auto page = [w](const QString& caption) { return ShowTab(Find<QTabWidget>(w, "PageControl1"), caption); };
      // Post when a row is still being edited (moving between rows posts them too).
      auto save = [w] {
        auto* post = Navigator(w)->Button(NavBtn::nbPost);
        return !post->isEnabled() || clerk::Click(post);
      };
      auto step = [&](const QString& name, bool ok) {
        if (!ok || !msgs_->errors.isEmpty()) steps << name + u':' + msgs_->Texts.join(u'|');
        msgs_->errors.clear();
        return ok;
      };
      if (!step("std", Choose(Find<QComboBox>(w, "cboStd"), QStringLiteral("4")))) return;
      auto* subjects = Find<DBGrid>(w, "grdStd");
      for (const char* code : {"BM", "BI", "MT"}) {
        if (!step(QStringLiteral("insert ") + QLatin1String(code), Press(w, NavBtn::nbInsert))) return;
        clerk::TypeCell(subjects, QLatin1String(code));
        clerk::TypeCell(subjects, QStringLiteral("M"));  // Type: Mark
        QTest::keyClick(subjects, Qt::Key_Space);        // Calc: ticked
        if (!step(QStringLiteral("post ") + QLatin1String(code), Press(w, NavBtn::nbPost))) return;
      }
      if (!step("subject test page", page(QStringLiteral("Subject (Test)")) && Press(w, NavBtn::nbEdit))) return;
      auto* tests = Find<DBGrid>(w, "grdSubj");
      for (int row = 0; row < 3; ++row)
        for (const char* test : {"TESTNO1", "TESTNO2"}) {
          const QModelIndex cell = tests->model()->index(row, tests->Model()->ColumnOf(QLatin1String(test)));
          tests->setCurrentIndex(cell);
          QTest::keyClick(tests, Qt::Key_Space);
        }
      if (!step("post subject tests", save())) return;
      if (!step("test page", page(QStringLiteral("Test")) && Press(w, NavBtn::nbEdit))) return;
      auto* testGrid = Find<DBGrid>(w, "grdTest");
      const QModelIndex desc = testGrid->model()->index(0, testGrid->Model()->ColumnOf(QStringLiteral("TDESC")));
      QTest::mouseClick(testGrid->viewport(), Qt::LeftButton, {}, testGrid->visualRect(desc).center());
      clerk::TypeCell(testGrid, QStringLiteral("Ujian 1"));
      if (!step("post test", save())) return;
      if (!step("grade page", page(QStringLiteral("Result Grade")) && Press(w, NavBtn::nbEdit))) return;
      auto* grades = Find<DBGrid>(w, "grdGrade");
      const int from = grades->Model()->ColumnOf(QStringLiteral("MARKFROM"));
      const int to = grades->Model()->ColumnOf(QStringLiteral("MARKTO"));
      const int bands[4][2] = {{80, 100}, {60, 79}, {40, 59}, {0, 39}};
      for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 2; ++c) {
          const QModelIndex cell = grades->model()->index(row, c == 0 ? from : to);
          QTest::mouseClick(grades->viewport(), Qt::LeftButton, {}, grades->visualRect(cell).center());
          clerk::TypeCell(grades, QString::number(bands[row][c]));
        }
      if (!step("post grades", save())) return;
      if (!step("result default page", page(QStringLiteral("Result Default")) && Press(w, NavBtn::nbEdit))) return;
      TypeInto(w, "edtPASSLEV", QStringLiteral("40"));
      for (const char* box : {"chkTest1", "chkTest2", "chkClsRank1", "chkStdRank1", "chkClsTestR", "chkStdTestR"})
        if (auto* b = Find<QCheckBox>(w, box); !step(QLatin1String(box), b->isChecked() || (clerk::Click(b) && b->isChecked())))
          return;
      step("post result default", save());
    });
    QVERIFY2(runModal(script, QStringLiteral("frmStdSub")), qPrintable(script.Unexpected.join(u'|')));
    QVERIFY2(steps.isEmpty(), qPrintable(steps.join(u'\n')));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM StdSubj WHERE Standard = '4' AND SubType = 'M' AND Calc = 1")).toInt(), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT TDesc FROM TestFile WHERE Standard = '4' AND TestNo = 1")).toString().trimmed(),
             QStringLiteral("Ujian 1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM StdSubj WHERE Standard = '4' AND TestNo1 = 1 AND TestNo2 = 1")).toInt(), 3);
    // Every band typed is kept, not only the first.
    QCOMPARE(scalar(QStringLiteral("SELECT LIST(TRIM(Grade) || ':' || CAST(MarkFrom AS INTEGER) || '-' || CAST(MarkTo AS INTEGER), ' ') FROM "
                                   "(SELECT Grade, MarkFrom, MarkTo FROM GradeTbl WHERE Standard = '4' AND MarkTo > 0 ORDER BY MarkFrom DESC)"))
                 .toString(),
             QStringLiteral("A:80-100 B:60-79 C:40-59 D:0-39"));
    QCOMPARE(scalar(QStringLiteral("SELECT PassLev FROM ResultDef WHERE Standard = '4'")).toInt(), 40);
    const int rankings = 1 | (1 << 1) | (1 << 18) | (1 << 19) | (1 << 24) | (1 << 25);
    QCOMPARE(scalar(QStringLiteral("SELECT DefTest FROM ResultDef WHERE Standard = '4'")).toInt() & rankings, rankings);
  }

  // Two days of the register of 4A in Attendance Processing: the class chosen, the date typed,
  // Tab into the grid (the roll is listed, everyone present, each pupil's No. his seat), S010
  // marked "Sakit".
  void attendanceRegister() {
    for (const char* day : {"15/12/2026", "16/12/2026"}) {
      QWidget* w = open(QStringLiteral("frmAbsent"));
      QVERIFY(w);
      QVERIFY2(Press(w, NavBtn::nbInsert), day);
      QVERIFY(Choose(Find<QComboBox>(w, "cboClass"), QStringLiteral("4A")));
      TypeInto(w, "dtpAbsDate", QLatin1String(day));
      auto* grid = Find<DBGrid>(w, "grdDetail");
      QTRY_COMPARE(grid->model()->rowCount(), 5);
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(day) + u':' + msgs_->Texts.join(u'|')));
      const int type = grid->Model()->ColumnOf(QStringLiteral("AbsType"));
      const int stu = grid->Model()->ColumnOf(QStringLiteral("StuID"));
      int row = -1;
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, stu).data().toString() == u"S010") row = r;
      QVERIFY(row >= 0);
      // Each pupil's seat number, as Student Maintenance gave it, while edited, saved and edited again.
      const QString seats = QStringLiteral("S006:1 S007:2 S008:3 S009:4 S010:5");
      QCOMPARE(registerNumbers(grid), seats);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, type)).center());
      clerk::TypeCell(grid, QStringLiteral("S"));
      QCOMPARE(registerNumbers(grid), seats);
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(QLatin1String(day) + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(QLatin1String(day) + u':' + msgs_->Texts.join(u'|')));
      QCOMPARE(registerNumbers(grid), seats);
      QVERIFY(Press(w, NavBtn::nbEdit));
      QCOMPARE(registerNumbers(grid), seats);
      QVERIFY(Press(w, NavBtn::nbCancel));
      w->close();
    }
    // Opened again, the register shown numbers its pupils by seat.
    QWidget* w = open(QStringLiteral("frmAbsent"));
    QVERIFY(w);
    QCOMPARE(Find<QLineEdit>(w, "dtpAbsDate")->text(), QStringLiteral("16/12/2026"));
    QCOMPARE(registerNumbers(Find<DBGrid>(w, "grdDetail")), QStringLiteral("S006:1 S007:2 S008:3 S009:4 S010:5"));
    w->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Absent WHERE Class = '4A'")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM AbsentD WHERE Class = '4A' AND StuID = 'S010' AND AbsType = 'S'")).toInt(), 2);
  }

  // The three mark sheets of 4A for test 1 in Mark Sheet Processing: the key typed, the marks
  // typed down the column with Enter (S010, absent, left blank), saved; a sheet opened again
  // shows the marks as typed, twenty pupils' rows in sight.
  void markSheets() {
    const QStringList pupils{"S006", "S007", "S008", "S009"};
    const QMap<QString, QList<int>> marks{{"BM", {45, 50, 55, 80}}, {"BI", {60, 70, 65, 75}}, {"MT", {100, 90, 85, 95}}};
    QWidget* w = open(QStringLiteral("frmMark"));
    QVERIFY(w);
    auto* grid = Find<DBGrid>(w, "grdDetail");
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
      QVERIFY(Press(w, NavBtn::nbInsert));
      QVERIFY(Choose(Find<QComboBox>(w, "cboClass"), QStringLiteral("4A")));
      auto* subject = Find<TLookupComboDlg>(w, "cboSubject");
      clerk::Retype(subject->Edit(), it.key());
      clerk::Tab(subject->Edit());
      TypeInto(w, "edtTestYear", QStringLiteral("2026"));
      auto* test = Find<QAbstractSpinBox>(w, "spnTestNo");
      clerk::Retype(test, QStringLiteral("1"));
      clerk::Tab(test);
      QTRY_COMPARE(grid->model()->rowCount(), 5);
      QVERIFY2(errors().isEmpty(), qPrintable(it.key() + u':' + msgs_->Texts.join(u'|')));
      const int mark = grid->Model()->ColumnOf(QStringLiteral("Mark"));
      QVERIFY(mark >= 0);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, mark)).center());
      for (int m : it.value()) clerk::TypeCell(grid, QString::number(m));
      QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(it.key() + u':' + msgs_->Texts.join(u'|')));
      QVERIFY2(errors().isEmpty(), qPrintable(it.key() + u':' + msgs_->Texts.join(u'|')));
    }
    w->close();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
      for (int p = 0; p < pupils.size(); ++p)
        QCOMPARE(scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE Class = '4A' AND Subject = ? AND TestYear = 2026 "
                                       "AND TestNo = 1 AND StuID = ?"),
                        {it.key(), pupils[p]})
                     .toDouble(),
                 double(it.value()[p]));
    QCOMPARE(scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE Subject = 'BM' AND StuID = 'S010'")).toInt(), -1);
    // Opened again: the last sheet shows its marks.
    w = open(QStringLiteral("frmMark"));
    QVERIFY(w);
    grid = Find<DBGrid>(w, "grdDetail");
    QVERIFY(grid->model()->rowCount() == 5);
    const int mark = grid->Model()->ColumnOf(QStringLiteral("Mark"));
    QStringList shown;
    for (int r = 0; r < 5; ++r) shown << grid->model()->index(r, mark).data().toString().trimmed();
    QVERIFY2(shown.join(u',').startsWith(QStringLiteral("45,50,55,80")) || shown.join(u',').startsWith(QStringLiteral("60,70,65,75")) ||
                 shown.join(u',').startsWith(QStringLiteral("100,90,85,95")),
             qPrintable(shown.join(u',')));
    shot(QStringLiteral("mark-sheet"));
    // On the office's screen the sheet shows a class's worth of pupils at once, within the screen.
    QVERIFY2(fits(w), qPrintable(w->objectName()));
    QVERIFY2(grid->viewport()->height() / grid->rowHeight(0) >= 20,
             qPrintable(QStringLiteral("%1 rows in sight").arg(grid->viewport()->height() / grid->rowHeight(0))));
    w->close();
  }

  // BM's sheet of 4A exported as a CSV file with its marks, into the folder Set Path offers (the
  // school's data folder): a header of the ten columns and, for each pupil, one value for each.
  void markSheetExport() {
    auto* w = open(QStringLiteral("frmMarkEx"));
    QVERIFY(w);
    QVERIFY2(fits(w), qPrintable(w->objectName()));
    clerk::Retype(Find<TLookupComboDlg>(w, "cboFromClass")->Edit(), QStringLiteral("4a"));
    clerk::Tab(Find<TLookupComboDlg>(w, "cboFromClass")->Edit());
    clerk::Retype(Find<TLookupComboDlg>(w, "cboFromSubj")->Edit(), QStringLiteral("bm"));
    clerk::Tab(Find<TLookupComboDlg>(w, "cboFromSubj")->Edit());
    QVERIFY(clerk::Click(Find<QAbstractButton>(w, "rbCsv")));
    QVERIFY(clerk::Click(Find<QAbstractButton>(w, "chkExMark")));
    ModalScript script;
    script.Expect(QStringLiteral("frmSetPath"), [](QWidget* dlg) { qobject_cast<QDialog*>(dlg)->accept(); });
    script.Start();
    QVERIFY(clerk::Click(Find<QAbstractButton>(w, "btnDataBase")));
    script.Stop();
    QVERIFY2(script.Done() && script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join(u'|')));
    const QString file = Find<QLineEdit>(w, "edtDataBase")->text();
    QVERIFY2(file.endsWith(QStringLiteral("4ABM-20261.csv")), qPrintable(file));
    shot(QStringLiteral("mark-export"));
    QVERIFY(clerk::Click(Button(w, QStringLiteral("Export"))));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    w->close();
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("TITLE,SEQNO,CODE,NAME,CNAME,SEX,Mark,GRADE,MARKS,GRED"));
    // No name of this class holds a comma: the commas count the values.
    for (const QString& line : lines) QVERIFY2(line.count(u',') == 9, qPrintable(line));
    QVERIFY2(lines[1].startsWith(QStringLiteral("\"4ABM-20261\",1,\"S006\",\"NURUL HUDA\"")), qPrintable(lines[1]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(",\"45\",\"\",45,\"\"")), qPrintable(lines[1]));  // graded by the ranking
  }

  // The ranking of standard 4 and the result calculation of 4A for semester 1 run to their end.
  void rankingAndResults() {
    QWidget* w = open(QStringLiteral("frmRank"));
    QVERIFY(w);
    clerk::Retype(Find<QAbstractSpinBox>(w, "spnStd"), QStringLiteral("4"));
    QVERIFY(clerk::Click(Button(w, QStringLiteral("Start"))));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY2(msgs_->Texts.contains(QStringLiteral("Process Student Ranking for Standard 4 ?")), qPrintable(msgs_->Texts.join(u'|')));
    w->close();
    msgs_->Texts.clear();
    w = open(QStringLiteral("frmResht"));
    QVERIFY(w);
    clerk::Retype(Find<TLookupComboDlg>(w, "cboFromClass")->Edit(), QStringLiteral("4A"));
    clerk::Retype(Find<TLookupComboDlg>(w, "cboToClass")->Edit(), QStringLiteral("4A"));
    QVERIFY(clerk::Click(Button(w, QStringLiteral("Start"))));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    w->close();
  }

  // A report window opened through the menu, its criteria set by the caller, previewed with its
  // Preview button and written to a PDF file: the PDF's text ("<...>" when it failed).
  QString print(const QString& item, const std::function<void(QWidget*)>& criteria) {
    return print(qobject_cast<TrepRbRep*>(open(item)), item, criteria);
  }
  // The same for a report window already open (one a window's Print button opened); the PDF file
  // takes the name `file`.
  QString print(TrepRbRep* r, const QString& file, const std::function<void(QWidget*)>& criteria) {
    if (!r) return QStringLiteral("<no window>");
    (void)QTest::qWaitForWindowExposed(r);
    if (!fits(r)) return QStringLiteral("<off the screen>");
    criteria(r);
    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    clerk::Click(r->btnPreview);
    if (!previewed) return QStringLiteral("<not previewed: ") + msgs_->Texts.join(u'|') + u'>';
    const QString keep = qEnvironmentVariable("QV_PDF_DIR");
    const QString text = qvtest::RenderToPdf(*r, QDir(keep.isEmpty() ? temp_.path() : keep).filePath(file + QStringLiteral(".pdf")));
    r->close();
    return text;
  }
  static void typeCode(QWidget* w, const char* name, const QString& code) {
    auto* box = Find<QComboBox>(w, name);
    clerk::Retype(box, code);
    clerk::Tab(box);
  }

  // The printed figures, against what was typed: the attendance sheet of December (4A: five pupils,
  // school days 1-4, 7-11 and 14-16 December up to the work date, S010 sick on the 15th and 16th),
  // the report card of S009 for semester 1 and the monthly result sheet of test 1.
  void printedFigures() {
    const QString sheet = print(QStringLiteral("repAttSheetLs"), [](QWidget* w) { typeCode(w, "cboClass", QStringLiteral("4A")); });
    QVERIFY2(!sheet.startsWith(u'<'), qPrintable(sheet));
    for (const QString& want : {QStringLiteral("Jadual Kedatangan Murid Bagi Bulan Disember, Tahun 2026"),
                                QStringLiteral("Kelas: 4A  Empat 'Cemerlang'"), QStringLiteral("S010 CHONG KAR YAN P"),
                                QStringLiteral("Jumlah yang tidak hadir")})
      QVERIFY2(sheet.contains(want), qPrintable(want + QStringLiteral(" missing in:\n") + sheet));
    // Worked out by hand: every school day of December up to the work date (the 16th) counts,
    // nothing after it; S010 was absent on two of them, before December on none.
    const auto lineOf = [&sheet](const QString& id) {
      for (const QString& line : sheet.split(u'\n'))
        if (line.contains(id)) return line.section(id, 1).simplified();  // after the row number
      return QString();
    };
    const auto present = [](const QString& line) { return line.split(u' ').count(QStringLiteral("1")); };
    for (const auto& [id, days, totals] : {std::tuple{"S006", 12, "0 0 0"}, std::tuple{"S010", 10, "2 0 2"}}) {
      const QString line = lineOf(QLatin1String(id));
      QVERIFY2(line.endsWith(QLatin1String(totals)) && present(line) == days, qPrintable(line));
    }
    const QString card = print(QStringLiteral("repRepCrd"), [](QWidget* w) {
      typeCode(w, "cboFromClass", QStringLiteral("4A"));
      typeCode(w, "cboToClass", QStringLiteral("4A"));
      Choose(Find<QComboBox>(w, "cboPeriod"), QStringLiteral("Semester 1"));
    });
    QVERIFY2(!card.startsWith(u'<'), qPrintable(card));
    // Semester 1 (5 January to 29 May) had no register and no holiday: 145 school days attended.
    for (const QString& want : {QStringLiteral("REPORT CARD - SEMESTER 1  2026"), QStringLiteral("Ujian 1"),
                                QStringLiteral("Name : MOHD FAIZ \"ALONG\"   Student ID : S009"),
                                QStringLiteral("Attendance : Semester 1 145/145"), QStringLiteral("Co-curriculum : -"),
                                QStringLiteral("Date : 16/12/2026")})
      QVERIFY2(card.contains(want), qPrintable(want + QStringLiteral(" missing in:\n") + card));
    QVERIFY2(!card.contains(QStringLiteral("(F)")), qPrintable(card));
    const QString result = print(QStringLiteral("repMonResult"), [](QWidget* w) {
      typeCode(w, "cboFromClass", QStringLiteral("4A"));
      typeCode(w, "cboToClass", QStringLiteral("4A"));
    });
    QVERIFY2(!result.startsWith(u'<'), qPrintable(result));
    // Pass Level Mark 40 and the bands typed in Standard Maintenance: every mark typed passes, S010
    // took no test; BM 45, 50, 55 are C and 80 is A.
    for (const QString& want :
         {QStringLiteral("MONTHLY RESULT SHEET - Ujian 1 2026"),
          QStringLiteral("Summary 4A : students 5, passed all 4 (80%), passed some 0, failed all 0 (0%)"),
          QStringLiteral("BM: 4 graded, A 1 (25%), B 0 (0%), C 3 (75%), D 0 (0%)"), QStringLiteral("passed 4 (100%), failed 0 (0%)"),
          QStringLiteral("MT: 4 graded, A 4 (100%)")})
      QVERIFY2(result.contains(want), qPrintable(want + QStringLiteral(" missing in:\n") + result));
  }

  // A report's preview is modal and opens below the main window's menu and tool bars, within the
  // office's screen, as every window does: the menu stays in sight while it is open.
  void previewBelowTheMenu() {
    auto* r = qobject_cast<TrepRbRep*>(open(QStringLiteral("repAttSheetLs")));
    QVERIFY(r);
    typeCode(r, "cboClass", QStringLiteral("4A"));
    ModalScript script;
    bool modal = false, placed = false;
    script.Expect(QStringLiteral("frmPreview"), [&](QWidget* m) {
      modal = m->isModal();
      placed = fits(m);
      shot(QStringLiteral("preview"));
      if (auto* d = qobject_cast<QDialog*>(m)) d->accept();
    });
    script.Start();
    QVERIFY(clerk::Click(r->btnPreview));
    script.Stop();
    QVERIFY2(script.Done() && script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join(u'|') + msgs_->Texts.join(u'|')));
    QVERIFY(modal);
    QVERIFY(placed);
    r->close();
  }

  // The year end of a school that keeps the results of standard 4 alone (the other standards'
  // result settings taken away): refused before it changes anything, the message saying where
  // they are made.
  void yearEndNeedsResultSettings() {
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM ResultDef WHERE Standard <> '4'"));
    QWidget* w = open(QStringLiteral("frmYearEnd"));
    QVERIFY(w);
    QVERIFY2(fits(w), qPrintable(w->objectName()));
    msgs_->Texts.clear();
    QVERIFY(clerk::Click(Button(w, QStringLiteral("Start"))));
    QCOMPARE(errors(), QStringLiteral("No Result Setting for Standard 1 !\nPlease define it before the Year End Process: Setup > "
                                      "Standard Maintenance > Result Default > Generate ALL."));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Class IN ('1A', '4A') AND GYear = 0")).toInt(), 10);
    w->close();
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
    // Names are kept in capitals, as the student window stores them.
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Student WHERE Code = 'S009'")).toString(),
             QStringLiteral("MOHD FAIZ \"ALONG\""));
    QCOMPARE(scalar(QStringLiteral("SELECT CName FROM Student WHERE Code = 'S010'")).toString(), QStringLiteral("张嘉欣"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 10);
    QCOMPARE(scalar(QStringLiteral("SELECT SubjTch FROM ClassD WHERE Code = '6A' AND Subject = 'BI'")).toString(),
             QStringLiteral("T02"));
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Teacher WHERE Code = 'T03'")).toString(), QStringLiteral("Rajesh a/l Kumar"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday")).toInt(), 4);
    QCOMPARE(scalar(QStringLiteral("SELECT ROC_No FROM Company")).toString().trimmed(), QStringLiteral("ABC1234"));
    QCOMPARE(scalar(QStringLiteral("SELECT StDate1 FROM SysConfig")).toDate(), QDate(2026, 1, 5));
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Parent WHERE IcNo = '800312105888'")).toString(),
             QStringLiteral("Zainab \"Kak Nab\" binti Ahmad"));
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Parent WHERE IcNo = '780515105123'")).toString(), QStringLiteral("Ismail bin Ja'afar"));
    QCOMPARE(scalar(QStringLiteral("SELECT CName FROM Parent WHERE IcNo = '810211145777'")).toString(), QStringLiteral("张伟杰"));
    QCOMPARE(scalar(QStringLiteral("SELECT Income FROM Parent WHERE IcNo = '830404145568'")).toDouble(), 2100.75);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE FIcNo = '780515105123'")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT MIcNo FROM Student WHERE Code = 'S009'")).toString(), QStringLiteral("800312105888"));
    QCOMPARE(scalar(QStringLiteral("SELECT Income FROM Student WHERE Code = 'S002'")).toDouble(), 7300.75);
    QCOMPARE(storedFees(), QStringLiteral("S006:R0001:35.50 S007:R0002:35.50 S008:R0003:17.75 S009:R0004:35.50 S010:R0101:35.50"));
  }

  // The mid-term intake, a day of February: the office's clerk, with Add and Edit in Student and
  // Teacher Maintenance and the teachers' log but no print right, logs in on work date
  // 09/02/2026. The new pupil starts on that day and so does the new teacher; the clerk's Print
  // is refused and prints nothing; a teacher's sign-in typed "0745" is 07:45 of that day.
  void clerkMidTerm() {
    const QDate workDate(2026, 2, 9);
    {
      TdmUser users(db());
      const TRightsMap granted{{QStringLiteral("FRMSTU"), 1 | 2},
                               {QStringLiteral("FRMTCH"), 1 | 2},
                               {QStringLiteral("FRMTCHLOG"), 1 | 2},
                               {QStringLiteral("REPSTUBYCLASS"), 0}};
      QSet<QString> grantable;
      for (auto it = granted.begin(); it != granted.end(); ++it) grantable.insert(it.key());
      QV_GUARD(users.SaveUser({QStringLiteral("KERANI"), QStringLiteral("Kerani Pejabat"), QString()}, true,
                              QStringLiteral("Kerani-2026"), grantable, granted, false));
    }
    CloseAllForms(false);
    ModalScript script;
    login(script, QStringLiteral("Kerani-2026"), false, QStringLiteral("kerani"), workDate);
    QVERIFY2(runModal(script, QStringLiteral("mniLogin")), qPrintable(script.Unexpected.join(u'|')));
    QCOMPARE(SysMem->UserCode, QStringLiteral("KERANI"));
    QVERIFY(!SysMem->Supervisor);
    QCOMPARE(SysMem->WorkDate, workDate);
    msgs_->Texts.clear();

    // A pupil of the intake: his Starting Date is the work date, with nothing asked.
    QWidget* w = open(QStringLiteral("frmStu"));
    QVERIFY(w);
    QVERIFY(Choose(Find<QComboBox>(w, "cboKelas"), QStringLiteral("1B")));
    QVERIFY(Press(w, NavBtn::nbInsert));
    TypeInto(w, "edtCODE", QStringLiteral("S011"));
    QCOMPARE(Find<QLineEdit>(w, "edtStartDate")->text(), QStringLiteral("09/02/2026"));
    shot(QStringLiteral("intake-starting-date"));
    TypeInto(w, "edtNAME", QStringLiteral("Nur Iman binti Hassan"));
    QVERIFY(Choose(Find<QComboBox>(w, "cboSex"), QStringLiteral("P")));
    TypeInto(w, "edtBCERT", QStringLiteral("BCS011"));
    TypeInto(w, "edtBDATE", QStringLiteral("14/07/2019"));
    QVERIFY(Choose(Find<QComboBox>(w, "cboRace"), QStringLiteral("M")));
    QVERIFY(Choose(Find<QComboBox>(w, "cboReligion"), QStringLiteral("I")));
    QVERIFY(Choose(Find<QComboBox>(w, "cboNatnalty"), QStringLiteral("MALAYSIA")));
    QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("SELECT RegDate FROM Student WHERE Code = 'S011'")).toDate(), workDate);
    // Print without the print right: refused, and no listing opens.
    QVERIFY(clerk::Click(Find<QAbstractButton>(w, "sBtnPrint")));
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("You have no rights to print record !")});
    QVERIFY(!FindFormByName(QStringLiteral("repStuByClass")));
    msgs_->Texts.clear();
    w->close();

    // A teacher who joins that day starts on it.
    w = open(QStringLiteral("frmTch"));
    QVERIFY(w);
    QVERIFY(Press(w, NavBtn::nbInsert));
    TypeInto(w, "edtCode", QStringLiteral("T04"));
    TypeInto(w, "edtName", QStringLiteral("Lee Mei Fong"));
    TypeInto(w, "edtCName", QStringLiteral("李美芳"));
    TypeInto(w, "edtIcNo", QStringLiteral("900505105432"));
    QVERIFY(Choose(Find<QComboBox>(w, "cboSex"), QStringLiteral("Perempuan")));
    QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("SELECT RegDate FROM Teacher WHERE Code = 'T04'")).toDate(), workDate);
    w->close();

    // Her first sign-in, typed into the log of the day: the hour too.
    w = open(QStringLiteral("frmTchLog"));
    QVERIFY(w);
    auto* grid = Find<DBGrid>(w, "grdTchLog");
    QVERIFY(grid);
    QVERIFY(Press(w, NavBtn::nbInsert));
    const auto cell = [&](const char* field) {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                        grid->visualRect(grid->model()->index(grid->currentIndex().row(), grid->Model()->ColumnOf(QLatin1String(field))))
                            .center());
    };
    cell("TCHID");
    clerk::TypeCell(grid, QStringLiteral("T04"));
    cell("LOGDATE");
    clerk::TypeCell(grid, QStringLiteral("0745"));
    shot(QStringLiteral("sign-in-typed"));
    QVERIFY2(Press(w, NavBtn::nbPost), qPrintable(msgs_->Texts.join(u'|')));
    QVERIFY2(errors().isEmpty(), qPrintable(msgs_->Texts.join(u'|')));
    QCOMPARE(scalar(QStringLiteral("SELECT LogDate FROM TchLog WHERE TchID = 'T04'")).toDateTime(), QDateTime(workDate, QTime(7, 45)));
    w->close();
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
