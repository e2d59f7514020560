#pragma once

#include <QString>
#include <QUrl>

namespace common {

// Makes HTML from outside (a file, a member) safe to show in a page: the text is parsed the
// way a browser parses it and written out again with only the tags and attributes of an
// allow-list. Scripts, event handlers, frames, plug-ins, forms, <base> and <meta> go, and so
// does every address whose scheme is not http, https or mailto. Text stays, escaped.
// The input is taken as the content of a <body>. With a base address, every address is made
// absolute against it (for a page shown where relative addresses mean nothing), and one that
// does not resolve is dropped.
QString cleanHtml(const QString& html, const QUrl& base = {});

} // namespace common
