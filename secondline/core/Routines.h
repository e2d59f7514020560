#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// The second line's text and file routines that its modules share: the tag reader of the
// service's answers, form encoding, splitting, and the blank page its panes start from.
namespace zub {

// The value of the "<TAG>" block (tag upper-cased), else the default; when that leaves nothing,
// the "<tag>" block in lower case. A block whose value is empty counts as missing. With `remove`
// the found block leaves the text.
QString GetXML(QString& text, const QString& tag, bool remove = false, const QString& defaultValue = {});
QString GetXML(const QString& text, const QString& tag);

// The text between the first `from` and the `to` that follows it; empty when either is missing.
QString GetInfoFromUrl(const QString& text, const QString& from, const QString& to);

// The form-value encoding of a posted field (code page 936 bytes; a blank as "+").
QString URLEnCode(const QString& text);

// Pieces of a text between one-character separators: leading and trailing separators dropped,
// each pair of adjacent separators made one in a single pass; an empty text gives one empty
// piece.
QStringList GetSplit(const QString& text, QChar separator);

// The e-mail rule of the member forms.
bool isEmailValid(const QString& text);
// The password rule of the login forms: 3 to 35 characters, each single-byte.
bool isPWValid(const QString& text);

// Sorts the values ascending and ranks each value by the first position (from 1) of its value in
// the sorted list: equal values share the lowest rank, and the ranks after it go to nobody.
void QuickSort(const QList<double>& values, QList<int>& ranks, QList<double>& sorted);

// The blank page the library's panes start from, as its bytes (CR LF lines, code page 936).
QByteArray blankPageBytes();
// Writes the blank page to the path (any older file replaced).
bool HttpDefalutCheck(const QString& path);
// Writes the bytes to the path, replacing any older file; false when it cannot.
bool FileBytesSaving(const QString& path, const QByteArray& bytes);
// A picture of a resource library written into the page folder: only a picture of more than 31
// bytes (shorter answers are the library's refusals).
void ResImgLocalSave(const std::optional<QByteArray>& value, const QString& path);
// Writes a text as one line ended by CR LF, in code page 936, replacing any older file.
bool TextFileSaving(const QString& path, const QString& text);

} // namespace zub
