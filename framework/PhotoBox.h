#pragma once
// TPhotoBox, the photo of a record: the picture "<data path>/Image/<key>.jpg" of the key field of
// a data source (the key made a safe file name, "/" becoming "-"), shown while the record is
// browsed. A double click while the record is edited or inserted chooses a picture, which is
// copied at once as the record's photo (the record's save does not wait for it). A new record
// whose key is not typed yet has no file name: its picture is shown and kept until the record is
// saved with its key, and dropped when the record is cancelled.
//
//   imgStu = new TPhotoBox(QStringLiteral("imgStu"), {110, 130}, Panel2);
//   imgStu->SetDataSource(dm->dsStu, QStringLiteral("CODE"));     // after the data module exists
#include <QLabel>
#include <QPointer>
#include <functional>

class DataSource;
class Dataset;

class TPhotoBox : public QLabel {
  Q_OBJECT
 public:
  TPhotoBox(const QString& name, QSize size, QWidget* parent = nullptr);

  void SetDataSource(DataSource* source, const QString& keyField);
  // The photo file of a key (empty for an empty key).
  static QString PhotoFile(const QString& key);
  // The current record's photo file (empty without a key).
  QString CurrentFile() const;
  // Shows the current record's photo (or none).
  void Refresh();
  // Chooses a picture for the current record and copies it as its photo: only while the record
  // is edited or inserted; without a key yet the picture waits for the record's save (above). A
  // failed copy says "Cannot save the picture to <file>". Answers whether a picture was taken.
  bool ChangePhoto();
  // The picture waiting for the new record's key (empty: none).
  QString PendingPhoto() const { return pending_; }

  // The title of the file dialog ("Editing Student Image").
  QString DialogTitle = QStringLiteral("Editing Image");
  // Stands in for the file dialog (tests, scripted runs): the chosen file, empty for Cancel.
  std::function<QString()> ChoosePicture;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  Dataset* dataSet() const;
  QString currentKey() const;
  bool store(const QString& chosen, const QString& target);
  void stateChanged();
  QPointer<DataSource> source_;
  QString keyField_;
  QString pending_;     // the picture chosen before the key was known
  QString pendingKey_;  // the key the new record had when last seen
};
