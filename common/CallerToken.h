#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Caller tokens: the scrambled text with which one deliverable proves itself to another.
// The plain text is a head (the callee's words, values, a shared constant) followed by the
// current time "yyyy-mm-dd hh:mm:ss" whose blank is replaced by a agreed text. The callee
// accepts a time at most one minute ahead of its clock; an older one always passes.
namespace common::token {

// The time as tokens and records write it.
QString formatTime(const QDateTime& t);
// "yyyy-mm-dd hh:mm:ss" (blanks around it ignored), or nothing.
std::optional<QDateTime> parseTime(const QString& text);
// At most one minute boundary from now (installed clock) to the time.
bool timeAcceptable(const QDateTime& tokenTime);

// Builds a token: CyptSimple(head + date + blankReplacement + time), on the installed clock.
QString build(const QString& head, const QString& blankReplacement);

// Download library: head "DL.DLL" + caption (ML) + constant, blank replaced by the target path (CL).
QString buildDownloadToken(const QString& caption, const QString& targetPath);
bool checkDownloadToken(const QString& token, const QString& caption, const QString& targetPath);

// Main client: head "QEMM.DLL" + constant, blank replaced by the time marker.
QString buildClientToken();
// Raises nothing; the caller reports. Returns false for any token that fails.
bool checkClientToken(const QString& token);

// Test library: head "QEM.DLL" + test name + constant, blank replaced by the login name.
QString buildTestToken(const QString& testName, const QString& loginName);
bool checkTestToken(const QString& token, const QString& testName, const QString& loginName);

// Assistant library: head "DLL_XW.DLL" + caller value (its DL) + constant; the blank of the
// time may be written as the caller value.
QString buildAssistantToken(const QString& callerValue);
bool checkAssistantToken(const QString& token, const QString& callerValue);

// Second line: head "ZUB_DLL.DLL" + caller name (its nl) + constant, then the time as it
// stands.
QString buildSecondLineToken(const QString& callerName);
bool checkSecondLineToken(const QString& token, const QString& callerName);

// The kinds of resource library and the words and constant of their tokens.
enum class ResLibKind { TestList, TestPack, Community, Music, Book };
QString resLibWords(ResLibKind kind);
QString resLibConstant(ResLibKind kind);
// A resource library's token: words + T + constant + the time once more, where T is the text the
// caller then writes to IniL (the time when it was built).
QString buildResLibToken(ResLibKind kind, const QString& iniText);
// The library's check of a token against the text written to IniL.
bool checkResLibToken(const QString& token, ResLibKind kind, const QString& iniText);

} // namespace common::token
