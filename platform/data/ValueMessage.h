#pragma once
// The message that refuses a typed text that is no value of its field's kind, naming the field
// by its display label (the label the clerk reads on the screen): "'abc' is not a valid integer
// value for Percent". The dataset layer's conversions and the edits that read a text themselves
// (the date and time edits, a grid's date cell) all say it this way.
#include <QString>

QString InvalidValueMessage(const QString& text, const QString& kind, const QString& label);
