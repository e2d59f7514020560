#pragma once

#include "common/MemberTable.h"

#include <QString>

namespace qemtest {

// The test library's public class (DLL_QEM.QEMTESTCLS): takes the test's settings, items and
// the caller's token as member writes, starts the run on the last write (RL) and hands out the
// state, the current item, the answer string and the time string. Releasing it closes every
// window of the library.
class QEMTESTCLS : public common::MemberTable {
public:
    QEMTESTCLS();
    ~QEMTESTCLS() override;

    // The run start of the RL write: caller check, language, fonts, display scale, introduction.
    static void TestRunStart();
    // The caller check of the token in TokenText.
    static bool CHKmyName();
    // The user data of QL into the run record.
    static void parseUserInfo(const QString& text);
    // The licensee and footer of OL into the run record.
    static void parseFooter(const QString& text);
};

} // namespace qemtest
