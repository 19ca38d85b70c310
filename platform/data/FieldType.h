#pragma once
// The field types of the dataset layer. The names are those the system's modules are written
// in; the general functions (text to value, SQL literals, exporters) switch on them.
#include <QString>

enum class FieldType {
  Unknown,
  String,
  Smallint,
  Integer,
  Word,
  Boolean,
  Float,
  Currency,
  BCD,
  Date,
  Time,
  DateTime,
  Bytes,
  VarBytes,
  AutoInc,
  Blob,
  Memo,
  Graphic,
  FmtMemo,
  FixedChar,
  WideString,
  Largeint,
  FMTBcd,
};

// Kinds the general functions group the types into.
inline bool IsTextType(FieldType t) {
  return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::WideString;
}
inline bool IsMemoType(FieldType t) { return t == FieldType::Memo || t == FieldType::FmtMemo; }
inline bool IsIntegerType(FieldType t) {
  return t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Word ||
         t == FieldType::AutoInc || t == FieldType::Largeint;
}
inline bool IsFloatType(FieldType t) {
  return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD ||
         t == FieldType::FMTBcd;
}
