// Every time box of the program, found in every window of the form registry and in System
// Configuration (the main window's own): a time control, a time typed as text, a line edit with a
// time picture, and every grid column whose cell opens a time editor. Each is typed into as a
// keyboard sends the keys ("7:45", "07:45", "0745", "7:45 pm", "19:30", "13:00"; the Shift key's
// own press around ":"), left with Tab (a cell with Enter), and must then hold the time typed.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/core/TimeText.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/TimeBox.h"
#include "shell/FormRegistry.h"
#include "shell/kdCnf.h"
#include "tests/support/Clerk.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::DBGrid;
namespace clerk = qvtest::clerk;

namespace {
const std::pair<const char*, QTime> kTyped[] = {{"7:45", QTime(7, 45)},   {"07:45", QTime(7, 45)}, {"0745", QTime(7, 45)},
                                                {"7:45 pm", QTime(19, 45)}, {"19:30", QTime(19, 30)}, {"13:00", QTime(13, 0)}};

// Brings the page that holds the widget to the front, up to its window.
void ShowPageOf(QWidget* w) {
  for (QWidget* page = w; page; page = page->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack) continue;
    // A tab's page through its tab bar, so that the window hears of the change.
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
      tabs->setCurrentWidget(page);
    else
      stack->setCurrentWidget(page);
  }
  QCoreApplication::processEvents();
}

// A line edit whose picture is a time ("99:99 >AA", "00:00").
bool TimePicture(const QLineEdit* e) {
  static const QRegularExpression re(QStringLiteral("^[09#]{1,2}:[09#]{2}"));
  return re.match(e->inputMask()).hasMatch();
}
}  // namespace

class tst_TimeBoxes : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  std::unique_ptr<qvtest::MessageRecorder> msgs_;
  QStringList found_;     // "window box" of every time box met
  QStringList problems_;  // "window box typed: what it held"
  TdmMain& main() { return *school_->main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  void check(const QString& where, const QString& typed, const QTime& want, const QTime& got, const QString& shown) {
    if (got != want || !msgs_->Texts.isEmpty())
      problems_ << QStringLiteral("%1 \"%2\": %3 (%4) %5")
                       .arg(where, typed, got.toString(QStringLiteral("HH:mm:ss")), shown, msgs_->Texts.join(u'|'));
    msgs_->Texts.clear();
  }

  // The boxes of one window, each typed into with every form.
  void work(QWidget* w, const QString& name) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) return;
    for (auto* t : w->findChildren<QTimeEdit*>()) {
      if (qobject_cast<QAbstractItemView*>(t->parentWidget() ? t->parentWidget()->parentWidget() : nullptr)) continue;
      const QString where = name + u' ' + t->objectName();
      found_ << where;
      ShowPageOf(t);
      if (!t->isVisible() || !t->isEnabled() || t->isReadOnly()) continue;
      for (const auto& [typed, want] : kTyped) {
        clerk::Focus(t);
        QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
        clerk::KeyboardType(t, QLatin1String(typed));
        clerk::Tab(t);
        check(where, QLatin1String(typed), want, t->time(), t->text());
      }
    }
    for (auto* e : w->findChildren<QLineEdit*>()) {
      const bool text = dynamic_cast<qv::widgets::TimeTextBox*>(e) != nullptr;
      if (!text && !TimePicture(e)) continue;
      const QString where = name + u' ' + e->objectName();
      found_ << where;
      ShowPageOf(e);
      if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
      for (const auto& [typed, want] : kTyped) {
        clerk::Focus(e);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        clerk::KeyboardType(e, QLatin1String(typed));
        clerk::Tab(e);
        check(where, QLatin1String(typed), want, qv::ReadTypedTime(QString(e->text()).remove(u'_')), e->text());
      }
    }
    for (DBGrid* grid : w->findChildren<DBGrid*>()) workGrid(grid, name);
  }

  void workGrid(DBGrid* grid, const QString& name) {
    ShowPageOf(grid);  // a page's grid may get its rows only once its page is shown
    Dataset* ds = grid->DataSet();
    if (!ds || !ds->Active() || !grid->Model()) return;
    for (int col = 0; col < grid->Model()->columnCount(); ++col) {
      Field* f = grid->ColumnField(col);
      if (!f) continue;
      bool time = f->DataType() == FieldType::Time;
      if (const DBGrid::CellEditor* own = grid->CellEditorOf(f->FieldName())) {
        std::unique_ptr<QWidget> probe(own->create(nullptr));
        time = qobject_cast<QTimeEdit*>(probe.get()) != nullptr;
      }
      if (!time) continue;
      const QString where = name + u' ' + grid->objectName() + u'.' + f->FieldName();
      found_ << where;
      ShowPageOf(grid);
      for (const auto& [typed, want] : kTyped) {
        // The first row changed, or a new one when there is none.
        const bool started = qv::widgets::Guarded([&] {
          if (ds->IsEditing()) ds->Cancel();
          if (ds->RecordCount() > 0) {
            ds->First();
            ds->Edit();
          } else {
            ds->Append();
          }
        });
        QCoreApplication::processEvents();
        if (!started) {
          problems_ << where + QStringLiteral(": no row to type into ") + msgs_->Texts.join(u'|');
          msgs_->Texts.clear();
          break;
        }
        const QModelIndex at = grid->Model()->index(std::max(ds->CurrentRow(), 0), col);
        grid->setFocus();
        grid->setCurrentIndex(at);
        grid->edit(at);
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<QTimeEdit*>(clerk::FocusedCellEditor(grid));
        if (!editor) {
          problems_ << where + QStringLiteral(": the cell opens no time editor");
          break;
        }
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        clerk::KeyboardType(editor, QLatin1String(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        const QTime got = f->DataType() == FieldType::Time ? f->AsTime() : f->AsDateTime().time();
        check(where, QLatin1String(typed), want, got, f->Text());
        qv::widgets::Guarded([&] {
          if (ds->IsEditing()) ds->Cancel();
        });
      }
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterModuleForms();
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("timeboxes.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    msgs_ = std::make_unique<qvtest::MessageRecorder>(QMessageBox::No);
    SysMem->Supervisor = true;
    main().Session.Supervisor = true;
    const QDate day = main().Session.Today();
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, TchType, Session) VALUES ('T01', 'AMINAH', 'T', 'PAGI')"));
    exec(QStringLiteral("INSERT INTO TchSess (Code, Description, Passwd) VALUES ('PAGI', 'Pagi', 0)"));
    exec(QStringLiteral("INSERT INTO TchLog (LogDate, TchID, LogType) VALUES (?, 'T01', 'I')"), {QDateTime(day, QTime(12, 20))});
  }
  void cleanupTestCase() {
    CloseAllForms(false);
    SetMainConnectionProvider({});
    msgs_.reset();
    school_.reset();
  }

  void everyTimeBoxTakesWhatIsTyped() {
    for (const QString& form : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> w = qvtest::OpenForm<QWidget>(main(), form);
      msgs_->Texts.clear();
      if (!w) continue;
      work(w.get(), w->objectName().isEmpty() ? form : w->objectName());
      w->hide();
    }
    {
      TfrmCnf cnf(*main().db);
      work(&cnf, QStringLiteral("frmCnf"));
      cnf.btnCancelClick();
    }
    // The boxes known to be there were found: the search looks where they are.
    for (const char* known : {"frmCnf ctlTIMEI_MOR", "frmCnf ctlTIMEI_AFN", "frmTchLog grdTchLog.LOGDATE",
                              "frmTblTch grdTchSess.TIMEI_MON", "frmTblTch grdTchSess.TIMEO_SUN"})
      QVERIFY2(found_.contains(QLatin1String(known)), qPrintable(found_.join(u'\n')));
    QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(u'\n') + QStringLiteral("\nfound:\n") + found_.join(u'\n')));
    qInfo().noquote() << "time boxes:" << found_.join(QStringLiteral(", "));
  }
};

QV_REGISTER_TEST(tst_TimeBoxes)
#include "tst_TimeBoxes.moc"
