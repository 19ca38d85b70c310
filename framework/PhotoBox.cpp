#include "PhotoBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/widgets/MsgDlg.h"
#include "SysMems.h"
#include "kvCalendar.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DataLink.h"

TPhotoBox::TPhotoBox(const QString& name, QSize size, QWidget* parent) : QLabel(parent) {
  setObjectName(name);
  setFixedSize(size);
  setFrameShape(QFrame::Box);
  setScaledContents(true);
}

void TPhotoBox::SetDataSource(DataSource* source, const QString& keyField) {
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  keyField_ = keyField;
  if (source_) {
    // A new row, or a row saved or cancelled: its photo.
    connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
      if (!f) Refresh();
    });
    connect(source_, &DataSource::StateChanged, this, [this] {
      if (Dataset* ds = dataSet(); ds && !ds->IsEditing()) Refresh();
    });
  }
  Refresh();
}

Dataset* TPhotoBox::dataSet() const { return source_ ? source_->DataSet() : nullptr; }

QString TPhotoBox::PhotoFile(const QString& key) {
  if (key.trimmed().isEmpty()) return {};
  const QString dataPath = SysMem ? SysMem->DataPath : QString();
  return QDir(dataPath).filePath(QStringLiteral("Image/") + CodeToFileName(key.trimmed()) + QStringLiteral(".jpg"));
}

QString TPhotoBox::CurrentFile() const {
  Dataset* ds = dataSet();
  if (!ds || !ds->Active() || (ds->IsEmpty() && !ds->IsEditing())) return {};
  return PhotoFile(ds->FieldValue(keyField_).toString());
}

void TPhotoBox::Refresh() {
  const QString file = CurrentFile();
  if (!file.isEmpty() && QFile::exists(file)) setPixmap(QPixmap(file));
  else clear();
}

bool TPhotoBox::ChangePhoto() {
  Dataset* ds = dataSet();
  if (!ds || !ds->IsEditing()) return false;
  const QString target = CurrentFile();
  if (target.isEmpty()) return false;  // no key to keep the picture under yet
  const QString chosen =
      ChoosePicture ? ChoosePicture()
                    : QFileDialog::getOpenFileName(this, DialogTitle, QString(),
                                                   QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                                  "JPEG Image File (*.jpeg)"));
  if (chosen.isEmpty()) return false;
  QDir().mkpath(QFileInfo(target).absolutePath());
  if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
    if (QFile::exists(target)) QFile::remove(target);
    if (!QFile::copy(chosen, target)) {
      ShowError(QStringLiteral("Cannot save the picture to ") + target);
      return false;
    }
  }
  setPixmap(QPixmap(target));
  return true;
}

void TPhotoBox::mouseDoubleClickEvent(QMouseEvent* e) {
  qv::widgets::Guarded([this] { ChangePhoto(); });
  e->accept();
}
