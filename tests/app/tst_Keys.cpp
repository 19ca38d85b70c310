// The keys of a real keyboard over every edit box of every window of the form registry: capitals
// with Shift (the Shift key's own press around them), the characters of AltGr ("é", "€", as the
// keyboard sends them: the AltGr key's press, then the key with its character), a Chinese
// character sent with its key, Backspace, Delete, Home and End; in the text boxes, the date and
// time boxes, the code boxes, the spin boxes and the first cells of the grids. Nothing may crash or
// let an error escape, a plain text box must hold what was typed, a date mended with Backspace
// and Delete must be the date shown, and what a box refuses is told in words (never a raw
// database error).
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "shell/FormRegistry.h"
#include "tests/support/Clerk.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::DBGrid;
namespace clerk = qvtest::clerk;

namespace keystest {

// Brings the page that holds the widget to the front, up to its window.
void KeysPageOf(QWidget* w) {
  for (QWidget* page = w; page; page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
      tabs->setCurrentWidget(page);
    else
      stack->setCurrentWidget(page);
  }
  QCoreApplication::processEvents();
}

// One key as a keyboard sends it.
struct TKey {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers mods;
};

// A character typed with Shift: the Shift key's press, the key with the modifier, the release.
void ShiftKey(QWidget* w, Qt::Key key, const QString& text) {
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Shift, QString(), Qt::NoModifier);
  if (w) QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::ShiftModifier);
  if (w) QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Shift, QString(), Qt::ShiftModifier);
}

// A character typed with AltGr (the third level of the key): the AltGr key's press, the key with
// its character and the group-switch modifier, the release.
void AltGrKey(QWidget* w, Qt::Key key, const QString& text) {
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key_AltGr, QString(), Qt::NoModifier);
  if (w) QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::GroupSwitchModifier);
  if (w) QTest::sendKeyEvent(QTest::Release, w, Qt::Key_AltGr, QString(), Qt::GroupSwitchModifier);
}

void PlainKey(QWidget* w, Qt::Key key, const QString& text = {}) {
  if (w) QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::NoModifier);
}

// What is typed into a text box: "Aé€陈x", Backspace, Home, Delete, End, "B" with Shift. A box
// that takes it all holds "é€陈B".
void TypeText(QWidget* w) {
  QPointer<QWidget> p = w;
  ShiftKey(p, Qt::Key_A, QStringLiteral("A"));
  AltGrKey(p, Qt::Key_Eacute, QStringLiteral("é"));
  AltGrKey(p, Qt::Key(0x20AC), QStringLiteral("€"));
  PlainKey(p, Qt::Key_unknown, QStringLiteral("陈"));
  PlainKey(p, Qt::Key_X, QStringLiteral("x"));
  PlainKey(p, Qt::Key_Backspace);
  PlainKey(p, Qt::Key_Home);
  PlainKey(p, Qt::Key_Delete);
  PlainKey(p, Qt::Key_End);
  ShiftKey(p, Qt::Key_B, QStringLiteral("B"));
}
const QString kHeld = QStringLiteral("é€陈B");

// What is typed into a date, time or number box: digits, a key of AltGr among them, Backspace
// and Delete over them, Shift+Home and Delete (everything gone), AltGr keys into the empty box.
void TypeDateLike(QWidget* w) {
  QPointer<QWidget> p = w;
  for (const char c : QByteArrayLiteral("3112"))
    PlainKey(p, Qt::Key(Qt::Key_0 + (c - '0')), QString(QLatin1Char(c)));
  AltGrKey(p, Qt::Key_Eacute, QStringLiteral("é"));
  for (const char c : QByteArrayLiteral("2026"))
    PlainKey(p, Qt::Key(Qt::Key_0 + (c - '0')), QString(QLatin1Char(c)));
  PlainKey(p, Qt::Key_Backspace);
  PlainKey(p, Qt::Key_Backspace);
  PlainKey(p, Qt::Key_Home);
  PlainKey(p, Qt::Key_Delete);
  PlainKey(p, Qt::Key_End);
  if (p) QTest::sendKeyEvent(QTest::Click, p, Qt::Key_Home, QString(), Qt::ShiftModifier);
  PlainKey(p, Qt::Key_Delete);
  PlainKey(p, Qt::Key_Backspace);
  AltGrKey(p, Qt::Key(0x20AC), QStringLiteral("€"));
  PlainKey(p, Qt::Key_unknown, QStringLiteral("陈"));
  ShiftKey(p, Qt::Key_Colon, QStringLiteral(":"));
}

// Digits as the keyboard's number row sends them.
void Digits(QWidget* w, const char* digits) {
  QPointer<QWidget> p = w;
  for (const char* c = digits; *c; ++c) PlainKey(p, Qt::Key(Qt::Key_0 + (*c - '0')), QString(QLatin1Char(*c)));
}

// A date mended with Backspace and Delete: "31122026", Backspace four times, "2027", Home,
// Delete twice, "15". The box shows 15/12/2027.
void TypeMendedDate(QWidget* w) {
  QPointer<QWidget> p = w;
  Digits(p, "31122026");
  for (int i = 0; i < 4; ++i) PlainKey(p, Qt::Key_Backspace);
  Digits(p, "2027");
  PlainKey(p, Qt::Key_Home);
  PlainKey(p, Qt::Key_Delete);
  PlainKey(p, Qt::Key_Delete);
  Digits(p, "15");
}

// Texts that mean the database, not the program, answered the clerk.
bool RawDatabaseError(const QString& text) {
  static const char* const marks[] = {"Dynamic SQL Error", "SQL error code", "string right truncation",
                                      "arithmetic exception", "conversion error from string", "unexpected error",
                                      "Malformed string", "Cannot transliterate", "Unable to execute query",
                                      "Token unknown", "Column unknown", "expected" /* an unexpected token */};
  for (const char* m : marks)
    if (text.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
  return false;
}

// A plain text box: no picture, no validator, room for what is typed, shown as typed.
bool PlainTextBox(const QLineEdit* e) {
  return e->inputMask().isEmpty() && !e->validator() && e->maxLength() > int(kHeld.size()) &&
         e->echoMode() == QLineEdit::Normal && !qobject_cast<const QComboBox*>(e->parentWidget());
}

}  // namespace keystest

using namespace keystest;

class tst_Keys : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  std::unique_ptr<qvtest::MessageRecorder> msgs_;
  QStringList problems_;  // "window box: what went wrong"
  int boxes_ = 0, cells_ = 0, cellDates_ = 0;
  QStringList mended_;  // "window box" of every date box mended
  TdmMain& main() { return *school_->main; }

  void checkMessages(const QString& where) {
    for (const QString& t : msgs_->Texts)
      if (t.trimmed().isEmpty() || RawDatabaseError(t)) problems_ << where + QStringLiteral(": message \"") + t.left(300) + u'"';
  }

  static bool Typeable(QWidget* c, QWidget* window) {
    if (c->window() != window || !c->isVisible() || !c->isEnabled() || c->focusPolicy() == Qt::NoFocus) return false;
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
      if (qobject_cast<QAbstractSpinBox*>(e->parentWidget())) return false;  // typed through its box
      for (QWidget* p = e->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return false;  // a grid's cell editor
      return !e->isReadOnly();
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(c)) return !s->isReadOnly();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return !p->isReadOnly();
    return false;
  }

  void work(QWidget* w, const QString& name) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) return;
    const QList<QPointer<QWidget>> controls = [&] {
      QList<QPointer<QWidget>> l;
      for (QWidget* c : w->findChildren<QWidget*>()) l << c;
      return l;
    }();
    for (const QPointer<QWidget>& c : controls) {
      if (!c || !w->isVisible()) continue;
      KeysPageOf(c);
      if (!c || !Typeable(c, w)) continue;
      const QString where = name + u' ' + (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName());
      msgs_->Texts.clear();
      clerk::Focus(c);
      if (!c || QApplication::focusWidget() != c) continue;  // another box keeps the focus (a refused text)
      ++boxes_;
      QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
      if (c) QTest::keyClick(c, Qt::Key_Delete);
      auto* line = qobject_cast<QLineEdit*>(c.data());
      const bool plain = line && PlainTextBox(line) && !dynamic_cast<qv::widgets::DateEdit*>(line) &&
                         !dynamic_cast<qv::widgets::DBDateEdit*>(line) && !dynamic_cast<qv::widgets::DBNumberEdit*>(line);
      if (qobject_cast<QAbstractSpinBox*>(c.data()) || (line && !plain)) TypeDateLike(c);
      else TypeText(c);
      QCoreApplication::processEvents();
      if (c && plain && msgs_->Texts.isEmpty() && line->text().toUpper() != kHeld.toUpper())
        problems_ << where + QStringLiteral(": holds \"%1\" after the keys").arg(line->text());
      if (auto* p = qobject_cast<QPlainTextEdit*>(c.data());
          p && msgs_->Texts.isEmpty() && p->toPlainText().toUpper() != kHeld.toUpper())
        problems_ << where + QStringLiteral(": holds \"%1\" after the keys").arg(p->toPlainText());
      if (c) clerk::Tab(c);
      QCoreApplication::processEvents();
      // A refused text is dropped with Esc, as the clerk does.
      if (QWidget* f = QApplication::focusWidget(); f && f->window() == w && !msgs_->Texts.isEmpty())
        QTest::keyClick(f, Qt::Key_Escape);
      checkMessages(where);
    }
    // The date boxes once more, a date typed and mended with Backspace and Delete, in a new
    // record where the window has a navigator (its date boxes are typed into then).
    QPointer<qv::widgets::DBNavigator> nav;
    for (auto* n : w->findChildren<qv::widgets::DBNavigator*>())
      if (!nav && n->isVisible() && n->window() == w) nav = n;
    if (nav) clerk::Click(nav->Button(qv::widgets::NavBtn::nbInsert));
    QCoreApplication::processEvents();
    msgs_->Texts.clear();
    for (const QPointer<QWidget>& c : controls) {
      if (!c || !w->isVisible()) continue;
      auto* date = qobject_cast<QLineEdit*>(c.data());
      if (!date || (!dynamic_cast<qv::widgets::DateEdit*>(date) && !dynamic_cast<qv::widgets::DBDateEdit*>(date))) continue;
      KeysPageOf(c);
      if (!c || !Typeable(c, w)) continue;
      const QString where = name + u' ' + c->objectName() + QStringLiteral(" (date mended)");
      msgs_->Texts.clear();
      clerk::Focus(c);
      if (!c || QApplication::focusWidget() != c) continue;
      mended_ << name + u' ' + c->objectName();
      QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
      if (c) QTest::keyClick(c, Qt::Key_Delete);
      TypeMendedDate(c);
      QCoreApplication::processEvents();
      if (c && msgs_->Texts.isEmpty() && date->text() != QStringLiteral("15/12/2027"))
        problems_ << where + QStringLiteral(": shows \"%1\" after the keys").arg(date->text());
      if (c) clerk::Tab(c);
      QCoreApplication::processEvents();
      if (c && msgs_->Texts.isEmpty() && date->text() != QStringLiteral("15/12/2027"))
        problems_ << where + QStringLiteral(": shows \"%1\" once left").arg(date->text());
      if (QWidget* f = QApplication::focusWidget(); f && f->window() == w && !msgs_->Texts.isEmpty())
        QTest::keyClick(f, Qt::Key_Escape);
      checkMessages(where);
    }
    if (nav && nav->DataSet() && nav->DataSet()->IsEditing()) clerk::Click(nav->Button(qv::widgets::NavBtn::nbCancel));
    QCoreApplication::processEvents();
    for (const QPointer<DBGrid> g : w->findChildren<DBGrid*>()) {
      if (g && w->isVisible()) workGrid(g, name);
    }
  }

  // The first row's editable cells of a grid: the first key typed (AltGr "é") opens the cell's
  // editor with it, then "€", Chinese, "x", Backspace, Shift+"B", Enter.
  void workGrid(QPointer<DBGrid> g, const QString& name) {
    KeysPageOf(g);
    if (!g || !g->Editing() || !g->isVisible() || !g->isEnabled()) return;
    Dataset* ds = g->DataSet();
    if (!ds || !ds->Active() || !g->model()) return;
    clerk::Focus(g);
    if (!g || QApplication::focusWidget() != g) return;
    if (g->model()->rowCount() == 0) {
      if (!g->AllowInsert) return;
      QTest::keyClick(g, Qt::Key_Insert);
      if (!g || g->model()->rowCount() == 0) return;
    }
    for (int col = g->FixedCols(); g && col < g->model()->columnCount(); ++col) {
      if (g->isColumnHidden(col)) continue;
      const QModelIndex cell = g->model()->index(std::max(0, g->currentIndex().row()), col);
      const Qt::ItemFlags flags = g->model()->flags(cell);
      if (!(flags & Qt::ItemIsEditable) || (flags & Qt::ItemIsUserCheckable)) continue;
      Field* f = g->ColumnField(col);
      const QString where = name + u' ' + g->objectName() + u'.' + (f ? f->FieldName() : QString::number(col));
      msgs_->Texts.clear();
      clerk::Focus(g);
      if (!g || QApplication::focusWidget() != g) return;
      g->setCurrentIndex(cell);
      ++cells_;
      AltGrKey(g, Qt::Key_Eacute, QStringLiteral("é"));
      QPointer<QWidget> e = g ? clerk::FocusedCellEditor(g) : nullptr;
      if (e) {
        AltGrKey(e, Qt::Key(0x20AC), QStringLiteral("€"));
        PlainKey(e, Qt::Key_unknown, QStringLiteral("陈"));
        PlainKey(e, Qt::Key_X, QStringLiteral("x"));
        PlainKey(e, Qt::Key_Backspace);
        PlainKey(e, Qt::Key_Delete);
        ShiftKey(e, Qt::Key_B, QStringLiteral("B"));
        auto* line = qobject_cast<QLineEdit*>(e.data());
        const bool plain = line && PlainTextBox(line) && f && f->DataType() == FieldType::String &&
                           f->Size() >= int(kHeld.size()) && !f->IsLookup();
        const QString typed = line ? line->text() : QString();
        if (e) QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (plain && msgs_->Texts.isEmpty() && typed.toUpper() != QStringLiteral("é€陈B").toUpper())
          problems_ << where + QStringLiteral(": the cell's editor held \"%1\"").arg(typed);
        else if (plain && msgs_->Texts.isEmpty() && f && f->AsString().toUpper() != typed.toUpper())
          problems_ << where + QStringLiteral(": typed \"%1\", the field holds \"%2\"").arg(typed, f->AsString());
      }
      if (g && (e = clerk::FocusedCellEditor(g))) QTest::keyClick(e, Qt::Key_Escape);
      checkMessages(where);
      // A date cell: a date typed (its first key opens the editor) and mended with Backspace and
      // Delete, then Enter: the cell holds the date mended.
      if (g && f && (f->DataType() == FieldType::Date || f->DataType() == FieldType::DateTime) && !f->IsLookup()) {
        msgs_->Texts.clear();
        clerk::Focus(g);
        if (!g || QApplication::focusWidget() != g) return;
        g->setCurrentIndex(cell);
        PlainKey(g, Qt::Key_3, QStringLiteral("3"));
        QPointer<QWidget> d = g ? clerk::FocusedCellEditor(g) : nullptr;
        if (d) {
          Digits(d, "1122026");
          for (int i = 0; i < 4; ++i) PlainKey(d, Qt::Key_Backspace);
          Digits(d, "2027");
          PlainKey(d, Qt::Key_Home);
          PlainKey(d, Qt::Key_Delete);
          PlainKey(d, Qt::Key_Delete);
          Digits(d, "15");
          if (d) QTest::keyClick(d, Qt::Key_Return);
          QCoreApplication::processEvents();
          ++cellDates_;
          if (msgs_->Texts.isEmpty() && f->AsDate() != QDate(2027, 12, 15))
            problems_ << where + QStringLiteral(": the date mended in the cell is stored as \"%1\"").arg(f->Text());
        }
        if (g && (d = clerk::FocusedCellEditor(g))) QTest::keyClick(d, Qt::Key_Escape);
        checkMessages(where + QStringLiteral(" (date mended)"));
      }
    }
    qv::widgets::Guarded([&] {
      if (ds->IsEditing()) ds->Cancel();
    });
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterModuleForms();
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("keys.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    // Questions are answered No: nothing is deleted or saved on closing.
    msgs_ = std::make_unique<qvtest::MessageRecorder>(QMessageBox::No);
    SysMem->Supervisor = true;
    main().Session.Supervisor = true;
  }
  void cleanupTestCase() {
    CloseAllForms(false);
    SetMainConnectionProvider({});
    msgs_.reset();
    school_.reset();
  }

  void everyBoxTakesTheKeyboard() {
    for (const QString& form : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> w = qvtest::OpenForm<QWidget>(main(), form);
      msgs_->Texts.clear();
      if (!w) continue;
      work(w.get(), w->objectName().isEmpty() ? form : w->objectName());
      msgs_->Texts.clear();
      w->close();
      checkMessages(form + QStringLiteral(" (closed)"));
      QCoreApplication::processEvents();
    }
    qInfo("%d boxes (%d dates mended) and %d grid cells (%d dates mended) typed into", boxes_, int(mended_.size()), cells_,
          cellDates_);
    QVERIFY(boxes_ > 100);
    // The date boxes known to be there were mended: the search reaches them.
    for (const char* known : {"frmStu edtBDATE", "frmStu edtREGDATE", "frmTch edtBDate", "frmTransf dtpTrans"})
      QVERIFY2(mended_.contains(QLatin1String(known)), qPrintable(mended_.join(u'\n')));
    QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_Keys)
#include "tst_Keys.moc"
