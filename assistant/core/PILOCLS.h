#pragma once

#include "common/MemberTable.h"

#include <QString>

#include <functional>

namespace pilo {

// The commands a host writes to QL.
enum class HostCommand {
    None,
    SecondLine, // any text beginning "KYX" in any case
    Chat,
    Book,
    Music,
    Body,
    Msg0,
    Msg1,
    Paper,
    Active1,
    Active0,
    MemberInfo, // any other text of 2 to 14 characters: that member's information
};
HostCommand hostCommandOf(const QString& text);

// What the class asks of the library's windows. The windows install these when they exist;
// until then each does nothing.
struct ClassSeams {
    std::function<void()> loadLogin;                       // after a valid caller token
    std::function<void()> unloadAll;                       // every window of the library
    std::function<void(const QString& except)> hideAll;    // nl False
    std::function<void(const QString& url, const QString& caption)> openWebWindow;
    std::function<void(HostCommand command, const QString& text)> hostCommand;
    std::function<void()> hostAccount; // LL: the login window takes the host's account
    std::function<void()> hostLogin;   // RL: the automatic login
};
ClassSeams& classSeams();

// The library's public class ("PILOHELPER.PILOCLS"): the host writes its start-up values member
// by member (AL the token ... FL the address, which checks the token), polls AG and reads CG when
// it closes. Every member ignores its own errors. Besides the host's members, the values the
// host wrote read back under the same names, so a host can check what the library kept.
class PILOCLS : public common::MemberTable {
public:
    PILOCLS();
    ~PILOCLS() override;

    // Class_Terminate: every window unloaded, the state "end.".
    static void terminate();
    // The FL write: the addresses, then the caller check; true when the caller passed.
    static bool start(const QString& address);
};

} // namespace pilo
