// The parent window and the parent report on a real database: the window is registered under
// its menu name, the IC change button follows the rights and changes the IC after the
// confirmation; the report's four types select the right parents and children.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <optional>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/kvOpenDb.h"
#include "platform/report/RenderedReport.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "platform/data/SqlDataset.h"
#include "platform/settings/SettingsStore.h"
#include "records/RecordsForms.h"
#include "framework/PhotoBox.h"
#include "records/kdPrt.h"
#include "records/kdPrtDm.h"
#include "platform/core/Errors.h"
#include "records/PrtFields.h"
#include "records/PrtLsData.h"
#include "records/kdPrtLs.h"
#include "shell/FormRegistry.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

using qv::widgets::DBEdit;

namespace {
// Keeps the titles of the progress windows shown while it is installed.
class ShowWatcher : public QObject {
 public:
  explicit ShowWatcher(QStringList& titles) : titles_(titles) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* w = qobject_cast<TfrmProgress*>(o)) titles_ << w->windowTitle();
    return false;
  }

 private:
  QStringList& titles_;
};

// Runs an action; false (with the message kept as an error box) when it is refused.
bool Passes(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const EQuorvelError& e) {
    qWarning("%s", qPrintable(e.Message()));
    return false;
  }
}
}  // namespace

class tst_kdPrt : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::FbTestDb> dbFile_;
  std::unique_ptr<TSysMem> mem_;
  std::unique_ptr<TdmMain> main_;
  std::optional<qvtest::MessageRecorder> msgs_;
  DbConnection& db() { return *main_->db; }

  QStringList Column(Dataset& ds, const QString& field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(field).AsString();
    return out;
  }

 private Q_SLOTS:
  void init() {
    QFile::remove(qv::settings::IniFilePath());
    QFile::remove(qv::settings::RegistryFilePath());
    mem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    SysMem = mem_.get();
    SysMem->Supervisor = true;
    SysMem->UserCode = QStringLiteral("ADMIN");
    msgs_.emplace();
    dbFile_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded);
    QVERIFY2(dbFile_, qPrintable(qvtest::FbTestDb::SkipReason()));
    main_ = std::make_unique<TdmMain>();
    dbFile_->Configure(*main_->db);
    main_->db->Connect();
    main_->Session = SysMem->Session();
    SetMainConnectionProvider([this] { return main_ ? main_->db : nullptr; });
    for (const char* t : {"Parent", "Student", "SysConfig", "Race", "Religion", "Nation", "Relation", "PStatus",
                             "Class", "Occup", "State", "Country", "Users", "UserRights", "RB_User", "RB_Folder",
                             "RB_Item"})
      CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(t)), db());
    CreateReportExplorerTriggers(db());
    SeedReportLayouts(db(), QString());
    db().ExecuteNonQuery("INSERT INTO State (Code, Description) VALUES ('01', 'Johor')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation, RefNo, State) VALUES ('P1', 'Abu', 'F', 'R1', '01')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation, RefNo) VALUES ('P2', 'Siti', 'M', '')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('P3', 'Chong', 'D')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name, Relation) VALUES ('P4', 'Nobody', 'O')");
    // S1: father P1, mother P2, guardian P1. S2: guardian P1 as well. S3 quit: guardian P3.
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                         "VALUES ('S1', 'Ahmad', 'M', '1A', 1, 0, 'P1', 'P2', 'P1')");
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo) "
                         "VALUES ('S2', 'Aina', 'F', '2A', 1, 0, '', 'P2', 'P1')");
    db().ExecuteNonQuery("INSERT INTO Student (Code, Name, Sex, Class, SeqNo, GYear, FIcNo, MIcNo, GIcNo, QDate) "
                         "VALUES ('S3', 'Lim', 'M', '3A', 1, 0, '', '', 'P3', '2026-01-05')");
  }
  void cleanup() {
    TfrmPrt::InputHook = nullptr;
    msgs_.reset();
    SetMainConnectionProvider({});
    main_.reset();
    dbFile_.reset();
    SysMem = nullptr;
    mem_.reset();
  }

  // The menu item's window is registered; the IC change asks, confirms and moves the children.
  void windowChangesIc() {
    RegisterRecordsForms();
    QVERIFY(FormClassRegistered("frmPrt"));
    QVERIFY(FormClassRegistered("repPrtLs"));
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QVERIFY(form.dm);
    auto* btnChangeIC = form.findChild<QPushButton*>("btnChangeIC");
    QVERIFY(btnChangeIC);
    QCOMPARE(form.findChild<QLineEdit*>("edtTotal")->text(), QStringLiteral("4"));
    QVERIFY(btnChangeIC->isEnabled());
    QVERIFY(form.dm->tblParent->Locate("ICNO", "P2"));
    QStringList prompts;
    TfrmPrt::InputHook = [&](const QString& prompt) -> std::optional<QString> {
      prompts << prompt;
      return QStringLiteral("P2NEW");
    };
    msgs_->SetAnswer(QMessageBox::Cancel);
    btnChangeIC->click();
    QCOMPARE(msgs_->Texts, QStringList{"Change Parent I/C No. from P2 to P2NEW ?"});
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'P2'").toInt(), 1);
    msgs_->SetAnswer(QMessageBox::Ok);
    btnChangeIC->click();
    QCOMPARE(prompts, QStringList({"Parent I/C No.", "Parent I/C No."}));
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Student WHERE MIcNo = 'P2NEW'").toInt(), 2);
    QCOMPARE(form.dm->tblParent->FieldByName("ICNO").AsString(), QStringLiteral("P2NEW"));
    // While editing, or without the approval right, the button is off.
    form.dm->tblParent->Edit();
    QVERIFY(!btnChangeIC->isEnabled());
    form.dm->tblParent->Cancel();
    QVERIFY(btnChangeIC->isEnabled());
    form.close();
  }

  void changeIcNeedsRight() {
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("ALI");
    main_->Session = SysMem->Session();
    db().ExecuteNonQuery("INSERT INTO Users (Code, Name, Supervisor) VALUES ('ALI', 'Ali', 0)");
    db().ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('ALI', 'FRMPRT', 15)");
    {
      TfrmPrt form(*main_);
      form.setAttribute(Qt::WA_DeleteOnClose, false);
      QVERIFY(!form.CanChangeIC());
      QVERIFY(!form.findChild<QPushButton*>("btnChangeIC")->isEnabled());
    }
    db().ExecuteNonQuery("UPDATE UserRights SET Rights = 47 WHERE Code = 'ALI'");
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(form.CanChangeIC());
    QVERIFY(form.findChild<QPushButton*>("btnChangeIC")->isEnabled());
  }

  // The report types: Card only with a reference number; Family Info each parent once, also
  // parents guardian of no one, not those whose only wards have quit, with the current wards
  // only; Listing after it lists every child again.
  void reportTypes() {
    TrepPrtLs rep(*main_);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("P1"));
    QCOMPARE(rep.findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("P4"));
    QCOMPARE(rep.ReportKey, QStringLiteral("Parent Listing"));
    rep.findChild<QComboBox*>("cboRepType")->setCurrentIndex(1);  // Card
    QCOMPARE(rep.ReportKey, QStringLiteral("Parent Card"));
    QCOMPARE(rep.Criteria().Type, QStringLiteral("PrtCard"));

    // The builder, without the window.
    TPrtLsData data(&db());
    TPrtLsCriteria c;
    c.FromCode = QStringLiteral("P1");
    c.ToCode = QStringLiteral("P4");
    c.Type = QStringLiteral("PrtCard");
    QV_GUARD(data.OpenMaster(c));
    QCOMPARE(Column(*data.Parents(), "ICNO"), QStringList{"P1"});

    c.Type = QStringLiteral("PrtFInfo");
    QV_GUARD(data.OpenMaster(c));
    QCOMPARE(Column(*data.Parents(), "ICNO"), QStringList({"P1", "P2", "P4"}));
    data.OpenChildren("P1");
    QCOMPARE(Column(*data.Children(), "CODE"), QStringList({"S1", "S2"}));
    data.OpenChildren("P2");
    QCOMPARE(Column(*data.Children(), "CODE"), QStringList());

    c.Type = QStringLiteral("PrtList");
    c.OrderByName = true;
    QV_GUARD(data.OpenMaster(c));
    QCOMPARE(Column(*data.Parents(), "NAME"), QStringList({"Abu", "Chong", "Nobody", "Siti"}));
    data.OpenChildren("P2");
    QCOMPARE(Column(*data.Children(), "CODE"), QStringList({"S1", "S2"}));
    QV_GUARD(data.Build(c));
    QCOMPARE(data.Master()->RecordCount(), 4);
    data.Master()->First();
    QCOMPARE(data.Master()->FieldByName("STATE").AsString(), QStringLiteral("Johor"));

    // A range check, an empty multi selection, a picked set.
    auto refused = [&](const TPrtLsCriteria& bad) {
      try {
        data.Build(bad);
      } catch (const EQuorvelError& e) {
        return e.Message();
      }
      return QString();
    };
    c.FromCode = QStringLiteral("P3");
    c.ToCode = QStringLiteral("P1");
    QCOMPARE(refused(c), QStringLiteral("Invalid Range For Parent ID"));
    c.Multi = true;
    QCOMPARE(refused(c), QStringLiteral("No Record to print !!!"));
    c.Picked = QStringList{"P4", "P2"};
    QV_GUARD(data.OpenMaster(c));
    QCOMPARE(Column(*data.Parents(), "ICNO"), QStringList({"P4", "P2"}));  // ordered by name

    // The window: multi selection empties the range and shuts the To box; off again restores it.
    rep.findChild<QCheckBox*>("chkMulti")->click();
    QVERIFY(!rep.findChild<QComboBox*>("cboToCode")->isEnabled());
    rep.btnPrintClick(rep.btnPreview);
    QVERIFY(msgs_->errors.contains("No Record to print !!!"));
    qobject_cast<TCodeRange*>(rep.findChild<QComboBox*>("cboFromCode")->parentWidget())->ClosePicker({"P4", "P2"});
    QCOMPARE(rep.MultiSelection(), QStringList({"P4", "P2"}));
    QCOMPARE(rep.Criteria().Picked, QStringList({"P4", "P2"}));
    rep.findChild<QCheckBox*>("chkMulti")->click();
    QCOMPARE(rep.findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("P1"));
    QCOMPARE(rep.findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("P4"));
  }

  // Leaving a code edit with a code its table lacks is refused while editing ("Code <code> Not
  // Found !", the focus kept), for every code edit; the photo of the current parent is the data
  // path's Image file named after the IC with "/" turned into "-".
  void lookupCheckAndPhoto_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("desc");  // the description edit beside it
    QTest::addColumn<QString>("text");  // what it shows for the good code
    QTest::newRow("state") << "cboState" << "01" << "edtStateDesc" << "Johor";
    QTest::newRow("country") << "cboCountry" << "MY" << "edtCountryDesc" << "Malaysia";
    QTest::newRow("employer state") << "cboEpState" << "01" << "edtEpStateDesc" << "Johor";
    QTest::newRow("occupation") << "cboOccup" << "GURU" << "edtOccupDesc" << "Guru";
  }
  void lookupCheckAndPhoto() {
    QFETCH(QString, edit);
    QFETCH(QString, good);
    QFETCH(QString, desc);
    QFETCH(QString, text);
    db().ExecuteNonQuery("INSERT INTO Country (Code, Description) VALUES ('MY', 'Malaysia')");
    db().ExecuteNonQuery("INSERT INTO Occup (Code, Description) VALUES ('GURU', 'Guru')");
    db().ExecuteNonQuery("INSERT INTO Parent (IcNo, Name) VALUES ('A/1', 'Slash')");
    QTemporaryDir data;
    SysMem->DataPath = data.path();
    main_->Session.DataPath = data.path();
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QVERIFY(form.dm->tblParent->Locate("ICNO", "A/1"));
    QCOMPARE(form.findChild<TPhotoBox*>("imgPhoto")->CurrentFile(), QDir(data.path()).filePath("Image/A-1.jpg"));
    auto* combo = form.findChild<TLookupComboDlg*>(edit);
    QVERIFY(combo);
    form.dm->tblParent->Edit();
    QTest::keyClicks(combo->Edit(), "99");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(combo->Edit(), &out);
    QCOMPARE(msgs_->errors, QStringList{"Code 99 Not Found !"});
    combo->Edit()->selectAll();
    QTest::keyClick(combo->Edit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->Edit(), good);
    QApplication::sendEvent(combo->Edit(), &out);
    QCOMPARE(msgs_->errors.size(), 1);
    QVERIFY(Passes([&] { form.dm->tblParent->Post(); }));
    QCOMPARE(form.dm->tblParent->FieldByName(combo->Link().GetField()->FieldName()).AsString(), good);
    auto* description = form.findChild<DBEdit*>(desc);
    QVERIFY(description);
    QCOMPARE(description->text(), text);
    QVERIFY(description->isReadOnly());
    form.close();
  }

  // A delete scans where the parent is named under the progress window "Delete Parent ID",
  // which is gone when the refusal is shown.
  void deleteShowsProgress() {
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QStringList shown;
    ShowWatcher watcher(shown);
    qApp->installEventFilter(&watcher);
    bool progressUpAtRefusal = true;
    msgs_->Answer = [&](const QString& text) {
      if (text.startsWith("Cannot Delete")) progressUpAtRefusal = TProgressDlg::Current() != nullptr;
      return QMessageBox::Ok;
    };
    QVERIFY(form.dm->tblParent->Locate("ICNO", "P1"));
    form.findChild<qv::widgets::DBNavigator*>("DBNavigator1")->BtnClick(qv::widgets::NavBtn::nbDelete);
    qApp->removeEventFilter(&watcher);
    QVERIFY(shown.contains("Delete Parent ID"));
    QVERIFY(msgs_->errors.contains("Cannot Delete P1\nFound In Guardian\nFound In Father"));
    QVERIFY(!progressUpAtRefusal);
    QVERIFY(!form.dm->OnProgress);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'P1'").toInt(), 1);
    // A parent no student names goes, and the total follows.
    auto* total = form.findChild<QLineEdit*>("edtTotal");
    QCOMPARE(total->text(), QStringLiteral("4"));
    QVERIFY(form.dm->tblParent->Locate("ICNO", "P4"));
    form.findChild<qv::widgets::DBNavigator*>("DBNavigator1")->BtnClick(qv::widgets::NavBtn::nbDelete);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE IcNo = 'P4'").toInt(), 0);
    QCOMPARE(total->text(), QStringLiteral("3"));
    form.close();
  }

  // The window's fields are the shared parent fields, every column of the row bound; an insert
  // starts in the IC, an edit of a stored parent in the name (its IC takes no input then).
  void fieldsAndWhereAnEditStarts() {
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QStringList bound;
    for (QWidget* w : form.findChildren<QWidget*>()) bound << BoundField(w).toUpper();
    for (const QString& c : TParentFields::BoundColumns()) QVERIFY2(bound.contains(c.toUpper()), qPrintable(c));
    auto* ic = form.findChild<DBEdit*>("edtIcNo");
    auto* name = form.findChild<DBEdit*>("edtName");
    QVERIFY(ic && name);
    QVERIFY(form.dm->tblParent->Locate("ICNO", "P2"));
    form.dm->tblParent->Edit();
    QVERIFY(!ic->isEnabled());
    QCOMPARE(form.focusWidget(), name);
    form.dm->tblParent->Cancel();
    form.dm->tblParent->Append();
    QVERIFY(ic->isEnabled());
    QCOMPARE(form.focusWidget(), ic);
    // Tab goes down the left column of the particulars: from the IC to the name, not to the
    // Ref No. beside it; the right column follows the left one.
    QTest::keyClick(ic, Qt::Key_Tab);
    QCOMPARE(form.focusWidget(), name);
    auto* religion = form.findChild<QWidget*>("cboReligion");
    auto* ref = form.findChild<DBEdit*>("edtRefNo");
    QVERIFY(religion && ref);
    religion->setFocus();
    QTest::keyClick(religion, Qt::Key_Tab);
    QCOMPARE(form.focusWidget(), ref);
    form.dm->tblParent->Cancel();
    form.close();
  }

  // Browsing never starts an edit: going through the parents (stored codes the lists lack, empty
  // ones), over every page, and typing into whatever can be typed into while browsing leaves
  // every row as it was.
  void browsingNeverEdits() {
    db().ExecuteNonQuery("UPDATE Parent SET Nation = 'Atlantis', PStatus = 'ZZ', Race = 'Q', Religion = 'Q', "
                         "Occup = 'NONE', Country = 'ZZ' WHERE IcNo = 'P3'");
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    auto* top = form.findChild<QTabWidget*>("PageControl1");
    auto* pages = form.findChild<QTabWidget*>("pcDetail");
    Dataset& t = *form.dm->tblParent;
    int seen = 0;
    for (t.First(); !t.Eof(); t.Next(), ++seen) {
      for (int p = 0; p < top->count(); ++p) {
        top->setCurrentIndex(p);
        for (int i = 0; i < pages->count(); ++i) {
          pages->setCurrentIndex(i);
          for (QLineEdit* w : form.findChildren<QLineEdit*>())
            if (w->isVisible() && w->isEnabled()) QTest::keyClicks(w, "7");
          QCOMPARE(t.State(), DataSetState::Browse);
        }
      }
      top->setCurrentIndex(0);
    }
    QCOMPARE(seen, 4);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE Name = 'Chong' AND Nation = 'Atlantis' AND PStatus = 'ZZ' "
                         "AND Race = 'Q' AND Religion = 'Q' AND Occup = 'NONE' AND Country = 'ZZ'").toInt(), 1);
    QCOMPARE(db().Scalar("SELECT COUNT(*) FROM Parent WHERE Name = 'Abu' AND State = '01' AND Relation = 'F'").toInt(), 1);
    form.close();
  }

  // The window fits a 1366x768 screen with room for its title bar, at the size it opens with.
  void fitsSmallScreen() {
    TfrmPrt form(*main_);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // The size it opens with is its full size: it does not grow once shown (a window placed at
    // a smaller size would grow past the screen's bottom).
    form.show();
    const QSize opening = form.size();
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
    QVERIFY(form.height() >= qMin(form.sizeHint().height(), form.screen()->availableGeometry().height()));
    QApplication::processEvents();
    QCOMPARE(form.size(), opening);
    const QSize least = form.minimumSizeHint().expandedTo(form.minimumSize());
    const QSize wanted = form.sizeHint();
    QVERIFY2(least.height() <= 700 && wanted.height() <= 700, qPrintable(QString("%1 / %2").arg(least.height()).arg(wanted.height())));
    QVERIFY2(least.width() <= 1366 && wanted.width() <= 1366, qPrintable(QString("%1 / %2").arg(least.width()).arg(wanted.width())));
  }

  // The occupation the parent report prints: the parent's own description, else the description
  // of his occupation's code (a description of blanks is none), as the student listing prints it.
  void reportOccupation_data() {
    QTest::addColumn<QVariant>("own");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("printed");
    QTest::newRow("own description") << QVariant("GURU BESAR") << QVariant("01") << "GURU BESAR";
    QTest::newRow("own, no code") << QVariant(" NELAYAN ") << QVariant() << "NELAYAN";
    QTest::newRow("code only") << QVariant() << QVariant("01") << "Pegawai Kerajaan";
    QTest::newRow("empty own") << QVariant("") << QVariant("01") << "Pegawai Kerajaan";
    QTest::newRow("blank own") << QVariant("   ") << QVariant("01") << "Pegawai Kerajaan";
    QTest::newRow("unknown code") << QVariant() << QVariant("XX") << "";
    QTest::newRow("neither") << QVariant() << QVariant() << "";
  }
  void reportOccupation() {
    QFETCH(QVariant, own);
    QFETCH(QVariant, code);
    QFETCH(QString, printed);
    db().ExecuteNonQuery("INSERT INTO Occup (Code, Description) VALUES ('01', 'Pegawai Kerajaan')");
    db().ExecuteNonQuery("UPDATE Parent SET OccupLD = ?, Occup = ? WHERE IcNo = 'P1'", {own, code});
    TPrtLsData data(&db());
    TPrtLsCriteria c;
    c.FromCode = QStringLiteral("P1");
    c.ToCode = QStringLiteral("P1");
    c.Type = QStringLiteral("PrtList");
    QV_GUARD(data.Build(c));
    QCOMPARE(data.Master()->RecordCount(), 1);
    QCOMPARE(data.Master()->FieldByName("OCCUPDESC").AsString(), printed);
    QCOMPARE(TdmPrt::OccupationText(own, code, [](const QString& c) { return c == u"01" ? QStringLiteral("Pegawai Kerajaan") : QString(); }),
             printed);
  }

  // Every report type has a factory layout that prints the parents and their children.
  void factoryLayouts() {
    // Abu's occupation is a code of the occupation table: printed in words wherever it is printed.
    db().ExecuteNonQuery("INSERT INTO Occup (Code, Description) VALUES ('01', 'Pegawai Kerajaan')");
    db().ExecuteNonQuery("UPDATE Parent SET Occup = '01' WHERE IcNo = 'P1'");
    QMap<QString, QByteArray> layouts;
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      if (e.Folder == "Parent Report") layouts.insert(e.Name, e.Template);
    TrepPrtLs rep(*main_);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 0; i < rep.findChild<QComboBox*>("cboRepType")->count(); ++i) {
      rep.findChild<QComboBox*>("cboRepType")->setCurrentIndex(i);
      const QString name = "*Parent " + rep.findChild<QComboBox*>("cboRepType")->currentText();
      QVERIFY2(layouts.contains(name), qPrintable(name));
      QCOMPARE(rep.ppReport.TemplateName, name);  // the type's factory layout, from the store
      QString error;
      QVERIFY2(rep.ppReport.LoadTemplate(layouts[name], name, &error), qPrintable(error));
      QV_GUARD(rep.Data().Build(rep.Criteria()));
      qv::report::RenderedReport out;
      QVERIFY2(rep.ppReport.Render(out, &error), qPrintable(error));
      QString text;
      for (int p = 0; p < out.pageCount(); ++p) text += out.pageLines(p).join('\n');
      QVERIFY2(text.contains("Abu"), qPrintable(name));
      if (text.contains("Occupation"))
        QVERIFY2(text.contains("Occupation : Pegawai Kerajaan"), qPrintable(name + "\n" + text));
      QVERIFY2(text.contains("Ahmad") && text.contains("Aina"), qPrintable(name + "\n" + text));
      // S3 (quit) is P3's ward only: printed where P3 is, not on the cards (no reference number)
      // nor in the family info (only current wards).
      const QString type = rep.findChild<QComboBox*>("cboRepType")->currentData().toString();
      QCOMPARE(text.contains("Lim"), type == "PrtList" || type == "PrtMastLs");
    }
  }
};

QV_REGISTER_TEST(tst_kdPrt)
#include "tst_kdPrt.moc"
