/*
 * Collects the key of one mark sheet and the file options, and hands them to TMarkExData, which
 * finds the rows and writes the file. The file name shown is derived: changes to the class,
 * subject, test, year or file type, and a new folder, rebuild it from folder_ and the controls.
 * Export writes to the name in that box, so the folder has to be chosen first. It opens the rows
 * before it writes and stops with a message when there are none.
 */
#include "kdMarkEx.h"

#include <QButtonGroup>
#include <QCheckBox>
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

#include "framework/FileBox.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/CompDlg.h"

namespace {
// Codes are typed in upper case.
void UpperCaseCodes(TLookupCombo* c) {
  QLineEdit* e = c->Edit();
  // textEdited is sent for the user's typing and not for setText, so the handler does not call
  // itself.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    if (t == t.toUpper()) return;
    // setText moves the cursor to the end, so its place is kept and put back. With "a" typed into
    // "MH" after the M, the text becomes "MAH" and the cursor stays at 2 instead of jumping to 3.
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
}
}  // namespace

TfrmMarkEx::TfrmMarkEx(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("frmMarkEx"));
  setWindowTitle(QStringLiteral("Mark Sheet Export"));
  // The tables are opened under Guarded, so an error here does not keep the rest of the window
  // from being built.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] { main_.OpenOrRefresh({main_.tblSysCnf, main_.tblSubject, main_.tblClass}); });

  auto* gb = new QGroupBox(this);
  gb->setObjectName(QStringLiteral("gbCriteria"));
  auto* g = new QGridLayout(gb);
  cboFromClass = new TLookupCombo(gb);
  cboFromClass->setObjectName(QStringLiteral("cboFromClass"));
  cboFromClass->LookupField = QStringLiteral("Code");
  cboFromClass->UnboundDisplayLabel = QStringLiteral("Class");
  cboFromClass->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Class")},
                            {QStringLiteral("CDesc"), 30, QStringLiteral("Description")}};
  cboFromClass->Caption = QStringLiteral("Lookup Class");
  cboFromClass->SetLookupTable(main_.tblClass);
  cboFromClass->Edit()->setMaxLength(2);
  cboFromSubj = new TLookupCombo(gb);
  cboFromSubj->setObjectName(QStringLiteral("cboFromSubj"));
  cboFromSubj->LookupField = QStringLiteral("Code");
  cboFromSubj->UnboundDisplayLabel = QStringLiteral("Subject");
  cboFromSubj->Selected = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                           {QStringLiteral("Description"), 30, QStringLiteral("Description")},
                           {QStringLiteral("CDesc"), 12, QStringLiteral("CDesc")}};
  cboFromSubj->Caption = QStringLiteral("Lookup Subject");
  cboFromSubj->SetLookupTable(main_.tblSubject);
  cboFromSubj->Edit()->setMaxLength(6);
  for (TLookupCombo* c : {cboFromClass, cboFromSubj}) UpperCaseCodes(c);
  spnFromTest = new QSpinBox(gb);
  spnFromTest->setObjectName(QStringLiteral("spnFromTest"));
  spnFromTest->setRange(1, 6);
  spnFromTest->setValue(1);
  spnFromYear = new QSpinBox(gb);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  spnFromYear->setRange(1900, 2900);
  const QDate work = main_.Session.Today();
  spnFromYear->setValue(work.year());
  QHBoxLayout* fileRow = MakeFileBox(edtDataBase, btnDataBase, gb);
  QGroupBox* rgrpFile = MakeFileTypeBox(rbXls, rbCsv, gb);
  chkExMark = new QCheckBox(QStringLiteral("Export Marks"), gb);
  chkExMark->setObjectName(QStringLiteral("chkExMark"));

  int r = 0;
  // Takes r by reference and moves it on, so the rows added by hand below continue at the right
  // place. The field spans columns 1 and 2.
  auto row = [&](const QString& caption, QWidget* w) {
    g->addWidget(new QLabel(caption, gb), r, 0);
    g->addWidget(w, r++, 1, 1, 2);
  };
  row(QStringLiteral("Class"), cboFromClass);
  row(QStringLiteral("Subject"), cboFromSubj);
  row(QStringLiteral("Test #"), spnFromTest);
  row(QStringLiteral("Test Year"), spnFromYear);
  g->addWidget(new QLabel(QStringLiteral("Database Name"), gb), r, 0);
  g->addLayout(fileRow, r++, 1, 1, 2);
  g->addWidget(rgrpFile, r++, 1, 1, 2);
  g->addWidget(chkExMark, r++, 1, 1, 2);
  g->setColumnStretch(2, 1);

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
  connect(btnDataBase, &QToolButton::clicked, this, [this] { edtDataBaseCustomDlg(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // One change may arrive both as Changed and as a change of text. That does no harm, since
  // rebuilding twice from the same controls gives the same name.
  for (TLookupCombo* c : {cboFromClass, cboFromSubj}) connect(c, &TLookupComboDlg::Changed, this, [this] { rebuildFileName(); });
  for (QLineEdit* e : {cboFromClass->Edit(), cboFromSubj->Edit()})
    connect(e, &QLineEdit::textChanged, this, [this] { rebuildFileName(); });
  for (QSpinBox* s : {spnFromTest, spnFromYear}) connect(s, &QSpinBox::valueChanged, this, [this] { rebuildFileName(); });
  // One of the two buttons is enough: toggled is sent when rbXls is switched on and also when
  // choosing the other type switches it off.
  connect(rbXls, &QRadioButton::toggled, this, [this] { rebuildFileName(); });
}

TfrmMarkEx::~TfrmMarkEx() = default;

// Read afresh from the controls on each call. The codes are trimmed, so one made of blanks counts
// as not given in the tests for empty.
TMarkExCriteria TfrmMarkEx::Criteria() const {
  TMarkExCriteria c;
  c.Class = cboFromClass->Text().trimmed();
  c.Subject = cboFromSubj->Text().trimmed();
  c.Year = spnFromYear->value();
  c.TestNo = spnFromTest->value();
  c.ExportMarks = chkExMark->isChecked();
  // Anything but a checked CSV button means a workbook.
  c.Type = rbCsv->isChecked() ? TMarkExCriteria::FileType::Csv : TMarkExCriteria::FileType::Xls;
  return c;
}

QString TfrmMarkEx::FileName() const { return edtDataBase->text(); }

// Replaces whatever text the box holds. While folder_ is empty the name stays empty too, and
// btnExportClick relies on that to see that no folder was chosen.
void TfrmMarkEx::rebuildFileName() { edtDataBase->setText(TMarkExData::FileName(folder_, Criteria())); }

void TfrmMarkEx::SetFolder(const QString& folder) {
  // Set before the rebuild, which reads it.
  folder_ = folder;
  rebuildFileName();
}

void TfrmMarkEx::edtDataBaseCustomDlg() {
  const TMarkExCriteria c = Criteria();
  // The dialog is given the sheet's file stem, which needs both codes.
  if (c.Class.isEmpty() || c.Subject.isEmpty()) return;
  // Opens at the folder chosen last, or at the session's data path the first time.
  TfrmSetPath dlg(folder_.isEmpty() ? main_.Session.DataPath : folder_, TMarkExData::Stem(c), this);
  if (dlg.exec() != QDialog::Accepted) return;
  // An empty answer keeps the folder chosen before.
  if (const QString chosen = dlg.Folder(); !chosen.isEmpty()) SetFolder(chosen);
}

void TfrmMarkEx::btnExportClick() {
  // The name and the criteria are taken once, so Open and Export work on the same sheet even if a
  // control changes in between.
  const QString file = FileName();
  const TMarkExCriteria c = Criteria();
  if (file.isEmpty()) {
    // The folder button answers only once the class and the subject are given.
    ShowInfo(c.Class.isEmpty() || c.Subject.isEmpty()
                 ? QStringLiteral("Choose the class and the subject, then the folder to export to (the \"...\" button beside "
                                  "Database Name).")
                 : QStringLiteral("Choose the folder to export to first (the \"...\" button beside Database Name)."));
    return;
  }
  qv::widgets::Guarded([&] {
    bool any = false;
    {
      // The inner block ends the wait window before the message is shown or the file is written;
      // any is declared outside it because it is needed afterwards.
      TfrmWaitDlg wait(this);
      wait.show();
      any = data_.Open(c);
    }
    if (!any) {
      ShowInfo(QStringLiteral("No record to export !"));
      return;
    }
    // Reached only when Open found rows, so an empty sheet writes no file. An exception from
    // either call ends in Guarded.
    data_.Export(c, file);
  });
}
