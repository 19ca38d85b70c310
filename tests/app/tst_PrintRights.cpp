// The print button of every record window that prints a report, pressed by a clerk: without the
// window's print right nothing prints (the refusal is told once and no report window opens);
// with it, the report window opens only when the clerk may open that report from the menu too;
// with both it opens. Every report window of the program, opened by a clerk granted it without
// "Allow Print": no way out of it (Preview, Print, Print to file, Text mode, the print below its
// buttons, the report engine itself) shows, prints or writes anything; granted the print right,
// the same clerk previews and prints. One school, windows of every module.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/ModuleForms.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvRBRep.h"
#include "framework/CodeRange.h"
#include "framework/LookCboDlg.h"
#include "platform/data/Dataset.h"
#include "framework/kvMainDm.h"
#include "marks/kdMark.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
const QString kRefused = QStringLiteral("You have no rights to print record !");
constexpr int kAddEdit = 1 | 2;
constexpr int kAddEditPrint = 1 | 2 | 8;
}  // namespace

class tst_PrintRights : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  TdmMain& main() { return *school_->main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  void grant(const QString& form, int rights) {
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', ?, ?)"), {form.toUpper(), rights});
  }

  // Every report window of the registry (made once: the windows, by form name).
  QStringList reports_;
  const QStringList& reportWindows() {
    if (!reports_.isEmpty()) return reports_;
    qvtest::MessageRecorder msgs;  // a window may tell something as it opens
    QStringList& names = reports_;
    for (const QString& form : RegisteredFormClasses()) {
      std::unique_ptr<QWidget> w = qvtest::OpenForm<QWidget>(main(), form);
      if (qobject_cast<TrepRbRep*>(w.get())) names << form;
    }
    return names;
  }

  // What one way of printing sent out of the program.
  struct Out {
    int previews = 0, printed = 0, saveAsked = 0, rawPrinted = 0;
    QString printerFile, savedFile;
    bool Any() const {
      return previews || saveAsked || rawPrinted || QFile::exists(printerFile) || QFile::exists(savedFile);
    }
    QString Text() const {
      return QStringLiteral("previews %1, printer %2, save asked %3, raw %4").arg(previews).arg(QFile::exists(printerFile))
          .arg(saveAsked).arg(rawPrinted);
    }
  };
  // Points every output of the window at the folder and counts what reaches it.
  static void catchOutputs(TrepRbRep& rep, Out& out, const QString& folder) {
    out.printerFile = QDir(folder).filePath(QStringLiteral("printer.pdf"));
    out.savedFile = QDir(folder).filePath(QStringLiteral("saved.pdf"));
    QFile::remove(out.printerFile);
    QFile::remove(out.savedFile);
    rep.ppReport.PreviewHook = [&out](const qv::report::RenderedReport&) { ++out.previews; };
    rep.ppReport.PrinterHook = [&out](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(out.printerFile);
    };
    rep.ppReport.PrintDialogHook = [](QPrinter&) { return true; };
    rep.SaveDialogHook = [&out](QString& file, int& type) {
      ++out.saveAsked;
      file = out.savedFile;
      type = 5;  // Portable Document Format
      return true;
    };
    rep.RawPrintHook = [&out](const QString&, const QString&, const QString&) { ++out.rawPrinted; };
  }
  // A report window opened by a clerk granted `rights` on it alone, every output of it caught in
  // the folder (none when it is not made).
  std::unique_ptr<TrepRbRep> openGranted(const QString& form, int rights, Out& out, const QString& folder) {
    exec(QStringLiteral("DELETE FROM UserRights"));
    grant(form, rights);
    std::unique_ptr<TrepRbRep> rep = qvtest::OpenForm<TrepRbRep>(main(), form);
    if (!rep) return rep;
    rep->setObjectName(form);
    catchOutputs(*rep, out, folder);
    return rep;
  }
  // The window's outputs let go again before it closes.
  static void releaseOutputs(TrepRbRep& rep) {
    rep.ppReport.PreviewHook = nullptr;
    rep.ppReport.PrinterHook = nullptr;
    rep.SaveDialogHook = nullptr;
    rep.RawPrintHook = nullptr;
  }
  // Class 4A with one pupil, so a report that would print does not stop at "No record to print !".
  void oneClassWithAPupil() {
    exec(QStringLiteral("DELETE FROM Student"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, RegDate) VALUES ('S001', 'ALI', '4A', 1, 'M', 0, ?)"),
         {QDate(2026, 1, 5)});
  }

  // The ways a clerk sends a report out: Preview, Print (to the printer, to a file, in text
  // mode), the print below the buttons, and the report engine asked directly.
  enum class Way { Preview, Printer, File, TextMode, BelowButtons, Engine };
  static void send(TrepRbRep& rep, Way way, const Out& out) {
    rep.chkPrnToFile->setChecked(way == Way::File || way == Way::BelowButtons);
    rep.chkTextMode->setChecked(way == Way::TextMode);
    switch (way) {
      case Way::Preview: rep.btnPreview->click(); break;
      case Way::Printer:
      case Way::File:
      case Way::TextMode: rep.btnPrint->click(); break;
      case Way::BelowButtons: rep.btnPrintClick(rep.btnPrint); break;
      case Way::Engine: {
        rep.ppReport.DeviceType = QStringLiteral("PDFFile");
        rep.ppReport.TextFileName = out.savedFile;
        QString error;
        if (!rep.ppReport.Print(&rep, &error) && !error.isEmpty()) MessageDlg(TMsgKind::Error, error);
        break;
      }
    }
  }


  // The class boxes of a report window as a clerk sees them: every box or search edit whose name
  // speaks of a class, but for the boxes of a range of other codes (co-curriculum groups), and
  // every code range captioned "Class".
  static QList<QWidget*> classBoxes(QWidget& w) {
    QList<QWidget*> boxes;
    for (QWidget* c : w.findChildren<QWidget*>()) {
      auto* range = qobject_cast<TCodeRange*>(c->parentWidget());
      const bool named = c->objectName().contains(QLatin1String("Class")) &&
                         (qobject_cast<QComboBox*>(c) || qobject_cast<TLookupComboDlg*>(c)) &&
                         !(range && !range->Caption().startsWith(QLatin1String("Class")));
      const bool inRange = range && range->Caption().startsWith(QLatin1String("Class")) && qobject_cast<QComboBox*>(c);
      if (named || inRange) boxes << c;
    }
    return boxes;
  }
  static QStringList offered(QWidget* box) {
    QStringList codes;
    if (auto* c = qobject_cast<QComboBox*>(box))
      for (int i = 0; i < c->count(); ++i) codes << c->itemText(i).trimmed();
    if (auto* l = qobject_cast<TLookupComboDlg*>(box); l && l->LookupTable()) {
      Dataset* t = l->LookupTable();
      const int code = t->FieldByName(QStringLiteral("Code")).Index();
      for (int row = 0; row < t->RecordCount(); ++row) codes << t->RowValue(row, code).toString().trimmed();
    }
    return codes;
  }
  static void type(QWidget* box, const QString& code) {
    if (auto* c = qobject_cast<QComboBox*>(box)) c->setEditText(code);
    if (auto* l = qobject_cast<TLookupComboDlg*>(box)) l->SetText(code);
  }
  // Types the codes into the boxes: a From box (or a box alone) takes `from`, a To box `to`.
  static void typeRange(const QList<QWidget*>& boxes, const QString& from, const QString& to) {
    for (QWidget* b : boxes) {
      const QString n = b->objectName();
      auto* range = qobject_cast<TCodeRange*>(b->parentWidget());
      const bool isTo = n.contains(QLatin1String("To")) || n.contains(QLatin1String("End")) || n.endsWith(u'2') ||
                        (range && range->ToCombo() == b);
      type(b, isTo ? to : from);
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterModuleForms();
    school_ = std::make_unique<qvtest::School>();
    QVERIFY2(school_->Create(QStringLiteral("printrights.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    // A mark sheet on screen, for the mark window's listing: the sheet's subject is one of the
    // school's, as the window lists only those.
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES ('4A', 'Four A', '', '4', 1, 0)"));
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('BM', 'Bahasa Melayu')"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2026, 1)"));
  }
  void cleanupTestCase() {
    CloseAllForms(false);
    SetMainConnectionProvider({});
    school_.reset();
  }
  void init() {
    // A clerk: rights rows only for what each case grants.
    exec(QStringLiteral("DELETE FROM UserRights"));
    SysMem->Supervisor = SysMem->ServiceUser = false;
    SysMem->UserCode = QStringLiteral("CLERK");
    main().Session.Supervisor = main().Session.ServiceUser = false;
    main().Session.UserCode = QStringLiteral("CLERK");
  }
  void cleanup() { CloseAllForms(false); }

  // Under the class check, teacher T02 (form teacher of 2M and 4M) opens every report window with
  // a class range or class box: the boxes offer only her classes and "Multi Selection" is off;
  // a class typed that is not hers, or a range that holds a class of another teacher (3M between
  // 2M and 4M), is refused by Preview and below it, and nothing is previewed; her own class is not
  // refused. The supervisor is offered every class.

 private:
  // Under the class check: classes 1M to 4M with a pupil each, teacher T02 (the user from now)
  // the form teacher of 2M and 4M, T01 of the others. Undone when the guard returned goes.
  [[nodiscard]] QScopeGuard<std::function<void()>> limitToT02() {
    exec(QStringLiteral("DELETE FROM Student"));
    exec(QStringLiteral("DELETE FROM SysConfig"));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (1)"));
    for (const char* c : {"1M", "2M", "3M", "4M"})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, 1, 0)"),
           {QLatin1String(c), QLatin1String(c), QLatin1String(c[0] == '2' || c[0] == '4' ? "T02" : "T01"), QString(QLatin1Char(c[0]))});
    int n = 0;
    for (const char* c : {"1M", "2M", "3M", "4M"})
      exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, Sex, GYear, RegDate) VALUES (?, ?, ?, 1, 'M', 0, ?)"),
           {QStringLiteral("S%1").arg(++n), QStringLiteral("PUPIL OF ") + QLatin1String(c), QLatin1String(c), QDate(2026, 1, 5)});
    SysMem->UserCode = main().Session.UserCode = QStringLiteral("T02");
    return qScopeGuard(std::function<void()>([this] {
      exec(QStringLiteral("DELETE FROM Student"));
      exec(QStringLiteral("DELETE FROM Class WHERE Code IN ('1M', '2M', '3M', '4M')"));
      exec(QStringLiteral("UPDATE SysConfig SET SecuChk = 0"));
      SysMem->UserCode = main().Session.UserCode = QStringLiteral("CLERK");
    }));
  }
  void grantT02(const QString& form) {
    exec(QStringLiteral("DELETE FROM UserRights"));
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T02', ?, 15)"), {form});
  }


 private Q_SLOTS:
  void classLimitedReportWindows() {
    const auto restore = limitToT02();
    const QStringList mine = {QStringLiteral("2M"), QStringLiteral("4M")};
    const QString refused1M = QStringLiteral("You have no right to print class 1M !");
    QStringList withClasses, faults;
    for (const QString& form : reportWindows()) {
      grantT02(form);
      qvtest::MessageRecorder msgs;
      std::unique_ptr<TrepRbRep> rep = qvtest::OpenForm<TrepRbRep>(main(), form);
      QVERIFY(rep);
      rep->setObjectName(form);
      const QList<QWidget*> boxes = classBoxes(*rep);
      if (boxes.isEmpty()) continue;
      withClasses << form;
      rep->show();
      QVERIFY(QTest::qWaitForWindowExposed(rep.get()));
      for (QWidget* b : boxes)
        if (offered(b) != mine) faults << form + u' ' + b->objectName() + QStringLiteral(" offers ") + offered(b).join(u',');
      for (QCheckBox* multi : rep->findChildren<QCheckBox*>(QStringLiteral("chkMultiSel")))
        if (multi->isEnabled()) faults << form + QStringLiteral(": Multi Selection on");
      int previews = 0;
      rep->ppReport.PreviewHook = [&previews](const qv::report::RenderedReport&) { ++previews; };
      const bool ranged = std::any_of(boxes.cbegin(), boxes.cend(), [&](QWidget* b) {
        auto* range = qobject_cast<TCodeRange*>(b->parentWidget());
        return (range && range->ToCombo() == b) || b->objectName().contains(QLatin1String("To")) ||
               b->objectName().contains(QLatin1String("End")) || b->objectName().endsWith(u'2');
      });
      struct Case {
        QString from, to, refusal;
        bool below;
      };
      QList<Case> cases = {{"1M", "1M", refused1M, false}, {"1M", "1M", refused1M, true}};
      if (ranged) cases.append(Case{"2M", "4M", QStringLiteral("You have no right to print class 3M !"), false});
      for (const Case& c : cases) {
        typeRange(boxes, c.from, c.to);
        msgs.Texts.clear();
        previews = 0;
        if (c.below)
          rep->PrintReport(rep->btnPreview);
        else
          rep->btnPreview->click();
        if (previews != 0 || !msgs.Texts.contains(c.refusal))
          faults << QStringLiteral("%1 %2..%3%4: previews %5, told %6").arg(form, c.from, c.to, c.below ? " below" : "").arg(previews)
                        .arg(msgs.Texts.join(u'|'));
      }
      typeRange(boxes, QStringLiteral("2M"), QStringLiteral("2M"));
      msgs.Texts.clear();
      rep->btnPreview->click();
      if (msgs.Texts.join(u'|').contains(QLatin1String("no right to print class")))
        faults << form + QStringLiteral(" refuses her own class: ") + msgs.Texts.join(u'|');
      rep->ppReport.PreviewHook = nullptr;
      rep->close();
    }
    // Every report window with a class choice was walked, none forgotten.
    QCOMPARE(withClasses.size(), 79);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // The supervisor is not limited.
    SysMem->Supervisor = main().Session.Supervisor = true;
    const auto notSupervisor = qScopeGuard([this] { SysMem->Supervisor = main().Session.Supervisor = false; });
    std::unique_ptr<TrepRbRep> rep = qvtest::OpenForm<TrepRbRep>(main(), QStringLiteral("repStuByClass"));
    rep->show();
    QVERIFY(QTest::qWaitForWindowExposed(rep.get()));
    const QList<QWidget*> boxes = classBoxes(*rep);
    QVERIFY(!boxes.isEmpty());
    QVERIFY2(offered(boxes.first()).contains(QStringLiteral("1M")), qPrintable(offered(boxes.first()).join(u',')));
  }

  void classBoxLeftWithAnotherClass_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onFile");
    QTest::newRow("another teacher's class, Tab") << "1M" << int(Qt::Key_Tab) << true;
    QTest::newRow("a class between hers, Enter") << "3M" << int(Qt::Key_Return) << true;
    QTest::newRow("no such class, Tab") << "9Z" << int(Qt::Key_Tab) << false;
  }
  // Teacher T02 types a class into each class box of every report window and leaves the box with
  // Tab or presses Enter, as a clerk does, the message boxes real windows that take the focus. A class on file
  // that is not hers is refused once, in the words the print refuses it with, and the box holds
  // her class again; a class not on file is not refused as hers to print, only the box's own
  // "Not Found" (if it checks) names it.
  void classBoxLeftWithAnotherClass() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, onFile);
    const auto restore = limitToT02();
    const QStringList mine = {QStringLiteral("2M"), QStringLiteral("4M")};
    const QString refusal = TrepRbRep::NoClassRightMessage(typed);
    QStringList faults;
    int walked = 0;
    for (const QString& form : reportWindows()) {
      grantT02(form);
      qvtest::MessageRecorder msgs;
      std::unique_ptr<TrepRbRep> rep = qvtest::OpenForm<TrepRbRep>(main(), form);
      QVERIFY(rep);
      rep->setObjectName(form);
      const QList<QWidget*> boxes = classBoxes(*rep);
      if (boxes.isEmpty()) continue;
      ++walked;
      rep->show();
      rep->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(rep.get()));
      for (QWidget* box : boxes) {
        if (!box->isEnabled() || !box->isVisibleTo(rep.get())) continue;
        auto* lookup = qobject_cast<TLookupComboDlg*>(box);
        QWidget* focus = lookup ? static_cast<QWidget*>(lookup->Edit()) : box;
        focus->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        if (lookup) lookup->Edit()->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit()) c->lineEdit()->selectAll();
        QTest::keyClicks(focus, typed);
        msgs.Texts.clear();
        msgs.TakeFocus = 2;
        QTest::keyClick(focus, Qt::Key(key));
        QTest::qWait(5);
        const QString where = form + u' ' + box->objectName() + QStringLiteral(": ");
        const QString told = msgs.Texts.join(u'|');
        if (onFile) {
          if (msgs.Texts != QStringList{refusal}) faults << where + QStringLiteral("told ") + told;
          const QString now = lookup ? lookup->Text().trimmed() : qobject_cast<QComboBox*>(box)->currentText().trimmed();
          if (!mine.contains(now)) faults << where + QStringLiteral("holds ") + now;
        } else {
          for (const QString& t : msgs.Texts)
            if (t.contains(QLatin1String("no right")) || !t.contains(typed)) faults << where + QStringLiteral("told ") + told;
        }
        // Her class back in the box before the next one.
        type(box, mine.first());
        QTest::qWait(1);
      }
      msgs.TakeFocus = 0;
      rep->close();
    }
    QVERIFY(walked > 40);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void reportWindowsRefuseWithoutPrintRight() {
    oneClassWithAPupil();
    const QStringList reports = reportWindows();
    QVERIFY2(reports.size() >= 40, qPrintable(reports.join(u' ')));
    QTemporaryDir folder;
    QStringList faults;
    const Way ways[] = {Way::Preview, Way::Printer, Way::File, Way::TextMode, Way::BelowButtons, Way::Engine};
    for (const QString& form : reports) {
      Out opened;
      std::unique_ptr<TrepRbRep> rep = openGranted(form, kAddEdit | 4, opened, folder.path());
      if (!rep) {
        faults << form + QStringLiteral(": not made");
        continue;
      }
      for (const Way way : ways) {
        Out out;
        catchOutputs(*rep, out, folder.path());
        qvtest::MessageRecorder msgs;
        send(*rep, way, out);
        if (out.Any()) faults << QStringLiteral("%1 way %2 sent out: %3").arg(form).arg(int(way)).arg(out.Text());
        // Refused before anything else is done or asked, except below the buttons, where a window
        // gathers its data first and may stop before the refusal (nothing to print).
        const bool told = way == Way::BelowButtons ? !msgs.Texts.isEmpty() : msgs.Texts == QStringList{kRefused};
        if (!told)
          faults << QStringLiteral("%1 way %2 told: %3").arg(form).arg(int(way)).arg(msgs.Texts.join(u'|'));
      }
      releaseOutputs(*rep);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  void reportWindowsPrintWithPrintRight_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("preview") << int(Way::Preview);
    QTest::newRow("printer") << int(Way::Printer);
    QTest::newRow("print to file") << int(Way::File);
  }
  // Granted "Allow Print", no report window refuses; the class listing of a class with pupils
  // reaches the screen, the printer and the file.
  void reportWindowsPrintWithPrintRight() {
    QFETCH(int, way);
    oneClassWithAPupil();
    QTemporaryDir folder;
    QStringList faults;
    for (const QString& form : reportWindows()) {
      Out out;
      std::unique_ptr<TrepRbRep> rep = openGranted(form, kAddEditPrint, out, folder.path());
      QVERIFY(rep);
      qvtest::MessageRecorder msgs;
      const bool printsHere = form == QLatin1String("repStuByClass");
      // Only the class listing is sent out: the other windows are stopped before the printer by
      // answering their first question with Cancel where they ask one.
      if (!printsHere) {
        rep->ppReport.PreviewHook = [](const qv::report::RenderedReport&) {};
        rep->ppReport.PrinterHook = [](QPrinter& p) {
          p.setOutputFormat(QPrinter::PdfFormat);
          p.setOutputFileName(QDir::temp().filePath(QStringLiteral("qv-printrights-discard.pdf")));
        };
        rep->SaveDialogHook = [](QString&, int&) { return false; };
      }
      send(*rep, Way(way), out);
      if (msgs.Texts.contains(kRefused)) faults << form + QStringLiteral(": refused");
      if (printsHere) {
        const bool reached = way == int(Way::Preview) ? out.previews == 1
                             : way == int(Way::Printer) ? QFile::exists(out.printerFile)
                                                        : QFile::exists(out.savedFile);
        if (!reached) faults << form + QStringLiteral(": nothing printed; ") + out.Text() + u' ' + msgs.Texts.join(u'|');
      }
      releaseOutputs(*rep);
    }
    QFile::remove(QDir::temp().filePath(QStringLiteral("qv-printrights-discard.pdf")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // Every report window of the registry, its Preview pressed by a clerk granted it, and Cancel
  // pressed on the "Please Wait..." window while the report's data is gathered: nothing is
  // previewed, printed or written, and the clerk is told that the report stopped.
  void reportWindowsStopOnCancel() {
    oneClassWithAPupil();
    QTemporaryDir folder;
    QStringList faults, notGathered;
    int stopped = 0;
    for (const QString& form : reportWindows()) {
      Out out;
      std::unique_ptr<TrepRbRep> rep = openGranted(form, kAddEditPrint, out, folder.path());
      QVERIFY(rep);
      qvtest::MessageRecorder msgs;
      int presses = 0;
      {
        qvtest::CancelClerk clerk;
        send(*rep, Way::Preview, out);
        presses = clerk.presses;
      }
      if (presses == 0) {
        notGathered << form;
      } else {
        ++stopped;
        if (out.Any()) faults << form + QStringLiteral(" sent out: ") + out.Text();
        if (presses != 1 || !msgs.Texts.contains(TrepRbRep::ReportStoppedMessage))
          faults << QStringLiteral("%1: %2 presses, told %3").arg(form).arg(presses).arg(msgs.Texts.join(u'|'));
      }
      releaseOutputs(*rep);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // The windows that print without gathering first (or stop before it, with nothing to print).
    QVERIFY2(stopped >= 60, qPrintable(QStringLiteral("%1 stopped; not gathered: %2").arg(stopped).arg(notGathered.join(u' '))));
  }

  void printNeedsBothRights_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("windowRights");
    QTest::addColumn<bool>("reportRow");
    QTest::addColumn<bool>("opens");
    const struct {
      const char* window;
      const char* report;
      bool reportInMenu;  // a report the menu grants per user
    } windows[] = {{"frmStu", "repStuByClass", true},   {"frmFees", "repFeeLs", false},
                   {"frmPrt", "repPrtLs", true},        {"frmNew", "repNewStu", false},
                   {"frmStuH", "repStuByClass", true},  {"frmComen", "repSComLs", false},
                   {"frmTch", "repTchLs", true},        {"frmMark", "repMarkLs", true},
                   {"frmGrow", "repSHWLs", false},      {"frmSegk", "repSegkSLs", true},
                   {"frmCcMark", "repCcMkLs", true},    {"frmHCount", "repHCount", true},
                   {"frmRead20", "repRead20Ls", false}, {"frmClass", "repClassLs", true},
                   {"frmTchLog", "repTchLog", false}};
    for (const auto& w : windows) {
      const QString window = QLatin1String(w.window), report = QLatin1String(w.report);
      QTest::addRow("%s without print", w.window) << window << report << kAddEdit << true << false;
      QTest::addRow("%s without the report", w.window) << window << report << kAddEditPrint << false << !w.reportInMenu;
      QTest::addRow("%s with both", w.window) << window << report << kAddEditPrint << true << true;
    }
  }
  void printNeedsBothRights() {
    QFETCH(QString, window);
    QFETCH(QString, report);
    QFETCH(int, windowRights);
    QFETCH(bool, reportRow);
    QFETCH(bool, opens);
    grant(window, windowRights);
    if (reportRow) grant(report, 0);
    qvtest::MessageRecorder msgs;
    std::unique_ptr<QWidget> w = qvtest::OpenForm<QWidget>(main(), window);
    QVERIFY2(w, qPrintable(window));
    w->setObjectName(window);
    int listings = 0;  // the mark window shows its listing modal, through a function of its own
    if (auto* mark = qobject_cast<TfrmMark*>(w.get()))
      mark->ShowListing = [&listings](TdmMain&, QWidget*, const QString&, const QString&, int, int, bool) { ++listings; };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* print = w->findChild<QAbstractButton*>(QStringLiteral("sBtnPrint"));
    QVERIFY(print && print->isVisible() && print->isEnabled());
    msgs.Texts.clear();
    QTest::mouseClick(print, Qt::LeftButton);
    QWidget* shown = FindFormByName(report);
    const bool opened = shown || listings > 0;
    QVERIFY2(opened == opens, qPrintable(msgs.Texts.join(u'|')));
    if (opens) {
      QVERIFY2(!msgs.Texts.contains(kRefused), qPrintable(msgs.Texts.join(u'|')));
      QVERIFY(listings == 1 || (shown && shown->isVisible()));
    } else {
      QCOMPARE(msgs.Texts, QStringList{kRefused});
    }
    if (shown) shown->close();
  }
};

QV_REGISTER_TEST(tst_PrintRights)
#include "tst_PrintRights.moc"
