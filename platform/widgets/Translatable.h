#pragma once
// A control whose interface texts are not plain Qt properties (grid column titles, the captions
// of a dual list) lists them here, so the translator can walk them like any caption.
#include <QString>

namespace qv::widgets {

class Translatable {
 public:
  virtual ~Translatable() = default;
  virtual int TranslatableCount() const = 0;
  virtual QString TranslatableText(int index) const = 0;
  virtual void SetTranslatedText(int index, const QString& text) = 0;
  // The English text the control keeps for a text it shows, when it keeps one: the translator
  // then translates from it whatever the control shows now. Empty: the shown text is all there is.
  virtual QString TranslatableKey(int) const { return {}; }
};

}  // namespace qv::widgets
