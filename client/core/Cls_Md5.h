#pragma once

#include "common/Md5.h"
#include "common/MemberTable.h"

namespace qemm {

// The library's second public class ("QEMM.Cls_Md5"): the MD5 digest of a text or a file by
// late-bound members. Errors (a file that cannot be read) go back to the caller.
class Cls_Md5 : public common::MemberTable {
public:
    Cls_Md5();

private:
    common::Cls_Md5 m_md5;
};

} // namespace qemm
