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
#include <QString>
#include <QValidator>
#include <memory>
#include <vector>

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

  struct Node;

 private:
  QString mask_;
  bool valid_ = true;
  std::shared_ptr<const std::vector<std::vector<Node>>> alts_;  // top-level alternatives
};

// A validator over a picture mask for QLineEdit and grid cell editors. An empty text is always
// intermediate (the field is then empty); a partial text is intermediate.
class PictureValidator : public QValidator {
  Q_OBJECT
 public:
  explicit PictureValidator(const QString& mask, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;
  const PictureMask& Mask() const { return mask_; }

 private:
  PictureMask mask_;
};

}  // namespace qv::widgets
