#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pilo {

// One member the chat server has reported.
struct UrInfo {
    QString Name;
    int ServerIndex = 0;
    int Slot = 0;
    QDateTime LoginTime; // invalid after the member left
    int Spare = 0;
    bool IsSystem = false;
    bool Online = false;
    int Level = 0;
    int Sex = 0;
    int Age = 0;
    bool IsFriend = false;
    bool HasNews = false;
    bool Inactive = false;
    QString Tag;
    bool InSquare = false;
    bool OnDuty = false;
    int PrivateCount = 0;
};

// What the member table asks of the views that show it; each may be left empty.
struct UrTableViews {
    std::function<void(const UrInfo& member, bool live, int minutes)> listEntry; // add or refresh an entry
    std::function<void(const UrInfo& member)> entryGone;                          // the member left
    std::function<void(const QString& name, bool online)> tabOnline;              // restyle a conversation tab
    std::function<void()> listChecked;                                            // after a whole list
    std::function<void(const QString& text)> statusLine;
    std::function<void(int count, const QString& caption)> onlineFigure;
    std::function<void(const QString& name)> staffOnline; // a help administrator is online
    std::function<void(const QString& sound)> sound;
    // A member came online or left (the friends react to it).
    std::function<void(const QString& name, bool online, int slot)> friendLogin;
};

// The user as the chat sees him: filled by the login and by the member lists.
struct ChatMe {
    QString name;
    int serverIndex = 0;
    int slot = 0;
    QString tag;
    bool isSystem = false;
    bool isVip = false;
    int earlierOnlineMinutes = 0;
};

// The chat client's table of members (slots from 1, never freed, reused and reordered) and
// their conversation histories, changed by the server's lists, arrivals, departures and locked
// lists.
class UrTable {
public:
    UrTable(ChatMe& me, UrTableViews& views) : m_me(me), m_views(views) {}

    // Handlers of the server's frames; false when the payload broke off (reported by the caller).
    bool UserList(const QString& payload);
    void NewLogin(const QString& payload);
    void OneExit(const QString& name);
    void SetLived(const QString& inactiveList);

    int size() const { return int(m_table.size()); }
    // Slot 1 to size(); a copy of an empty record outside.
    const UrInfo& at(int slot) const;
    UrInfo& slot(int slot) { return m_table[slot - 1]; }
    QString& history(int slot) { return m_history[slot - 1]; }
    int UrIndexByName(const QString& name) const;
    int UrIndexByServerIndex(int index) const;
    int anchorSlot() const { return m_anchorSlot; }

    // Recounts the members online (connected: the figure; not: 0) and tells the views.
    int NowLivedCount(bool connected);
    int onlineCount() const { return m_onlineCount; }
    void ResetUrListNow();
    bool ResetUrList(int from, bool force, int to);
    void MeLvIcoSetting(int slot);

    static bool IsSystemAccount(const QString& name);
    // "普通会员", "正式会员", "VIP会员" (bold: in red bold markup), "" for another level.
    static QString MemberClassLabel(int level, bool bold);
    static QString sexWord(int sex) { return sex == 1 ? QStringLiteral("男") : QStringLiteral("女"); }
    // Whole minutes since a login time, rounded.
    static int minutesSince(const QDateTime& since);

    // Set by the link: whether the socket is connected, for the online count.
    std::function<bool()> connected;

private:
    int appendSlot();
    void fill(UrInfo& r, const QString& text, bool arrival);

    ChatMe& m_me;
    UrTableViews& m_views;
    QList<UrInfo> m_table;
    QStringList m_history;
    QString m_anchorName;
    int m_anchorSlot = 0;
    int m_onlineCount = 0;
    QString m_inactiveList;
};

// Settings of the chat's accounts.
QString chatSystemAccount();       // "Assistant/SystemAccount"
QString reservedAccountNames();    // "Assistant/ReservedAccountNames": names each in "#"

} // namespace pilo
