#pragma once

#include "client/core/ClientTips.h"
#include "common/TipBox.h"

#include <QString>

// The main client's HTML message box (its calls are in ClientTips.h): the box the libraries
// share, with the client's look (its captions, font and pictures) and its rule for links in the
// message page.
namespace qemm {

// The client's look of the box.
common::TipBoxStyle tipStyle();

// The address a click on a link of a box's page opens outside, or empty when it opens nothing:
// relative addresses are completed with the assistant site, "/popchat.asp?id=" becomes
// "/info.asp?id=", and only what is not an ".asp" page of the service's own hosts goes out.
// The box closes with the Cancel answer in either case.
QString tipLinkAddress(const QString& outerHtml);

} // namespace qemm
