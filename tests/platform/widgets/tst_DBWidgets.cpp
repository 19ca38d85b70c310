// The data-aware edits, the navigator and the grid over an in-memory dataset.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QScopeGuard>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/TimeBox.h"
#include "tests/support/Clerk.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

class tst_DBWidgets : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> hook_;
  QStringList shown_;
  QMessageBox::StandardButton answer_ = QMessageBox::Ok;
  std::unique_ptr<QWidget> win_;
  MemDataset* ds_ = nullptr;
  DataSource* src_ = nullptr;

  void makeData() {
    win_ = std::make_unique<QWidget>();
    new QVBoxLayout(win_.get());
    ds_ = new MemDataset(win_.get());
    ds_->AddField(QStringLiteral("Code"), FieldType::String, 5);
    ds_->AddField(QStringLiteral("Name"), FieldType::String, 30);
    ds_->AddField(QStringLiteral("HDate"), FieldType::Date);
    ds_->AddField(QStringLiteral("Flag"), FieldType::String, 1);
    ds_->AddField(QStringLiteral("Sex"), FieldType::String, 1);
    ds_->AddField(QStringLiteral("HTime"), FieldType::Time);
    ds_->CreateDataSet();
    ds_->AppendRecord({QStringLiteral("A"), QStringLiteral("Ali"), QDate(2020, 1, 2), QStringLiteral("Y"), QStringLiteral("M"),
                       QTime(7, 30)});
    ds_->AppendRecord({QStringLiteral("B"), QStringLiteral("Bala"), QVariant(), QStringLiteral("N"), QStringLiteral("F"),
                       QVariant()});
    ds_->First();
    src_ = new DataSource(ds_, win_.get());
  }
  template <class W>
  W* add(W* w) {
    win_->layout()->addWidget(w);
    return w;
  }
  // Clears an edit as a user would (select all, delete) and types into it.
  static void retype(QWidget* w, const QString& keys) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClicks(w, keys);
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  void showWin() {
    win_->show();
    QApplication::setActiveWindow(win_.get());
    QVERIFY(QTest::qWaitForWindowActive(win_.get()));
  }

 private Q_SLOTS:
  void initTestCase() {
    hook_.emplace([this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      shown_ << text;
      return answer_;
    });
  }
  void cleanupTestCase() { hook_.reset(); }
  void init() {
    shown_.clear();
    answer_ = QMessageBox::Ok;
    makeData();
  }
  void cleanup() { win_.reset(); }

  // A code typed and left: the name looked up by it and a field worked out of it show at once,
  // before the row is posted, while another edit's text still being typed stays as typed.
  void lookedUpNameFollowsTheTypedCode() {
    auto* codes = new MemDataset(win_.get());
    codes->AddField(QStringLiteral("Code"), FieldType::String, 12);
    codes->AddField(QStringLiteral("Name"), FieldType::String, 30);
    codes->CreateDataSet();
    codes->AppendRecord({QStringLiteral("780515105123"), QStringLiteral("Ismail bin Ja'afar")});
    codes->AppendRecord({QStringLiteral("820303085566"), QStringLiteral("Lim Ah Huat")});
    auto* pupils = new MemDataset(win_.get());
    pupils->AddField(QStringLiteral("FIcNo"), FieldType::String, 12);
    pupils->AddField(QStringLiteral("Remark"), FieldType::String, 30);
    pupils->AddLookupField(QStringLiteral("FName"), FieldType::String, 30, QStringLiteral("FIcNo"), codes, QStringLiteral("Code"),
                           QStringLiteral("Name"));
    pupils->AddCalcField(QStringLiteral("IcLength"), FieldType::Integer, 0);
    pupils->OnCalcFields = [](Dataset& d) {
      d.FieldByName(QStringLiteral("IcLength")).SetValue(d.FieldByName(QStringLiteral("FIcNo")).AsString().size());
    };
    pupils->CreateDataSet();
    pupils->AppendRecord({QStringLiteral("780515105123"), QString()});
    auto* src = new DataSource(pupils, win_.get());
    auto* ic = add(new DBEdit(src, QStringLiteral("FIcNo")));
    auto* name = add(new DBEdit(src, QStringLiteral("FName")));
    auto* length = add(new DBEdit(src, QStringLiteral("IcLength")));
    auto* remark = add(new DBEdit(src, QStringLiteral("Remark")));
    showWin();
    QCOMPARE(name->text(), QStringLiteral("Ismail bin Ja'afar"));
    retype(remark, QStringLiteral("typed"));  // not left yet
    retype(ic, QStringLiteral("820303085566"));
    QTest::keyClick(ic, Qt::Key_Tab);
    QCOMPARE(pupils->State(), DataSetState::Edit);
    QCOMPARE(name->text(), QStringLiteral("Lim Ah Huat"));
    retype(ic, QStringLiteral("8203"));
    QTest::keyClick(ic, Qt::Key_Tab);
    QCOMPARE(name->text(), QString());
    QCOMPARE(length->text(), QStringLiteral("4"));
    QCOMPARE(remark->text(), QStringLiteral("typed"));
  }

  // An amount of money shows as money ("3,500.50") until the edit is entered; entered, it is
  // typed over as a number, and left it shows as money again.
  void moneyShowsAsMoneyUntilEntered() {
    auto* amounts = new MemDataset(win_.get());
    amounts->AddField(QStringLiteral("Code"), FieldType::String, 5);
    amounts->AddField(QStringLiteral("Income"), FieldType::Float).DisplayFormat = QStringLiteral("#,##0.00");
    amounts->CreateDataSet();
    amounts->AppendRecord({QStringLiteral("A"), 3500.5});
    auto* src = new DataSource(amounts, win_.get());
    auto* code = add(new DBEdit(src, QStringLiteral("Code")));
    auto* income = add(new DBEdit(src, QStringLiteral("Income")));
    showWin();
    QCOMPARE(income->text(), QStringLiteral("3,500.50"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), income);
    QCOMPARE(income->text(), QStringLiteral("3500.5"));
    QCOMPARE(income->selectedText(), QStringLiteral("3500.5"));  // Tab selects it to be typed over
    QTest::keyClick(income, Qt::Key_Tab);
    QCOMPARE(income->text(), QStringLiteral("3,500.50"));
    QCOMPARE(amounts->State(), DataSetState::Browse);
    retype(income, QStringLiteral("2100.75"));
    QTest::keyClick(income, Qt::Key_Tab);
    QCOMPARE(amounts->FieldByName(QStringLiteral("Income")).AsFloat(), 2100.75);
    QCOMPARE(income->text(), QStringLiteral("2,100.75"));
  }

  // Typing starts the edit; leaving writes back; the row's change reloads the edit.
  void editWritesBack() {
    auto* edt = add(new DBEdit(src_, QStringLiteral("Name")));
    auto* other = add(new DBEdit(src_, QStringLiteral("Code")));
    showWin();
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    QCOMPARE(edt->maxLength(), 30);
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("Aminah"));
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Ali"));
    other->setFocus();
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Aminah"));
    ds_->Cancel();
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    ds_->Next();
    QCOMPARE(edt->text(), QStringLiteral("Bala"));
    // A pending text reaches the field when the dataset posts.
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("x"));
    ds_->Post();
    QVERIFY(ds_->FieldByName(QStringLiteral("Name")).AsString().endsWith(u'x'));
  }

  // A name longer than its box shows its start once stored, and on every row moved to (it showed
  // its end: "MMAD ADAM BIN ABDULLAH").
  void longTextShowsItsStart() {
    auto* edt = add(new DBEdit(src_, QStringLiteral("Name")));
    auto* other = add(new DBEdit(src_, QStringLiteral("Code")));
    edt->setFixedWidth(60);
    showWin();
    retype(edt, QStringLiteral("Muhammad Adam bin Abdullah"));
    other->setFocus();
    ds_->Post();
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Muhammad Adam bin Abdullah"));
    QCOMPARE(edt->cursorPosition(), 0);
    ds_->Next();
    ds_->Prior();
    QCOMPARE(edt->text(), QStringLiteral("Muhammad Adam bin Abdullah"));
    QCOMPARE(edt->cursorPosition(), 0);
    // Typing is not disturbed: the cursor stays where the clerk types.
    edt->setFocus();
    edt->end(false);
    QTest::keyClicks(edt, QStringLiteral(" Jr"));
    QCOMPARE(edt->cursorPosition(), edt->text().size());
  }

  // A refused value shows the field's message and keeps the focus; the field keeps its value. A
  // second edit holding a refused text of its own (typed in while the first held the focus) does
  // not take the focus back in turn (the two did so without end, until the program died).
  void validationKeepsFocus_data() {
    QTest::addColumn<bool>("otherRefused");
    QTest::newRow("one refused text") << false;
    QTest::newRow("two refused texts") << true;
  }
  void validationKeepsFocus() {
    QFETCH(bool, otherRefused);
    for (const char* name : {"Code", "Name"})
      ds_->FieldByName(QLatin1String(name)).OnValidate = [](Field& f) {
        if (f.AsString() == QStringLiteral("BAD")) throw EQuorvelError(f.FieldName() + QStringLiteral(" Not Valid !"));
      };
    auto* edt = add(new DBEdit(src_, QStringLiteral("Code")));
    auto* other = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("BAD"));
    if (otherRefused) {
      other->selectAll();
      QTest::keyClicks(other, QStringLiteral("BAD"));
    }
    other->setFocus();
    QCOMPARE(shown_, QStringList{QStringLiteral("Code Not Valid !")});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edt));
    QCOMPARE(ds_->FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("A"));
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Ali"));
  }

  // Rights: a dataset that refuses edits leaves the edit's text as it was.
  void refusedEditRevertsText() {
    ds_->SetRightsProvider([] { return 1; });  // add only
    auto* edt = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("z"));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to edit record !")});
    QCOMPARE(edt->text(), QStringLiteral("Ali"));
    QCOMPARE(ds_->State(), DataSetState::Browse);
  }

  void maskedEdit() {
    auto* edt = add(new DBMaskEdit(QStringLiteral("&&&"), nullptr));
    edt->SetDataSource(src_);
    edt->SetDataField(QStringLiteral("Code"));
    showWin();
    edt->setFocus();
    edt->selectAll();
    QTest::keyClicks(edt, QStringLiteral("a1b"));
    QCOMPARE(edt->text(), QStringLiteral("AB"));  // the digit is refused, letters made capitals
  }

  // The date edit shows "dd/MM/yyyy", an empty date as blank, and writes NULL for it.
  void dateEdit() {
    auto* de = add(new DBDateEdit);
    de->SetDataSource(src_);
    de->SetDataField(QStringLiteral("HDate"));
    showWin();
    QCOMPARE(de->text(), QStringLiteral("02/01/2020"));
    QCOMPARE(de->Value(), QDate(2020, 1, 2));
    ds_->Next();
    QVERIFY(!de->Value().isValid());
    QVERIFY(de->displayText().count(u'/') == 2 && !de->displayText().contains(QStringLiteral("100")));
    de->SetValue(QDate(2021, 12, 31));
    QCOMPARE(ds_->State(), DataSetState::Edit);
    ds_->Post();
    QCOMPARE(ds_->FieldByName(QStringLiteral("HDate")).AsDate(), QDate(2021, 12, 31));
    de->SetValue(QDate());
    ds_->Post();
    QVERIFY(ds_->FieldByName(QStringLiteral("HDate")).IsNull());
  }

  // What a clerk types into a date edit, then Tab: a date with or without its slashes is
  // written and the focus moves on; an empty field is no date; a text that is no date is
  // refused with a message naming the field, keeps the focus and leaves the field as it was.
  void dateTyped_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("stored");  // none: an empty field
    QTest::addColumn<QString>("message");
    QTest::newRow("no slashes") << "15031980" << QVariant(QDate(1980, 3, 15)) << "";
    QTest::newRow("slashes") << "15/03/1980" << QVariant(QDate(1980, 3, 15)) << "";
    QTest::newRow("leap day") << "29022020" << QVariant(QDate(2020, 2, 29)) << "";
    QTest::newRow("short day and month") << "1/3/1980" << QVariant(QDate(1980, 3, 1)) << "";
    QTest::newRow("empty") << "" << QVariant() << "";
    QTest::newRow("no such day") << "31/02/2020" << QVariant(QDate(2020, 1, 2)) << "is not a valid date value for %1";
    QTest::newRow("no such month") << "01131999" << QVariant(QDate(2020, 1, 2)) << "is not a valid date value for %1";
    QTest::newRow("short year") << "150380" << QVariant(QDate(2020, 1, 2)) << "is not a valid date value for %1";
  }
  void dateTyped() {
    QFETCH(QString, keys);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    auto* de = add(new DBDateEdit);
    de->SetDataSource(src_);
    de->SetDataField(QStringLiteral("HDate"));
    ds_->FieldByName(QStringLiteral("HDate")).SetDisplayLabel(QStringLiteral("Holiday"));
    auto* next = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    retype(de, keys);
    QCOMPARE(ds_->State(), DataSetState::Edit);
    if (keys.size() == 8 && !keys.contains(u'/')) QCOMPARE(de->text(), keys.mid(0, 2) + u'/' + keys.mid(2, 2) + u'/' + keys.mid(4));
    QTest::keyClick(de, Qt::Key_Tab);
    Field& f = ds_->FieldByName(QStringLiteral("HDate"));
    if (message.isEmpty()) {
      QVERIFY(shown_.isEmpty());
      QCOMPARE(focused(), static_cast<QWidget*>(next));
      QCOMPARE(f.IsNull(), !stored.isValid());
      QCOMPARE(f.AsDate(), stored.toDate());
      QCOMPARE(de->Value(), stored.toDate());
      if (stored.isValid()) QCOMPARE(de->text(), QStringLiteral("%1").arg(stored.toDate().toString(QStringLiteral("dd/MM/yyyy"))));
      ds_->Post();
      QCOMPARE(f.AsDate(), stored.toDate());
    } else {
      QCOMPARE(shown_, QStringList{u'\'' + de->text() + QStringLiteral("' ") + message.arg(QStringLiteral("Holiday"))});
      QCOMPARE(focused(), static_cast<QWidget*>(de));
      QCOMPARE(f.AsDate(), stored.toDate());
      // Nor does the row post with it: the same message, once more, and the row stays in edit.
      shown_.clear();
      QVERIFY_THROWS_EXCEPTION(EQuorvelError, ds_->Post());
      QCOMPARE(ds_->State(), DataSetState::Edit);
      ds_->Cancel();
      QCOMPARE(de->text(), QStringLiteral("02/01/2020"));
    }
  }

  // A letter typed over a date shown ("xx/01/2026" from its day on) leaves the day as it was: the
  // date is not stored as if typed, the clerk is told, and the date typed over whole is taken.
  void letterTypedOverADate() {
    auto* de = add(new DBDateEdit);
    de->SetDataSource(src_);
    de->SetDataField(QStringLiteral("HDate"));
    ds_->FieldByName(QStringLiteral("HDate")).SetDisplayLabel(QStringLiteral("Date"));
    add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    Field& f = ds_->FieldByName(QStringLiteral("HDate"));
    const QDate before = f.AsDate();
    QVERIFY(before.isValid());
    de->setFocus(Qt::TabFocusReason);
    QTest::keyClick(de, Qt::Key_Home);
    QTest::keyClicks(de, QStringLiteral("xx/01/2026"));
    QTest::keyClick(de, Qt::Key_Tab);
    QCOMPARE(shown_, QStringList{QStringLiteral("A key typed into Date was refused (it takes digits only), so '") + de->text() +
                                 QStringLiteral("' is not what was typed. Check it and type it again.")});
    QCOMPARE(focused(), static_cast<QWidget*>(de));
    QCOMPARE(f.AsDate(), before);
    shown_.clear();
    QTest::keyClick(de, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(de, QStringLiteral("05012026"));
    QTest::keyClick(de, Qt::Key_Tab);
    QCOMPARE(shown_, QStringList());
    QCOMPARE(f.AsDate(), QDate(2026, 1, 5));
  }

  // A date typed from the day on over a date shown, without selecting it first: the short forms
  // with strokes ("2/1/2026") take no digit of the date that was there. Typed as a keyboard sends
  // it too: "^" is a stroke typed with Shift (its own press and release around it, as on a layout
  // with "/" over a digit), "<" a Backspace.
  void dateTypedOverADateShown_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("short day and month") << "2/1/2026" << QDate(2026, 1, 2);
    QTest::newRow("short day") << "5/01/2026" << QDate(2026, 1, 5);
    QTest::newRow("short month") << "15/3/2024" << QDate(2024, 3, 15);
    QTest::newRow("whole, with strokes") << "05/01/2026" << QDate(2026, 1, 5);
    QTest::newRow("whole, digits only") << "05012026" << QDate(2026, 1, 5);
    QTest::newRow("strokes typed with Shift") << "2^1^2026" << QDate(2026, 1, 2);
    QTest::newRow("Backspace mid-way") << "25<^1/2026" << QDate(2026, 1, 2);
  }
  void dateTypedOverADateShown() {
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    for (const bool dataAware : {true, false}) {
      auto* e = dataAware ? static_cast<QLineEdit*>(add(new DBDateEdit)) : add(new DateEdit);
      if (auto* de = qobject_cast<DBDateEdit*>(e)) {
        de->SetDataSource(src_);
        de->SetDataField(QStringLiteral("HDate"));
        ds_->Edit();
        ds_->FieldByName(QStringLiteral("HDate")).SetValue(QDate(2026, 12, 11));
      } else {
        static_cast<DateEdit*>(e)->setDate(QDate(2026, 12, 11));
      }
      add(new QLineEdit);
      showWin();
      e->setFocus(Qt::TabFocusReason);
      QTest::keyClick(e, Qt::Key_Home);
      for (const QChar ch : typed) {
        if (ch == u'<') {
          QTest::keyClick(e, Qt::Key_Backspace);
        } else if (ch == u'^') {
          QTest::sendKeyEvent(QTest::Press, e, Qt::Key_Shift, QString(), Qt::ShiftModifier);
          QTest::keyClick(e, '/', Qt::ShiftModifier);
          QTest::sendKeyEvent(QTest::Release, e, Qt::Key_Shift, QString(), {});
        } else {
          QTest::keyClick(e, ch.toLatin1());
        }
      }
      QTest::keyClick(e, Qt::Key_Tab);
      const QDate got = dataAware ? ds_->FieldByName(QStringLiteral("HDate")).AsDate() : static_cast<DateEdit*>(e)->date();
      QCOMPARE(got, expected);
      QCOMPARE(shown_, QStringList());
      ds_->Cancel();
    }
  }

  // Ctrl+A, then a whole date typed, in each of the program's date boxes (the criteria box, the
  // plain typed date and the data-aware one), whatever date it showed: that date, and the next
  // control takes the focus.
  void wholeDateAfterSelectAll_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    const struct {
      const char* name;
      QDate shown;
      const char* typed;
      QDate expected;
    } rows[] = {
        {"digits", {2026, 12, 15}, "01032024", {2024, 3, 1}},
        {"strokes", {2026, 12, 15}, "01/03/2024", {2024, 3, 1}},
        {"short day and month", {2026, 12, 15}, "1/3/2024", {2024, 3, 1}},
        {"31st over February", {2026, 2, 15}, "31122026", {2026, 12, 31}},
        {"29 February over a common year", {2027, 6, 1}, "29022024", {2024, 2, 29}},
        {"31st typed with strokes over April", {2026, 4, 10}, "31/10/2025", {2025, 10, 31}},
        {"a later day of the same month", {2026, 12, 1}, "25122026", {2026, 12, 25}},
    };
    for (const char* control : {"box", "edit", "data-aware"})
      for (const auto& r : rows)
        QTest::addRow("%s, %s", control, r.name) << QString::fromLatin1(control) << r.shown << QString::fromLatin1(r.typed)
                                                 << r.expected;
  }
  void wholeDateAfterSelectAll() {
    QFETCH(QString, control);
    QFETCH(QDate, shown);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QWidget* box = nullptr;
    std::function<QDate()> date;
    if (control == u"box") {
      auto* b = add(new DateBox(shown));
      box = b;
      date = [b] { return b->date(); };
    } else if (control == u"edit") {
      auto* e = add(new DateEdit);
      e->setDate(shown);
      box = e;
      date = [e] { return e->date(); };
    } else {
      auto* e = add(new DBDateEdit);
      e->SetDataSource(src_);
      e->SetDataField(QStringLiteral("HDate"));
      ds_->Edit();
      ds_->FieldByName(QStringLiteral("HDate")).SetValue(shown);
      box = e;
      date = [this] { return ds_->FieldByName(QStringLiteral("HDate")).AsDate(); };
    }
    auto* next = add(new QLineEdit);
    showWin();
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(date(), expected);
    QCOMPARE(focused(), static_cast<QWidget*>(next));
    QVERIFY(shown_.isEmpty());
  }

  // A time box takes a time typed whole, after Ctrl+A or from its hour on, in the ways a clerk
  // writes one, whether the keys come one by one or as a keyboard sends them (the Shift key's own
  // press and release around ":", "A", "P", "M"); a text that is no time is refused with
  // "Invalid Time !" and the time stays as it was, the box keeping the focus for the time to be
  // typed again.
  void wholeTimeTyped_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("expected");  // invalid: refused
    const struct {
      const char* typed;
      QTime expected;
    } rows[] = {{"07:45:00 AM", {7, 45}}, {"0745", {7, 45}},     {"745", {7, 45}},        {"7:45", {7, 45}},
                {"7.45 pm", {19, 45}},    {"19:30", {19, 30}},   {"193015", {19, 30, 15}}, {"12:05 AM", {0, 5}},
                {"12 PM", {12, 0}},       {"7", {7, 0}},         {"25:00", {}},            {"07:75", {}},
                {"13 PM", {}},            {"7:4", {}}};
    for (const bool keyboard : {false, true})
      for (const bool all : {true, false})
        for (const auto& r : rows)
          QTest::addRow("%s%s%s", keyboard ? "keyboard, " : "", all ? "Ctrl+A, " : "", r.typed)
              << keyboard << all << QString::fromLatin1(r.typed) << r.expected;
  }
  void wholeTimeTyped() {
    QFETCH(bool, keyboard);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(QTime, expected);
    auto* box = add(new TimeBox);
    box->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    box->setTime(QTime(12, 45));
    auto* next = add(new QLineEdit);
    showWin();
    box->setFocus(Qt::TabFocusReason);
    box->setCurrentSection(QDateTimeEdit::HourSection);
    if (selectAll) QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (keyboard) qvtest::clerk::KeyboardType(box, typed);
    else QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    if (expected.isValid()) {
      QCOMPARE(box->time(), expected);
      QCOMPARE(focused(), static_cast<QWidget*>(next));
      QVERIFY(shown_.isEmpty());
    } else {
      QCOMPARE(box->time(), QTime(12, 45));
      QCOMPARE(shown_, QStringList{QStringLiteral("Invalid Time !")});
      QCOMPARE(focused(), static_cast<QWidget*>(box));
      // Typed again, it is taken.
      QTest::keyClicks(box, QStringLiteral("0800"));
      QTest::keyClick(box, Qt::Key_Tab);
      QCOMPARE(box->time(), QTime(8, 0));
    }
  }

  // The keys a keyboard sends on their own while a time is typed: Shift before ":" and before a
  // capital, AltGr before ":" (a layout that has it there), Caps Lock before "PM", Ctrl and Alt
  // pressed and let go. None of them ends the typing: the whole time is taken.
  void modifierKeysKeepTheTyping_data() {
    QTest::addColumn<QString>("keys");  // a digit, ":" or a letter is typed; [x] presses and releases key x
    QTest::addColumn<QTime>("expected");
    QTest::newRow("Shift around the colon") << "07[Shift:]45" << QTime(7, 45);
    QTest::newRow("Shift held, colon, Shift let go late") << "19[Shift+]:[Shift-]30" << QTime(19, 30);
    QTest::newRow("Shift before PM") << "7[Shift:]45 [ShiftP][ShiftM]" << QTime(19, 45);
    QTest::newRow("AltGr around the colon") << "07[AltGr+]:[AltGr-]45" << QTime(7, 45);
    QTest::newRow("Caps Lock before PM") << "7[Shift:]45 [CapsLock]PM[CapsLock]" << QTime(19, 45);
    QTest::newRow("Ctrl and Alt let go") << "07[Ctrl][Alt][Shift:]45" << QTime(7, 45);
    QTest::newRow("seconds and AM") << "07[Shift:]45[Shift:]00 [ShiftA][ShiftM]" << QTime(7, 45);
  }
  void modifierKeysKeepTheTyping() {
    QFETCH(QString, keys);
    QFETCH(QTime, expected);
    auto* box = add(new TimeBox);
    box->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    box->setTime(QTime(12, 45));
    auto* next = add(new QLineEdit);
    showWin();
    box->setFocus(Qt::TabFocusReason);
    box->setCurrentSection(QDateTimeEdit::HourSection);
    const QHash<QString, Qt::Key> named{{QStringLiteral("Shift"), Qt::Key_Shift},   {QStringLiteral("AltGr"), Qt::Key_AltGr},
                                        {QStringLiteral("CapsLock"), Qt::Key_CapsLock}, {QStringLiteral("Ctrl"), Qt::Key_Control},
                                        {QStringLiteral("Alt"), Qt::Key_Alt}};
    for (qsizetype i = 0; i < keys.size(); ++i) {
      if (keys[i] != u'[') {
        QTest::keyClick(box, keys[i].toLatin1());
        continue;
      }
      const qsizetype end = keys.indexOf(u']', i);
      QString step = keys.mid(i + 1, end - i - 1);
      i = end;
      // A modifier key's own press and release carry no text.
      const auto send = [box](QTest::KeyAction action, Qt::Key key) { QTest::sendKeyEvent(action, box, key, QString(), {}); };
      if (step.endsWith(u'+')) {  // pressed, held
        send(QTest::Press, named.value(step.chopped(1)));
      } else if (step.endsWith(u'-')) {  // let go
        send(QTest::Release, named.value(step.chopped(1)));
      } else if (step.startsWith(QStringLiteral("Shift")) && step.size() == 6) {  // a character typed with Shift
        QTest::keyClick(box, step.back().toLatin1(), Qt::ShiftModifier);
      } else {  // a key pressed and let go on its own
        send(QTest::Click, named.value(step));
      }
    }
    QVERIFY(box->Typing());
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->time(), expected);
    QCOMPARE(focused(), static_cast<QWidget*>(next));
    QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join(u'|')));
  }

  // The calendar opens at the field's date, or at today for none (the working day the clerk
  // logged in with, not the computer's); a day picked there is written at once. F4 opens it too.
  void dateCalendar() {
    DateInput::SetToday([] { return QDate(2025, 3, 10); });
    const auto computers = qScopeGuard([] { DateInput::SetToday({}); });
    auto* de = add(new DBDateEdit);
    de->SetDataSource(src_);
    de->SetDataField(QStringLiteral("HDate"));
    showWin();
    de->setFocus();
    de->Input()->Button()->trigger();
    QCalendarWidget* cal = de->Input()->Calendar();
    QVERIFY(cal && cal->isVisible());
    QCOMPARE(cal->selectedDate(), QDate(2020, 1, 2));
    QCOMPARE(cal->monthShown(), 1);
    QCOMPARE(cal->yearShown(), 2020);
    cal->hide();
    ds_->Next();
    de->setFocus();
    QTest::keyClick(de, Qt::Key_F4);
    QVERIFY(cal->isVisible());
    QCOMPARE(cal->selectedDate(), QDate(2025, 3, 10));
    QCOMPARE(cal->yearShown(), 2025);
    QCOMPARE(cal->monthShown(), 3);
    Q_EMIT cal->clicked(QDate(2019, 6, 10));
    QVERIFY(!cal->isVisible());
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QCOMPARE(ds_->FieldByName(QStringLiteral("HDate")).AsDate(), QDate(2019, 6, 10));
    QCOMPARE(de->text(), QStringLiteral("10/06/2019"));
    QCOMPARE(focused(), static_cast<QWidget*>(de));
  }

  // Times are typed "HH:mm"; only real times are taken.
  void timeTyped_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("stored");  // none: an empty field
    QTest::addColumn<QString>("message");
    QTest::newRow("digits") << "0945" << QVariant(QTime(9, 45)) << "";
    QTest::newRow("colon") << "13:05" << QVariant(QTime(13, 5)) << "";
    QTest::newRow("empty") << "" << QVariant() << "";
    QTest::newRow("hour 25") << "2500" << QVariant(QTime(7, 30)) << "is not a valid time value for %1";
    QTest::newRow("minute 60") << "10:60" << QVariant(QTime(7, 30)) << "is not a valid time value for %1";
    QTest::newRow("half") << "9" << QVariant(QTime(7, 30)) << "is not a valid time value for %1";
  }
  void timeTyped() {
    QFETCH(QString, keys);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    auto* te = add(new DBTimeEdit);
    te->SetDataSource(src_);
    te->SetDataField(QStringLiteral("HTime"));
    auto* next = add(new DBEdit(src_, QStringLiteral("Name")));
    showWin();
    QCOMPARE(te->text(), QStringLiteral("07:30"));
    retype(te, keys);
    QTest::keyClick(te, Qt::Key_Tab);
    Field& f = ds_->FieldByName(QStringLiteral("HTime"));
    if (message.isEmpty()) {
      QVERIFY(shown_.isEmpty());
      QCOMPARE(focused(), static_cast<QWidget*>(next));
      QCOMPARE(f.IsNull(), !stored.isValid());
      QCOMPARE(f.AsTime(), stored.toTime());
    } else {
      QCOMPARE(shown_, QStringList{u'\'' + te->text() + QStringLiteral("' ") + message.arg(QStringLiteral("HTime"))});
      QCOMPARE(focused(), static_cast<QWidget*>(te));
      QCOMPARE(f.AsTime(), stored.toTime());
      ds_->Cancel();
    }
  }

  // A grid's date cell takes a typed date the same way, and refuses one that is no date.
  void gridDateCell_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("no slashes") << "15031980" << QVariant(QDate(1980, 3, 15)) << "";
    QTest::newRow("slashes") << "15/03/1980" << QVariant(QDate(1980, 3, 15)) << "";
    QTest::newRow("empty") << "" << QVariant() << "";
    QTest::newRow("no such day") << "31/02/2020" << QVariant(QDate(2020, 1, 2)) << "is not a valid date value for %1";
    QTest::newRow("short year") << "150380" << QVariant(QDate(2020, 1, 2)) << "is not a valid date value for %1";
  }
  void gridDateCell() {
    QFETCH(QString, keys);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src_);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("HDate\t10\tDate\tF"),
                       QStringLiteral("Name\t20\tName\tF")});
    showWin();
    grid->setFocus();
    grid->setCurrentIndex(grid->Model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<DateEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("02/01/2020"));
    retype(editor, keys);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(shown_, message.isEmpty() ? QStringList() : QStringList{u'\'' + editor->text() + QStringLiteral("' ") + message.arg(QStringLiteral("Date"))});
    QCOMPARE(ds_->RecNo(), 1);
    // A refused date stays in its cell to be mended (Esc drops it); a good one moves on.
    QCOMPARE(grid->Col(), message.isEmpty() ? 2 : 1);
    if (!message.isEmpty()) {
      QApplication::processEvents();
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
      QCOMPARE(editor->text().remove(u'/'), QString(keys).remove(u'/'));
      QTest::keyClick(editor, Qt::Key_Escape);
      QVERIFY(!grid->OpenEditor());
    }
    Field& f = ds_->FieldByName(QStringLiteral("HDate"));
    QCOMPARE(f.IsNull(), !stored.isValid());
    QCOMPARE(f.AsDate(), stored.toDate());
    if (ds_->IsEditing()) ds_->Cancel();
  }

  // The first keystroke into a bound control of an empty dataset begins the new row and stays
  // where it was typed, even when the window sends the focus to its key field as a row begins:
  // the control keeps the focus and the character, and the next keystrokes follow it.
  void firstKeystrokeIntoEmptyDataset_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "Name" << "Ab" << "Ab";
    QTest::newRow("date") << "HDate" << "15031980" << "15/03/1980";
  }
  void firstKeystrokeIntoEmptyDataset() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    ds_->EmptyDataSet();
    auto* key = add(new DBEdit(src_, QStringLiteral("Code")));
    QLineEdit* typed = nullptr;
    if (field == QLatin1String("HDate")) {
      auto* de = new DBDateEdit;
      de->SetDataSource(src_);
      de->SetDataField(field);
      typed = add(de);
    } else {
      typed = add(new DBEdit(src_, field));
    }
    // As a window does: a new row puts the focus on the key field.
    connect(src_, &DataSource::StateChanged, win_.get(), [&] {
      if (ds_->State() == DataSetState::Insert) key->setFocus();
    });
    showWin();
    typed->setFocus();
    typed->setCursorPosition(0);
    QTest::keyClicks(typed, keys);
    QCOMPARE(ds_->State(), DataSetState::Insert);
    QCOMPARE(focused(), static_cast<QWidget*>(typed));
    QCOMPARE(typed->text(), shown);
    QCOMPARE(key->text(), QString());
    QVERIFY(shown_.isEmpty());
    key->setFocus();
    QCOMPARE(ds_->FieldByName(field).Text().isEmpty(), false);
  }

  // A box is wide enough for its title, whatever its text: the title bar shows it whole beside
  // the window's icon and buttons.
  void messageBoxFitsTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("program") << "Quorvel" << "Invalid Date !";
    QTest::newRow("school") << "Quorvel - Sekolah Kebangsaan Taman Melawati Dua" << "Delete Record ?";
  }
  void messageBoxFitsTitle() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    hook_.reset();
    SetMessageTitle([title] { return title; });
    int width = 0;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        width = box->width();
        shownTitle = box->windowTitle();
        box->done(QMessageBox::Ok);
      }
    });
    MessageDlg(TMsgKind::Information, text);
    SetMessageTitle({});
    initTestCase();
    QCOMPARE(shownTitle, title);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QVERIFY2(width >= fm.horizontalAdvance(title) + 100, qPrintable(QString::number(width)));
  }

  void checkAndCombo() {
    auto* chk = add(new DBCheckBox(QStringLiteral("Flag")));
    chk->ValueChecked = QStringLiteral("Y");
    chk->ValueUnchecked = QStringLiteral("N");
    chk->SetDataSource(src_);
    chk->SetDataField(QStringLiteral("Flag"));
    auto* cbo = add(new DBComboBox);
    cbo->SetItems({QStringLiteral("Lelaki"), QStringLiteral("Perempuan")}, {QStringLiteral("M"), QStringLiteral("F")});
    cbo->SetDataSource(src_);
    cbo->SetDataField(QStringLiteral("Sex"));
    showWin();
    QVERIFY(chk->isChecked());
    QCOMPARE(cbo->currentText(), QStringLiteral("Lelaki"));
    chk->click();
    QCOMPARE(ds_->FieldByName(QStringLiteral("Flag")).AsString(), QStringLiteral("N"));
    cbo->setCurrentIndex(1);
    Q_EMIT cbo->activated(1);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Sex")).AsString(), QStringLiteral("F"));
    ds_->Post();
    ds_->Next();
    QVERIFY(!chk->isChecked());
    QCOMPARE(cbo->currentText(), QStringLiteral("Perempuan"));
  }

  // A code list's item "Description<TAB>Code" reads as its description alone, as a list of
  // descriptions reads: the box looks the same as one holding "Ibu Bapa", and keeps the code.
  // A list that offers nothing shows its hint; a stored code the list lacks shows the code.
  void codeListShowsItsDescription() {
    auto* coded = add(new DBComboBox);
    coded->SetItems({QStringLiteral("Ibu Bapa\tB"), QStringLiteral("Bapa\tF")}, {QStringLiteral("B"), QStringLiteral("F")});
    coded->SetDataSource(src_);
    coded->SetDataField(QStringLiteral("Sex"));
    auto* plain = add(new DBComboBox);
    plain->SetItems({QStringLiteral("Ibu Bapa"), QStringLiteral("Bapa")}, {QStringLiteral("B"), QStringLiteral("F")});
    for (QWidget* box : {static_cast<QWidget*>(coded), static_cast<QWidget*>(plain)}) box->setFocusPolicy(Qt::NoFocus);
    ds_->Edit();
    ds_->FieldByName(QStringLiteral("Sex")).SetValue(QStringLiteral("B"));
    plain->setCurrentIndex(0);
    showWin();
    QCOMPARE(coded->currentIndex(), 0);
    QCOMPARE(coded->currentText(), QStringLiteral("Ibu Bapa\tB"));
    coded->setFixedSize(160, plain->sizeHint().height());
    plain->setFixedSize(coded->size());
    QCOMPARE(coded->grab().toImage(), plain->grab().toImage());

    auto* empty = add(new DBComboBox);
    empty->SetEmptyHint(QStringLiteral("No sessions yet"));
    QCOMPARE(empty->placeholderText(), QStringLiteral("No sessions yet"));
    empty->SetItems({QStringLiteral("Pagi\tP")}, {QStringLiteral("P")});
    QCOMPARE(empty->placeholderText(), QString());
    empty->SetItems({}, {});
    QCOMPARE(empty->placeholderText(), QStringLiteral("No sessions yet"));
    ds_->FieldByName(QStringLiteral("Sex")).SetValue(QStringLiteral("X"));
    QCOMPARE(coded->currentIndex(), -1);
    QCOMPARE(coded->placeholderText(), QStringLiteral("X"));
    ds_->Cancel();
  }

  // An empty number shows empty, not "0", and stays empty (NULL) unless a number is typed: leaving
  // the edit untouched, or typing and clearing it again, writes no 0.
  void numberEditEmpty_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keys");
    QTest::newRow("integer, untouched") << int(FieldType::Integer) << "";
    QTest::newRow("integer, typed and cleared") << int(FieldType::Integer) << "5\b";
    QTest::newRow("small integer, typed and cleared") << int(FieldType::Smallint) << "7\b";
    QTest::newRow("currency, untouched") << int(FieldType::Currency) << "";
    QTest::newRow("currency, typed and cleared") << int(FieldType::Currency) << "12.5\b\b\b\b";
    QTest::newRow("float, typed and cleared") << int(FieldType::Float) << "3\b";
  }
  void numberEditEmpty() {
    QFETCH(int, type);
    QFETCH(QString, keys);
    auto* nums = new MemDataset(win_.get());
    nums->AddField(QStringLiteral("Code"), FieldType::String, 5);
    nums->AddField(QStringLiteral("Num"), FieldType(type));
    nums->CreateDataSet();
    nums->AppendRecord({QStringLiteral("A"), QVariant()});
    nums->AppendRecord({QStringLiteral("B"), 42});
    nums->First();
    auto* src = new DataSource(nums, win_.get());
    auto* edt = add(new DBNumberEdit);
    edt->SetDataSource(src);
    edt->SetDataField(QStringLiteral("Num"));
    auto* other = add(new DBEdit(src, QStringLiteral("Code")));
    showWin();
    QCOMPARE(edt->text(), QString());
    edt->setFocus();
    for (const QChar c : keys) QTest::keyClick(edt, c == u'\b' ? Qt::Key_Backspace : Qt::Key(c.toLatin1()));
    other->setFocus();
    QCOMPARE(edt->text(), QString());
    Field& f = nums->FieldByName(QStringLiteral("Num"));
    QVERIFY2(f.IsNull(), qPrintable(f.AsString()));
    if (nums->IsEditing()) nums->Post();
    QVERIFY(f.IsNull());
    QCOMPARE(edt->text(), QString());
    nums->Next();
    QCOMPARE(edt->text(), QStringLiteral("42"));
    nums->Prior();
    QCOMPARE(edt->text(), QString());
    // A new row's empty number too.
    nums->Insert();
    QCOMPARE(edt->text(), QString());
    nums->Cancel();
    QVERIFY(shown_.isEmpty());
  }

  // A 1/0 flag left empty (NULL): a check box or a grid's check-box cell that is left as it was
  // shown (unticked) writes nothing and starts no edit; ticked, it writes 1, and ticked back, 0.
  void checkBoxOverEmptyFlag() {
    auto* flags = new MemDataset(win_.get());
    flags->AddField(QStringLiteral("Code"), FieldType::String, 5);
    flags->AddField(QStringLiteral("SRP"), FieldType::Smallint);
    flags->CreateDataSet();
    flags->AppendRecord({QStringLiteral("A"), QVariant()});
    flags->AppendRecord({QStringLiteral("B"), QVariant()});
    flags->First();
    auto* src = new DataSource(flags, win_.get());
    auto* chk = add(new DBCheckBox(QStringLiteral("SRP")));
    chk->ValueChecked = 1;
    chk->ValueUnchecked = 0;
    chk->SetDataSource(src);
    chk->SetDataField(QStringLiteral("SRP"));
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("SRP\t5\tSRP\tF")});
    grid->SetCheckBoxField(QStringLiteral("SRP"));
    showWin();
    Field& f = flags->FieldByName(QStringLiteral("SRP"));
    // The box: a commit of what it shows changes nothing.
    QVERIFY(!chk->isChecked());
    chk->Link().Modified = true;
    QVERIFY(chk->Link().Commit());
    QCOMPARE(flags->State(), DataSetState::Browse);
    QVERIFY(f.IsNull());
    // The grid's cell: entered and left without a change (it is ticked in place, no editor of
    // its own opens over it).
    const QModelIndex ix = grid->Model()->index(0, 1);
    const auto leaveCell = [&] {
      grid->setFocus();
      grid->setCurrentIndex(ix);
      grid->edit(ix);
      QVERIFY(!grid->OpenEditor());
      QCOMPARE(ix.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
      grid->setCurrentIndex(grid->Model()->index(0, 0));
    };
    leaveCell();
    QCOMPARE(flags->State(), DataSetState::Browse);
    QVERIFY(f.IsNull());
    // In an edit begun elsewhere, too: the flag stays empty when the row is posted.
    flags->Edit();
    flags->FieldByName(QStringLiteral("Code")).SetValue(QStringLiteral("A1"));
    chk->Link().Modified = true;
    QVERIFY(chk->Link().Commit());
    leaveCell();
    flags->Post();
    QVERIFY(f.IsNull());
    // A real change is written.
    chk->click();
    QCOMPARE(f.Value(), QVariant(1));
    chk->click();
    QCOMPARE(f.Value(), QVariant(0));
    flags->Post();
    QVERIFY(shown_.isEmpty());
  }

  void navigator() {
    auto* nav = add(new DBNavigator);
    nav->SetDataSource(src_);
    showWin();
    QVERIFY(!nav->Button(NavBtn::nbPost)->isEnabled());
    QVERIFY(nav->Button(NavBtn::nbNext)->isEnabled());
    QVERIFY(!nav->Button(NavBtn::nbPrior)->isEnabled());
    nav->Button(NavBtn::nbEdit)->click();
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QVERIFY(nav->Button(NavBtn::nbPost)->isEnabled());
    QVERIFY(!nav->Button(NavBtn::nbEdit)->isEnabled());
    nav->Button(NavBtn::nbCancel)->click();
    // BeforeAction may stop an action silently.
    nav->BeforeAction = [](NavBtn b) {
      if (b == NavBtn::nbInsert) Abort();
    };
    QVERIFY(!nav->BtnClick(NavBtn::nbInsert));
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QVERIFY(shown_.isEmpty());
    // Delete asks first; No keeps the row.
    answer_ = QMessageBox::No;
    QVERIFY(!nav->BtnClick(NavBtn::nbDelete));
    QCOMPARE(ds_->RecordCount(), 2);
    QCOMPARE(shown_, QStringList{QStringLiteral("Delete Record ?")});
    // Without the delete right nothing is asked.
    shown_.clear();
    ds_->SetRightsProvider([] { return 3; });
    QVERIFY(!nav->BtnClick(NavBtn::nbDelete));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to delete record !")});
    // A rights provider that fails grants nothing.
    shown_.clear();
    ds_->SetRightsProvider([]() -> int { throw EDatabaseError(QStringLiteral("lost")); });
    QVERIFY(!nav->BtnClick(NavBtn::nbEdit));
    QCOMPARE(shown_, QStringList{QStringLiteral("You have no rights to edit record !")});
  }

  // A cell editor still open with typed text when the row is posted or cancelled from elsewhere
  // (the navigator, clicked with the mouse): the post takes the text, the cancel drops it, and
  // neither leaves the editor to write into the row afterwards. A text the field refuses stops
  // the post with its message, once.
  void openEditorAtPostAndCancel() {
    auto* nav = add(new DBNavigator);
    nav->SetDataSource(src_);
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src_);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("Name\t20\tName\tF")});
    showWin();
    const auto typeName = [&](const QString& text) {
      grid->setFocus();
      grid->SetCol(1);
      QTest::keyClick(grid, Qt::Key_F2);  // the edit key opens the editor
      QWidget* editor = QApplication::focusWidget();
      QVERIFY(editor && grid->viewport()->isAncestorOf(editor));
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, text);
    };
    ds_->Edit();
    typeName(QStringLiteral("Abu"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    ds_->Edit();
    typeName(QStringLiteral("Ahmad"));
    QTest::mouseClick(nav->Button(NavBtn::nbCancel), Qt::LeftButton);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    nav->setFocus();
    grid->SetEditing(false);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    QVERIFY(shown_.isEmpty());
    grid->SetEditing(true);
    ds_->FieldByName(QStringLiteral("Name")).OnValidate = [](Field& f) {
      if (f.AsString() == QLatin1String("X")) throw EQuorvelError(QStringLiteral("No X"));
    };
    ds_->Edit();
    typeName(QStringLiteral("X"));
    QTest::mouseClick(nav->Button(NavBtn::nbPost), Qt::LeftButton);
    QCOMPARE(shown_, QStringList{QStringLiteral("No X")});
    QCOMPARE(ds_->State(), DataSetState::Edit);
    QCOMPARE(ds_->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Abu"));
    ds_->Cancel();
  }

  // A grid with fixed columns scrolled sideways (the bar's arrows both ways, its slider dragged,
  // the cell cursor both ways): every column in sight beside the fixed ones shows from its start
  // with its text drawn, and the cell cursor is never behind the fixed columns.
  void fixedColumnsScrollWhole() {
    auto* wide = new MemDataset(win_.get());
    constexpr int kCols = 9;
    for (int c = 0; c < kCols; ++c) wide->AddField(QStringLiteral("F%1").arg(c), FieldType::String, 12);
    wide->CreateDataSet();
    for (int r = 0; r < 3; ++r) {
      QVariantList row;
      for (int c = 0; c < kCols; ++c) row << QStringLiteral("W%1%2").arg(c).arg(r);
      wide->AppendRecord(row);
    }
    wide->First();
    auto* grid = add(new DBGrid);
    grid->SetDataSource(new DataSource(wide, win_.get()));
    QList<DBGrid::Column> columns;
    for (int c = 0; c < kCols; ++c) columns << DBGrid::Column(QStringLiteral("F%1").arg(c), 6 + c % 3 * 3, QStringLiteral("T%1").arg(c));
    grid->SetColumns(columns);
    grid->SetFixedCols(2);
    win_->resize(420, 220);
    showWin();
    auto* frozen = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    QVERIFY(frozen);
    // What is wrong with the columns in sight now.
    auto problems = [&] {
      QApplication::processEvents();
      QStringList out;
      const QImage shot = grid->grab().toImage();
      const int edge = frozen->width();
      const int room = grid->viewport()->width();
      for (int c = 2; c < kCols; ++c) {
        const QRect cell = grid->visualRect(grid->model()->index(0, c));
        if (cell.right() < edge || cell.left() >= room) continue;  // out of sight
        if (cell.left() < edge) {
          out << QStringLiteral("T%1 begins behind the fixed columns").arg(c);
          continue;
        }
        // Its text, at its start: pixels there that stand out from the cell's ground.
        const QRect start = QRect(grid->viewport()->mapTo(grid, cell.topLeft()), QSize(std::min(cell.width(), 30), cell.height()))
                                .adjusted(1, 1, -1, -1);
        const int ground = qGray(shot.pixel(start.topLeft()));
        int ink = 0;
        for (int y = start.top(); y <= start.bottom(); ++y)
          for (int x = start.left(); x <= std::min(start.right(), shot.width() - 1); ++x) ink += std::abs(qGray(shot.pixel(x, y)) - ground) > 60;
        if (ink == 0) out << QStringLiteral("T%1 drawn blank").arg(c);
      }
      const QRect current = grid->visualRect(grid->currentIndex());
      if (grid->Col() >= 2 && (current.left() < edge || current.left() >= room)) out << QStringLiteral("the cursor's cell out of sight");
      return out.join(QStringLiteral(", "));
    };
    QScrollBar* bar = grid->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    for (int i = 0; i < 12; ++i) {
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      const QString wrong = problems();
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("right %1: ").arg(i) + wrong));
    }
    // The last column can be seen whole.
    const QRect last = grid->visualRect(grid->model()->index(0, kCols - 1));
    QVERIFY(last.right() < grid->viewport()->width());
    for (int i = 0; i < 12; ++i) {
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      const QString wrong = problems();
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("left %1: ").arg(i) + wrong));
    }
    QCOMPARE(bar->value(), 0);
    // The slider dragged: it stops at a column's start.
    bar->setSliderDown(true);
    for (int v = 0; v <= bar->maximum(); v += 7) {
      bar->setSliderPosition(v);
      const QString wrong = problems();
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("dragged to %1: ").arg(v) + wrong));
    }
    bar->setSliderDown(false);
    // The cursor across the row and back.
    bar->setValue(0);
    grid->setFocus();
    grid->SetCol(2);
    for (int c = 3; c < kCols; ++c) {
      QTest::keyClick(grid, Qt::Key_Right);
      QCOMPARE(grid->Col(), c);
      const QString wrong = problems();
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cursor right to T%1: ").arg(c) + wrong));
    }
    for (int c = kCols - 2; c >= 2; --c) {
      QTest::keyClick(grid, Qt::Key_Left);
      QCOMPARE(grid->Col(), c);
      const QString wrong = problems();
      QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cursor left to T%1: ").arg(c) + wrong));
    }
    // Into the fixed columns the grid does not scroll: they are in sight wherever it stands.
    const int before = bar->value();
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(bar->value(), before);
  }

  void gridLayoutAndKeys() {
    auto* grid = add(new DBGrid);
    grid->SetDataSource(src_);
    grid->SetSelected({QStringLiteral("Code\t5\tCode\tT"), QStringLiteral("Name\t20\tName\tF"),
                       QStringLiteral("HDate\t10\tDate\tF"), QStringLiteral("Missing\t5\tNone\tF")});
    showWin();
    QCOMPARE(grid->ColumnCount(), 3);  // a field the dataset lacks is not shown
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));  // read-only column
    QCOMPARE(grid->ColumnTitle(2), QStringLiteral("Date"));
    grid->SetTranslatedText(2, QStringLiteral("Tarikh"));
    QCOMPARE(grid->ColumnTitle(2), QStringLiteral("Tarikh"));
    // Layout round trip.
    QTemporaryDir dir;
    qv::settings::SettingsStore store(dir.filePath(QStringLiteral("layout.ini")));
    grid->horizontalHeader()->moveSection(1, 0);
    grid->SaveLayout(store, QStringLiteral("frmX\\grd"));
    // Saving the layout leaves the grid as it is: its read-only column is still the read-only one.
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(grid->Model()->flags(grid->Model()->index(0, 1)) & Qt::ItemIsEditable);
    DBGrid again;
    again.SetDataSource(src_);
    QVERIFY(again.LoadLayout(store, QStringLiteral("frmX\\grd")));
    QCOMPARE(again.ColumnField(0)->FieldName(), QStringLiteral("Name"));
    // The layout keeps the English title the grid was given, not the translation it showed.
    QCOMPARE(again.ColumnTitle(2), QStringLiteral("Date"));
    QCOMPARE(again.Columns().at(2).title, QStringLiteral("Date"));
    // A window that designs its columns keeps its own read-only flags: a layout saved where Name
    // was editable does not make it editable here.
    DBGrid locked;
    locked.SetDataSource(src_);
    locked.SetSelected({QStringLiteral("Code\t5\tCode\tF"), QStringLiteral("Name\t20\tName\tT")});
    QVERIFY(locked.LoadLayout(store, QStringLiteral("frmX\\grd")));
    QCOMPARE(locked.ColumnField(0)->FieldName(), QStringLiteral("Name"));  // the stored order
    QVERIFY(!(locked.Model()->flags(locked.Model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(locked.Model()->flags(locked.Model()->index(0, 1)) & Qt::ItemIsEditable);
    // Insert key adds a row; Esc cancels it; Enter moves between cells.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(ds_->State(), DataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(ds_->State(), DataSetState::Browse);
    grid->EnterMovesCells = true;
    grid->SetCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->Col(), 1);
    // Enter skips what cannot be typed into: from the last editable cell of a row to the first
    // editable cell of the next row, never to a read-only column.
    ds_->First();
    const int row = grid->currentIndex().row();
    grid->SetCol(2);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().row(), row + 1);
    QCOMPARE(grid->Col(), 1);
    grid->SetCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->Col(), 1);
    // A fixed column stays over the left edge, never edited, sharing the grid's cursor.
    grid->SetFixedCols(1);
    auto* frozen = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    QVERIFY(frozen && frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(0));
    QVERIFY(frozen->isColumnHidden(1));
    QCOMPARE(frozen->selectionModel(), grid->selectionModel());
    // Its rows stay in line with the grid's, also after the window's font changes.
    QFont bigger = grid->font();
    bigger.setPointSize(bigger.pointSize() + 3);
    grid->setFont(bigger);
    grid->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize() + 1);
    QApplication::processEvents();
    QCOMPARE(frozen->rowHeight(0), grid->rowHeight(0));
    QCOMPARE(frozen->rowViewportPosition(1), grid->rowViewportPosition(1));
    QVERIFY(!(grid->Model()->flags(grid->Model()->index(0, 0)) & Qt::ItemIsEditable));
    grid->SetFixedCols(0);
    QVERIFY(!frozen->isVisible());
    // Without the editing option no cell opens an editor.
    grid->SetEditing(false);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  }
};

QV_REGISTER_TEST(tst_DBWidgets)
#include "tst_DBWidgets.moc"
