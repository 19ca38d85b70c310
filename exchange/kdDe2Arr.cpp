/*
 * Builds the dialog that reports deletions to the portal and runs the chosen one. The id of the
 * checked radio button drives everything: it is the Choice value, it picks the file name shown,
 * the fields that are enabled and the TdmPortal call that is made. Whatever changes the choice or
 * the folder must end in rgrpSelectClick, which brings the path and the fields back in line.
 * btnExportClick reads the fields first, then runs the deletion, handing each file to
 * UploadPortalFile with settings_, which also supplies the folder.
 */
#include "kdDe2Arr.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchange/PortalFrm.h"
#include "framework/FileBox.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"

namespace {
// Captions of the radio buttons. Position i becomes button id i, which Selected casts to Choice,
// so this list, kKinds and the enum must keep the same order.
constexpr const char* kItems[] = {"Quit Student", "Quit Teacher", "Closed Class", "Subscriber"};
constexpr const char* kKinds[] = {"Student", "Teacher", "Class", "Subscribers"};
}  // namespace

TfrmDe2Arr::TfrmDe2Arr(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), settings_(TPortalSettings::Read()) {
  setObjectName(QStringLiteral("frmDe2Arr"));
  setWindowTitle(QStringLiteral("Deletion to Tessarine"));
  // Without an open connection the tables are left alone and the form is still built.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] { main_.OpenOrRefresh({main_.tblSysCnf, main_.sqlStu, main_.tblClass, main_.tblSubject}); });
  const QDate work = main_.Session.Today();

  auto* gb = new QGroupBox(this);
  auto* g = new QGridLayout(gb);
  QHBoxLayout* fileRow = MakeFileBox(edtDataBase, btnDataBase, gb);
  cboFromClass = portalfrm::ClassCombo(main_, QStringLiteral("cboFromClass"), gb);
  cboToClass = portalfrm::ClassCombo(main_, QStringLiteral("cboToClass"), gb);
  // Both date boxes start on the session's date, so an untouched range covers that single day.
  auto date = [&](const QString& name) {
    auto* d = new qv::widgets::DateBox(work, gb);
    d->setObjectName(name);
    return d;
  };
  dtpFromDate = date(QStringLiteral("dtpFromDate"));
  dtpToDate = date(QStringLiteral("dtpToDate"));
  cboFromCode = new TLookupCombo(gb);
  cboFromCode->setObjectName(QStringLiteral("cboFromCode"));
  cboFromCode->LookupField = QStringLiteral("Code");
  cboFromCode->UnboundDisplayLabel = QStringLiteral("Student ID");
  cboFromCode->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Student ID")},
                           {QStringLiteral("Name"), 40, QStringLiteral("Name")}};
  cboFromCode->Caption = QStringLiteral("Lookup Student");
  cboFromCode->SetLookupTable(main_.sqlStu);
  cboFromCode->Edit()->setMaxLength(10);
  edtName = new QLineEdit(gb);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setMaxLength(70);
  // Keeps the name in capitals while typing. setText moves the cursor to the end, so its position
  // is saved and put back, or typing in the middle of a name would jump. setText raises
  // textChanged and not textEdited, so this handler does not call itself.
  connect(edtName, &QLineEdit::textEdited, edtName, [this](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = edtName->cursorPosition();
    edtName->setText(t.toUpper());
    edtName->setCursorPosition(pos);
  });
  rgrpSelect = new QGroupBox(gb);
  rgrpSelect->setObjectName(QStringLiteral("rgrpSelect"));
  kinds = new QButtonGroup(rgrpSelect);
  auto* kindGrid = new QGridLayout(rgrpSelect);
  for (int i = 0; i < 4; ++i) {
    auto* rb = new QRadioButton(QLatin1String(kItems[i]), rgrpSelect);
    rb->setObjectName(QStringLiteral("rb%1").arg(i));
    kinds->addButton(rb, i);
    kindGrid->addWidget(rb, 0, i);  // four columns
  }
  kinds->button(0)->setChecked(true);

  auto label = [&](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, gb);
    l->setBuddy(buddy);
    return l;
  };
  int r = 0;
  g->addWidget(new QLabel(QStringLiteral("Upload File"), gb), r, 0);
  g->addLayout(fileRow, r++, 1);
  g->addWidget(new QLabel(QStringLiteral("Class"), gb), r, 0);
  g->addLayout(portalfrm::Row({cboFromClass, new QLabel(QStringLiteral("To"), gb), cboToClass}), r++, 1);
  g->addWidget(label(QStringLiteral("Quit Date"), dtpFromDate), r, 0);
  g->addLayout(portalfrm::Row({dtpFromDate, label(QStringLiteral("To"), dtpToDate), dtpToDate}), r++, 1);
  g->addWidget(label(QStringLiteral("Student ID"), cboFromCode), r, 0);
  g->addWidget(cboFromCode, r++, 1);
  g->addWidget(label(QStringLiteral("Name"), edtName), r, 0);
  g->addWidget(edtName, r++, 1);
  g->addWidget(rgrpSelect, r++, 0, 1, 2);

  btnExport = new QPushButton(QStringLiteral("Export"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(gb);
  lay->addLayout(qv::widgets::ButtonRow({btnExport, btnClose}));

  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  // idClicked comes only from a user's click. Code that checks a button itself, as Select does,
  // has to call rgrpSelectClick on its own.
  connect(kinds, &QButtonGroup::idClicked, this, [this] { rgrpSelectClick(); });
  connect(btnDataBase, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { edtDataBaseCustomDlg(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // Fills in the path and the enabled state for the first choice before anyone has clicked.
  rgrpSelectClick();
}

TfrmDe2Arr::~TfrmDe2Arr() = default;

// checkedId answers -1 when no button is checked; the max turns that into 0, QuitStudent, so the
// cast always gives a value of the enum.
TfrmDe2Arr::Choice TfrmDe2Arr::Selected() const { return static_cast<Choice>(std::max(0, kinds->checkedId())); }

void TfrmDe2Arr::Select(Choice choice) {
  kinds->button(static_cast<int>(choice))->setChecked(true);
  rgrpSelectClick();
}

QString TfrmDe2Arr::KindName(Choice choice) { return QLatin1String(kKinds[static_cast<int>(choice)]); }

// Changes the folder in this form's settings_ only, then rebuilds the shown path from it. Nothing
// here stores the folder for a later form.
void TfrmDe2Arr::SetFolder(const QString& folder) {
  settings_.Upload = folder;
  rgrpSelectClick();
}

// Derives the path and the enabled fields from the checked button alone, so it can be called again
// at any time. With ClosedClass, for instance, the path ends in Class.TXT and the dates, student
// and name are all disabled.
void TfrmDe2Arr::rgrpSelectClick() {
  const Choice choice = Selected();
  edtDataBase->setText(QDir::toNativeSeparators(QDir(Folder()).filePath(KindName(choice) + QStringLiteral(".TXT"))));
  const bool dates = choice != Choice::ClosedClass;
  portalfrm::EnableWithLabel(dtpFromDate, dates);
  portalfrm::EnableWithLabel(dtpToDate, dates);
  const bool subscriber = choice == Choice::Subscriber;
  portalfrm::EnableWithLabel(cboFromCode, subscriber);
  portalfrm::EnableWithLabel(edtName, subscriber);
}

// An empty answer from the folder picker leaves the current folder as it is.
void TfrmDe2Arr::edtDataBaseCustomDlg() {
  const QString chosen = portalfrm::PickFolder(Folder(), this);
  if (!chosen.isEmpty()) SetFolder(chosen);
}

// The path box only serves as a check here: an empty one ends the click without a message. The
// upload takes its target from settings_, not from this text.
void TfrmDe2Arr::btnExportClick() {
  if (edtDataBase->text().isEmpty()) return;
  const Choice choice = Selected();
  // The fields are read before the waiting run starts, so the run works on fixed values. The class
  // range is read for every choice, but only quit students and closed classes receive it.
  const QString from = cboFromClass->Text().trimmed(), to = cboToClass->Text().trimmed();
  const QDate fromDate = dtpFromDate->date(), toDate = dtpToDate->date();
  const QString code = cboFromCode->Text(), name = edtName->text();
  qv::widgets::Guarded([&] {
    TdmPortal dm(*main_.db, main_.Session, QStringLiteral("frmDe2Arr"));
    // Starts as true because the subscriber deletion gives no result back: that choice reports
    // completion whenever it returns normally, while the other three overwrite the flag.
    bool found = true;
    const TPortalSink upload = [this](const TPortalFile& f) { UploadPortalFile(f, settings_); };
    portalfrm::RunWaiting(this, KindName(choice), [&] {
      switch (choice) {
        case Choice::QuitStudent: found = dm.QuitStudents(from, to, fromDate, toDate, upload); break;
        case Choice::QuitTeacher: found = dm.QuitTeachers(fromDate, toDate, upload); break;
        case Choice::ClosedClass: found = dm.ClosedClasses(from, to, upload); break;
        case Choice::Subscriber: dm.SubscriberDeletion(code, name, upload); break;
      }
    });
    // Stands after RunWaiting in the same guarded block, so an exception leaving the run skips
    // this message.
    ShowInfo(found ? QStringLiteral("Deletion Process Completed.") : QStringLiteral("No record to export !"));
  });
}
