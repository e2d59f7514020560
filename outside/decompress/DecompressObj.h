#pragma once

#include "common/MemberTable.h"

#include <QByteArray>

namespace outside {

// The decompression component's one class ("KODECOMPRESS.Obj"): inflates zlib streams,
// refusing damaged ones and ones that would inflate beyond a cap.
class DecompressObj : public common::MemberTable {
public:
    // Results of Decompress.
    static constexpr int kOk = 0;
    static constexpr int kDamaged = 1;
    static constexpr int kTooLarge = 2;

    // The setting that caps the inflated size, in bytes.
    static constexpr const char* kCapSetting = "Decompress/MaxInflatedBytes";
    static constexpr qint64 kDefaultCap = qint64(256) * 1024 * 1024;

    DecompressObj();

    // Decompress(compressed bytes, 0, output): the inflated bytes go into the output
    // argument. The second argument is passed by every caller as 0 and not used.
    static int decompress(const QByteArray& compressed, QByteArray* output);
    static qint64 cap();
};

} // namespace outside
