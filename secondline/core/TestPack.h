#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A test's own resource pack: its programmatic identifier and the definition page it carries in
// five "KOS" parts, which together are one zlib stream of code-page-936 lines, each line
// scrambled on its own.
namespace zub {

// "Kyx" + the id in four digits + "_" + code + ".ZUB_RES_CLS".
QString testPackProgId(qint32 id, const QString& code);

// Progress in per cent as the reading goes.
using Progress = std::function<void(int)>;

// The definition page of the joined parts: inflated, read from code page 936, every double line
// break made single, NUL characters removed, and every line unscrambled and ended with CR LF.
// Empty when the bytes do not inflate. Progress 45, then 50 to 90 with the share read.
QString definitionFromParts(const QByteArray& joined, const Progress& progress = {});

// Reads the parts D_1 to D_5 (D the id in four digits) through `part`, which gives none for a
// missing part; empty as soon as one is missing. Progress 25 + 3 per part, then as above.
QString readDefinition(qint32 id, const std::function<std::optional<QByteArray>(const QString& name)>& part,
                       const Progress& progress = {});

// The definition page of test `id`'s pack (identifier from testPackProgId), read through the
// resource-library conversation; empty when the pack cannot be created or a part is missing.
// With a page folder the test's pictures are written into it first ("0007_test.png",
// "nor_0007.png", "0007_title.gif"; progress 25); they stay even when the definition fails.
QString readTestPackDefinition(qint32 id, const QString& code, const Progress& progress = {}, const QString& imgFolder = {});

} // namespace zub
