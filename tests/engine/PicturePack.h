#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// Picture packs: a picture test's pictures, joined end to end, fetched as one wrapped file
// through the download library while the hidden poller window watches the job, inflated, and
// cut into the pictures of the test window by the end offsets that head the item texts.
namespace qemtest {

class FrmDllState_Other;
class TestWindow;

// The served pack of a test index ("qem" + index + "_res.jpg" under DownloadBase) and the
// program folder's file it is fetched into ("qem" + index + ".jpg").
QString picturePackUrl(qint32 testIndex);
QString picturePackFile(qint32 testIndex);

// Starts the pack download of a test index: job word "PIC.", the poller window watching.
void GetPicFile(qint32 testIndex);

// Writes one job to a new download library object ("DLL_DOWNLOAD.DLL_DL"), the token last,
// which runs the whole download inside that write; the owner's timer polls the state
// meanwhile. A job that cannot be started is reported as "FileDownload" with the local path,
// and a picture pack's run then ends with "ABORT.".
void FileDownload(FrmDllState_Other* owner, const QString& proxyHost, const QString& proxyPort,
                  const QString& localPath, const QString& address, const QString& version, qint32 length,
                  const QString& caption, bool show, bool fade);

// Drops the 2,700-byte picture head of a wrapped file and writes the inflated rest back over
// the file. False, reported as "FileDeCompress" with the path, when the file is missing or its
// stream does not inflate (the file is then left as it was).
bool FileDeCompress(const QString& path);

// Largest inflated pack accepted.
inline constexpr qint64 kPicturePackCap = 64LL * 1024 * 1024;

// Cuts an inflated pack into the window's pictures: for each item i, the number before the
// first "$" of ItemTexts(i) is the 1-based position of picture i's last byte and the item text
// keeps only what follows the "$"; picture i (the bytes after picture i - 1 up to that
// position) goes through the program folder's "qem." + index + ".tmp" into Img(i). Every
// "qem*.tmp" of the program folder is deleted afterwards. Raises common::Error when the file
// cannot be read, an offset is missing, not a whole number, not past the previous one or past
// the end of the file, or a piece is no picture. A window whose picture items begin later
// names its first picture item: the items before it keep their texts, and its picture starts
// at the pack's first byte.
void cutPicturePack(TestWindow* window, const QString& fileName, int firstItem = 1);

// The pictures of a pack by their ends (1-based positions of each picture's last byte), each
// read from its bytes in the pack. Raises common::Error as cutPicturePack does.
QVector<QImage> cutPictures(const QString& fileName, const QList<qint64>& ends);
// The ends named before the "$" of the item texts firstItem..lastItem; the texts then keep
// what follows the "$". Raises common::Error for a text without an end or with one that is no
// whole number.
QList<qint64> takePictureEnds(int firstItem, int lastItem);

} // namespace qemtest
