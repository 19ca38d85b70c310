// The teacher window, offscreen, on a real embedded school: reached under its menu name, the
// status switch with its search list, filter and total, a new teacher through the navigator
// with his login account, the inner pages that stay usable while browsing, the lookup-code
// check on leaving a combo, the where-used scan of a delete shown in the progress window, and
// the security check that leaves a teacher his own record only.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/PhotoBox.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "records/RecordsForms.h"
#include "records/TchLsData.h"
#include "records/kdTch.h"
#include "records/kdTchDm.h"
#include "records/kdTchLs.h"
#include "shell/FormRegistry.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using namespace qv::widgets;
using qvtest::Child;
using qvtest::ProgressWatch;

class tst_kdTch : public QObject {
  Q_OBJECT
  recordstest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;

  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql) { main().db->ExecuteNonQuery(sql); }
  int count(const QString& sql) { return main().db->Scalar(sql).toInt(); }
  // The login the window works for (the settings object too, for the framework's rights).
  void login(const QString& user, bool supervisor) {
    SysMem->UserCode = user;
    SysMem->Supervisor = supervisor;
    SysMem->ServiceUser = false;
    main().Session.UserCode = user;
    main().Session.Supervisor = supervisor;
    main().Session.ServiceUser = false;
  }
  std::unique_ptr<TfrmTch> openForm() {
    FormFactory make = FindFormClass(QStringLiteral("frmTch"), main());
    if (!make) return {};
    std::unique_ptr<TfrmTch> f(qobject_cast<TfrmTch*>(make(nullptr)));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  static DBNavigator* navigator(const TfrmTch& f) { return Child<DBNavigator>(&f, "DBNavigator1"); }
  // Teacher T01 in edit, and the window's lookup `name` (nullptr when a step fails).
  static TLookupComboDlg* lookupOfT01InEdit(const TfrmTch& f, const QString& name) {
    if (!f.dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")) || !navigator(f)->BtnClick(NavBtn::nbEdit))
      return nullptr;
    auto* c = f.findChild<TLookupComboDlg*>(name);
    return c && c->Button()->isEnabled() ? c : nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tchform.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->WorkDate = QDate::currentDate();
    SysMem->DataPath = school_.folder.path();
    main().Session.WorkDate = QDate::currentDate();
    main().Session.DataPath = school_.folder.path();
    for (const char* t : {"Race", "State"}) exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('M', 'Melayu')"));
    exec(QStringLiteral("INSERT INTO Race (Code, Description) VALUES ('C', 'Cina')"));
    exec(QStringLiteral("INSERT INTO State (Code, Description) VALUES ('01', 'Johor')"));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterRecordsForms();
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }
  void init() {
    msgs_.emplace();
    login(QStringLiteral("SUP"), true);
    for (const char* t : {"TrxLog", "ClassD", "Class", "ExClass", "UserRights", "Users", "Teacher", "SysConfig"})
      exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSTCH) VALUES (0, 0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate) VALUES ('T01', 'Ahmad', 'M', '1', '2020-01-10')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate) VALUES ('T02', 'Bakar', 'M', '2', '2020-01-10')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, Sex, IcNo, RegDate, QDate) "
                        "VALUES ('T03', 'Chong', 'M', '3', '2020-01-10', '2023-12-31')"));
  }
  void cleanup() { msgs_.reset(); }

  // A teacher entered on a work date other than the computer's starts on the work date.
  void newTeacherStartsOnTheWorkDate() {
    main().Session.WorkDate = QDate(2026, 2, 9);
    const auto back = qScopeGuard([this] { main().Session.WorkDate = QDate::currentDate(); });
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
    QCOMPARE(Child<QLineEdit>(f.get(), "edtRegDate")->text(), QStringLiteral("09/02/2026"));
    QCOMPARE(f->dm->tblTch->FieldByName(QStringLiteral("REGDATE")).AsDate(), QDate(2026, 2, 9));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbCancel));
  }

  void statusSwitchAndNewTeacher() {
    auto f = openForm();
    QVERIFY2(f, "frmTch is not registered");
    QCOMPARE(f->Rights, AllRights);
    auto* rgStatus = Child<QGroupBox>(f.get(), "rgStatus");
    auto* rbCurrent = Child<QRadioButton>(f.get(), "rbCurrent");
    auto* rbQuit = Child<QRadioButton>(f.get(), "rbQuit");
    auto* edtTotal = Child<QLineEdit>(f.get(), "edtTotal");
    auto* cboRace = Child<DBComboBox>(f.get(), "cboRace");
    QVERIFY(rgStatus && rbCurrent && rbQuit && edtTotal && cboRace);
    QVERIFY(!rgStatus->isHidden());
    QVERIFY(rbCurrent->isChecked());
    QCOMPARE(f->dm->tblTch->RecordCount(), 2);
    QCOMPARE(edtTotal->text(), QStringLiteral("2"));
    QVERIFY(cboRace->findText(QStringLiteral("Melayu\tM")) >= 0);
    rbQuit->setChecked(true);
    QCOMPARE(f->dm->tblTch->RecordCount(), 1);
    QCOMPARE(f->dm->tblTch->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T03"));
    QCOMPARE(edtTotal->text(), QStringLiteral("1"));
    QVERIFY(f->dm->sqlLookup->SQL().contains(QStringLiteral("QDate is not null")));
    rbCurrent->setChecked(true);
    QCOMPARE(f->dm->tblTch->RecordCount(), 2);

    // Browsing: only the information pages are usable.
    auto* pages = Child<QTabWidget>(f.get(), "PageControl1");
    auto* tsContact = Child<QWidget>(f.get(), "tsContact");
    QVERIFY(pages && tsContact);
    pages->setCurrentWidget(Child<QWidget>(f.get(), "tsDetail"));
    QVERIFY(!tsContact->isEnabled());
    for (const char* page : {"tsClass", "tsLibrary", "tsRemark"}) QVERIFY2(Child<QWidget>(f.get(), page)->isEnabled(), page);

    // A new teacher through the navigator.
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
    auto* edtCode = Child<DBEdit>(f.get(), "edtCode");
    QVERIFY(edtCode && edtCode->isEnabled());
    QTest::keyClicks(edtCode, QStringLiteral("t09"));
    QCOMPARE(edtCode->text(), QStringLiteral("T09"));  // typed in any case, kept upper case
    QVERIFY(tsContact->isEnabled());
    Dataset* t = f->dm->tblTch;
    t->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T09"));
    t->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Siti"));
    t->FieldByName(QStringLiteral("SEX")).SetValue(QStringLiteral("F"));
    t->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("9"));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T09'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'T09'")), 1);
    QCOMPARE(edtTotal->text(), QStringLiteral("3"));
    QVERIFY(!edtCode->isEnabled());
  }

  // Every code field checks its code through the shared lookup control when it is left: a code
  // its table lacks gives "Code <code> Not Found !" and keeps the focus; a known one is stored
  // and its description shown beside it.
  void lookupCheck_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("desc");  // the description beside it; empty: none
    QTest::newRow("nationality") << "cboNation" << "Nation" << "";
    QTest::newRow("state") << "cboState" << "State" << "edtStateDesc";
    QTest::newRow("position") << "cboPosition" << "TchPos" << "edtPos_Desc";
    QTest::newRow("school job 1") << "cboTSCJOB1" << "TscJob" << "edtSJ1Desc";
    QTest::newRow("co-curriculum job 4") << "cboTCCJOB4" << "TccJob" << "edtCJ4Desc";
    QTest::newRow("hem job 6") << "cboHEMJOB6" << "HemJob" << "edtHJ6Desc";
  }
  void lookupCheck() {
    QFETCH(QString, combo);
    QFETCH(QString, table);
    QFETCH(QString, desc);
    if (table == u"Nation") {
      exec(QStringLiteral("DELETE FROM Nation WHERE Nation = 'QQ'"));
      exec(QStringLiteral("INSERT INTO Nation (Nation, SMM) VALUES ('QQ', '1')"));
    } else {
      exec(QStringLiteral("DELETE FROM %1 WHERE Code = 'QQ'").arg(table));
      exec(QStringLiteral("INSERT INTO %1 (Code, Description) VALUES ('QQ', 'Quux')").arg(table));
    }
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    auto* c = f->findChild<TLookupComboDlg*>(combo);
    QVERIFY(c);
    const QString field = c->Link().GetField()->FieldName();
    f->dm->tblTch->Edit();
    auto leave = [c] {
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QCoreApplication::sendEvent(c->Edit(), &out);
    };
    QTest::keyClicks(c->Edit(), QStringLiteral("ZZ"));
    leave();
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Code ZZ Not Found !")});
    c->Edit()->selectAll();
    QTest::keyClick(c->Edit(), Qt::Key_Backspace);
    QTest::keyClicks(c->Edit(), QStringLiteral("QQ"));
    leave();
    QCOMPARE(msgs_->errors.size(), 1);
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT %1 FROM Teacher WHERE Code = 'T01'").arg(field)).toString(),
             QStringLiteral("QQ"));
    if (!desc.isEmpty()) QCOMPARE(f->findChild<DBEdit*>(desc)->text(), QStringLiteral("Quux"));
  }

  // A new school has no positions: the Position lookup says where they are made instead of a bare
  // "No Record Found !"; once one is made there, the list offers it.
  void emptyPositionListSaysWhereTheyAreMade() {
    exec(QStringLiteral("DELETE FROM TchPos"));
    auto f = openForm();
    QVERIFY(f);
    auto* c = lookupOfT01InEdit(*f, QStringLiteral("cboPosition"));
    QVERIFY(c);
    c->Button()->click();
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No Record Found !\n\nNo positions yet: add them in "
                                                       "Setup > Table Maintenance > Teacher > Teacher Title")});
    exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GB', 'Guru Besar', 1)"));
    QString title;
    qvtest::OnNextModal([&title](QWidget* m) {
      if (auto* dlg = qobject_cast<TfrmLookupDlg*>(m)) {
        title = dlg->windowTitle();
        dlg->Ok();
      }
    });
    c->Button()->click();
    QCOMPARE(title, QStringLiteral("Position"));
    QCOMPARE(c->Text(), QStringLiteral("GB"));
    QCOMPARE(msgs_->Texts.size(), 1);
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(main().db->Scalar(QStringLiteral("SELECT PosTitle FROM Teacher WHERE Code = 'T01'")).toString(),
             QStringLiteral("GB"));
  }

  // Each kind of job's lookup on a school without such jobs names where they are made.
  void emptyJobListsSayWhereTheyAreMade_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("hint");
    QTest::newRow("school job #1") << "TscJob" << "cboTSCJOB1"
                                   << "No school jobs yet: add them in Setup > Table Maintenance > Teacher > School Job";
    QTest::newRow("co-curriculum job #4")
        << "TccJob" << "cboTCCJOB4"
        << "No co-curriculum jobs yet: add them in Setup > Table Maintenance > Teacher > Co-Curriculum Job";
    QTest::newRow("HEM job #6") << "HemJob" << "cboHEMJOB6"
                                << "No HEM jobs yet: add them in Setup > Table Maintenance > Teacher > Hem Job";
  }
  void emptyJobListsSayWhereTheyAreMade() {
    QFETCH(QString, table);
    QFETCH(QString, combo);
    QFETCH(QString, hint);
    exec(QStringLiteral("DELETE FROM ") + table);
    auto f = openForm();
    QVERIFY(f);
    auto* c = lookupOfT01InEdit(*f, combo);
    QVERIFY(c);
    c->Button()->click();
    QCOMPARE(msgs_->others, QStringList{QStringLiteral("No Record Found !\n\n") + hint});
  }

  // The total follows every post and delete: of two current teachers one is deleted, one left;
  // the other quits, none left; a new one, one again.
  void totalFollowsPostAndDelete() {
    auto f = openForm();
    QVERIFY(f);
    auto* edtTotal = Child<QLineEdit>(f.get(), "edtTotal");
    QCOMPARE(edtTotal->text(), QStringLiteral("2"));
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbDelete));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'")), 0);
    QCOMPARE(edtTotal->text(), QStringLiteral("1"));
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T02")));
    f->dm->tblTch->Edit();
    f->dm->tblTch->FieldByName(QStringLiteral("QDATE")).SetValue(QDate::currentDate());
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(edtTotal->text(), QStringLiteral("0"));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbInsert));
    Dataset* t = f->dm->tblTch;
    t->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T05"));
    t->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Devi"));
    t->FieldByName(QStringLiteral("SEX")).SetValue(QStringLiteral("F"));
    t->FieldByName(QStringLiteral("ICNO")).SetValue(QStringLiteral("5"));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbPost));
    QCOMPARE(edtTotal->text(), QStringLiteral("1"));
  }

  // The window fits a 1366x768 screen with room for its title bar: neither the least size its
  // layout allows nor the size it opens with is taller (nor wider) than that, on any inner page.
  void fitsSmallScreen() {
    // The size it opens with is its full size: it does not grow once shown (a window placed at
    // a smaller size would grow past the screen's bottom).
    FormFactory make = FindFormClass(QStringLiteral("frmTch"), main());
    QVERIFY(make);
    std::unique_ptr<TfrmTch> f(qobject_cast<TfrmTch*>(make(nullptr)));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    const QSize opening = f->size();
    const auto shown = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    QVERIFY2(f->screen()->availableGeometry().contains(f->frameGeometry()),
             qPrintable(QStringLiteral("window %1 on a screen of %2; main window %3")
                            .arg(shown(f->frameGeometry()), shown(f->screen()->availableGeometry()),
                                 MainForm() ? shown(MainForm()->frameGeometry()) : QStringLiteral("none"))));
    QVERIFY(f->height() >= qMin(f->sizeHint().height(), f->screen()->availableGeometry().height()));
    QCoreApplication::processEvents();
    QCOMPARE(f->size(), opening);
    QVERIFY(f);
    auto* inner = Child<QTabWidget>(f.get(), "PageControl2");
    QVERIFY(inner);
    for (int i = 0; i < inner->count(); ++i) {
      inner->setCurrentIndex(i);
      const QSize least = f->minimumSizeHint().expandedTo(f->minimumSize());
      const QSize wanted = f->sizeHint();
      const QString page = inner->tabText(i);
      QVERIFY2(least.height() <= 700 && wanted.height() <= 700,
               qPrintable(QStringLiteral("%1: %2 / %3").arg(page).arg(least.height()).arg(wanted.height())));
      QVERIFY2(least.width() <= 1366 && wanted.width() <= 1366,
               qPrintable(QStringLiteral("%1: %2 / %3").arg(page).arg(least.width()).arg(wanted.width())));
    }
  }

  void photoSavedAtOnce() {
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QTemporaryDir pick;
    const QString src = pick.filePath(QStringLiteral("pick.jpg"));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(src, "JPG"));
    auto* box = Child<TPhotoBox>(f.get(), "imgTch");
    QVERIFY(box);
    const QString photo = f->dm->PhotoFileName(QStringLiteral("T01"));
    QFile::remove(photo);
    box->ChoosePicture = [src] { return src; };
    QVERIFY(!box->ChangePhoto());  // browsing: nothing
    QVERIFY(!QFile::exists(photo));
    f->dm->tblTch->Edit();
    QVERIFY(box->ChangePhoto());
    QVERIFY(QFile::exists(photo));
    f->dm->tblTch->Cancel();
    QVERIFY(QFile::exists(photo));
  }

  // A delete through the navigator shows the where-used scan in the progress window, which is
  // gone again when the delete has run, whether it went through or was refused.
  void deleteShowsScanProgress() {
    exec(QStringLiteral("INSERT INTO Class (Code, FormTch) VALUES ('1A', 'T02')"));
    auto f = openForm();
    QVERIFY(f);
    ProgressWatch watch;
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T02")));
    QVERIFY(!navigator(*f)->BtnClick(NavBtn::nbDelete));
    QCOMPARE(msgs_->errors, QStringList{QStringLiteral("Cannot Delete T02\nFound In Class Form Teacher")});
    QVERIFY(watch.shown.contains(QStringLiteral("Delete Teacher ID")));
    QVERIFY(!TProgressDlg::Current());
    QVERIFY(!f->dm->OnProgress);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T02'")), 1);

    watch.shown.clear();
    QVERIFY(f->dm->tblTch->Locate(QStringLiteral("CODE"), QStringLiteral("T01")));
    QVERIFY(navigator(*f)->BtnClick(NavBtn::nbDelete));
    QVERIFY(msgs_->others.contains(QStringLiteral("Delete Record ?")));
    QVERIFY(watch.shown.contains(QStringLiteral("Delete Teacher ID")));
    QVERIFY(!TProgressDlg::Current());
    QVERIFY(!f->dm->OnProgress);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Teacher WHERE Code = 'T01'")), 0);
  }

  void ownRecordOnlyUnderSecurityCheck() {
    exec(QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    exec(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T02', 'FRMTCH', 2)"));
    login(QStringLiteral("T02"), false);
    auto f = openForm();
    QVERIFY(f);
    QVERIFY(Child<QGroupBox>(f.get(), "rgStatus")->isHidden());
    QCOMPARE(f->dm->tblTch->RecordCount(), 1);
    QCOMPARE(f->dm->tblTch->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    QVERIFY(!navigator(*f)->BtnClick(NavBtn::nbInsert));  // no add right
  }

  // The teacher listing: headmasters only at first; the work table with descriptions, L/P and
  // the position order; a multi selection needs a choice.
  void teacherListing() {
    exec(QStringLiteral("DELETE FROM TchPos"));
    exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GB', 'Guru Besar', 1)"));
    exec(QStringLiteral("INSERT INTO TchPos (Code, Description, OrdNum) VALUES ('GK', 'Guru Kanan', 2)"));
    exec(QStringLiteral("UPDATE Teacher SET TchType = 'T', PosTitle = 'GK', Sex = 'F', State = '01', Race = 'C' WHERE Code = 'T01'"));
    exec(QStringLiteral("UPDATE Teacher SET TchType = 'G', PosTitle = 'GB' WHERE Code = 'T02'"));
    QVERIFY(FormClassRegistered(QStringLiteral("repTchLs")));
    TrepTchLs r(main());
    QCOMPARE(r.findChild<QListWidget*>("lstType")->item(0)->checkState(), Qt::Checked);
    for (int i = 1; i < r.findChild<QListWidget*>("lstType")->count(); ++i) QCOMPARE(r.findChild<QListWidget*>("lstType")->item(i)->checkState(), Qt::Unchecked);
    QCOMPARE(r.findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("T01"));
    QCOMPARE(r.findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("T03"));
    // The builder, without the window: the window's default criteria, every value bound.
    TTchLsCriteria c = r.Criteria();
    QVariantMap params;
    QCOMPARE(TTchLsData::MasterSQL(c, &params),
             QStringLiteral("SELECT * FROM Teacher WHERE Code BETWEEN :sFromCode AND :sToCode AND TchType IN (:sType0) "
                            "AND QDate is null Order by Code"));
    QCOMPARE(params.value(QStringLiteral("sType0")).toString(), QStringLiteral("G"));
    TTchLsData data(main());
    QV_GUARD(data.Build(c));
    MemDataset& w = *data.Master();
    QCOMPARE(w.RecordCount(), 1);
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    // Teachers of every type, by position.
    c.Types = QStringList{QStringLiteral("G"), QStringLiteral("T")};
    c.OrderBy = TTchLsCriteria::Order::Position;
    QV_GUARD(data.Build(c));
    QCOMPARE(w.RecordCount(), 2);
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T02"));
    w.Next();
    QCOMPARE(w.FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T01"));
    QCOMPARE(w.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("P"));
    QCOMPARE(w.FieldValue(QStringLiteral("STATE")).toString(), QStringLiteral("Johor"));
    QCOMPARE(w.FieldValue(QStringLiteral("RACE")).toString(), QStringLiteral("Cina"));
    QCOMPARE(w.FieldValue(QStringLiteral("POSITION")).toInt(), 2);
    // The range check.
    c.FromCode = QStringLiteral("T03");
    c.ToCode = QStringLiteral("T01");
    try {
      data.Build(c);
      QFAIL("an inverted range was built");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Teacher ID"));
    }
    // Multi selection: the chosen codes, bound; none chosen stops with a message.
    r.findChild<QCheckBox*>("chkMulti")->click();
    QVERIFY(!r.findChild<QComboBox*>("cboStatus")->isEnabled() && !r.findChild<QListWidget*>("lstType")->isEnabled());
    r.btnPrintClick(r.btnPreview);
    QCOMPARE(msgs_->errors.last(), QStringLiteral("No Record to print !!!"));
    // Picked in the From box's search dialog: kept in pick order.
    auto* range = qobject_cast<TCodeRange*>(r.findChild<QComboBox*>("cboFromCode")->parentWidget());
    QVERIFY(range && range->PickButton());
    range->ClosePicker({"T02", "T01"});
    c = r.Criteria();
    QCOMPARE(c.Codes, QStringList({"T02", "T01"}));
    QCOMPARE(TTchLsData::MasterSQL(c, &params),
             QStringLiteral("SELECT * FROM Teacher WHERE Code IN (:sCode0,:sCode1) Order by Code"));
    QCOMPARE(params.value(QStringLiteral("sCode0")).toString(), QStringLiteral("T02"));
    QV_GUARD(data.Build(c));
    QCOMPARE(w.RecordCount(), 2);
    // Off again, the pick is forgotten and the range is back.
    r.findChild<QCheckBox*>("chkMulti")->click();
    QVERIFY(r.SelectedCodes().isEmpty());
    QVERIFY(!r.findChild<QComboBox*>("cboFromCode")->currentText().isEmpty());
    // The factory layouts are there and render the work table.
    QFile layouts(QStringLiteral(":/reports/TeacherListing.json"));
    QVERIFY(layouts.open(QIODevice::ReadOnly));
    QString error;
    const auto entries = ParseLayoutFile(layouts.readAll(), &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 2);
    qv::report::DatasetPipeline master(QStringLiteral("plMaster"), data.Master());
    qv::report::DatasetPipeline vars(QStringLiteral("plRepVar"), r.tblRepVar);
    // Every teacher, also one who has quit: each layout prints his quit date beside his name and
    // every Chinese name.
    exec(QStringLiteral("UPDATE Teacher SET QDate = '2025-12-31', CName = '陈老师' WHERE Code = 'T01'"));
    c = r.Criteria();
    c.Types = QStringList{QStringLiteral("G"), QStringLiteral("T")};
    c.State = TTchLsCriteria::Status::All;
    QV_GUARD(data.Build(c));
    for (const TRbLayoutEntry& e : *entries) {
      QCOMPARE(e.Folder, QStringLiteral("Teacher Listing"));
      auto layout = qv::report::ReportLayout::fromJsonBytes(e.Template, &error);
      QVERIFY2(layout, qPrintable(error));
      qv::report::ReportRenderer renderer(*layout);
      renderer.addPipeline(&master);
      renderer.addPipeline(&vars);
      qv::report::RenderedReport doc;
      QVERIFY2(renderer.render(doc), qPrintable(renderer.error()));
      QVERIFY(!doc.pages.isEmpty());
      const QString text = doc.pageLines(0).join(u'\n');
      for (const QString& s : {QStringLiteral("陈老师"), QStringLiteral("(Quit 31/12/2025)")})
        QVERIFY2(text.contains(s), qPrintable(e.Name + u'\n' + text));
    }
  }
};

QV_REGISTER_TEST(tst_kdTch)
#include "tst_kdTch.moc"
