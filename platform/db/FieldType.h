#pragma once
// The kinds of field a table component can describe. The numbers are those that stored
// settings and peers of the table layer use for the kinds; keep them.

enum TFieldType { ftUnknown = 0, ftString = 1, ftBoolean = 5, ftFloat = 6, ftDate = 9 };
