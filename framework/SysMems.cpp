/*
 * Holds the program's settings and login state in one object, reached through a global pointer.
 * The constructor sets the file locations, then loads the stored values, asking for a data folder
 * where there is no usable one; the destructor writes them back. The switch tests read a separate
 * argument list, and loading depends on one of them, so the arguments must be in place before the
 * object is built. The password functions are a matching pair that works on text alone.
 */
#include "SysMems.h"

#include "platform/widgets/DBEdits.h"

#include <memory>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "platform/settings/SettingsStore.h"

TSysMem* SysMem = nullptr;

namespace {
QStringList& programArgs() {
  static QStringList args;
  static bool init = false;
  // Before the application object exists the list is empty and init stays false, so a later call
  // tries again.
  if (!init && QCoreApplication::instance()) {
    args = QCoreApplication::arguments().mid(1);
    init = true;
  }
  return args;
}
constexpr char16_t kScrambleKey = 0x5A;
}  // namespace

void SetProgramArguments(const QStringList& args) {
  programArgs();  // settle the default first so it never overwrites this
  programArgs() = args;
}

QStringList ProgramArguments() { return programArgs(); }

TSysMem::TSysMem(QObject* owner, FolderChooser chooser)
    : QObject(owner), chooser_(std::move(chooser)) {
  ServiceUser = false;
  UserCode.clear();
  WorkDate = QDate::currentDate();
  // An empty date's calendar opens at the working day the clerk logged in with.
  qv::widgets::DateInput::SetToday([] { return SysMem ? SysMem->Today() : QDate(); });
  DataPath.clear();
  Server.clear();
  // First value only: replaced by the open school's lock folder.
  LockFolder = qv::settings::ConfigDir() + QStringLiteral("/UserLock");
  IniFileName = qv::settings::IniFilePath();
  RegistryKey = qv::settings::RegistryFilePath();
  IBVersion.clear();
  // Must be set before LoadSettings, which may call it.
  if (!chooser_) chooser_ = SelectDefaultDrive;
  LoadSettings();
}

TSysMem::~TSysMem() {
  // Changes made to the font and folder fields during the run are kept by this save.
  SaveSettings();
  // The global is cleared only if it points here, so destroying another instance leaves it alone.
  if (SysMem == this) SysMem = nullptr;
}

void TSysMem::LoadSettings() {
  qv::settings::RegistryKey reg;
  DefaultDrive = reg.ReadString(QStringLiteral("Default"), QStringLiteral("DefaultDrive"));
  FontSize = reg.ReadInteger(QStringLiteral("Default"), QStringLiteral("FontSize"), 8);
  ReportFont = reg.ReadString(QStringLiteral("Default"), QStringLiteral("ReportFont"), QStringLiteral("Arial"));
  ReportFontSize = reg.ReadInteger(QStringLiteral("Default"), QStringLiteral("ReportFontSize"), 9);
  // The folder is asked for when none is stored, when the stored one is gone, or when "-C" was
  // given. The font values are read before this because SaveSettings writes them as well and would
  // otherwise store the defaults.
  if (DefaultDrive.isEmpty() || !QDir(DefaultDrive).exists() || HasSwitchC()) {
    DefaultDrive = chooser_(DefaultDrive);
    SaveSettings();
  }
  qv::settings::IniFile ini;
  // Comes from the ini file, and SaveSettings does not write it back.
  LoginMode = ini.ReadInteger(QStringLiteral("Default"), QStringLiteral("LoginMode"), 0);
}

void TSysMem::SaveSettings() {
  qv::settings::RegistryKey reg;
  reg.WriteString(QStringLiteral("Default"), QStringLiteral("DefaultDrive"), DefaultDrive);
  reg.WriteInteger(QStringLiteral("Default"), QStringLiteral("FontSize"), FontSize);
  reg.WriteString(QStringLiteral("Default"), QStringLiteral("ReportFont"), ReportFont);
  reg.WriteInteger(QStringLiteral("Default"), QStringLiteral("ReportFontSize"), ReportFontSize);
}

// The dialog has no parent, so the caller owns it; the widgets belong to the dialog and go with
// it.
QDialog* NewDefaultDriveDialog(const QString& start) {
  auto* dlg = new QDialog;
  dlg->setObjectName(QStringLiteral("frmSeleDrv"));
  dlg->setWindowTitle(QStringLiteral("Set Default Drive"));
  auto* label = new QLabel(QStringLiteral("Select drive where you store your data"), dlg);
  auto* edit = new QLineEdit(start, dlg);
  edit->setObjectName(QStringLiteral("DriveComboBox1"));
  edit->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("..."), dlg);
  auto* ok = new QPushButton(QStringLiteral("&Ok"), dlg);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  QObject::connect(browse, &QPushButton::clicked, dlg, [dlg, edit] {
    const QString dir = QFileDialog::getExistingDirectory(dlg, dlg->windowTitle(), edit->text());
    // A cancelled folder dialog returns an empty text, and the edit then keeps what it had.
    if (!dir.isEmpty()) edit->setText(dir);
  });
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(browse);
  auto* lay = new QVBoxLayout(dlg);
  lay->addWidget(label);
  lay->addLayout(row);
  lay->addWidget(ok, 0, Qt::AlignRight);
  return dlg;
}

QString SelectDefaultDrive(const QString& currentDrive) {
  // The school databases go to a visible folder of the user's own by default, easy to find for
  // backups.
  QString start = currentDrive;
  if (start.isEmpty()) start = QDir::homePath() + QStringLiteral("/Quorvel");
  const std::unique_ptr<QDialog> dlg(NewDefaultDriveDialog(start));
  // Closed without Ok (the program told to end): nothing chosen, nothing made; the next start asks again.
  if (dlg->exec() != QDialog::Accepted) return currentDrive;
  // The edit is found by its object name, which must match the one set in NewDefaultDriveDialog.
  // The path is tidied: "/home/a//data/" becomes "/home/a/data".
  const QString chosen = QDir::cleanPath(dlg->findChild<QLineEdit*>(QStringLiteral("DriveComboBox1"))->text().trimmed());
  if (!chosen.isEmpty()) QDir().mkpath(chosen);
  return chosen;
}

QString ScramblePassword(const QString& password) {
  // Padded to 16 characters, so a short password's length does not show; a longer one is kept
  // whole.
  const QString padded = password.leftJustified(16, u' ');
  QString out;
  out.reserve(padded.size() * 2);
  auto* rng = QRandomGenerator::global();
  // Each character becomes two: itself XORed with the key, then a random filler, so 16 characters
  // give 32. "A" (0x41) is stored as 0x1B. The filler makes two results for the same password
  // differ, so compare passwords only after unscrambling.
  for (QChar c : padded) {
    out += QChar(c.unicode() ^ kScrambleKey);
    out += QChar(char16_t(0x21 + rng->bounded(0x5D)) ^ kScrambleKey);
  }
  return out;
}

QString UnscramblePassword(const QString& stored) {
  QString clear;
  // Steps by two to skip the fillers; a second XOR with the same key restores the character, 0x1B
  // back to 0x41. The trim below removes the padding.
  for (qsizetype i = 0; i < stored.size(); i += 2) clear += QChar(stored[i].unicode() ^ kScrambleKey);
  return clear.trimmed();
}

bool HasSwitchC() {
  const QStringList a = ProgramArguments();
  // Only the first argument counts, so "-C" and "-A" are never both in force.
  return !a.isEmpty() && a.first().compare(QStringLiteral("-C"), Qt::CaseInsensitive) == 0;
}

bool HasSwitchA() {
  const QStringList a = ProgramArguments();
  return !a.isEmpty() && a.first().compare(QStringLiteral("-A"), Qt::CaseInsensitive) == 0;
}

TSessionInfo TSysMem::Session() const {
  // A copy of the present values; a later login change needs a new call.
  TSessionInfo s;
  s.UserCode = UserCode;
  s.Supervisor = Supervisor;
  s.ServiceUser = ServiceUser;
  s.WorkDate = WorkDate;
  s.DataPath = DataPath;
  return s;
}
