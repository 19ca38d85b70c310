#pragma once
// Picture masks in the Paradox notation the system's edits and grid columns carry, such as
// "{{{#[#][#][#]}}}" (one to four digits) or "&&&" (three letters in capitals):
//
//   #  a digit                      ?  a letter              &  a letter, made upper case
//   @  any character                !  any character, made upper case
//   ;c the character c taken as it stands (for the mask characters themselves)
//   *n x   x repeated n times; *x  x repeated any number of times (also none)
//   [..]   optional part            {..}  a group;  ","  separates alternatives inside [] or {}
//   any other character stands for itself (letters compared without regard to case).
//
// A text is complete when it matches the mask, partial when it can still be completed by typing
// more, and invalid otherwise. Matching also gives the text with the case changes the mask asks.
#include <QPointer>
#include <QString>
#include <QValidator>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace qv::widgets {

class PictureMask {
 public:
  enum class Result { Invalid, Partial, Complete };

  PictureMask() = default;
  explicit PictureMask(const QString& mask);
  ~PictureMask();
  PictureMask(const PictureMask&);
  PictureMask& operator=(const PictureMask&);

  QString Mask() const { return mask_; }
  bool IsEmpty() const { return mask_.isEmpty(); }
  // False when the mask text itself is malformed (unbalanced brackets ...); such a mask accepts
  // every text.
  bool IsValid() const { return valid_; }

  // Checks text; when complete or partial and normalized is given, it receives the text with the
  // mask's case changes.
  Result Check(const QString& text, QString* normalized = nullptr) const;
  bool IsComplete(const QString& text) const { return Check(text) == Result::Complete; }
  // What the mask takes, said for a clerk ("numbers up to 999.99", "4 digits"); empty when it
  // cannot be said shortly.
  QString Describe() const;

  struct Node;

 private:
  QString mask_;
  bool valid_ = true;
  std::shared_ptr<const std::vector<std::vector<Node>>> alts_;  // top-level alternatives
};

// A validator over a picture mask for QLineEdit and grid cell editors. An empty text is always
// intermediate (the field is then empty); a partial text is intermediate.
//
// Made with its line edit as parent, it also watches that edit: a typed key the mask (or the
// edit's length) refuses beeps and shows under the field what the field takes, and the edit's
// text is marked as not what was typed (Refused) until the clerk mends it (Backspace, Delete,
// or typing over the whole text) or it is loaded anew (ClearRefused). The data-aware edit and
// the grid refuse to store a text so marked: "1500.5" typed into a field of at most 999.99
// leaves "150.5", which is not the clerk's figure.
class PictureValidator : public QValidator {
  Q_OBJECT
 public:
  explicit PictureValidator(const QString& mask, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;
  const PictureMask& Mask() const { return mask_; }

  bool Refused() const { return refused_; }
  void ClearRefused();
  // What the field takes, for the hint and the message: the mask's description, or the edit's
  // length when that refused the key.
  QString Hint() const;
  // The message that refuses to store a text marked Refused, for the field labelled label.
  QString RefusedMessage(const QString& label, const QString& text) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnRejected();
  PictureMask mask_;
  QLineEdit* edit_ = nullptr;
  QPointer<QLabel> hint_;
  QString key_;            // the text of the last key typed into the edit
  bool lengthRefused_ = false;
  bool refused_ = false;
};

// The validator of edit when it is a picture validator whose edit holds a refused text.
const PictureValidator* RefusedPicture(const QLineEdit* edit);
// Whether key, about to reach edit, mends a text a refused key left: a character taken out, or
// the whole text typed over.
bool MendsRefusedText(const QLineEdit* edit, const QKeyEvent* key);
// What the clerk is told of a text a refused key left in the box labelled label ("takes": what
// the box takes, or empty).
QString RefusedKeyMessage(const QString& label, const QString& takes, const QString& text);

}  // namespace qv::widgets
