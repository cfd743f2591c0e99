// Names as the report and the console print them: a page or folder name may
// hold any byte but "/" and NUL, and a line break in it would break the
// report's lines apart.
#pragma once

#include <string>

#include "Afx.h"

// The text with each control character escaped as C writes it: "\n", "\t",
// and "\ooo" (three octal digits) for the others, DEL among them; a
// backslash is doubled, so that every printed name reads back to its bytes
// alone. Other bytes, UTF-8 among them, stay as they are.
CString PrintableText(LPCTSTR lpszText);
std::string PrintableText(const std::string& strText);

// A line of a page's text as a listing shows it: each control character but
// the tab as "\ooo", so that none reaches the terminal; the rest, backslashes
// among it, as it is, so that the code reads as the page has it.
std::string ShownLine(const std::string& strLine);

// A name for a diff's "---" and "+++" lines as diff -u and patch write and
// read them: as it is, or, when it holds a control character or a backslash
// or begins with a double quote, in double quotes, escaped as PrintableText
// escapes it and each double quote as \".
std::string DiffHeaderName(const std::string& strName);
