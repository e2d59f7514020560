#pragma once

#include <QString>

namespace platform {
struct ContextMenuEvent;
}

// What the clipping and picture savers keep and send: the text normaliser, the picture's size
// text, the two forms the windows build, and the two bodies they post.
namespace pilo {

// The picture last right-clicked in a web window.
struct ImageSaveRecord {
    qint64 fileSize = 0; // bytes
    qint64 width = 0;
    qint64 height = 0;
    QString src;
    QString alt;
    QString pageTitle;
    QString pageUrl;
};
ImageSaveRecord& ImageSaveInfo();

// True for a picture the savers keep: its address ends (last four characters, any case) in
// ".gif", ".jpg", ".png" or "jpeg".
bool isSavablePicture(const QString& src);
// A picture's size in bytes: the page's own figure when it has one (above 0), else the length a
// HEAD request for the address announces, else 0.
qint64 pictureFileSize(qint64 pageBytes, const QString& src);
// Fills ImageSaveInfo from a picture right-clicked in a page.
void fillImageSaveInfo(const platform::ContextMenuEvent& picture, const QString& pageTitle, const QString& pageUrl);

// The saver's normaliser of titles and texts (brackets, full-width marks after Chinese text,
// dots, quotes, blank runs and line breaks); empty on failure.
QString TextTidy(const QString& text);

// The size as the picture saver shows it before "Kb": tenths of kilobytes, one decimal at most
// (2048 -> "2", 1500 -> "1.5").
QString kilobyteText(qint64 bytes);

// The forms of the two windows. The fields carry no values: the windows set them through the
// page, so that no text of a page can add markup to the form.
QString clippingFormHtml(bool privateAllowed);
QString pictureFormHtml(bool privateAllowed);

// The values a saver sends.
struct SaverEntry {
    QString title;
    QString text;   // the clipping's text or the picture's note, CR LF as read
    QString author;
    QString address;
    bool isPrivate = false;
};
struct SaverMember {
    qint64 index = 0;
    QString name;
    QString sex;
    int age = 0;
};

// The clipping saver's check: a title of 1 to 30 characters, a text, an address of 10 or more.
bool clippingSendable(const SaverEntry& entry);
// The posted bodies, fields in the service's order, line breaks of the text sent as "$%".
QString clippingBody(const SaverMember& member, const SaverEntry& entry);
QString pictureBody(const SaverMember& member, const SaverEntry& entry, const ImageSaveRecord& picture);

} // namespace pilo
