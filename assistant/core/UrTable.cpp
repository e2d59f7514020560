/*
 * Keeps the member table and its parallel list of histories in step with what the chat server
 * reports. Whole lists, arrivals, departures and lists of inactive members each update the
 * records, tell the views through optional callbacks, and may then reorder the slots so that
 * online and active members come first. A slot number therefore names a place and not a person: it
 * holds until the next reordering. The anchor slot, taken by the first record ever listed, is
 * neither moved nor given to someone else.
 */
#include "assistant/core/UrTable.h"

#include "assistant/core/PiloGlobals.h"
#include "common/ChatLine.h"
#include "common/ReservedNames.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

#include <cmath>

namespace pilo {

namespace {

QString timeText() { return platform::clock().now().toString(QStringLiteral("HH:mm:ss")); }

bool isHelpAdministrator(const QString& name) { return name.left(5) == QStringLiteral("互助管理员"); }

} // namespace

QString chatSystemAccount()
{
    return platform::setting(QStringLiteral("Assistant/SystemAccount"), QString::fromLatin1(common::reservednames::kSystemAccount)).toString();
}

QString reservedAccountNames()
{
    return platform::setting(QStringLiteral("Assistant/ReservedAccountNames"),
                             common::reservednames::listText(chatSystemAccount()))
        .toString();
}

bool UrTable::IsSystemAccount(const QString& name)
{
    // The "#" on both sides makes this a whole-name match: "ab" is not found in "#abc#".
    return reservedAccountNames().contains(QLatin1Char('#') + name + QLatin1Char('#'));
}

QString UrTable::MemberClassLabel(int level, bool bold)
{
    switch (level) {
    case 0:
        return QStringLiteral("普通会员");
    case 1:
        return QStringLiteral("正式会员");
    case 2:
        return bold ? QStringLiteral("<b><font color=#CC0000>VIP会员</font></b>") : QStringLiteral("VIP会员");
    default:
        return {};
    }
}

int UrTable::minutesSince(const QDateTime& since)
{
    if (!since.isValid())
        return 0;
    // The absolute value keeps the figure positive when the clock was set back. Halves round to
    // the even minute in the default rounding mode: 90 seconds give 2, and so do 150.
    const double seconds = std::abs(double(since.secsTo(platform::clock().now())));
    return int(std::nearbyint(seconds / 60.0));
}

const UrInfo& UrTable::at(int slot) const
{
    // The shared empty record lets callers read slot 0, the "not found" answer of the searches,
    // without a check of their own.
    static const UrInfo none;
    return slot >= 1 && slot <= size() ? m_table.at(slot - 1) : none;
}

int UrTable::UrIndexByName(const QString& name) const
{
    for (int i = 0; i < size(); ++i)
        if (m_table.at(i).Name == name)
            return i + 1;
    return 0;
}

int UrTable::UrIndexByServerIndex(int index) const
{
    for (int i = 0; i < size(); ++i)
        if (m_table.at(i).ServerIndex == index)
            return i + 1;
    return 0;
}

int UrTable::appendSlot()
{
    // Both lists must grow together, since one slot number indexes both. Appending may move the
    // records, so a reference obtained from slot() must not be kept across this call.
    m_table.append(UrInfo());
    m_history.append(QString());
    return size();
}

void UrTable::fill(UrInfo& r, const QString& text, bool arrival)
{
    // The caller must have parsed the text successfully before, because the result is used here
    // without a test.
    const auto rec = common::chatline::parseRecord(text);
    r.Name = rec->name;
    r.ServerIndex = rec->index;
    r.Online = true;
    r.Spare = 0;
    r.Level = rec->level;
    r.Sex = rec->sex;
    r.Age = rec->age;
    r.Tag = rec->tag;
    r.PrivateCount = 0;
    r.IsSystem = IsSystemAccount(r.Name);
    // Only an arrival restarts the stay and clears the marks; a repeated whole list must leave
    // them as they are for members already known.
    if (arrival) {
        r.LoginTime = platform::clock().now();
        r.HasNews = false;
        r.Inactive = false;
        r.InSquare = false;
    }
}

bool UrTable::UserList(const QString& payload)
{
    // Everyone is set offline first and the records below bring back those listed. Whoever is
    // missing stays in the table as an offline record, so the slot and its history survive.
    for (UrInfo& r : m_table)
        r.Online = false;
    const bool wasEmpty = m_table.isEmpty();
    qsizetype from = 0;
    bool whole = true;
    for (;;) {
        const qsizetype dollar = payload.indexOf(QLatin1Char('$'), from);
        if (dollar < 0) {
            // Each record ends in "$", so text left after the last one means the payload broke
            // off. "A$B$" is whole; "A$B" still handles A but returns false. An empty payload
            // counts as whole.
            whole = from >= payload.size();
            break;
        }
        const QString text = payload.mid(from, dollar - from);
        from = dollar + 1;
        const auto rec = common::chatline::parseRecord(text);
        if (text.size() <= 7 || !rec)
            continue;
        if (rec->name == m_me.name) {
            m_me.serverIndex = rec->index;
            m_me.slot = 1;
            m_me.tag = rec->tag;
            m_me.isSystem = IsSystemAccount(rec->name);
        }
        int s = 0;
        if (m_table.isEmpty()) {
            s = appendSlot();
            m_anchorName = rec->name;
            m_anchorSlot = s;
            slot(s).LoginTime = platform::clock().now();
        } else {
            s = UrIndexByName(rec->name);
            if (s == 0) {
                s = appendSlot();
                slot(s).LoginTime = platform::clock().now();
            }
        }
        UrInfo& r = slot(s);
        if (!r.LoginTime.isValid())
            r.LoginTime = platform::clock().now();
        fill(r, text, false);
        r.Slot = s;
        if (!r.IsSystem && m_views.listEntry)
            m_views.listEntry(r, !r.Inactive, minutesSince(r.LoginTime));
    }
    // Reached with an empty name when no usable record has come yet; the user's own name and slot
    // then stand in for the anchor.
    if (m_anchorName.isEmpty()) {
        m_anchorName = m_me.name;
        m_anchorSlot = m_me.slot;
    }
    // The order is settled before the count and the later callbacks, so those see the final slots.
    ResetUrListNow();
    NowLivedCount(connected ? connected() : true);
    Q_UNUSED(wasEmpty);
    for (int s = 1; s <= size(); ++s)
        if (at(s).Online && !at(s).Inactive && isHelpAdministrator(at(s).Name)) {
            if (m_views.staffOnline)
                m_views.staffOnline(at(s).Name);
            break;
        }
    if (m_views.listChecked)
        m_views.listChecked();
    return whole;
}

void UrTable::NewLogin(const QString& payload)
{
    // Arrivals count only once a list has filled the table; the first record must come from
    // UserList, which sets the anchor.
    if (m_table.isEmpty())
        return;
    const auto rec = common::chatline::parseRecord(payload);
    if (!rec)
        return;
    const bool reserved = IsSystemAccount(rec->name);
    // The user's own arrival brings a new server index and nothing else; his record and the views
    // are left alone.
    if (rec->name == m_me.name) {
        m_me.serverIndex = rec->index;
        return;
    }
    if (m_views.tabOnline)
        m_views.tabOnline(rec->name, true);
    // A known name gets its old slot back, with its history. Otherwise an offline slot is taken
    // over if it is not the anchor, has no unread mark and has an empty history, so that no
    // conversation passes to a stranger. Failing that, the table grows.
    int s = UrIndexByName(rec->name);
    if (s == 0) {
        for (int i = 1; i <= size(); ++i) {
            const UrInfo& r = at(i);
            if (!r.Online && i != m_anchorSlot && !r.HasNews && history(i).isEmpty()) {
                s = i;
                slot(i).Name = rec->name;
                break;
            }
        }
        if (s == 0) {
            s = appendSlot();
            slot(s).IsFriend = false;
        }
    }
    UrInfo& r = slot(s);
    fill(r, payload, true);
    r.Slot = s;
    if (!reserved && m_views.listEntry)
        m_views.listEntry(r, true, 0);
    if (!reserved) {
        const int count = NowLivedCount(connected ? connected() : true);
        if (m_views.statusLine)
            m_views.statusLine(QStringLiteral("%1 - %2 %3/%4岁，%5，来。 %6")
                                   .arg(count)
                                   .arg(MemberClassLabel(r.Level, false), sexWord(r.Sex))
                                   .arg(r.Age)
                                   .arg(r.Name, timeText()));
    }
    if (m_views.friendLogin)
        m_views.friendLogin(r.Name, true, s);
    if (m_me.name == chatSystemAccount() && m_views.sound)
        m_views.sound(QStringLiteral("new"));
    // Reordering comes after the callbacks that pass s. It can put another member into the slot
    // that r refers to, which is why the line after it reads the name from rec.
    if (s != m_anchorSlot)
        ResetUrListNow();
    if (isHelpAdministrator(rec->name) && m_views.staffOnline)
        m_views.staffOnline(rec->name);
}

void UrTable::OneExit(const QString& name)
{
    const int s = UrIndexByName(name);
    if (s == 0)
        return;
    UrInfo& r = slot(s);
    // Taken before LoginTime is cleared below; afterwards the stay would read as 0 minutes.
    const int stayed = minutesSince(r.LoginTime);
    if (m_views.entryGone)
        m_views.entryGone(r);
    // The copy keeps the system flag for the test below, as the record itself is reset. Name,
    // level and history stay in the slot, so a returning member can be matched to it.
    const UrInfo left = r;
    r.IsSystem = false;
    r.LoginTime = QDateTime();
    r.Spare = 0;
    r.Online = false;
    r.Inactive = false;
    r.IsFriend = false;
    if (!left.IsSystem) {
        const int count = NowLivedCount(connected ? connected() : true);
        if (m_views.statusLine)
            m_views.statusLine(QStringLiteral("%1 - %2/%3岁，%4 %5，去！停留%6分钟。 %7")
                                   .arg(count)
                                   .arg(sexWord(left.Sex))
                                   .arg(left.Age)
                                   .arg(MemberClassLabel(left.Level, false), left.Name)
                                   .arg(stayed)
                                   .arg(timeText()));
    }
    if (m_views.friendLogin)
        m_views.friendLogin(left.Name, false, s);
    if (s != m_anchorSlot)
        ResetUrListNow();
}

void UrTable::SetLived(const QString& inactiveList)
{
    m_inactiveList = inactiveList;
    if (m_table.isEmpty())
        return;
    for (int s = 1; s <= size(); ++s) {
        UrInfo& r = slot(s);
        if (!r.LoginTime.isValid())
            r.LoginTime = platform::clock().now();
        const int minutes = minutesSince(r.LoginTime);
        // Views hear of a member only when the state changes and he is online and no system
        // account. For offline members the flag changes silently.
        const bool listed = inactiveList.contains(QLatin1Char('#') + r.Name + QLatin1Char('#'));
        if (!listed && r.Inactive) {
            r.Inactive = false;
            if (!r.IsSystem && r.Online && m_views.listEntry)
                m_views.listEntry(r, true, minutes);
        } else if (listed && !r.Inactive) {
            r.Inactive = true;
            if (!r.IsSystem && r.Online && m_views.listEntry)
                m_views.listEntry(r, false, minutes);
        }
    }
    ResetUrListNow();
}

// Exchanges two records if neither is the anchor and the moving one has no history. Returns false
// with nothing changed when a condition fails. The target must be a valid slot, as it is not
// range-checked here.
bool UrTable::ResetUrList(int from, bool force, int to)
{
    if (from < 3 || from == m_anchorSlot || !history(from).isEmpty() || to == m_anchorSlot)
        return false;
    if (!history(to).isEmpty()) {
        if (at(to).Online)
            return false;
        // The last character is dropped and the text after the last "#" is read as the time of the
        // latest entry. Whole minutes are compared, so a history up to 30 minutes 59 seconds old
        // blocks the exchange; a time that cannot be read does not.
        const QString h = history(to);
        const QString last = h.left(h.size() - 1).section(QLatin1Char('#'), -1);
        const QDateTime when = QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid() && std::abs(when.secsTo(platform::clock().now())) / 60 <= 30)
            return false;
    }
    if (!force && at(to).Online)
        return false;
    std::swap(slot(from), slot(to));
    // The swap carried the Slot numbers along, so they are set back to the places. The target's
    // old history is discarded, since it belonged to the member who was moved away.
    slot(from).Slot = from;
    slot(to).Slot = to;
    history(from).clear();
    history(to).clear();
    return true;
}

void UrTable::ResetUrListNow()
{
    if (size() < 4)
        return;
    auto pass = [this](auto moves, auto fits, bool force) {
        // Works from the end forward and tries just the first lower slot that fits; if the
        // exchange is refused, the member stays put for this pass. With anchor, offline, online,
        // online and no histories, slot 4 moves to 2, and slot 3 then finds no offline slot before
        // it.
        for (int u = size(); u >= 2; --u) {
            if (u <= 2 || u == m_anchorSlot || !moves(at(u)))
                continue;
            for (int i = 2; i < u; ++i)
                if (i != m_anchorSlot && fits(at(i))) {
                    ResetUrList(u, force, i);
                    break;
                }
        }
    };
    // The passes build on each other: online before offline, then higher levels before level 0,
    // then active before inactive within level 0. The last two exchange online members, hence the
    // force, and spare targets with a PrivateCount.
    pass([](const UrInfo& r) { return r.Online; }, [](const UrInfo& r) { return !r.Online; }, false);
    pass([](const UrInfo& r) { return r.Online && r.Level > 0; },
         [](const UrInfo& r) { return r.Level == 0 && r.PrivateCount == 0; }, true);
    pass([](const UrInfo& r) { return r.Online && !r.Inactive && r.Level == 0; },
         [](const UrInfo& r) { return r.Inactive && r.PrivateCount == 0 && r.Level == 0; }, true);
}

int UrTable::NowLivedCount(bool isConnected)
{
    int count = 0;
    int ages = 0;
    for (const UrInfo& r : std::as_const(m_table))
        if (r.Online && !r.IsSystem) {
            ++count;
            ages += r.Age;
        }
    QString caption;
    if (isConnected) {
        // The average is rounded to one decimal: ages 20, 21 and 21 give 20.7. With nobody online
        // it is 0, which avoids dividing by zero.
        const double average = count ? std::nearbyint(double(ages) / count * 10.0) / 10.0 : 0.0;
        caption = QStringLiteral("%1人在线 / 平均%2岁").arg(count).arg(QString::number(average, 'g', 10));
    } else {
        count = 0;
    }
    m_onlineCount = count;
    globals().membersOnline = count;
    if (m_views.onlineFigure)
        m_views.onlineFigure(count, caption);
    return count;
}

void UrTable::MeLvIcoSetting(int s)
{
    if (s < 1 || s > size())
        return;
    // The anchor never gets the mark; for it the call clears the flag. A marked slot is not handed
    // to a newcomer by NewLogin.
    slot(s).HasNews = s != m_anchorSlot;
}

} // namespace pilo
