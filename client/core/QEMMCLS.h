#pragma once

#include "common/MemberTable.h"

namespace qemm {

// The library's public class ("QEMM.QEMMCLS"): the launcher writes the hand-over values
// member by member; the last write, il, carries the caller token and runs the start-up. AG
// tells the launcher when the client has ended. Every member ignores its own errors.
class QEMMCLS : public common::MemberTable {
public:
    QEMMCLS();
    ~QEMMCLS() override;

    // The version-and-length pairs: "version#length".
    static void splitPair(const QString& value, QString& version, QString& length, bool defaultWithoutHash);
    // The DL write: main host, assistant host (port kept in the site), compatibility code.
    static void applySites(const QString& value);
};

} // namespace qemm
