#include "PhotoBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <utility>

#include "platform/widgets/MsgDlg.h"
#include "SharedFiles.h"
#include "SysMems.h"
#include "kvCalendar.h"
#include "framework/PhotoFile.h"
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
  pending_.clear();
  if (source_) {
    // A new row, or a row saved or cancelled: its photo.
    connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
      if (!pending_.isEmpty())
        if (Dataset* ds = dataSet(); ds && ds->IsEditing()) pendingKey_ = currentKey();
      if (!f) Refresh();
    });
    connect(source_, &DataSource::StateChanged, this, [this] { stateChanged(); });
  }
  Refresh();
}

Dataset* TPhotoBox::dataSet() const { return source_ ? source_->DataSet() : nullptr; }

QString TPhotoBox::PhotoFile(const QString& key) {
  return PhotoFilePath(SysMem ? SysMem->DataPath : QString(), key);
}

QString TPhotoBox::currentKey() const {
  Dataset* ds = dataSet();
  if (!ds || !ds->Active() || (ds->IsEmpty() && !ds->IsEditing())) return {};
  const Field* key = ds->FindField(keyField_);
  return key ? key->AsString().trimmed() : QString();
}

QString TPhotoBox::CurrentFile() const { return PhotoFile(currentKey()); }

void TPhotoBox::Refresh() {
  Dataset* ds = dataSet();
  if (!pending_.isEmpty() && ds && ds->IsEditing()) {
    setPixmap(QPixmap(pending_));  // the picture waiting for the key
    return;
  }
  const QString file = CurrentFile();
  if (!file.isEmpty() && QFile::exists(file)) setPixmap(QPixmap(file));
  else clear();
}

void TPhotoBox::stateChanged() {
  Dataset* ds = dataSet();
  if (!ds || ds->IsEditing()) return;
  // Saved: the row now current is the new row with the key it was given; cancelled: another row
  // (or none) is current, and the picture is dropped.
  if (!pending_.isEmpty()) {
    const QString chosen = std::exchange(pending_, QString());
    const QString key = currentKey();
    if (!key.isEmpty() && key == pendingKey_) store(chosen, PhotoFile(key));
    pendingKey_.clear();
  }
  Refresh();
}

bool TPhotoBox::store(const QString& chosen, const QString& target) {
  // The school's picture folder and its pictures are shared by the school's group.
  MakeSharedFolder(QFileInfo(target).absolutePath());
  if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
    if (QFile::exists(target)) QFile::remove(target);
    if (!QFile::copy(chosen, target)) {
      ShowError(QStringLiteral("Cannot save the picture to ") + target);
      return false;
    }
    MakeSharedFile(target);
  }
  return true;
}

bool TPhotoBox::ChangePhoto() {
  Dataset* ds = dataSet();
  if (!ds || !ds->IsEditing()) return false;
  const QString chosen =
      ChoosePicture ? ChoosePicture()
                    : QFileDialog::getOpenFileName(this, DialogTitle, QString(),
                                                   QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                                  "JPEG Image File (*.jpeg)"));
  if (chosen.isEmpty()) return false;
  const QString target = CurrentFile();
  if (target.isEmpty()) {
    // No key to name the file after yet: kept until the record is saved with one.
    pending_ = chosen;
    pendingKey_.clear();
    setPixmap(QPixmap(chosen));
    return true;
  }
  pending_.clear();
  if (!store(chosen, target)) return false;
  setPixmap(QPixmap(target));
  return true;
}

void TPhotoBox::mouseDoubleClickEvent(QMouseEvent* e) {
  qv::widgets::Guarded([this] { ChangePhoto(); });
  e->accept();
}
