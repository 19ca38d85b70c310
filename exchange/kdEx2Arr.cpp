/*
 * Builds the dialog that exports one kind of school data to the portal and runs that export. The
 * checked radio button gives the TPortalKind, from which rgrpSelectClick derives the file name
 * shown and the fields that can be edited. btnExportClick collects the form into a
 * TPortalCriteria, passes it to TdmPortal and hands each finished file to UploadPortalFile.
 * settings_ supplies both the shown folder and the upload settings, so a new folder has to go
 * through SetFolder to keep the path in step.
 */
#include "kdEx2Arr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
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
#include "platform/widgets/Translatable.h"

namespace {
// The position here is the button id that Kind casts to TPortalKind, so the order must match that
// enum's values from 0 up. The texts also make the object names, such as rbSchool.
constexpr const char* kArrItems[] = {"School", "Class", "Subject", "Student", "Subscriber", "Teacher", "Result", "Attendance"};
}

TfrmEx2Arr::TfrmEx2Arr(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), settings_(TPortalSettings::Read()) {
  setObjectName(QStringLiteral("frmEx2Arr"));
  setWindowTitle(QStringLiteral("Export to Tessarine"));
  // The form can be built without an open connection; the tables are then not opened.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] {
      main_.OpenOrRefresh({main_.tblSysCnf, main_.tblResult, main_.tblClass, main_.tblSubject, main_.tblStdSubj,
                           main_.tblGrade, main_.tblTest});
    });
  const QDate work = main_.Session.Today();

  auto* gb = new QGroupBox(this);
  auto* g = new QGridLayout(gb);
  QHBoxLayout* fileRow = MakeFileBox(edtDataBase, btnDataBase, gb);
  cboFromClass = portalfrm::ClassCombo(main_, QStringLiteral("cboFromClass"), gb);
  cboToClass = portalfrm::ClassCombo(main_, QStringLiteral("cboToClass"), gb);
  rgrpSelect = new QGroupBox(gb);
  rgrpSelect->setObjectName(QStringLiteral("rgrpSelect"));
  kinds = new QButtonGroup(rgrpSelect);
  auto* kindGrid = new QGridLayout(rgrpSelect);
  for (int i = 0; i < 8; ++i) {
    auto* rb = new QRadioButton(QLatin1String(kArrItems[i]), rgrpSelect);
    rb->setObjectName(QStringLiteral("rb") + QLatin1String(kArrItems[i]));
    kinds->addButton(rb, i);
    // Row and column come from the index: Student, 3, ends the first row at column 3, and
    // Subscriber, 4, starts the second at column 0.
    kindGrid->addWidget(rb, i / 4, i % 4);  // four columns
  }
  kinds->button(0)->setChecked(true);
  spnYear = new QSpinBox(gb);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  // The test year starts as the year of the session's date and not of the computer's clock.
  spnYear->setValue(work.year());
  cboPeriod = new QComboBox(gb);
  cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
  // Each item carries its period number as data. Criteria reads that number, so a caption can
  // change without changing what the export receives.
  cboPeriod->addItem(QStringLiteral("Semester 1"), 1);
  cboPeriod->addItem(QStringLiteral("Semester 2"), 2);
  cboPeriod->addItem(QStringLiteral("Yearly"), 3);
  qv::widgets::SetFixedItems(cboPeriod);
  edtTitle = new QLineEdit(gb);
  edtTitle->setObjectName(QStringLiteral("edtTitle"));
  edtTitle->setMaxLength(30);
  dtpDate = new qv::widgets::DateBox(work, gb);
  dtpDate->setObjectName(QStringLiteral("dtpDate"));

  int r = 0;
  g->addWidget(new QLabel(QStringLiteral("Upload File"), gb), r, 0);
  g->addLayout(fileRow, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Class"), gb), r, 0);
  g->addLayout(portalfrm::Row({cboFromClass, new QLabel(QStringLiteral("To"), gb), cboToClass}), r++, 1, 1, 3);
  g->addWidget(rgrpSelect, r++, 0, 1, 4);
  auto label = [&](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, gb);
    l->setBuddy(buddy);
    return l;
  };
  g->addWidget(label(QStringLiteral("Test Year"), spnYear), r, 0);
  g->addWidget(spnYear, r, 1);
  g->addWidget(label(QStringLiteral("Period"), cboPeriod), r, 2);
  g->addWidget(cboPeriod, r++, 3);
  QLabel* title = label(QStringLiteral("Title"), edtTitle);
  title->setProperty("DictionaryKey", QStringLiteral("Title (heading)"));  // the sheet's, not a post
  g->addWidget(title, r, 0);
  g->addWidget(edtTitle, r++, 1, 1, 3);
  g->addWidget(label(QStringLiteral("Date"), dtpDate), r, 0);
  g->addWidget(dtpDate, r++, 1);

  btnExport = new QPushButton(QStringLiteral("Export"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(gb);
  lay->addLayout(qv::widgets::ButtonRow({btnExport, btnClose}));

  // The signals are connected only after the widgets exist and the first button is checked, and
  // the last call of the constructor then sets up the path and fields for that button.
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  connect(kinds, &QButtonGroup::idClicked, this, [this] { rgrpSelectClick(); });
  connect(btnDataBase, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { edtDataBaseCustomDlg(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  rgrpSelectClick();
}

TfrmEx2Arr::~TfrmEx2Arr() = default;

// With no button checked the id is -1, which the max raises to 0, the first kind.
TPortalKind TfrmEx2Arr::Kind() const { return static_cast<TPortalKind>(std::max(0, kinds->checkedId())); }

// Checking a button from code raises no idClicked, so the refresh is called here by hand.
void TfrmEx2Arr::SetKind(TPortalKind kind) {
  kinds->button(static_cast<int>(kind))->setChecked(true);
  rgrpSelectClick();
}

// Takes every field, including those disabled for the current kind, so a year or title set earlier
// is still passed on. Only the class codes are trimmed; the title goes as typed.
TPortalCriteria TfrmEx2Arr::Criteria() const {
  TPortalCriteria c;
  c.FromClass = cboFromClass->Text().trimmed();
  c.ToClass = cboToClass->Text().trimmed();
  c.Year = spnYear->value();
  c.Period = cboPeriod->currentData().toInt();
  c.Title = edtTitle->text();
  c.Date = dtpDate->date();
  return c;
}

// The folder is kept in this form's settings_ and is not stored anywhere by this code.
void TfrmEx2Arr::SetFolder(const QString& folder) {
  settings_.Upload = folder;
  rgrpSelectClick();
}

// Sets every dependent field on each call, so no state is left over from the kind chosen before.
// For Result the year, period and title are enabled and the date is not; for Attendance it is the
// other way round.
void TfrmEx2Arr::rgrpSelectClick() {
  const TPortalKind kind = Kind();
  edtDataBase->setText(QDir::toNativeSeparators(QDir(Folder()).filePath(PortalKindName(kind) + QStringLiteral(".TXT"))));
  const bool results = kind == TPortalKind::Result;
  for (QWidget* w : {static_cast<QWidget*>(spnYear), static_cast<QWidget*>(cboPeriod), static_cast<QWidget*>(edtTitle)})
    portalfrm::EnableWithLabel(w, results);
  portalfrm::EnableWithLabel(dtpDate, kind == TPortalKind::Attendance);
}

void TfrmEx2Arr::edtDataBaseCustomDlg() {
  // Cancelling the picker gives an empty text, which must not reach SetFolder, or it would replace
  // the folder in use.
  const QString chosen = portalfrm::PickFolder(Folder(), this);
  if (!chosen.isEmpty()) SetFolder(chosen);
}

void TfrmEx2Arr::btnExportClick() {
  // An empty path box ends the click silently. Its text is not used further, as the upload works
  // from settings_.
  if (edtDataBase->text().isEmpty()) return;
  const TPortalKind kind = Kind();
  // Kind and criteria are taken before the run, so the export does not read the widgets while it
  // works.
  const TPortalCriteria c = Criteria();
  qv::widgets::Guarded([&] {
    TdmPortal dm(*main_.db, main_.Session, QStringLiteral("frmEx2Arr"));
    bool found = false;
    portalfrm::RunWaiting(this, PortalKindName(kind), [&] {
      // found is captured by reference and read straight after RunWaiting, so the work has to be
      // finished when that call returns.
      found = dm.Export(kind, c, [this](const TPortalFile& f) { UploadPortalFile(f, settings_); });
    });
    // The return leaves only the guarded block. In this case skipped standards are not mentioned.
    if (!found) {
      ShowInfo(QStringLiteral("No record to export !"));
      return;
    }
    QString done = QStringLiteral("Export Process Completed.");
    // SkippedStandards is read from the same dm that ran the export, which is why dm lives outside
    // the waiting call. Standards 2 and 4, for example, add a second line naming "2, 4" to the
    // completion message.
    if (!dm.SkippedStandards.isEmpty())
      done += QStringLiteral("\nNo result settings for Standard ") + dm.SkippedStandards.join(QStringLiteral(", ")) +
              QStringLiteral(" ! Its classes are not sent.");
    ShowInfo(done);
  });
}
