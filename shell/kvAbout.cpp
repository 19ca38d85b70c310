/*
 * Fills the about box once, in its constructor: title and version, then the build, user, school
 * and data path of the session, then the computer's memory. The session values come from SysMem,
 * which may be null, so every read of it is guarded and its label then stays empty or shows just
 * the colon. TMemoryStatus::Read supplies the memory figures, and FormatMemoryKB formats the
 * total. Nothing is refreshed while the box is open; a new one reads everything again.
 */
#include "kvAbout.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/General.h"
#include "framework/SysMems.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/Tag.h"

// A file that cannot be opened gives the default zeros, not an error, so the box still opens.
TMemoryStatus TMemoryStatus::Read(const QString& meminfoPath) {
  TMemoryStatus st;
  QFile f(meminfoPath);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return st;
  // The -1 tells a missing MemAvailable line from one that reports 0; only the missing one takes
  // MemFree instead.
  qint64 totalKb = 0, availKb = -1, freeKb = 0;
  // Files of /proc report no size: read them through to the end.
  const QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n');
  for (const QString& line : lines) {
    // Runs of blanks become one, so "MemTotal:    8000 kB" splits into name, number and unit, with
    // the number at index 1.
    const QStringList parts = line.simplified().split(u' ');
    if (parts.size() < 2) continue;
    if (parts[0] == QLatin1String("MemTotal:")) totalKb = parts[1].toLongLong();
    if (parts[0] == QLatin1String("MemAvailable:")) availKb = parts[1].toLongLong();
    if (parts[0] == QLatin1String("MemFree:")) freeKb = parts[1].toLongLong();
  }
  if (availKb < 0) availKb = freeKb;
  st.TotalBytes = totalKb * 1024;
  // With 8000 kB in total and 6000 available, (8000 - 6000) * 100 / 8000 gives 25; fractions are
  // dropped. The test for a zero total prevents a division by zero.
  st.LoadPercent = totalKb > 0 ? int((totalKb - availKb) * 100 / totalKb) : 0;
  return st;
}

// The locale is fixed, so thousands are grouped with commas whatever the system's language. A part
// of a kilobyte is dropped: 1536 bytes give "1 KB".
QString FormatMemoryKB(qint64 bytes) {
  QLocale en(QLocale::English, QLocale::UnitedStates);
  return en.toString(bytes / 1024) + QStringLiteral(" KB");
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // The style sheet's selector below finds the dialog by this name; change both together or the
  // border is lost.
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About ") + AppTitleWithoutVersion());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x87, 0xce, 0xeb));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setStyleSheet(QStringLiteral("QDialog#frmAbout { border: 2px solid #1f4e79; }"));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Image1"));
  icon->setPixmap(QApplication::windowIcon().isNull()
                      ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48)
                      : QApplication::windowIcon().pixmap(48, 48));
  lblApplTitle = new QLabel(AppTitleWithoutVersion(), this);
  lblApplTitle->setObjectName(QStringLiteral("lblApplTitle"));
  lblApplTitle->setFont(QFont(QStringLiteral("Serif"), 20, QFont::Bold));
  lblVersion = new QLabel(AppTitleVersion(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  auto* notice = new QLabel(QStringLiteral("School administration for primary schools."), this);

  const bool open = SysMem && !SysMem->CompanyName.isEmpty();
  QString build;
  // The build is stored under the school's name, so without an open school there is no key to look
  // up and the label stays empty.
  if (open) {
    qv::settings::IniFile ini;
    build = ini.ReadString(QStringLiteral("Company Version"), SysMem->CompanyName);
  }
  lblBuild = new QLabel(build, this);
  lblBuild->setObjectName(QStringLiteral("lblBuild"));
  lblUserID = new QLabel(QStringLiteral(": ") + (SysMem ? SysMem->UserCode : QString()), this);
  lblUserID->setObjectName(QStringLiteral("lblUserID"));
  // The school's name from its profile; a school whose profile has no name yet is shown by the
  // name the school list gives it.
  QString school;
  // Trimming only decides whether the profile's name counts as blank; the name itself is shown as
  // stored.
  if (SysMem) school = SysMem->CompanyInfo.Name.trimmed().isEmpty() ? SysMem->CompanyName : SysMem->CompanyInfo.Name;
  lblDefDrive = new QLabel(QStringLiteral(": ") + school, this);
  lblDefDrive->setObjectName(QStringLiteral("lblDefDrive"));
  lblDataPath = new QLabel(QStringLiteral(": ") + (SysMem ? SysMem->DataPath : QString()), this);
  lblDataPath->setObjectName(QStringLiteral("lblDataPath"));
  lblDataPath->setWordWrap(true);
  const TMemoryStatus mem = TMemoryStatus::Read();
  lblPhysMem = new QLabel(FormatMemoryKB(mem.TotalBytes), this);
  lblPhysMem->setObjectName(QStringLiteral("lblPhysMem"));
  lblFreeRes = new QLabel(QString::number(mem.LoadPercent) + QStringLiteral(" %"), this);
  lblFreeRes->setObjectName(QStringLiteral("lblFreeRes"));
  btnOk = new QPushButton(QStringLiteral(" &Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* head = new QHBoxLayout;
  head->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->addWidget(lblApplTitle);
  titles->addWidget(lblVersion);
  titles->addWidget(notice);
  head->addLayout(titles, 1);
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a caption and its value on one grid row, then moves on; row is captured by reference, so
  // the order of the calls is the order on screen.
  auto add = [&](const QString& caption, QLabel* value) {
    grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignTop);
    grid->addWidget(value, row++, 1);
  };
  add(QStringLiteral("Build"), lblBuild);
  add(QStringLiteral("Current User"), lblUserID);
  add(QStringLiteral("School Name"), lblDefDrive);
  add(QStringLiteral("Data Path"), lblDataPath);
  add(QStringLiteral("Physical Memory :"), lblPhysMem);
  add(QStringLiteral("Memory in Use :"), lblFreeRes);
  // These labels show data, not interface texts: the translator leaves them alone.
  for (QLabel* data : {lblApplTitle, lblVersion, lblBuild, lblUserID, lblDefDrive, lblDataPath, lblPhysMem, lblFreeRes})
    qv::widgets::SetTag(data, -1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(head);
  lay->addLayout(grid);
  lay->addWidget(btnOk, 0, Qt::AlignCenter);
  setMinimumWidth(460);
}
