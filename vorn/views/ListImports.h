#pragma once

#include "MyString.h"

#include <vector>

// Lists of keywords and URLs read from a file the user picked. Paths and
// the texts read are narrow, in the program's code page. The lists change
// only when the file was read; the single-list readers say whether it was.
// A workbook that cannot be read, and what refuses the whole file (a text
// GBK cannot hold; by its row, a line holding a control character, a date
// cell, a formula without its result) are reported to the user in a
// message box.

// The non-empty lines of a text file, as MeantLines gives them; carriage
// returns are dropped. A file with a UTF-8 byte-order mark, or valid UTF-8
// holding bytes above ASCII, is read as UTF-8, any other in the program's
// code page. A file that cannot be read changes nothing.
bool ImportTextLines(const char* path, std::vector<MYSTRING_QV::CMyString>* out);

// Column "关键词" of sheet Sheet1, as MeantLines gives them: the keywords of
// the same lines as a text file.
bool ImportExcelKeywords(const char* path, std::vector<MYSTRING_QV::CMyString>* out);

// Column "网址" of sheet Sheet1; an empty cell fails the import.
bool ImportExcelUrls(const char* path, std::vector<MYSTRING_QV::CMyString>* out);

// Columns "网址" and "关键词" of sheet Sheet1, both or neither; an empty
// cell in either fails the import.
void ImportExcelKeywordUrls(const char* path, std::vector<MYSTRING_QV::CMyString>* urls,
                            std::vector<MYSTRING_QV::CMyString>* keywords);

// The lines a user means by a list: each trimmed of white space (every
// blank Unicode names, U+3000 among them), those left empty dropped.
std::vector<MYSTRING_QV::CMyString> MeantLines(std::vector<MYSTRING_QV::CMyString> lines);
