#pragma once

#include <string>

// What the user is told of a database or tunnel error: one Chinese sentence
// for its kind (connection lost, account refused, a lock wait that ran
// out…), from the one table of error codes in ErrorKinds.cpp. The server's
// own text goes under it in a box, and alone to the log.

// The sentence of the kind of `code` (a CMySQLError code); empty for the
// codes of the program's own refusals, whose texts already say in Chinese
// what happened (a record deleted meanwhile, a sign-in that ended, code 0).
std::wstring ErrorKindSentence(int code);

// What a box shows of an error: the sentence of its kind, then the
// server's text under it; the text alone when its code has no sentence.
std::wstring ErrorReasonText(int code, const std::wstring& text);

// What the user is told of a write refused because the signed-in account
// was deleted or lost the right it needs (kRightsGoneError): the sentence
// of that kind, naming what was not saved.
std::wstring RightsGoneText(const std::wstring& what);

// True for the kinds that a box names in its first line, whatever the
// command's own failure text: a record the write went under deleted, the
// last administrator, a lock wait that ran out and a deadlock. A command's
// text (保存部门失败，请稍后重试！) would blame another reason.
bool ReasonLeadsBox(int code);
