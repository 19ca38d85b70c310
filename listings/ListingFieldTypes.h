#pragma once
// Short names of the field types, for the column tables the listings' datasets are made from:
//   {"CODE", S, 10}, {"BDATE", D, 0}, ...
#include "platform/data/FieldType.h"

namespace listingtypes {

inline constexpr auto S = FieldType::String;
inline constexpr auto D = FieldType::Date;
inline constexpr auto I = FieldType::Integer;
inline constexpr auto SI = FieldType::Smallint;
inline constexpr auto M = FieldType::Memo;

}  // namespace listingtypes
